// TTestConnection: a TMeridConnection whose physical operations only append
// to `log` ("connect", "begin <tables>", "commit", "rollback" ...); a
// finish or begin fails on request.
#pragma once

#include <string>
#include <vector>

#include "core/exceptions/exceptions.h"
#include "uiframework/datasets/sconnection.h"

class TTestConnection : public TMeridConnection {
  KALO_CLASS(TTestConnection, TMeridConnection)
 public:
  TTestConnection() : schema_(MakeOwned<TSBaseClass>()) {}
  ~TTestConnection() override {
    Destroying();
    Close();
  }
  std::vector<std::string> log;
  bool failBegin = false;
  bool failFinish = false;

  void PhysConnection_Connect() override { log.push_back("connect"); }
  void PhysConnection_Disconnect() override { log.push_back("disconnect"); }
  TObject* GetDBSchemaSpecObject() override { return schema_.get(); }
  void DoBeginTransaction(const std::vector<std::string>& Tables) override {
    log.push_back("begin " + std::to_string(Tables.size()));
    if (failBegin) throw EError("begin refused");
  }
  void DoFinishTransaction(TFinishTransactionMode Mode) override {
    log.push_back(Mode == ftmCommit ? "commit" : "rollback");
    if (failFinish) throw EError("finish refused");
  }

 private:
  Owned<TSBaseClass> schema_;
};
