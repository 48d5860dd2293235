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
  // calling thread now owns the mutex, also when its last holder died (ask
  // WaitFor to tell the two apart): a true answer always needs one Release.
  bool Get(int timeOut);
  // As Get, telling how the wait ended: wrSignaled (owned), wrAbandoned
  // (owned, and a holder died while it held the mutex since the guarded
  // state was last declared sound: repair it, then call MarkConsistent),
  // wrTimeout or wrError (not owned).
  TWaitResult WaitFor(int timeOut);
  void Release();
  // The owner declares the guarded state sound after wrAbandoned.
  void MarkConsistent();
};

// Owns a TMutex for a scope: waits without limit on construction (raising
// Exception with _SWaitObjects when the wait fails) and releases it when the
// scope ends, unless Keep passed the ownership on to a later Release.
class TMutexHold {
 public:
  explicit TMutexHold(TMutex& mutex);
  ~TMutexHold();
  TMutexHold(const TMutexHold&) = delete;
  TMutexHold& operator=(const TMutexHold&) = delete;

  // A holder died while it held the mutex (see TMutex::WaitFor).
  bool Abandoned() const { return abandoned_; }
  // Leaves the mutex owned when the scope ends.
  void Keep() { kept_ = true; }

 private:
  TMutex& mutex_;
  bool abandoned_;
  bool kept_ = false;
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
