// Named mutexes shared by processes: the Windows named mutex as a
// process-shared, robust, recursive pthread mutex in a small shared file of
// the run-time folder (runtime_folder.h).
//
// Taking a free mutex and giving it back are atomic operations in the shared
// page, with no system call; only a contended wait sleeps in the kernel. The
// mutex is recursive per thread, across every NamedMutex object of the name in
// the process. A holder that dies (even by SIGKILL) leaves the mutex
// "abandoned": the next owner is told so and gets the mutex at once, and
// every owner after it is told the same until one declares what the mutex
// guards sound again (MarkConsistent). So a process that dies while it
// repairs the guarded state, or fails to repair it, never lets the damage
// pass unnoticed.
//
// A forked child never shares its parent's records. Mutex files are never
// deleted or shrunk: removing one while another process uses it would split
// the mutex. A file left from an earlier run of the machine (its mutex word
// may name a thread that died in a crash without the kernel marking it) is
// made afresh by the first process that opens it.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "platform/os/wait_objects.h"

namespace os {

// How a wait for a named mutex ended.
enum class MutexWait {
  kOwned,      // the calling thread owns the mutex
  kAbandoned,  // owns it, and a holder died since the guarded state was last declared sound
  kTimeout,    // not owned: another thread holds it
  kFailed,     // not owned: the wait could not be made
};

class NamedMutex : public WaitObject {
 public:
  // Creates or opens the mutex `name` (any bytes), not owned. Returns 0 and
  // *mutex, or an errno (the run-time folder or the mutex file cannot be
  // made).
  static int Open(const std::string& name, std::unique_ptr<NamedMutex>* mutex);
  // Releases what the calling thread still owns through this object.
  ~NamedMutex() override;

  // Waits up to timeoutMs milliseconds (-1: without limit; 0: just tries).
  // kOwned and kAbandoned add one level of ownership.
  MutexWait Acquire(int timeoutMs);
  // Gives up one level of ownership; false when the calling thread does not
  // own the mutex through this object.
  bool Release();
  // The owner declares the guarded state sound: later owners get kOwned.
  void MarkConsistent();

  bool TryTake() override;
  void Untake() override { Release(); }

  struct Shared;

 private:
  explicit NamedMutex(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}

  std::shared_ptr<Shared> shared_;
  std::atomic<int> held_{0};  // levels this object holds, released by the destructor
};

}  // namespace os
