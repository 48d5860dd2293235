// Holds an idle client back while a connection runs an asynchronous request:
// reading data then would wait on the connection or see half a result.
#pragma once

#include "core/bus/sbase_class.h"
#include "core/idle/idle.h"
#include "platform/classes/custom_connection.h"

class TIdleProcBlockerOnAsyncReq : public TSBaseClass {
  KALO_CLASS(TIdleProcBlockerOnAsyncReq, TSBaseClass)
 public:
  // Watches Connection, or the application's database connection when nil
  // (none: the client is never held back). Frees itself when the client or
  // the connection ends, the connection also when it ends without FreeObject.
  TIdleProcBlockerOnAsyncReq(TIdleClient* IdleClient, TCustomConnection* Connection);

 private:
  // Before the client's procedure: while the connection's IMeridConnection
  // reports an asynchronous request, the pass does nothing.
  void hnd_Execute(TComEvent& event);

  TCustomConnection* FConnection;
};
