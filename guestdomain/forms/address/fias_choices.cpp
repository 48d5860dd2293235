#include "guestdomain/forms/address/fias_choices.h"

#include "core/text/strings.h"
#include "dblayer/requests/requests.h"
#include "descriptions/components/component_utils.h"
#include "guestdomain/address/address_utils.h"
#include "guestdomain/address/fias_restrictions.h"
#include "platform/classes/fields.h"
#include "uiframework/datasets/key_lookups.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/forms/choice/db_object_choice.h"
#include "uiframework/forms/input/edit_frame.h"
#include "uiframework/forms/input/meaning_edit.h"
#include "uiframework/requests/request_list.h"

namespace {

TDBObjectChoice* ChoiceOf(TComponent* Form, const char* FrameName) {
  auto* frame = As<TDBEditFrame>(TryFindComponentByName(Form, FrameName, true));
  TWinControl* control = nullptr;
  if (frame == nullptr || !frame->TryGetControl(control)) return nullptr;
  return As<TDBObjectChoice>(control);
}

// Runs the rules once: a change they make does not run them again.
class TRunGuard {
 public:
  explicit TRunGuard(bool& running) : running_(running), entered_(!running) { running_ = true; }
  ~TRunGuard() {
    if (entered_) running_ = false;
  }
  bool Entered() const { return entered_; }

 private:
  bool& running_;
  bool entered_;
};

}  // namespace

TFHFiasAddressHandler::TFHFiasAddressHandler(tCommonViewEditForm* Form)
    : TCommonViewEditFormHandler(Form),
      region_(ChoiceOf(Form, "DBEditFrame_Region_FIAS")),
      town_(ChoiceOf(Form, "DBEditFrame_Town")),
      district_(ChoiceOf(Form, "DBEditFrame_CityRegion")),
      street_(ChoiceOf(Form, "DBEditFrame_Street")) {
  for (TDBObjectChoice* choice : {region_, town_, street_}) SetupMeaning(choice, choice == street_);
  const TSetOfChangeType both = kAllChangeTypes;
  new TFHDataSetFieldValueChangeNotifier(
      this, GetDataSet(), "Регион", both,
      TValueChangedEvent::Bind<&TFHFiasAddressHandler::OnRegionChange>(this));
  new TFHDataSetFieldValueChangeNotifier(
      this, GetDataSet(), "НаселПункт", both,
      TValueChangedEvent::Bind<&TFHFiasAddressHandler::OnTownChange>(this));
  new TFHDataSetFieldValueChangeNotifier(
      this, GetDataSet(), "Улица", ChangeTypeBit(ct_ValueChange),
      TValueChangedEvent::Bind<&TFHFiasAddressHandler::OnStreetChange>(this));
}

void TFHFiasAddressHandler::SetupMeaning(TDBObjectChoice* Choice, bool Street) {
  if (Choice == nullptr) return;
  Choice->MeaningFieldName = "ПолнНазвОб";
  IMeaningFieldControl* meaning = Choice->MeaningEdit();
  if (meaning == nullptr) return;
  meaning->SetListFieldName("ПолнНазвОб");
  meaning->SetListWidth(kFiasSearchListWidth);
  meaning->SetInputDelay(kFiasSearchDelayMs);
  meaning->SetRefreshDelay(kFiasSearchDelayMs);
  if (Street) meaning->SetSearchMask("*%s*");
}

std::string TFHFiasAddressHandler::Text(const char* Field) const {
  return TrimSp(GetDataSet()->FieldByName(Field)->AsString());
}

void TFHFiasAddressHandler::SetText(const char* Field, const std::string& Value) {
  TDataSet* ds = GetDataSet();
  if (Text(Field) == Value) return;
  if (ds->State() != dsEdit && ds->State() != dsInsert) ds->Edit();
  if (Value.empty()) {
    ds->FieldByName(Field)->Clear();
  } else {
    ds->FieldByName(Field)->SetAsString(Value);
  }
}

void TFHFiasAddressHandler::SetRequest(TDBObjectChoice* Choice, const char* Name,
                                       const std::string& Condition) {
  if (Choice == nullptr) return;
  Choice->RequestList()->SetRequestByName(
      Name, Condition.empty() ? nullptr : CreateRequest(GetConnection(), "ADDROBJ", Condition));
}

void TFHFiasAddressHandler::UpdateTownChoice() {
  const std::string region = Text("Регион");
  townRestriction_.clear();
  if (!region.empty()) {
    townRestriction_ = GetActualDescendantsCondition(GetConnection(), region);
    const Variant type = GetFieldByKey(GetConnection(), "ADDROBJ", "AOID", region, "КодТипАдр");
    if (!type.IsNull() && type.ToInteger() == kFederalCityAddressType) {
      townRestriction_ =
          GetListSelects(opOr, false,
                         GetListSelects(opAnd, false, townRestriction_) +
                             GetListSelects(opAnd, false, GetSelectStr("AOID", slEqual, region)));
    }
  }
  SetRequest(town_, kTownRequestName, townRestriction_);
}

void TFHFiasAddressHandler::UpdateStreetChoice() {
  if (district_ != nullptr) district_->RefreshDescription();
  std::string above = Text("НаселПункт");
  if (above.empty()) above = Text("Регион");
  streetRestriction_ =
      above.empty() ? std::string() : GetActualDescendantsCondition(GetConnection(), above);
  SetRequest(street_, kStreetRequestName, streetRestriction_);
}

void TFHFiasAddressHandler::ClearOutside(const char* Field, const std::string& Restriction) {
  const std::string value = Text(Field);
  if (value.empty() || Restriction.empty()) return;
  if (!IsRowInCondition(GetConnection(), Restriction, value)) SetText(Field, "");
}

void TFHFiasAddressHandler::OnRegionChange(TField*, const Variant&, TChangeType ChangeType) {
  TRunGuard guard(running_);
  if (!guard.Entered()) return;
  UpdateTownChoice();
  if (ChangeType == ct_ValueChange) ClearOutside("НаселПункт", townRestriction_);
  UpdateStreetChoice();
  if (ChangeType == ct_ValueChange) ClearOutside("Улица", streetRestriction_);
}

void TFHFiasAddressHandler::OnTownChange(TField*, const Variant&, TChangeType ChangeType) {
  TRunGuard guard(running_);
  if (!guard.Entered()) return;
  UpdateStreetChoice();
  if (ChangeType == ct_ValueChange) ClearOutside("Улица", streetRestriction_);
}

void TFHFiasAddressHandler::OnStreetChange(TField*, const Variant&, TChangeType) {
  const std::string street = Text("Улица");
  if (street.empty()) return;
  TRunGuard guard(running_);
  if (!guard.Entered()) return;
  std::string town;
  if (TryGetTownByStreet(GetConnection(), street, town)) SetText("НаселПункт", town);
  if (HasActualDescendants(GetConnection(), street) || Text("НаселПункт").empty()) {
    SetText("НаселПункт", street);
  }
  UpdateStreetChoice();
}
