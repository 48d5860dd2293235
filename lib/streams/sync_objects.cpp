// tEvent, TMutex and WaitObjects over the system objects of platform/os.
#include "lib/streams/sync_objects.h"

#include "lib/streams/stream_errors.h"
#include "platform/os/named_event.h"
#include "platform/os/named_mutex.h"
#include "platform/rtl/format.h"

bool WaitObjectsWatchInput = false;

namespace {

os::NamedEvent& EventOf(const THandledObject& obj) {
  return *static_cast<os::NamedEvent*>(obj.Handle());
}

os::NamedMutex& MutexOf(const THandledObject& obj) {
  return *static_cast<os::NamedMutex*>(obj.Handle());
}

}  // namespace

tEvent::tEvent() : tEvent(std::string(), true) {}

tEvent::tEvent(const std::string& name, bool manualReset) {
  std::unique_ptr<os::NamedEvent> event;
  if (os::NamedEvent::Open(name, manualReset, &event) != 0) throw EAbort();
  handle_ = std::move(event);
}

void tEvent::Reset() { EventOf(*this).Reset(); }

void tEvent::Signal() { EventOf(*this).Signal(); }

bool tEvent::Wait(uint32_t timeOut) { return EventOf(*this).Wait(timeOut); }

TWaitResult tEvent::WaitFor(uint32_t timeOut) {
  return EventOf(*this).Wait(timeOut) ? wrSignaled : wrTimeout;
}

TMutex::TMutex(const std::string& name) {
  std::unique_ptr<os::NamedMutex> mutex;
  const int err = os::NamedMutex::Open(name, &mutex);
  if (err != 0) {
    Exception error(Format(_SCreateMutexError, name.c_str()));
    error.SetSystemError(err);
    throw error;
  }
  handle_ = std::move(mutex);
}

bool TMutex::Get(int timeOut) {
  const TWaitResult result = WaitFor(timeOut);
  return result == wrSignaled || result == wrAbandoned;
}

TWaitResult TMutex::WaitFor(int timeOut) {
  switch (MutexOf(*this).Acquire(timeOut < 0 ? -1 : timeOut)) {
    case os::MutexWait::kOwned:
      return wrSignaled;
    case os::MutexWait::kAbandoned:
      return wrAbandoned;
    case os::MutexWait::kTimeout:
      return wrTimeout;
    case os::MutexWait::kFailed:
      break;
  }
  return wrError;
}

void TMutex::Release() { MutexOf(*this).Release(); }

void TMutex::MarkConsistent() { MutexOf(*this).MarkConsistent(); }

TMutexHold::TMutexHold(TMutex& mutex) : mutex_(mutex) {
  const TWaitResult result = mutex_.WaitFor(-1);
  if (result != wrSignaled && result != wrAbandoned) throw Exception(_SWaitObjects);
  abandoned_ = result == wrAbandoned;
}

TMutexHold::~TMutexHold() {
  if (!kept_) mutex_.Release();
}

uint32_t WaitObjects(const std::vector<THandledObject*>* list, uint32_t timeOut, bool waitAll,
                     bool /*anyInput*/) {
  std::vector<os::WaitObject*> objects;
  if (list != nullptr) {
    for (THandledObject* obj : *list) {
      if (obj == nullptr || obj->Handle() == nullptr) throw Exception(_SWaitObjects);
      objects.push_back(obj->Handle());
    }
  }
  return os::WaitForObjects(objects, waitAll, timeOut, WaitObjectsWatchInput);
}
