#include "guestdomain/common/idle_execute.h"

#include "core/bus/bus.h"
#include "core/bus/event.h"
#include "core/idle/idle.h"
#include "platform/classes/custom_connection.h"
#include "uiframework/input/idle_vcl.h"

TIdleExecute::TIdleExecute(TCustomConnection* Connection, std::vector<TIdleExecuteProc> Procs)
    : FConnection(Connection), FProcs(std::move(Procs)) {
  InstallEventHandler(FConnection, kEvBeforeFree,
                      TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  FIdleClient =
      new TIdleClient(GetIdleManager(nullptr), TIdleMethod::Bind<&TIdleExecute::OnIdle>(this));
  FIdleClient->Enabled = true;
}

TIdleExecute::~TIdleExecute() { FreeObject(FIdleClient); }

void TIdleExecute::OnIdle() {
  FIdleClient->Enabled = false;
  const size_t current = FNext++;
  // The index has moved on before the call, so a raising procedure is not
  // run again and the later ones still get their passes.
  try {
    if (current < FProcs.size()) FProcs[current](FConnection);
  } catch (...) {
    Continue();
    throw;
  }
  Continue();
}

void TIdleExecute::Continue() {
  if (FNext >= FProcs.size()) {
    FreeObject(this);
  } else {
    FIdleClient->Enabled = true;
  }
}
