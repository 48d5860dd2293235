/*
 * Limits the document types offered on the card to the groups that suit the guest's state. Two
 * handlers watch "КодГос-ва"; each turns the state into group numbers, has them made into a
 * condition on S_DOCUM, and sets that condition as a named request of its choice frames. They
 * share the helpers but no state, and they treat an unchanged state differently.
 */
#include "app/cards/predreg_document_requests.h"

#include <initializer_list>

#include "app/cards/frame_choice.h"
#include "app/cards/predreg_rules.h"
#include "platform/classes/fields.h"
#include "uiframework/datasets/request_text.h"

namespace {

constexpr int32_t kRussianIdentityGroup = 1;
constexpr int32_t kForeignIdentityGroup = 2;
constexpr int32_t kStatelessIdentityGroup = 5;
constexpr int32_t kForeignResidenceGroup = 3;
constexpr int32_t kStatelessResidenceGroup = 10;

// Document types of S_DOCUM that belong to one of Groups.
std::string TypesOfGroups(std::initializer_list<int32_t> Groups) {
  // The group is not compared in S_DOCUM itself: the path leads through "КодВидДок" to GR_DOC,
  // where "КодГруппы" is tested.
  const std::string path = GetTransferInfo({"S_DOCUM", "КодВидДок", "КодВидДок", "GR_DOC"});
  std::string limits;
  for (int32_t group : Groups) limits += GetSelectStr("КодГруппы", slEqual, group, path);
  // One group's condition is complete as it stands. Groups {1, 2, 5} give three conditions in a
  // row, which are joined with "or" so that a type in one of the groups is enough.
  return Groups.size() == 1 ? limits : GetListSelects(opOr, false, limits);
}

// A cleared, null or empty value counts as 0, just as PreRegistrationState reads an empty field,
// so the old and new states can be compared as numbers.
int32_t StateOf(const Variant& Value) {
  return Value.IsClear() || Value.IsNull() || Value.ToString().empty()
             ? 0
             : static_cast<int32_t>(Value.ToInt64());
}

}  // namespace

TFHKaloPredRegDocumentTypeRequest::TFHKaloPredRegDocumentTypeRequest(tCommonViewEditForm* Form)
    : TCommonViewEditFormHandler(Form) {
  new TFHDataSetFieldValueChangeNotifier(
      this, GetDataSet(), "КодГос-ва", kAllChangeTypes,
      TValueChangedEvent::Bind<&TFHKaloPredRegDocumentTypeRequest::StateChanged>(this));
}

void TFHKaloPredRegDocumentTypeRequest::StateChanged(TField* Field, const Variant& Previous,
                                                     TChangeType) {
  const int32_t state = PreRegistrationState(Field->DataSet());
  std::string limits;
  // The empty state is tested before the comparison with the previous value, so the lists get the
  // three groups even when the state was empty before.
  if (state == 0) {
    limits = TypesOfGroups({kRussianIdentityGroup, kForeignIdentityGroup, kStatelessIdentityGroup});
  } else if (state != StateOf(Previous)) {
    // State 172 gives group 1, state 264 gives group 5, and another non-zero state, say 100, gives
    // group 2.
    limits = TypesOfGroups({state == kRussianCitizenship     ? kRussianIdentityGroup
                            : state == kStatelessCitizenship ? kStatelessIdentityGroup
                                                             : kForeignIdentityGroup});
  } else {
    return;
  }
  for (const char* frame : {"DBEditFrame_DocTypeCode_Auto", "DBEditFrame_DocTypeCode_Manual"}) {
    SetFrameChoiceRequest(Form, frame, kIdentityTypesRequest, "S_DOCUM", limits);
  }
}

TFHKaloPredRegDPPTypeRequest::TFHKaloPredRegDPPTypeRequest(tCommonViewEditForm* Form)
    : TCommonViewEditFormHandler(Form) {
  new TFHDataSetFieldValueChangeNotifier(
      this, GetDataSet(), "КодГос-ва", kAllChangeTypes,
      TValueChangedEvent::Bind<&TFHKaloPredRegDPPTypeRequest::StateChanged>(this));
}

void TFHKaloPredRegDPPTypeRequest::StateChanged(TField* Field, const Variant& Previous,
                                                TChangeType) {
  const int32_t state = PreRegistrationState(Field->DataSet());
  std::string limits;
  // A change from 172 to 264 limits the list to group 10, and one from 264 to another foreign
  // state to group 3.
  if (state != 0 && state != kRussianCitizenship && state != StateOf(Previous)) {
    limits = TypesOfGroups(
        {state == kStatelessCitizenship ? kStatelessResidenceGroup : kForeignResidenceGroup});
  }
  // The request is set on every notification, outside the condition, so limits made for an earlier
  // foreign state do not stay after the state is emptied.
  SetFrameChoiceRequest(Form, "DBEditFrame_DPPType", kResidenceTypesOfStateRequest, "S_DOCUM",
                        limits);
}
