// A one-way "ready" or "go" signal between a forked parent and child: one
// side posts a byte into the pipe, the other awaits it.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

struct Signal {
  int fds[2];
  Signal() { EXPECT_EQ(::pipe(fds), 0); }
  ~Signal() {
    ::close(fds[0]);
    ::close(fds[1]);
  }
  Signal(const Signal&) = delete;
  Signal& operator=(const Signal&) = delete;
  void Post() { EXPECT_EQ(::write(fds[1], "x", 1), 1); }
  void Await() {
    char c;
    EXPECT_EQ(::read(fds[0], &c, 1), 1);
  }
};
