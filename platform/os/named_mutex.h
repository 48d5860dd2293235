// Named mutexes shared by processes: the Windows named mutex over a lock
// file in the run-time folder (runtime_folder.h).
//
// Ownership between processes is an exclusive open-file-description lock on
// byte 0 of the lock file (lock.h), so a process that dies, even by SIGKILL,
// releases its mutexes; the next waiter then acquires it normally (there is
// no "abandoned" state). Inside one process all NamedMutex objects of one
// name share one lock file and one owner record: the owning thread may
// acquire again (recursion, counted), other threads wait. A forked child
// never shares its parent's record or lock. Lock files are never deleted:
// removing one while another process waits on it would split the mutex.
#pragma once

#include <memory>
#include <string>

#include "platform/os/wait_objects.h"

namespace os {

class NamedMutex : public WaitObject {
 public:
  // Creates or opens the mutex `name` (any bytes), not owned. Returns 0 and
  // *mutex, or an errno (the run-time folder or lock file cannot be made).
  static int Open(const std::string& name, std::unique_ptr<NamedMutex>* mutex);
  // Releases what the calling thread still owns through this object.
  ~NamedMutex() override;

  // Waits up to timeoutMs milliseconds (-1: without limit; 0: just tries).
  // True when the calling thread now owns the mutex.
  bool Acquire(int timeoutMs);
  // Gives up one level of ownership; false when the calling thread does not
  // own the mutex.
  bool Release();

  bool TryTake() override { return Acquire(0); }
  void Untake() override { Release(); }

  struct Shared;

 private:
  explicit NamedMutex(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}

  std::shared_ptr<Shared> shared_;
  int held_ = 0;  // levels this object holds, released by the destructor
};

}  // namespace os
