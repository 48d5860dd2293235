// Reminders: objects that wake at idle time at most once per period, ask
// themselves whether there is something to remind the user of, and show it.
// A reminder lives by itself from its creation until its user logs out
// ("6UTI54NQY" for its connection) or its connection is freed; nobody keeps
// a reference to it.
#pragma once

#include <cstdint>

#include "core/bus/sbase_class.h"

class TCustomConnection;
class TIdleClient;

class TAbstractReminder : public TSBaseClass {
  KALO_CLASS(TAbstractReminder, TSBaseClass)
 public:
  // Joins the application's idle manager with Remind behind a period gate
  // of PeriodMs (os::TickCount), enabled at once.
  TAbstractReminder(TCustomConnection* Connection, int32_t PeriodMs);

  // One pass: CheckRemind, and DoRemind when it answers true, with the idle
  // client disabled meanwhile (enabled again also when a step raised; the
  // exception goes on to the idle loop).
  void Remind();
  // Disable and enable the idle client.
  void Lock();
  void Unlock();

  TCustomConnection* Connection = nullptr;  // not owned
  TIdleClient* IdleClient = nullptr;        // owned
  int32_t Period = 0;

 protected:
  ~TAbstractReminder() override;
  virtual bool CheckRemind() = 0;
  virtual void DoRemind() = 0;

 private:
  void hnd_AfterUserLogOut(TComEvent& Event);
};
