// A forked child process for multi-process tests.
//
// The body runs in the child and the child always ends there: with the
// body's result (0 for a body that returns nothing), or kChildThrew when the
// body raises, after printing what it raised. It never runs on through the
// rest of the test program. Two pipes step the pair: the child calls Ready()
// when it has set up its state (it may pass a number along) and
// AwaitRelease() to hold it; the parent calls WaitReady(), then Release() and
// Join(). Every wait of the parent has
// a time limit, so a child that hangs or dies fails the test instead of
// stopping it; a child whose parent is gone stops waiting as well.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <exception>
#include <type_traits>
#include <utility>

class ChildProcess {
 public:
  static constexpr int kChildThrew = 99;
  // Join's answer when the child did not end in time (it is killed then).
  static constexpr int kTimedOut = -1;
  static constexpr int kDefaultTimeoutMs = 60000;

  // `body` takes the ChildProcess& or nothing, and returns void or the exit
  // code.
  template <class Body>
  explicit ChildProcess(Body&& body) {
    // Close-on-exec, so that a program the child starts holds no pipe end.
    if (pipe2(toChild_, O_CLOEXEC) != 0 || pipe2(fromChild_, O_CLOEXEC) != 0) return;
    fflush(nullptr);  // buffered output must not be written twice
    pid_ = fork();
    if (pid_ != 0) {
      CloseFd(toChild_[0]);
      CloseFd(fromChild_[1]);
      return;
    }
    CloseFd(toChild_[1]);
    CloseFd(fromChild_[0]);
    int code = kChildThrew;
    try {
      code = Run(body);
    } catch (const std::exception& e) {
      fprintf(stderr, "child process raised: %s\n", e.what());
    } catch (...) {
      fprintf(stderr, "child process raised\n");
    }
    fflush(nullptr);
    _exit(code);
  }
  ~ChildProcess() {
    if (pid_ > 0 && !joined_) {
      Release();
      Join();
    }
    for (int* fd : {&toChild_[0], &toChild_[1], &fromChild_[0], &fromChild_[1]}) CloseFd(*fd);
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // In the child.
  void Ready(int32_t value = 0) { (void)!write(fromChild_[1], &value, sizeof value); }
  // Returns when the parent releases the child or ends.
  void AwaitRelease() {
    char c;
    (void)!read(toChild_[0], &c, 1);
  }

  // In the parent. False when the child ended or did not get ready in time;
  // else `value` (when given) receives the number the child passed.
  bool WaitReady(int32_t* value = nullptr, int timeoutMs = kDefaultTimeoutMs) {
    int32_t got = 0;
    if (!Readable(timeoutMs) || read(fromChild_[0], &got, sizeof got) != sizeof got) return false;
    if (value != nullptr) *value = got;
    return true;
  }
  void Release() { (void)!write(toChild_[1], "g", 1); }
  // The child's exit code, 128 + the signal that ended it, or kTimedOut.
  int Join(int timeoutMs = kDefaultTimeoutMs) {
    if (pid_ <= 0 || joined_) return kTimedOut;
    joined_ = true;
    // The child's end of the pipe closes when the child ends.
    bool ended = false;
    while (!ended && Readable(timeoutMs)) {
      char c;
      ended = read(fromChild_[0], &c, 1) <= 0;
    }
    int status = 0;
    if (!ended) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      return kTimedOut;
    }
    waitpid(pid_, &status, 0);
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : kTimedOut;
  }
  void Kill(int signal = SIGKILL) {
    if (pid_ > 0 && !joined_) kill(pid_, signal);
  }
  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

 private:
  template <class Body>
  int Run(Body& body) {
    if constexpr (std::is_invocable_v<Body&, ChildProcess&>) {
      if constexpr (std::is_void_v<std::invoke_result_t<Body&, ChildProcess&>>) {
        body(*this);
        return 0;
      } else {
        return body(*this);
      }
    } else if constexpr (std::is_void_v<std::invoke_result_t<Body&>>) {
      body();
      return 0;
    } else {
      return body();
    }
  }
  bool Readable(int timeoutMs) {
    pollfd p{fromChild_[0], POLLIN, 0};
    return poll(&p, 1, timeoutMs) == 1;
  }
  static void CloseFd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
  }

  pid_t pid_ = -1;
  bool joined_ = false;
  int toChild_[2] = {-1, -1};
  int fromChild_[2] = {-1, -1};
};
