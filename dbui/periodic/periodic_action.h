// An action run at idle time on the UI thread at most once per period: the
// base of the station's periodic checks. It lives as long as its owner (it
// frees itself on the owner's "9XPB7LCKW") and owns its idle client, which
// runs in the application's idle manager.
#pragma once

#include <cstdint>

#include "core/bus/sbase_class.h"
#include "core/idle/idle.h"

class TAbstractPeriodicAction : public TSBaseClass {
  KALO_CLASS(TAbstractPeriodicAction, TSBaseClass)
 public:
  TAbstractPeriodicAction(TObject* Owner, int32_t PeriodMs);
  // Sets the period and restarts it.
  void SetPeriod(int32_t PeriodMs);
  int32_t Period() const { return timeOut_->Period(); }
  TIdleClient* IdleClient() const { return idleClient_; }

 protected:
  ~TAbstractPeriodicAction() override;
  virtual void IdleAction() = 0;

 private:
  void Run() { IdleAction(); }

  TObject* owner_;
  TIdleClient* idleClient_;        // owned
  ThIdleClient_TimeOut* timeOut_;  // lives as long as the client
};
