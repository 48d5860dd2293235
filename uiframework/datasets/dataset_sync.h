// Positioning a request-driven dataset on a record: a one-condition request
// goes into the dataset's request list and the dataset is requeried (or
// opened). The standard IScrollSynchronize of such datasets.
#pragma once

#include <string>

#include "platform/classes/custom_connection.h"
#include "platform/classes/dataset.h"
#include "uiframework/datasets/merid_db_intf.h"

// The names of the synchronizing requests in a dataset's request list.
inline constexpr char kSyncByRecIdRequest[] = "BDIJOG7RV";
inline constexpr char kSyncByKeyRequest[] = "5HOR1EF18";

class TDataSetSynchronizer : public TInterfacedObject, public IScrollSynchronize {
  KALO_CLASS(TDataSetSynchronizer, TInterfacedObject)
 public:
  // The connection is the dataset's, taken once.
  explicit TDataSetSynchronizer(TDataSet* DataSet);
  HRESULT QueryInterface(const TGUID& iid, void** out) override {
    return QueryInterfaceOf<IScrollSynchronize>(this, iid, out);
  }

  void SyncByRecID(const std::string& RecId) override;
  // The key field's type comes from the table's field spec (raises when the
  // table has no such field). An earlier request of the same name is
  // replaced.
  void SyncByKeyValue(const std::string& KeyField, const Variant& Value) override;

 private:
  void Apply(const std::string& Name, const std::string& Limits);

  TDataSet* FDataSet;
  TCustomConnection* FConnection;
};
