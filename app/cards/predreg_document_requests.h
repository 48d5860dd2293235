// The document types a pre-registration's choice lists offer follow the
// guest's citizenship: identity documents of Russians (group 1), of
// foreigners (group 2) or of stateless persons (group 5), and residence
// documents of foreigners (group 3) or of stateless persons (group 10).
#pragma once

#include "uiframework/datasets/value_notifiers.h"
#include "uiframework/forms/cards/card_handler.h"

class TField;

// The named requests of the choice lists.
inline constexpr char kIdentityTypesRequest[] = "HWBNQUCXA";
inline constexpr char kResidenceTypesOfStateRequest[] = "I6S380OZ2";

// On "КодГос-ва" (every change): an empty state offers groups 1, 2 and 5
// in "DBEditFrame_DocTypeCode_Auto" and "DBEditFrame_DocTypeCode_Manual";
// a changed state the group of its kind; an unchanged one leaves the lists.
class TFHKaloPredRegDocumentTypeRequest : public TCommonViewEditFormHandler {
  KALO_CLASS(TFHKaloPredRegDocumentTypeRequest, TCommonViewEditFormHandler)
 public:
  explicit TFHKaloPredRegDocumentTypeRequest(tCommonViewEditForm* Form);

 private:
  void StateChanged(TField* Field, const Variant& Previous, TChangeType Change);
};

// On "КодГос-ва" (every change): "DBEditFrame_DPPType" offers group 10 when
// the state changed to the stateless one, group 3 when it changed to
// another foreign state, and every type otherwise.
class TFHKaloPredRegDPPTypeRequest : public TCommonViewEditFormHandler {
  KALO_CLASS(TFHKaloPredRegDPPTypeRequest, TCommonViewEditFormHandler)
 public:
  explicit TFHKaloPredRegDPPTypeRequest(tCommonViewEditForm* Form);

 private:
  void StateChanged(TField* Field, const Variant& Previous, TChangeType Change);
};
