// The owner of a master-detail link in the tests: gives the master fields
// it was made with.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/classes/persistent.h"
#include "uiframework/datasets/master_detail.h"
#include "uiframework/datasets/merid_db_intf.h"

namespace mdtest {

class TFieldsOwner : public TComponent, public IMasterFields, public TUncountedInterface {
  KALO_CLASS(TFieldsOwner, TComponent)
 public:
  explicit TFieldsOwner(std::vector<std::string> Fields) : fields_(std::move(Fields)) {}
  HRESULT QueryInterface(const TGUID& iid, void** out) override {
    return QueryInterfaceOf<IMasterFields>(this, iid, out);
  }
  std::vector<std::string> GetMasterFields() override { return fields_; }

 private:
  std::vector<std::string> fields_;
};

}  // namespace mdtest
