/*
 * Runs routines later than the call that asks for them: at a form's next show, or repeatedly at
 * idle time until the component they belong to is freed.
 */
#include "uiframework/forms/shell/deferred_calls.h"

#include <QApplication>

#include "core/bus/bus.h"
#include "core/idle/idle.h"
#include "platform/widgets/forms.h"
#include "uiframework/input/idle_vcl.h"

TFHCallOnFormShow::TFHCallOnFormShow(TCustomForm* Form, TObjectProc Routine)
    : TFHCallOnEvent(Form, kEvFormShow, Routine) {}

void CallWhenFormVisible(TCustomForm* Form, TObjectProc Routine) {
  if (Form->Showing())
    Routine();
  else
    new TFHCallOnFormShow(Form, Routine);
}

TIdleRefresher::TIdleRefresher(TComponent* Component, int32_t Seconds, TObjectProc Routine)
    : component_(Component), routine_(Routine) {
  idle_ =
      new TIdleClient(GetIdleManager(Component), TIdleMethod::Bind<&TIdleRefresher::Step>(this));
  new ThIdleClient_TimeOut(idle_, Seconds * 1000);
  // The refresher has no other owner in this code: the component's end frees it, and its
  // destructor then takes this handler off again.
  InstallEventHandler(Component, kEvBeforeFree,
                      TComEventHandler::Bind<&TIdleRefresher::hnd_ComponentFree>(this));
}

TIdleRefresher::~TIdleRefresher() {
  RemoveEventHandler(component_, kEvBeforeFree,
                     TComEventHandler::Bind<&TIdleRefresher::hnd_ComponentFree>(this));
  idle_->Free();
}

void TIdleRefresher::Step() {
  // Returning here skips the routine for this step; a later one tries again.
  if (QApplication::mouseButtons() != Qt::NoButton) return;
  try {
    routine_();
  } catch (...) {
    Application()->HandleException(this);
  }
}

void TIdleRefresher::hnd_ComponentFree(TComEvent&) { Free(); }
