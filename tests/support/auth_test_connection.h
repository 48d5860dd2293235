// A test connection that hands out an authorization the test chooses (nil:
// none), for the checks of algorithm rights.
#pragma once

#include "tests/support/db_test_connection.h"
#include "uiframework/shell/authorization.h"

class TAuthConnection : public TDBTestConnection {
  KALO_CLASS(TAuthConnection, TDBTestConnection)
 public:
  TAuthConnection() : TDBTestConnection(nullptr) {}
  TAuthorization* authorization = nullptr;
  TAuthorization* GetAuthorization() override { return authorization; }
};
