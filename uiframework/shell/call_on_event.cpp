/*
 * Runs a routine once when a watched object raises an event, after which the waiting object frees
 * itself. The constructor subscribes to that event and to the freeing of the watched object and of
 * the routine's object; the first of them to come ends the wait. alive_ tells whether the routine
 * may still be called, and running_ holds back the two free handlers during the call.
 */
#include "uiframework/shell/call_on_event.h"

#include "core/bus/bus.h"
#include "platform/classes/dataset.h"

TFHCallOnEvent::TFHCallOnEvent(TObject* Watched, std::string_view EventId, TObjectProc Routine)
    : watched_(Watched), eventId_(EventId), routine_(Routine) {
  routineObject_ = As<TSBaseClass>(Routine.Instance());
  InstallEventHandler(watched_, eventId_, TComEventHandler::Bind<&TFHCallOnEvent::hnd_Event>(this));
  InstallEventHandler(watched_, kEvBeforeFree,
                      TComEventHandler::Bind<&TFHCallOnEvent::hnd_WatchedFree>(this));
  // When the routine belongs to the watched object, the subscription above already hears it go.
  if (routineObject_ != nullptr && routineObject_ != watched_)
    InstallEventHandler(routineObject_, kEvBeforeFree,
                        TComEventHandler::Bind<&TFHCallOnEvent::hnd_RoutineObjectFree>(this));
}

TFHCallOnEvent::~TFHCallOnEvent() {
  RemoveEventHandler(watched_, eventId_, TComEventHandler::Bind<&TFHCallOnEvent::hnd_Event>(this));
  RemoveEventHandler(watched_, kEvBeforeFree,
                     TComEventHandler::Bind<&TFHCallOnEvent::hnd_WatchedFree>(this));
  if (alive_ && routineObject_ != nullptr && routineObject_ != watched_)
    RemoveEventHandler(routineObject_, kEvBeforeFree,
                       TComEventHandler::Bind<&TFHCallOnEvent::hnd_RoutineObjectFree>(this));
}

void TFHCallOnEvent::hnd_Event(TComEvent& Event) {
  PassEvent(Event);
  // Keeps a routine that frees the watched object or its own from destroying the one-shot in
  // mid-call; it is freed below instead, also after an exception.
  running_ = true;
  try {
    if (alive_) routine_();
  } catch (...) {
    running_ = false;
    Free();
    throw;
  }
  running_ = false;
  Free();
}

void TFHCallOnEvent::hnd_WatchedFree(TComEvent&) {
  if (!running_) Free();
}

void TFHCallOnEvent::hnd_RoutineObjectFree(TComEvent&) {
  alive_ = false;
  if (!running_) Free();
}

TFHCallOnDataSetOpen::TFHCallOnDataSetOpen(TDataSet* DataSet, TObjectProc Routine)
    : TFHCallOnEvent(DataSet, kEvAfterOpen, Routine) {}

// The one-shot is not kept anywhere here, since it frees itself.
void CallWhenDataSetActive(TDataSet* DataSet, TObjectProc Routine) {
  if (DataSet->Active())
    Routine();
  else
    new TFHCallOnDataSetOpen(DataSet, Routine);
}
