// TRequeryDataSet: an array dataset that answers IMeridDataSet and
// IScrollSynchronize, for tests of what requeries and positions datasets.
// Requery announces itself with the requery event (kEvRequeryDataSet),
// counts and runs Requeried (the base keeps the rows as they are). A
// record's identifier is its "ID" field; positioning by identifier or key
// locates the record, and every positioning and refresh is logged in Calls.
#pragma once

#include <string>
#include <vector>

#include "platform/classes/lists.h"
#include "tests/support/array_dataset.h"
#include "uiframework/datasets/app_services.h"
#include "uiframework/datasets/merid_db_intf.h"

class TRequeryDataSet : public TArrayDataSet,
                        public IMeridDataSet,
                        public IScrollSynchronize,
                        public IMeridRequests {
  KALO_CLASS(TRequeryDataSet, TArrayDataSet)
 public:
  using TArrayDataSet::TArrayDataSet;
  ~TRequeryDataSet() override { SetDBConnection(nullptr); }

  int Requeries = 0;
  std::vector<std::string> Calls;

  HRESULT QueryInterface(const TGUID& iid, void** out) override {
    return QueryInterfaceOf<IDataSetWithConnection, IDataSetRecId, IDataSetSafeRefresh,
                            IMeridDataSet, IScrollSynchronize, IMeridRequests>(this, iid, out);
  }
  void Requery() override {
    SendRequeryDataSet(this, TComEventHandler::Bind<&TRequeryDataSet::DoRequery>(this));
  }

  TCustomConnection* GetDBConnection() override { return connection_; }
  std::string GetTableName() override { return tableName_; }
  // The dataset hears the connection's connects and disconnects.
  void SetDBConnection(TCustomConnection* Value) override {
    if (connection_ != nullptr) connection_->UnRegisterClient(this);
    connection_ = Value;
    if (connection_ != nullptr) connection_->RegisterClient(this);
  }
  void SetTableName(const std::string& Value) override { tableName_ = Value; }
  // The named request list (objects not owned).
  tRootReq* CreateCompositeRequest() override { return nullptr; }
  TStringList* GetRequests() override { return requests_.get(); }
  void ValidateRequests() override {}
  std::string GetRecId() override { return FieldByName("ID")->AsString(); }
  int32_t AddRecByRecId(const std::string& RecId, bool Move) override {
    Calls.push_back("add " + RecId);
    if (Move) MoveTo("ID", Variant(std::stoi(RecId)));
    return RecNo();
  }
  void SafeRefresh() override { Calls.push_back("refresh"); }
  void SyncByRecID(const std::string& RecId) override {
    Calls.push_back("sync " + RecId);
    MoveTo("ID", Variant(std::stoi(RecId)));
  }
  void SyncByKeyValue(const std::string& KeyField, const Variant& Value) override {
    Calls.push_back("key " + KeyField + " " + VarToStr(Value));
    MoveTo(KeyField, Value);
  }
  bool GetEmptyTable() override { return false; }
  void OpenEmpty() override {}
  void PositionOnMainkeyvalue(const Variant&) override {}
  void Rebuild() override {}
  void ExcludeRow() override {}
  bool GetFullAccessRights() override { return true; }
  void SetFullAccessRights(bool) override {}

 protected:
  virtual void Requeried() {}

  // The first record whose field holds Value (the last when none).
  void MoveTo(const std::string& FieldName, const Variant& Value) {
    TField* field = FieldByName(FieldName);
    for (First(); !Eof(); Next())
      if (VarToStr(field->Value()) == VarToStr(Value)) return;
  }

 private:
  TCustomConnection* connection_ = nullptr;
  std::string tableName_;
  Owned<TStringList> requests_ = MakeOwned<TStringList>();

  void DoRequery(TComEvent&) {
    ++Requeries;
    Requeried();
  }
};
