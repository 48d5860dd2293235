#include "dbui/periodic/periodic_action.h"

#include "core/bus/bus.h"
#include "uiframework/input/idle_vcl.h"

TAbstractPeriodicAction::TAbstractPeriodicAction(TObject* Owner, int32_t PeriodMs)
    : owner_(Owner),
      idleClient_(new TIdleClient(GetIdleManager(nullptr),
                                  TIdleMethod::Bind<&TAbstractPeriodicAction::Run>(this))),
      timeOut_(new ThIdleClient_TimeOut(idleClient_, PeriodMs)) {
  InstallEventHandler(owner_, kEvBeforeFree, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
}

TAbstractPeriodicAction::~TAbstractPeriodicAction() {
  RemoveEventHandler(owner_, kEvBeforeFree, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  FreeObject(idleClient_);
}

void TAbstractPeriodicAction::SetPeriod(int32_t PeriodMs) { timeOut_->SetPeriod(PeriodMs); }
