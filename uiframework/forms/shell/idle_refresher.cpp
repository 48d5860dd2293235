#include "uiframework/forms/shell/idle_refresher.h"

#include <QGuiApplication>

#include "core/bus/bus.h"
#include "platform/widgets/forms.h"
#include "uiframework/input/idle_vcl.h"

TIdleRefresher::TIdleRefresher(TComponent* Component, TIdleMethod Procedure, int32_t PeriodSeconds)
    : component_(Component),
      procedure_(Procedure),
      idleClient_(new TIdleClient(GetIdleManager(Component),
                                  TIdleMethod::Bind<&TIdleRefresher::Run>(this))) {
  new ThIdleClient_TimeOut(idleClient_, PeriodSeconds * 1000);
  InstallEventHandler(Component, kEvBeforeFree,
                      TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
}

TIdleRefresher::~TIdleRefresher() {
  RemoveEventHandler(component_, kEvBeforeFree,
                     TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  FreeObject(idleClient_);
}

void TIdleRefresher::Run() {
  if (QGuiApplication::mouseButtons() != Qt::NoButton) return;
  try {
    procedure_();
  } catch (...) {
    Application()->HandleException(this);
  }
}
