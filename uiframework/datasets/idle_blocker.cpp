/*
 * Hooks into an idle client's execute event and answers it in place of the client's procedure
 * while the connection has an asynchronous request running. The object is tied by events to both
 * the client and the connection, and closes itself when either goes.
 */
#include "uiframework/datasets/idle_blocker.h"

#include "uiframework/datasets/app_services.h"
#include "uiframework/datasets/intf_accessors.h"

TIdleProcBlockerOnAsyncReq::TIdleProcBlockerOnAsyncReq(TIdleClient* IdleClient,
                                                       TCustomConnection* Connection)
    : FConnection(Connection != nullptr ? Connection : GetDataBaseConnection()) {
  TComEventHandler close = TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this);
  InstallEventHandler(IdleClient, kEvBeforeFree, close);
  if (FConnection != nullptr) {
    InstallEventHandler(FConnection, kEvBeforeFree, close);
    // A connection that ends without FreeObject (a member of its owner, a
    // local) announces only its destruction.
    InstallEventHandler(FConnection, kEvDestroying, close);
  }
  InstallEventHandler(IdleClient, kEvIdleExecute,
                      TComEventHandler::Bind<&TIdleProcBlockerOnAsyncReq::hnd_Execute>(this));
}

void TIdleProcBlockerOnAsyncReq::hnd_Execute(TComEvent& event) {
  ComPtr<IMeridConnection> intf;
  // Without a connection, or with one that offers no IMeridConnection, the event is left unhandled
  // and the client runs as usual.
  if (FConnection != nullptr && TryGetIConnection(FConnection, intf) &&
      intf->IsPerformingAsyncRequest()) {
    *static_cast<uint8_t*>(event.Data) = kIdleNothingDone;
    // Marks the event as answered, so the result set above stands.
    event.Handled = true;
  }
}
