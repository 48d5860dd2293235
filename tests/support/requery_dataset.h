// TRequeryDataSet: an array dataset that answers IMeridDataSet, for tests
// of what requeries datasets. Requery announces itself with the requery
// event (kEvRequeryDataSet), counts and runs Requeried (the base keeps the
// rows as they are).
#pragma once

#include <string>

#include "tests/support/array_dataset.h"
#include "uiframework/datasets/app_services.h"
#include "uiframework/datasets/merid_db_intf.h"

class TRequeryDataSet : public TArrayDataSet, public IMeridDataSet {
  KALO_CLASS(TRequeryDataSet, TArrayDataSet)
 public:
  int Requeries = 0;

  HRESULT QueryInterface(const TGUID& iid, void** out) override {
    return QueryInterfaceOf<IDataSetWithConnection, IDataSetRecId, IDataSetSafeRefresh,
                            IMeridDataSet>(this, iid, out);
  }
  void Requery() override {
    SendRequeryDataSet(this, TComEventHandler::Bind<&TRequeryDataSet::DoRequery>(this));
  }

  TCustomConnection* GetDBConnection() override { return nullptr; }
  std::string GetTableName() override { return std::string(); }
  void SetDBConnection(TCustomConnection*) override {}
  void SetTableName(const std::string&) override {}
  std::string GetRecId() override { return std::to_string(RecNo()); }
  int32_t AddRecByRecId(const std::string&, bool) override { return 0; }
  void SafeRefresh() override {}
  bool GetEmptyTable() override { return false; }
  void OpenEmpty() override {}
  void PositionOnMainkeyvalue(const Variant&) override {}
  void Rebuild() override {}
  void ExcludeRow() override {}
  bool GetFullAccessRights() override { return true; }
  void SetFullAccessRights(bool) override {}

 protected:
  virtual void Requeried() {}

 private:
  void DoRequery(TComEvent&) {
    ++Requeries;
    Requeried();
  }
};
