// The event bus: handlers bound to an object for an event id, sends that walk
// the chain newest handler first and end with the sender's default handler,
// direct sends through cached entries, the application-wide list, and the
// announcement of every object's destruction.
//
// An object takes part through its carrier: a TSBaseClass is its own, any
// other object only when it implements IEventCarrier. Installing on an object
// without a carrier does nothing; a send to it runs only the default handler.
//
// Threads: the bus state (id dictionary, application list, before-free hook)
// is per thread and unlocked. The thread that starts the core (the main
// thread) gets it at start; any other thread gets its own on its first
// installation and announces the destruction of its objects from then on.
// Objects never cross threads on the bus.
#pragma once

#include <string_view>

#include "core/bus/event.h"
#include "core/bus/event_list.h"
#include "core/bus/sbase_class.h"
#include "platform/rtl/interface.h"

class TDictionary;

// An object that is not a TSBaseClass takes part in the bus only through
// this interface: the carrier holds its handlers.
class IEventCarrier : public virtual IInterface {
 public:
  static constexpr TGUID IID = MakeGUID("{4CBB9423-4B46-4A67-8509-E2EF507EFA05}");
  virtual TSBaseClass* GetEventCarrier() = 0;
};

// The carrier of `obj`: itself for a TSBaseClass, the object given by
// IEventCarrier otherwise, nil when none.
TSBaseClass* EventCarrier(TObject* obj);

void InstallEventHandler(TObject* obj, std::string_view id, const TComEventHandler& handler);
// Nothing happens when the handler is not bound.
void RemoveEventHandler(TObject* obj, std::string_view id, const TComEventHandler& handler);
void SetupEventHandler(TObject* obj, std::string_view id, const TComEventHandler& handler,
                       bool install);
void InstallAppEventHandler(std::string_view id, const TComEventHandler& handler);
void RemoveAppEventHandler(std::string_view id, const TComEventHandler& handler);
void SetupAppEventHandler(std::string_view id, const TComEventHandler& handler, bool install);

// Sends run every handler of the id (newest first) until one sets Handled,
// then the default handler when none did. A handler's exception reaches the
// sender (except for kEvBeforeFree); locks are released on the way out.
void SendEvent(TObject* obj, std::string_view id, void* data);
void SendEventEx(TObject* obj, std::string_view id, void* data, const TComEventHandler& def);
// Writes the handled flag into `def`.
void SendEventDef(TObject* obj, std::string_view id, TComEventDef& def);

// The entry of the id on the object, nil when the id has no handler there.
// Valid while the id has handlers on the object; caches refresh it from
// kEvEventListChange.
TEventInfo* GetEventInfo(TObject* obj, std::string_view id);

// Sends through an entry from GetEventInfo or kEvEventListChange. A nil entry
// runs only the default handler; an object that is not an entry does
// nothing.
void SendEventDirectly(TObject* entry, void* data);
void SendEventDirectlyEx(TObject* entry, void* data, const TComEventHandler& def);
void SendEventDirectlyDef(TObject* entry, TComEventDef& def);

// Inside a handler: runs the rest of the chain and then the default handler
// (at most once per send), and returns to the calling handler.
void PassEvent(TComEvent& event);
// The id being handled; empty when the event has no entry.
std::string EventId(const TComEvent& event);
// The object whose event is handled; nil without an entry or when the object
// is being destroyed.
TSBaseClass* EventObject(const TComEvent& event);

// The calling thread's application-wide list, nil before first need;
// GetAppEventList creates it.
TSBaseClass* AppEventList();
TSBaseClass* GetAppEventList();

// Wraps a plain procedure as a handler whose object is `data` (the data is
// never watched: it need not be an object).
using TEventProc = void (*)(void* data, TComEvent& event);
TComEventHandler ProcToEventHandler(TEventProc proc);
TComEventHandler ProcToEventHandler(void* data, TEventProc proc);

// The calling thread's id dictionary, created on first need.
TDictionary& EventIdDictionary();

// Called (on the freeing thread) for every object that is freed and has no
// carrier, so that observers of plain objects learn of it. Returns the
// previous hook.
using TPlainObjectFreeHook = void (*)(TObject* obj);
TPlainObjectFreeHook SetPlainObjectFreeHook(TPlainObjectFreeHook hook);

// The bus's start and end on the calling thread, counted: the first start
// creates the id dictionary and installs the before-free hook; the last end
// frees the application list and the dictionary and restores the previous
// hook. The core starts the bus for the thread that loads it.
void StartEventBus();
void StopEventBus();
