// TTableArrayDataSet: an array dataset that names the table it stands for
// (IDataSetWithConnection, without a connection), for rules that look at a
// dataset's table name.
#pragma once

#include <string>

#include "tests/support/array_dataset.h"
#include "uiframework/datasets/merid_db_intf.h"

class TTableArrayDataSet : public TArrayDataSet, public IDataSetWithConnection {
  KALO_CLASS(TTableArrayDataSet, TArrayDataSet)
 public:
  explicit TTableArrayDataSet(TComponent* Owner = nullptr) : TArrayDataSet(Owner) {}
  HRESULT QueryInterface(const TGUID& iid, void** out) override {
    return QueryInterfaceOf<IDataSetWithConnection>(this, iid, out);
  }
  TCustomConnection* GetDBConnection() override { return nullptr; }
  std::string GetTableName() override { return table; }
  void SetDBConnection(TCustomConnection*) override {}
  void SetTableName(const std::string& Value) override { table = Value; }
  std::string table;
};
