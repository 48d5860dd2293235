/*
 * Runs a callback once from an idle client and then destroys itself. Construction ties it to the
 * application object and to an idle manager; IdleStep then either postpones, or runs the callback
 * under a per-thread flag and frees the action.
 */
#include "uiframework/input/idle_action.h"

#include "core/bus/bus.h"
#include "core/sys/ui_hooks.h"
#include "platform/rtl/exception.h"
#include "uiframework/input/idle_vcl.h"

namespace {

thread_local bool tInIdleAvoidProcessMessages = false;

}  // namespace

TIdleAvoidProcessMessages::TIdleAvoidProcessMessages(TCallback Method, TObject* Owned)
    : FMethod(Method), FOwned(Owned) {
  InstallEventHandler(IdleApplicationObject(), kEvBeforeFree,
                      TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  TComponent* mainForm = IdleMainFormProc != nullptr ? IdleMainFormProc() : nullptr;
  FIdleClient = new TIdleClient(GetIdleManager(mainForm),
                                TIdleMethod::Bind<&TIdleAvoidProcessMessages::IdleStep>(this));
}

TIdleAvoidProcessMessages::TIdleAvoidProcessMessages(TProc Proc, TObject* Owned)
    : TIdleAvoidProcessMessages(TCallback::FromFunctionPointer(Proc, nullptr), Owned) {}

TIdleAvoidProcessMessages::~TIdleAvoidProcessMessages() {
  if (FOwned != nullptr) FreeObject(FOwned);
  FreeObject(FIdleClient);
}

void TIdleAvoidProcessMessages::IdleStep() {
  // Raised outside the try, so the action is not freed and its client can come round again.
  if (IsInProcessMessages()) throw EAbort("");
  if (tInIdleAvoidProcessMessages) return;  // tried again at a later pass
  tInIdleAvoidProcessMessages = true;
  try {
    FMethod();
  } catch (...) {
    tInIdleAvoidProcessMessages = false;
    FreeObject(this);
    throw;
  }
  // The flag drops before the action is freed, and nothing may touch the members after FreeObject.
  tInIdleAvoidProcessMessages = false;
  FreeObject(this);
}

bool IsInIdleAvoidProcessMessages() { return tInIdleAvoidProcessMessages; }
