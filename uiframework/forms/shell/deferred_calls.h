// Calls put off until a form is shown, and the idle-time refresher: a
// routine called at idle time once per period while its component lives.
#pragma once

#include <cstdint>

#include "core/bus/sbase_class.h"
#include "uiframework/shell/call_on_event.h"

class TComponent;
class TCustomForm;
class TIdleClient;

class TFHCallOnFormShow : public TFHCallOnEvent {
  KALO_CLASS(TFHCallOnFormShow, TFHCallOnEvent)
 public:
  TFHCallOnFormShow(TCustomForm* Form, TObjectProc Routine);
};

// Calls Routine now when Form is visible, otherwise once when it is next
// shown.
void CallWhenFormVisible(TCustomForm* Form, TObjectProc Routine);

class TIdleRefresher : public TSBaseClass {
  KALO_CLASS(TIdleRefresher, TSBaseClass)
 public:
  // Calls Routine at idle time once every Seconds × 1000 ms on Component's
  // idle manager, never while a mouse button is held (a drag); an exception
  // goes to the application's exception display. Freed with Component.
  TIdleRefresher(TComponent* Component, int32_t Seconds, TObjectProc Routine);
  TIdleClient* IdleClient() const { return idle_; }

 protected:
  ~TIdleRefresher() override;

 private:
  void Step();
  void hnd_ComponentFree(TComEvent& Event);

  TComponent* component_;
  TObjectProc routine_;
  TIdleClient* idle_;  // owned
};
