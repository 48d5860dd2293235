#include "guestdomain/import/reminder.h"

#include "core/bus/bus.h"
#include "core/idle/idle.h"
#include "platform/classes/custom_connection.h"
#include "uiframework/input/idle_vcl.h"
#include "uiframework/shell/authorization.h"

TAbstractReminder::TAbstractReminder(TCustomConnection* ConnectionObject, int32_t PeriodMs)
    : Connection(ConnectionObject), Period(PeriodMs) {
  InstallEventHandler(Connection, kEvBeforeFree,
                      TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  InstallAppEventHandler(kEvUserLoggedOut,
                         TComEventHandler::Bind<&TAbstractReminder::hnd_AfterUserLogOut>(this));
  IdleClient =
      new TIdleClient(GetIdleManager(nullptr), TIdleMethod::Bind<&TAbstractReminder::Remind>(this));
  // The gate lives and dies with its client.
  new ThIdleClient_TimeOut(IdleClient, Period);
}

TAbstractReminder::~TAbstractReminder() {
  RemoveAppEventHandler(kEvUserLoggedOut,
                        TComEventHandler::Bind<&TAbstractReminder::hnd_AfterUserLogOut>(this));
  FreeObject(IdleClient);
}

void TAbstractReminder::Lock() { IdleClient->Enabled = false; }
void TAbstractReminder::Unlock() { IdleClient->Enabled = true; }

void TAbstractReminder::Remind() {
  Lock();
  try {
    if (CheckRemind()) DoRemind();
  } catch (...) {
    Unlock();
    throw;
  }
  Unlock();
}

void TAbstractReminder::hnd_AfterUserLogOut(TComEvent& Event) {
  const auto* data = static_cast<TEvent_AuthConnection*>(Event.Data);
  if (data != nullptr && data->Connection == Connection) FreeObject(this);
}
