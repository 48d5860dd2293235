// Wait objects of the component framework: named mutexes (TMutex) and events
// (tEvent) shared between processes, the in-process critical section, and
// the wait for several of them (WaitObjects). The system objects are those of
// platform/os (named_mutex.h, named_event.h, wait_objects.h).
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/os/wait_objects.h"
#include "platform/rtl/object.h"

enum TWaitResult { wrSignaled, wrTimeout, wrAbandoned, wrError };

// Holds a system object and releases it when freed.
class THandledObject : public TObject {
  KALO_CLASS(THandledObject, TObject)
 public:
  os::WaitObject* Handle() const { return handle_.get(); }

 protected:
  THandledObject() = default;
  std::unique_ptr<os::WaitObject> handle_;
};

class tEvent : public THandledObject {
  KALO_CLASS(tEvent, THandledObject)
 public:
  // An unnamed event with manual reset.
  tEvent();
  // Creates or opens the event `name`, not signalled when new. Raises EAbort
  // (silent) when the system object cannot be made.
  tEvent(const std::string& name, bool manualReset);

  void Reset();
  void Signal();
  // timeOut in milliseconds (0xFFFFFFFF: without limit). True only when the
  // wait ends signalled.
  bool Wait(uint32_t timeOut);
  TWaitResult WaitFor(uint32_t timeOut);
};

class TMutex : public THandledObject {
  KALO_CLASS(TMutex, THandledObject)
 public:
  // Creates or opens the named mutex, not owned. Raises Exception with
  // _SCreateMutexError when it cannot.
  explicit TMutex(const std::string& name);

  // Waits up to timeOut milliseconds (-1: without limit). True when the
  // calling thread now owns the mutex; it owns it recursively and must call
  // Release once for each true. A mutex left by a dead process is simply
  // acquired.
  bool Get(int timeOut);
  void Release();
};

// A recursive lock of one process.
class TCriticalSection : public TObject {
  KALO_CLASS(TCriticalSection, TObject)
 public:
  void Enter() { mutex_.lock(); }
  void Leave() { mutex_.unlock(); }

 private:
  std::recursive_mutex mutex_;
};

// True in a console program: WaitObjects then also wakes on standard input.
extern bool WaitObjectsWatchInput;

// Waits on the objects of `list` (may be null), in list order, plus standard
// input as the last one when WaitObjectsWatchInput is set. `anyInput` asks to
// wake on window messages, which this non-visual library has none of. Returns
// the index of the signalled object, os::kWaitTimeout, or list size for
// input. Raises Exception with _SWaitObjects when the wait cannot be made.
uint32_t WaitObjects(const std::vector<THandledObject*>* list, uint32_t timeOut, bool waitAll,
                     bool anyInput);
