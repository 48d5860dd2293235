#include "guestdomain/address/fias_restrictions.h"

#include "core/text/strings.h"
#include "guestdomain/address/addr_obj_codes.h"
#include "guestdomain/address/address_utils.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "uiframework/datasets/key_lookups.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_text.h"

std::string GetActualDescendantsCondition(TCustomConnection* Connection, const std::string& AOID) {
  const Variant level = GetFieldByKeyE(Connection, "ADDROBJ", "AOID", AOID, "КодУровИер");
  if (level.ToInteger() == kPlanningStructureLevel) {
    const std::string guid =
        TrimSp(VarToStr(GetFieldByKeyE(Connection, "ADDROBJ", "AOID", AOID, "AOGUID")));
    return GetSelectStr("PARENTGUID", slEqual, guid) + GetSelectStr("КодАктОбкт", slEqual, 1);
  }
  ComPtr<IAddrObjCodes> codes;
  GetAddrObjCodesByKey(Connection, AOID, codes);
  std::string condition;
  codes->GetDescendantsCondition(true, condition);
  return condition;
}

bool IsRowInCondition(TCustomConnection* Connection, const std::string& Condition,
                      const std::string& Candidate) {
  return CheckByReqStr(Connection, "ADDROBJ",
                       GetListSelects(opAnd, false, Condition) +
                           GetSelectStr("AOID", slEqual, Candidate));
}

bool HasActualDescendants(TCustomConnection* Connection, const std::string& AOID) {
  return CheckByReqStr(Connection, "ADDROBJ", GetActualDescendantsCondition(Connection, AOID));
}
