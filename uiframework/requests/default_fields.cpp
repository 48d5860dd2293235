/*
 * Reads the equality conditions of a single AND group and turns each limit's stored buffer into a
 * named variant; conditions that do not fit are skipped silently.
 */
#include "uiframework/requests/default_fields.h"

#include "dblayer/requests/limit_req.h"
#include "dblayer/requests/mdbapi.h"
#include "dblayer/requests/req_limit.h"
#include "dblayer/requests/requests.h"
#include "platform/os/codepage.h"
#include "uiframework/datasets/mdb_values.h"

void GetDefaultFieldsFromReq(TObject* Request, TFieldsValues& Values) {
  auto* group = dynamic_cast<tLogicReq*>(Request);
  if (group == nullptr || group->Compl() || group->lOper() != opAnd) return;
  for (tRequest* item : group->Items()) {
    auto* condition = dynamic_cast<tLimitReq*>(item);
    if (condition == nullptr || condition->LimitOp() != slEqual || condition->HasPath()) continue;
    const std::string name = mdbapi::FieldName(group->GetTable(), condition->FieldNo());
    tLimit* limit = condition->LoLimit();
    if (name.empty() || limit == nullptr || limit->ListObject() != nullptr) continue;
    const DataType type = limit->GetDataType();
    // A code's value carries a NUL after the code.
    const int size = static_cast<int>(limit->Size()) - (BaseType(type) == indCode ? 1 : 0);
    Variant value;
    if (!mdb_value_as_variant(static_cast<const char*>(limit->GetValueAddr()), type, size, value))
      continue;
    // Stored texts are in the OEM code page and must be converted; other types pass unchanged.
    if (value.IsString()) value = Variant(os::OemToAnsi(value.ToString()));
    // Values is appended to and not cleared first, and two conditions on one field give two
    // entries.
    Values.push_back({name, value});
  }
}
