// TSQLiteTestConnection: a TMeridConnection over an SQLite file (given, not
// owned) with a schema description (given, not owned) that offers SQL
// support. Its datasets are SQLite query datasets answering
// IDataSetWithConnection and IMeridSQLDataSet. Names are quoted in the
// standard SQL way ("name", an inner quote doubled).
#pragma once

#include <string>
#include <vector>

#include "core/exceptions/exceptions.h"
#include "uiframework/datasets/merid_db_intf.h"
#include "uiframework/datasets/merid_parameters.h"
#include "uiframework/datasets/sconnection.h"
#include "uiframework/datasets/sqlite_query_dataset.h"

class TSQLiteTestDataSet : public TSQLiteQueryDataSet,
                           public TUncountedInterface,
                           public IDataSetWithConnection,
                           public IMeridSQLDataSet {
  KALO_CLASS(TSQLiteTestDataSet, TSQLiteQueryDataSet)
 public:
  TSQLiteTestDataSet(TComponent* Owner, TSQLiteConnection* Db, TCustomConnection* Connection)
      : TSQLiteQueryDataSet(Owner), connection_(Connection) {
    SetConnection(Db);
  }
  HRESULT QueryInterface(const TGUID& iid, void** out) override {
    return QueryInterfaceOf<IDataSetWithConnection, IMeridSQLDataSet>(this, iid, out);
  }

  TCustomConnection* GetDBConnection() override { return connection_; }
  std::string GetTableName() override { return tableName_; }
  void SetDBConnection(TCustomConnection* Value) override { connection_ = Value; }
  void SetTableName(const std::string& Value) override { tableName_ = Value; }

  bool GetForceSQLText() override { return sql_->GetForceSQLText(); }
  void SetForceSQLText(bool Value) override { sql_->SetForceSQLText(Value); }
  std::string GetSQLText() override { return sql_->GetSQLText(); }
  void SetSQLText(const std::string& Value) override { sql_->SetSQLText(Value); }
  ComPtr<ISQLParameters> GetParametrs() override { return sql_->GetParametrs(); }
  bool GetSelectAllData() override { return sql_->GetSelectAllData(); }
  void SetSelectAllData(bool Value) override { sql_->SetSelectAllData(Value); }

 private:
  TCustomConnection* connection_;
  std::string tableName_;
  ComPtr<TMeridSQLWrapper> sql_{new TMeridSQLWrapper(this)};
};

class TSQLiteTestConnection : public TMeridConnection, public IMeridConnection, public ISQLSupport {
  KALO_CLASS(TSQLiteTestConnection, TMeridConnection)
 public:
  TSQLiteTestConnection(TSQLiteConnection* Db, IDBSchemaSpec* Schema) : db_(Db), schema_(Schema) {}
  ~TSQLiteTestConnection() override {
    Destroying();
    Close();
  }
  HRESULT QueryInterface(const TGUID& iid, void** out) override {
    if (iid == IMeridConnection::IID || iid == ISQLSupport::IID) {
      return QueryInterfaceOf<IMeridConnection, ISQLSupport>(this, iid, out);
    }
    return TMeridConnection::QueryInterface(iid, out);
  }
  void PhysConnection_Connect() override {}
  void PhysConnection_Disconnect() override {}

  TDataSet* CreateDataSet(TComponent* Owner, bool) override {
    return new TSQLiteTestDataSet(Owner, db_, this);
  }
  bool FindRecByKey(const std::string&, const std::string&, const void*,
                    const std::vector<std::string>&, tSimTable*&, bool) override {
    throw EError("Соединение SQLite не ищет записи БД.");
  }
  bool IsTBDSubSchema(TSubSchema*) override { return false; }
  std::string UserName() override { return "admin"; }
  ComPtr<IDBSchemaSpec> GetDBSchemaSpec() override { return ComPtr<IDBSchemaSpec>(schema_); }
  TAuthorization* GetAuthorization() override { return nullptr; }
  bool FieldIsNull(TField* Field) override { return Field->IsNull(); }
  TObject* GetDBSchemaSpecObject() override { return nullptr; }
  bool IsPerformingAsyncRequest() override { return false; }
  std::string GetSchema() override { return std::string(); }
  void SetSchema(const std::string&) override {}

  std::string GetSQLSchemaName() override { return "main"; }
  std::string QuoteName(const std::string& Name) override {
    std::string quoted = "\"";
    for (char c : Name) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
  }

 private:
  TSQLiteConnection* db_;
  IDBSchemaSpec* schema_;
};
