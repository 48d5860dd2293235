// The bus routines: carriers, installation and removal, sends and the walk of
// a chain, the application list, per-thread state and the before-free hook.
#include "core/bus/bus.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <typeinfo>

#include "core/bus/deferred_error.h"
#include "core/bus/sbase_class.h"
#include "core/containers/dictionary.h"
#include "platform/rtl/logging.h"

namespace {

// The bus state of one thread. Plain data: it must stay readable until the
// process ends, after thread_local objects with destructors are gone.
struct ThreadBus {
  TDictionary* ids;
  TSBaseClass* appList;
  int starts;
  bool hooked;
  TObjectBeforeFree previousHook;
};
thread_local ThreadBus tBus{};

std::atomic<TPlainObjectFreeHook> gPlainObjectFreeHook{nullptr};

bool BeforeFree(TObject* obj);

void ReleaseThreadState() {
  TDeferredError error;  // shutting down: failures of handlers are only logged
  error.Run([] { FreeAndNil(tBus.appList); });
  error.Run([] { FreeAndNil(tBus.ids); });
  error.Log(kMsgDestructionFailed);
  if (tBus.hooked) {
    SetObjectBeforeFree(tBus.previousHook);
    tBus.hooked = false;
    tBus.previousHook = nullptr;
  }
}

// Frees the state of a thread that did not start the bus when it ends.
struct ThreadExitGuard {
  ~ThreadExitGuard() { ReleaseThreadState(); }
};

void InitThreadState() {
  if (tBus.ids == nullptr) tBus.ids = new TDictionary;
  if (!tBus.hooked) {
    tBus.previousHook = SetObjectBeforeFree(&BeforeFree);
    tBus.hooked = true;
  }
  if (tBus.starts == 0) {
    thread_local ThreadExitGuard guard;
    (void)guard;
  }
}

// Announces the destruction: kEvBeforeFree on the carrier (the object's own
// handlers are cleared after it), or the plain-object observers. Nothing
// stops a destruction, so failures are only logged here.
bool BeforeFree(TObject* obj) {
  TDeferredError error;
  error.Run([&] {
    if (TSBaseClass* carrier = EventCarrier(obj)) {
      // A carrier without an event list has no handler to tell; most of the
      // objects freed (a dataset's fields on every close) are such.
      if (carrier->EventList() != nullptr) SendEvent(obj, kEvBeforeFree, obj);
    } else if (TPlainObjectFreeHook hook = gPlainObjectFreeHook.load()) {
      hook(obj);
    }
  });
  error.Log(kMsgDestructionFailed);
  return tBus.previousHook == nullptr || tBus.previousHook(obj);
}

// The walk of a chain, first call or continuation from PassEvent.
void Walk(TComEvent& event) {
  if (event.FirstCall) {
    event.FirstCall = false;
    event.Node = event.Info->Head();
  } else if (event.Node != nullptr) {
    event.Node = event.Node->next;
  }
  const bool swallow = event.Info->SwallowsErrors();
  while (!event.Handled && event.Node != nullptr) {
    // A copy: the handler may clear its own node while it runs.
    const TComEventHandler handler = event.Node->handler;
    if (handler && handler != event.Default) {
      if (swallow) {
        // Everybody must learn of a destruction.
        LogFailureOf(kMsgDestructionFailed, [&] { handler(event); });
      } else {
        handler(event);
      }
    }
    // A nested PassEvent leaves Node nil.
    if (!event.Handled && event.Node != nullptr) event.Node = event.Node->next;
  }
  if (!event.Handled && event.Default) {
    TComEventHandler def = event.Default;
    event.Default = nullptr;
    def(event);
  }
}

const TComEventHandler kNoHandler;

// Sends through an entry (or runs the default alone for nil) and returns the
// handled flag; `handled` is the sender's flag, kept when nothing runs.
bool SendThrough(TEventInfo* entry, void* data, const TComEventHandler& def, bool handled) {
  if (entry == nullptr) {
    if (!def) return handled;
    TComEvent event;
    event.Data = data;
    def(event);
    return event.Handled;
  }
  entry->Lock();
  TComEvent event;
  event.Data = data;
  event.FirstCall = true;
  event.Info = entry;
  event.Default = def;
  try {
    Walk(event);
  } catch (...) {
    entry->Unlock();
    throw;
  }
  entry->Unlock();
  return event.Handled;
}

}  // namespace

namespace {

// What EventCarrier's casts found for the objects of one vtable: the cast
// to TSBaseClass or to IEventCarrier that succeeded and its offset from the
// object, or neither. A dynamic_cast reads nothing of the object but its
// vtable (the most derived type, which base the pointer is, and the stage
// of construction or destruction), so its answer is the same for every
// object whose vtable is the same; every freed object is asked (a
// dataset's fields at each close), and the casts walk the class hierarchy.
enum class CarrierKind : uint8_t { kNone, kBase, kCarrier };
struct CarrierCast {
  const void* vtable = nullptr;
  ptrdiff_t offset = 0;
  CarrierKind kind = CarrierKind::kNone;
};
constexpr size_t kCarrierCasts = 256;
thread_local CarrierCast tCarrierCasts[kCarrierCasts];

ptrdiff_t OffsetBetween(const void* to, const void* from) {
  return reinterpret_cast<const char*>(to) - reinterpret_cast<const char*>(from);
}

}  // namespace

TSBaseClass* EventCarrier(TObject* obj) {
  if (obj == nullptr) return nullptr;
  const void* vtable;
  std::memcpy(&vtable, static_cast<const void*>(obj), sizeof vtable);
  CarrierCast& cast = tCarrierCasts[(reinterpret_cast<uintptr_t>(vtable) >> 3 ^
                                     reinterpret_cast<uintptr_t>(vtable) >> 11) %
                                    kCarrierCasts];
  if (cast.vtable != vtable) {
    cast = CarrierCast{vtable, 0, CarrierKind::kNone};
    if (auto* base = dynamic_cast<TSBaseClass*>(obj)) {
      cast.kind = CarrierKind::kBase;
      cast.offset = OffsetBetween(base, obj);
    } else if (auto* carrier = dynamic_cast<IEventCarrier*>(obj)) {
      cast.kind = CarrierKind::kCarrier;
      cast.offset = OffsetBetween(carrier, obj);
    }
  }
  char* at = reinterpret_cast<char*>(obj) + cast.offset;
  switch (cast.kind) {
    case CarrierKind::kBase:
      return reinterpret_cast<TSBaseClass*>(at);
    case CarrierKind::kCarrier:
      // Asked without touching a reference count: releasing the answer at
      // once would free an object whose count is still 0.
      return reinterpret_cast<IEventCarrier*>(at)->GetEventCarrier();
    default:
      return nullptr;
  }
}

TEventList* EnsureEventList(TSBaseClass* owner) {
  if (owner->eventList_ == nullptr) owner->eventList_ = new TEventList(owner);
  return owner->eventList_;
}

void InstallEventHandler(TObject* obj, std::string_view id, const TComEventHandler& handler) {
  TSBaseClass* carrier = EventCarrier(obj);
  if (carrier == nullptr) return;
  InitThreadState();
  TEventList* list = EnsureEventList(carrier);
  list->Lock();
  TDeferredError error;
  error.Run([&] {
    bool created = false;
    TEventInfo* entry = list->FindOrAdd(id, created);
    entry->Lock();
    error.Run([&] {
      // The notification goes out before the first handler is in the chain.
      if (created && list->Owner() != nullptr) NotifyListChange(list->Owner(), entry->Id(), entry);
      entry->AddHandler(handler);
    });
    error.Run([&] { entry->Unlock(); });
  });
  error.Run([&] { list->Unlock(); });
  error.Rethrow();
}

void RemoveEventHandler(TObject* obj, std::string_view id, const TComEventHandler& handler) {
  TSBaseClass* carrier = EventCarrier(obj);
  if (carrier == nullptr || carrier->EventList() == nullptr) return;
  TEventList* list = carrier->EventList();
  list->Lock();
  TDeferredError error;
  error.Run([&] {
    TEventInfo* entry = list->Find(id);
    if (entry == nullptr) return;
    entry->Lock();
    error.Run([&] { entry->RemoveHandler(handler); });
    error.Run([&] { entry->Unlock(); });
  });
  error.Run([&] { list->Unlock(); });
  error.Rethrow();
}

void SetupEventHandler(TObject* obj, std::string_view id, const TComEventHandler& handler,
                       bool install) {
  if (install) {
    InstallEventHandler(obj, id, handler);
  } else {
    RemoveEventHandler(obj, id, handler);
  }
}

void InstallAppEventHandler(std::string_view id, const TComEventHandler& handler) {
  InstallEventHandler(GetAppEventList(), id, handler);
}

void RemoveAppEventHandler(std::string_view id, const TComEventHandler& handler) {
  RemoveEventHandler(AppEventList(), id, handler);
}

void SetupAppEventHandler(std::string_view id, const TComEventHandler& handler, bool install) {
  if (install) {
    InstallAppEventHandler(id, handler);
  } else {
    RemoveAppEventHandler(id, handler);
  }
}

void SendEvent(TObject* obj, std::string_view id, void* data) {
  SendEventEx(obj, id, data, kNoHandler);
}

void SendEventEx(TObject* obj, std::string_view id, void* data, const TComEventHandler& def) {
  TComEventDef record;
  record.Data = data;
  record.Default = def;
  SendEventDef(obj, id, record);
}

void SendEventDef(TObject* obj, std::string_view id, TComEventDef& def) {
  TSBaseClass* carrier = EventCarrier(obj);
  TEventList* list = carrier != nullptr ? carrier->EventList() : nullptr;
  if (list == nullptr) {
    def.Handled = SendThrough(nullptr, def.Data, def.Default, def.Handled);
    return;
  }
  list->Lock();
  TDeferredError error;
  error.Run([&] {
    def.Handled = SendThrough(list->Find(id), def.Data, def.Default, def.Handled);
    TSBaseClass* owner = list->Owner();
    if (owner != nullptr && def.Data == static_cast<TObject*>(owner) && id == kEvBeforeFree) {
      list->ClearOwnerHandlers();
    }
  });
  error.Run([&] { list->Unlock(); });
  error.Rethrow();
}

TEventInfo* GetEventInfo(TObject* obj, std::string_view id) {
  TSBaseClass* carrier = EventCarrier(obj);
  if (carrier == nullptr || carrier->EventList() == nullptr) return nullptr;
  return carrier->EventList()->Find(id);
}

namespace {

// The entry behind an object passed as one: nil stays nil, an object of
// another class gives `valid` false.
TEventInfo* AsEntry(TObject* entry, bool& valid) {
  valid = entry == nullptr || typeid(*entry) == typeid(TEventInfo);  // the class is final
  return valid ? static_cast<TEventInfo*>(entry) : nullptr;
}

}  // namespace

void SendEventDirectly(TObject* entry, void* data) { SendEventDirectlyEx(entry, data, kNoHandler); }

void SendEventDirectlyEx(TObject* entry, void* data, const TComEventHandler& def) {
  bool valid = false;
  TEventInfo* info = AsEntry(entry, valid);
  if (valid) SendThrough(info, data, def, false);
}

void SendEventDirectlyDef(TObject* entry, TComEventDef& def) {
  bool valid = false;
  TEventInfo* info = AsEntry(entry, valid);
  if (valid) def.Handled = SendThrough(info, def.Data, def.Default, def.Handled);
}

void PassEvent(TComEvent& event) {
  if (event.Info != nullptr) Walk(event);
}

std::string EventId(const TComEvent& event) {
  return event.Info != nullptr ? event.Info->Id() : std::string();
}

TSBaseClass* EventObject(const TComEvent& event) {
  if (event.Info == nullptr || event.Info->List() == nullptr) return nullptr;
  return event.Info->List()->Owner();
}

TSBaseClass* AppEventList() { return tBus.appList; }

TSBaseClass* GetAppEventList() {
  if (tBus.appList == nullptr) tBus.appList = new TSBaseClass;
  return tBus.appList;
}

TComEventHandler ProcToEventHandler(TEventProc proc) { return ProcToEventHandler(nullptr, proc); }

TComEventHandler ProcToEventHandler(void* data, TEventProc proc) {
  return TComEventHandler::FromFunctionPointer(proc, data);
}

TDictionary& EventIdDictionary() {
  if (tBus.ids == nullptr) InitThreadState();
  return *tBus.ids;
}

TPlainObjectFreeHook SetPlainObjectFreeHook(TPlainObjectFreeHook hook) {
  return gPlainObjectFreeHook.exchange(hook);
}

void StartEventBus() {
  if (tBus.starts++ > 0) return;
  InitThreadState();
}

void StopEventBus() {
  if (tBus.starts == 0 || --tBus.starts > 0) return;
  ReleaseThreadState();
}

namespace {

// The core's start on the thread that loads it (the main thread), and its
// end when the program ends.
struct EventBusUnit {
  EventBusUnit() { StartEventBus(); }
  ~EventBusUnit() { StopEventBus(); }
};
EventBusUnit gEventBusUnit;

}  // namespace
