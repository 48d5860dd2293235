// TDBTestConnection: a TMeridConnection over a database opened through the
// data layer (given, not owned). It answers IMeridConnection from that
// database: its schema, the search by key with the user's access category,
// the DB layer's emptiness of a field. While it lives it answers the
// application's schema and schema-spec look-ups for itself. Its table
// datasets are in-memory TRequeryDataSets with the guests' fields (ID,
// Name, Room) and no rows.
#pragma once

#include <string>
#include <vector>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "dblayer/bindata/tbd_names.h"
#include "dblayer/records/access_category.h"
#include "dblayer/records/table_utils.h"
#include "dblayer/tables/database_base.h"
#include "dblayer/tables/sim_table.h"
#include "descriptions/schema/ks_descr.h"
#include "descriptions/schema/schema_intf.h"
#include "tests/support/requery_dataset.h"
#include "uiframework/datasets/mdb_fields.h"
#include "uiframework/datasets/merid_db_intf.h"
#include "uiframework/datasets/sconnection.h"

class TDBTestConnection : public TMeridConnection, public IMeridConnection {
  KALO_CLASS(TDBTestConnection, TMeridConnection)
 public:
  explicit TDBTestConnection(tASubd* Database) : database_(Database) {
    InstallAppEventHandler(kEvExtractSchemaDef, ProcToEventHandler(this, &AnswerSchema));
    InstallAppEventHandler(kEvExtractDBSchemaSpec, ProcToEventHandler(this, &AnswerSchemaSpec));
  }
  ~TDBTestConnection() override {
    RemoveAppEventHandler(kEvExtractDBSchemaSpec, ProcToEventHandler(this, &AnswerSchemaSpec));
    RemoveAppEventHandler(kEvExtractSchemaDef, ProcToEventHandler(this, &AnswerSchema));
    Destroying();
    Close();
  }
  HRESULT QueryInterface(const TGUID& iid, void** out) override {
    if (iid == IMeridConnection::IID) return QueryInterfaceOf<IMeridConnection>(this, iid, out);
    return TMeridConnection::QueryInterface(iid, out);
  }

  void PhysConnection_Connect() override {}
  void PhysConnection_Disconnect() override {}

  TDataSet* CreateDataSet(TComponent* Owner, bool) override {
    auto* ds = new TRequeryDataSet(Owner);
    ds->FieldDefs()->Add("ID", ftInteger);
    ds->FieldDefs()->Add("Name", ftString, 10);
    ds->FieldDefs()->Add("Room", ftString, 6);
    ds->SetDBConnection(this);
    return ds;
  }
  bool FindRecByKey(const std::string& TableName, const std::string& KeyField, const void* Key,
                    const std::vector<std::string>&, tSimTable*& Table,
                    bool SkipAccessCheck) override {
    if (GetRecByKey(Database(), TableName, KeyField, Key, Table) <= 0) return false;
    if (SkipAccessCheck || !NeedAccessCategoryRestrict(Table->Record()) ||
        CheckAccessCategory(Table->Record()))
      return true;
    FreeObject(Table);
    Table = nullptr;
    return false;
  }
  bool IsTBDSubSchema(TSubSchema* SubSchema) override { return IsTBDTable(SubSchema); }
  std::string UserName() override { return "admin"; }
  ComPtr<IDBSchemaSpec> GetDBSchemaSpec() override {
    return ComPtr<IDBSchemaSpec>(Database()->Schema());
  }
  TAuthorization* GetAuthorization() override {
    Database();
    return nullptr;
  }
  bool FieldIsNull(TField* Field) override { return SFieldIsNull(Field); }
  TObject* GetDBSchemaSpecObject() override { return Database()->Schema(); }
  bool IsPerformingAsyncRequest() override { return AsyncRequest; }
  std::string GetSchema() override { return std::string(); }
  void SetSchema(const std::string&) override {}

  // What IsPerformingAsyncRequest answers; tests set it.
  bool AsyncRequest = false;

  // Nil closes the database for the connection (the owner frees it).
  void SetDatabase(tASubd* Database) { database_ = Database; }
  tASubd* Database() {
    if (database_ == nullptr) throw EError("Соединение не связано с открытой БД.");
    return database_;
  }

 private:
  static void AnswerSchema(void* self, TComEvent& event) {
    auto* connection = static_cast<TDBTestConnection*>(self);
    auto* data = static_cast<TEvent_ExtractSchemaDef*>(event.Data);
    if (data->Obj != connection || connection->database_ == nullptr) return;
    data->Schema = connection->database_->Schema();
    event.Handled = true;
  }

  static void AnswerSchemaSpec(void* self, TComEvent& event) {
    auto* connection = static_cast<TDBTestConnection*>(self);
    auto* data = static_cast<TEvent_ExtractDBschemaSpec*>(event.Data);
    if (data->Obj != connection || connection->database_ == nullptr) return;
    data->Spec = ComPtr<IDBSchemaSpec>(connection->database_->Schema());
    event.Handled = true;
  }

  tASubd* database_;
};
