// A forked child process for multi-process tests, with two pipes to step it:
// the child calls Ready() when it has set up its state and AwaitRelease()
// to hold it; the parent calls WaitReady(), then Release() and Join().
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <functional>

class ChildProcess {
 public:
  // Runs `body` in a new process, which then ends with exit code 0 (or the
  // code that body passes to _exit).
  explicit ChildProcess(const std::function<void(ChildProcess&)>& body) {
    if (pipe(toChild_) != 0 || pipe(fromChild_) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      body(*this);
      _exit(0);
    }
  }
  ~ChildProcess() {
    if (pid_ > 0 && !joined_) {
      Release();
      Join();
    }
    for (int fd : {toChild_[0], toChild_[1], fromChild_[0], fromChild_[1]}) close(fd);
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // In the child.
  void Ready() { (void)!write(fromChild_[1], "r", 1); }
  void AwaitRelease() {
    char c;
    (void)!read(toChild_[0], &c, 1);
  }
  // In the parent.
  bool WaitReady() {
    char c;
    return read(fromChild_[0], &c, 1) == 1;
  }
  void Release() { (void)!write(toChild_[1], "g", 1); }
  // The child's exit code (-1 when it did not exit normally).
  int Join() {
    int status = 0;
    joined_ = true;
    if (waitpid(pid_, &status, 0) != pid_ || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
  }
  bool started() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
  bool joined_ = false;
  int toChild_[2] = {-1, -1};
  int fromChild_[2] = {-1, -1};
};
