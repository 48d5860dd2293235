// An authorization that refuses the table rights of the kinds in `denied`
// and grants every other, and a select connection that hands it out.
#pragma once

#include <set>
#include <string>

#include "tests/support/db_table_dataset.h"
#include "uiframework/shell/authorization.h"

class TDenyingAuthorization : public TAuthorization {
  KALO_CLASS(TDenyingAuthorization, TAuthorization)
 public:
  std::set<std::string> denied;
  bool GetTableRight(const std::string&, const std::string& RightKind,
                     TTableRight*& Right) override {
    Right = nullptr;
    return denied.count(RightKind) == 0;
  }
};

class TAuthSelectConnection : public TDBSelectConnection {
  KALO_CLASS(TAuthSelectConnection, TDBSelectConnection)
 public:
  using TDBSelectConnection::TDBSelectConnection;
  TAuthorization* authorization = nullptr;
  TAuthorization* GetAuthorization() override { return authorization; }
};
