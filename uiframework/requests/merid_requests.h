// TMeridRequests: the named requests of one dataset behind IMeridRequests.
// Before the dataset opens, its requests are moved onto its table, pointed
// at it and validated, once per table name.
#pragma once

#include <string>

#include "core/bus/sbase_class.h"
#include "uiframework/datasets/merid_db_intf.h"

class TDataSet;
class TDataSetRequestList;

class TMeridRequests : public TInterfacedSBaseClass, public IMeridRequests {
  KALO_CLASS(TMeridRequests, TInterfacedSBaseClass)
 public:
  // Listens to the dataset's before-open event. Reference-counted: the
  // dataset holds it through a ComPtr.
  explicit TMeridRequests(TDataSet* DataSet);
  ~TMeridRequests() override;
  HRESULT QueryInterface(const TGUID& iid, void** out) override;

  // The list (this object's; callers add, replace and delete through it).
  TStringList* GetRequests() override;
  tRootReq* CreateCompositeRequest() override;
  // For a dataset with a connection whose table name differs from the one
  // last validated: each request in order is moved onto the table, pointed
  // at the dataset and validated; then the name is kept.
  void ValidateRequests() override;

 private:
  void hnd_BeforeOpen(TComEvent& event);

  TDataSet* dataSet_;
  TDataSetRequestList* list_;
  std::string validatedTable_;
};
