// A refresh run at idle time at most once per period: the lists of the
// program (browsers, text boxes) re-read their data with it. It waits while
// a mouse button is down, so that a drag or a column sizing is never cut
// short by new rows; a failure goes to the application's exception handler
// and the next period tries again.
#pragma once

#include <cstdint>

#include "core/bus/sbase_class.h"
#include "core/idle/idle.h"
#include "platform/classes/persistent.h"

class TIdleRefresher : public TSBaseClass {
  KALO_CLASS(TIdleRefresher, TSBaseClass)
 public:
  // Runs in Component's idle manager (so not while it is hidden or behind a
  // modal dialog) and dies with Component; nobody frees it.
  TIdleRefresher(TComponent* Component, TIdleMethod Procedure, int32_t PeriodSeconds);
  TIdleClient* IdleClient() const { return idleClient_; }

 protected:
  ~TIdleRefresher() override;

 private:
  void Run();

  TComponent* component_;
  TIdleMethod procedure_;
  TIdleClient* idleClient_;  // owned
};
