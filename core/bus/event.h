// The records of the event bus: the event every handler receives, the
// sender's record, the handler type, and the ids of the events that the bus
// itself raises.
//
// An event id is a protocol constant of 7 to 9 upper-case Latin letters and
// digits, compared as bytes. Handlers answer through the sender's data
// record; the bus never copies it.
#pragma once

#include <string>
#include <string_view>

#include "platform/rtl/delegate.h"

class TEventInfo;
struct THandlerNode;
struct TComEvent;

// A handler: a method taking the event by reference (or a plain procedure
// wrapped by ProcToEventHandler). Two handlers are the same when both method
// and object are equal.
using TComEventHandler = Delegate<void(TComEvent&)>;

// What every handler receives.
struct TComEvent {
  void* Data = nullptr;          // the sender's data record, nil when none
  bool Handled = false;          // a handler sets it to stop the walk
  bool FirstCall = false;        // internal: true until the walk has started
  TEventInfo* Info = nullptr;    // the entry being walked; nil for a default run alone
  THandlerNode* Node = nullptr;  // internal: the chain node being walked
  TComEventHandler Default;      // the send's default handler; cleared once it has run
};

// The sender's record for SendEventDef and SendEventDirectlyDef.
struct TComEventDef {
  void* Data = nullptr;
  TComEventHandler Default;  // may be unassigned
  bool Handled = false;      // written by the send
};

// The data record of kEvEventListChange.
struct TEvent_EventListChange {
  std::string EventId;
  TEventInfo* Info = nullptr;  // the new entry, or nil when the last handler went
};

// The object is about to be freed (data: the object, as TObject*). Sent before its
// destructor runs; exceptions of its handlers are swallowed.
inline constexpr std::string_view kEvBeforeFree = "9XPB7LCKW";
// A TSBaseClass is being destroyed (data: the object, as TObject*), after the
// descendants' destructor code.
inline constexpr std::string_view kEvDestroying = "B2EVF3XIE";
// An id of the object got its first handler or lost its last one (data:
// TEvent_EventListChange; default: the object's EventListChange).
inline constexpr std::string_view kEvEventListChange = "H7ST026R5";
// Message dispatch (data: the message record; default: the standard
// dispatch).
inline constexpr std::string_view kEvDispatch = "G55CF0WK0";
// Collect attribute names (data: TStringItemsArray** of the new list;
// default: adds the object's attribute names).
inline constexpr std::string_view kEvGetAttrList = "KNC3TZ083";
