// Shared helpers of the shared-cache tests: a private cache folder, a child
// process run by fork, a pipe to signal between processes, and the raw bytes
// of a cache file.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "engine/base/context.h"
#include "platform/rtl/coding.h"
#include "tests/support/temp_dir.h"

namespace cache_test {

// A one-way signal between a parent and a forked child.
struct Pipe {
  int fds[2];
  Pipe() { EXPECT_EQ(::pipe(fds), 0); }
  ~Pipe() {
    ::close(fds[0]);
    ::close(fds[1]);
  }
  void Post(int32_t value = 0) { EXPECT_EQ(::write(fds[1], &value, sizeof value), 4); }
  int32_t Await() {
    int32_t value = 0;
    EXPECT_EQ(::read(fds[0], &value, sizeof value), 4);
    return value;
  }
};

// Runs `body` in a forked child; the child's exit code is body's result (a
// thrown exception gives 99).
inline pid_t Spawn(const std::function<int()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    int rc = 99;
    try {
      rc = body();
    } catch (...) {
    }
    ::_exit(rc);
  }
  return pid;
}

inline int Join(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline int32_t Int32At(const std::string& bytes, size_t offset) {
  return static_cast<int32_t>(DecodeFixed32(bytes.data() + offset));
}

inline std::string Le32(int32_t v) {
  std::string s;
  PutFixed32(&s, static_cast<uint32_t>(v));
  return s;
}

// A context with a budget of a few MiB.
inline os::MemoryStatus SmallMachine() {
  os::MemoryStatus s;
  s.totalPhysical = 200ull * 1024 * 1024;
  s.totalVirtual = uint64_t{1} << 47;
  return s;
}

}  // namespace cache_test
