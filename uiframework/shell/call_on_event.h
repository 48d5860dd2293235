// One-shot calls that wait for an event of an object: a routine called once
// when a dataset is next opened (or a form next shown, forms/shell), or at
// once when that has already happened.
//
// The one-shot dies with the object it watches; when the routine's object is
// freed first, the routine is never called.
#pragma once

#include <string_view>

#include "core/bus/sbase_class.h"
#include "platform/rtl/delegate.h"

class TDataSet;

// A parameterless method.
using TObjectProc = Delegate<void()>;

class TFHCallOnEvent : public TSBaseClass {
  KALO_CLASS(TFHCallOnEvent, TSBaseClass)
 public:
  // Waits for EventId on Watched. Watched must be a bus object.
  TFHCallOnEvent(TObject* Watched, std::string_view EventId, TObjectProc Routine);

 protected:
  ~TFHCallOnEvent() override;

 private:
  // The event: the others' handlers and the default first, then the
  // routine when its object lives, then the one-shot goes.
  void hnd_Event(TComEvent& Event);
  void hnd_WatchedFree(TComEvent& Event);
  void hnd_RoutineObjectFree(TComEvent& Event);

  TObject* watched_;
  std::string eventId_;
  TObjectProc routine_;
  TObject* routineObject_;  // a bus object the routine belongs to, else nil
  bool alive_ = true;
  bool running_ = false;
};

class TFHCallOnDataSetOpen : public TFHCallOnEvent {
  KALO_CLASS(TFHCallOnDataSetOpen, TFHCallOnEvent)
 public:
  TFHCallOnDataSetOpen(TDataSet* DataSet, TObjectProc Routine);
};

// Calls Routine now when DataSet is open, otherwise once after its next
// open.
void CallWhenDataSetActive(TDataSet* DataSet, TObjectProc Routine);
