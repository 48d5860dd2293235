#include "guestdomain/forms/address/modifiers.h"

#include <utility>
#include <vector>

#include "core/bus/bus.h"
#include "core/text/strings.h"
#include "descriptions/components/component_utils.h"
#include "guestdomain/common/record_rules.h"
#include "guestdomain/triggers/house_number_modifiers.h"
#include "platform/classes/fields.h"
#include "uiframework/datasets/dataset_utils.h"
#include "uiframework/datasets/key_lookups.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/datasets/sort_table.h"
#include "uiframework/datasets/value_notifiers.h"
#include "uiframework/input/record_control.h"

namespace {

constexpr char kAddressKey[] = "КодАдреса";

bool HasValue(TField* Field) { return !Field->IsNull() && !TrimSp(Field->AsString()).empty(); }
bool HasType(TField* Field) { return !Field->IsNull() && Field->AsInteger() != 0; }

void EnsureWriting(TDataSet* DataSet) {
  if (DataSet->State() == dsEdit || DataSet->State() == dsInsert) return;
  if (DataSet->IsEmpty()) {
    DataSet->Insert();
  } else {
    DataSet->Edit();
  }
}

}  // namespace

TFHHouseNumberModifiers::TFHHouseNumberModifiers(TComponent* Form, std::string CompositeField,
                                                 TDataSource* CardSource)
    : compositeField_(std::move(CompositeField)),
      cardSource_(CardSource),
      modifiersSource_(As<TDataSource>(FindComponentByName(Form, kModifiersDataSourceName, true))) {
  InstallEventHandler(Form, kEvBeforeFree, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  const auto changed = TValueChangedEvent::Bind<&TFHHouseNumberModifiers::OnPairChanged>(this);
  for (int i = 0; i < kModifierPairs; ++i) {
    for (const char* name : {kModifierTypeFields[i], kModifierValueFields[i]}) {
      new TFHDataSetFieldValueChangeNotifier(this, GetModifiersDataSet(), name,
                                             ChangeTypeBit(ct_ValueChange), changed);
    }
  }
  InstallEventHandler(GetModifiersRecordController(), kEvPrepareRecord,
                      TComEventHandler::Bind<&TFHHouseNumberModifiers::hnd_PrepareRecord>(this));
}

TDataSet* TFHHouseNumberModifiers::GetDataSet() const { return cardSource_->DataSet(); }
TDataSet* TFHHouseNumberModifiers::GetModifiersDataSet() const {
  return modifiersSource_->DataSet();
}
TDataSetRecordController* TFHHouseNumberModifiers::GetModifiersRecordController() const {
  return GetRecordController(GetModifiersDataSet());
}

std::string TFHHouseNumberModifiers::ShortName(int32_t Type) {
  auto found = shortNames_.find(Type);
  if (found != shortNames_.end()) return found->second;
  Variant name;
  GetFieldByKey(ConnectionOfDataSet(GetDataSet()), "TP_MD_HS", "ТипМодфДом", Type, "КорНазв", name);
  return shortNames_[Type] = TrimSp(VarToStr(name));
}

std::string TFHHouseNumberModifiers::CompositeText() {
  TDataSet* pairs = GetModifiersDataSet();
  std::string text;
  for (int i = 0; i < kModifierPairs; ++i) {
    TField* type = pairs->FieldByName(kModifierTypeFields[i]);
    const std::string value = TrimSp(pairs->FieldByName(kModifierValueFields[i])->AsString());
    std::string name = HasType(type) ? ShortName(type->AsInteger()) : std::string();
    if (!name.empty()) name += ".";
    const std::string part = name.empty() || value.empty() ? name + value : name + " " + value;
    if (part.empty()) continue;
    if (!text.empty()) text += ", ";
    text += part;
  }
  return text;
}

void TFHHouseNumberModifiers::SetCompositeModifier() {
  const std::string text = CompositeText();
  TDataSet* card = GetDataSet();
  if (TrimSp(card->FieldByName(compositeField_)->AsString()) == text) return;
  EnsureWriting(card);
  card->FieldByName(compositeField_)->SetAsString(text);
}

void TFHHouseNumberModifiers::OnPairChanged(TField*, const Variant&, TChangeType) {
  SetCompositeModifier();
}

void TFHHouseNumberModifiers::hnd_PrepareRecord(TComEvent& event) {
  PassEvent(event);
  if (IsDataSetInInputMode(GetDataSet())) SetCompositeModifier();
}

void TModifiersFieldValidator::DoValidateField(TField* Field, bool Interactive, bool WholeRecord) {
  TDataSet* pairs = Field->DataSet();
  for (int i = 0; i < kModifierPairs; ++i) {
    TField* type = pairs->FieldByName(kModifierTypeFields[i]);
    TField* value = pairs->FieldByName(kModifierValueFields[i]);
    if (Field != type && Field != value) continue;
    if (WholeRecord && HasValue(value) && !HasType(type)) {
      throw EAbortValidation(SModifierValueWithoutType, type);
    }
    if (WholeRecord && HasType(type) && !HasValue(value)) {
      throw EAbortValidation(SModifierTypeWithoutValue, value);
    }
    for (int j = 0; j < kModifierPairs && Field == type && HasType(type); ++j) {
      TField* other = pairs->FieldByName(kModifierTypeFields[j]);
      if (j != i && HasType(other) && other->AsInteger() == type->AsInteger()) {
        throw EAbortValidation(SModifierTypeRepeated, type);
      }
    }
  }
  TFieldValidator::DoValidateField(Field, Interactive, WholeRecord);
}

void TVFHHouseNumberModifiers::SetVirtualFields() {
  TDataSet* card = Link()->MasterDataSet();
  TDataSet* pairs = Link()->VirtualFieldsDataSet();
  for (int i = 0; i < kModifierPairs; ++i) {
    pairs->FieldByName(kModifierTypeFields[i])->Clear();
    pairs->FieldByName(kModifierValueFields[i])->Clear();
  }
  Variant key;
  if (card->IsEmpty() && card->State() != dsInsert) return;
  if (!AccObjectDoubling_TryGetSourceObjectCode(card, key)) {
    TField* own = card->FieldByName(kAddressKey);
    if (own->IsNull() || own->AsInteger() == 0) return;
    key = own->AsVariant();
  }
  Owned<TDataSet> rows(
      SelectByReqStr(ConnectionOfDataSet(card), "MDF_ADDR",
                     GetSelectStr(kAddressKey, slEqual, static_cast<int32_t>(key.ToInteger()))));
  SortTable(rows.get(), {"Порядок", "ascend"});
  rows->First();
  for (int i = 0; i < kModifierPairs && !rows->Eof(); ++i, rows->Next()) {
    pairs->FieldByName(kModifierTypeFields[i])
        ->SetAsVariant(rows->FieldByName("ТипМодфДом")->AsVariant());
    pairs->FieldByName(kModifierValueFields[i])
        ->SetAsString(TrimSp(rows->FieldByName("Модификат")->AsString()));
  }
}

void TVFHHouseNumberModifiers::SetFromVirtualFields() {
  TDataSet* card = Link()->MasterDataSet();
  TDataSet* pairs = Link()->VirtualFieldsDataSet();
  THouseNumberModifierDynArray modifiers;
  for (int i = 0; i < kModifierPairs; ++i) {
    TField* type = pairs->FieldByName(kModifierTypeFields[i]);
    if (!HasType(type)) continue;
    modifiers.push_back(
        {type->AsInteger(), TrimSp(pairs->FieldByName(kModifierValueFields[i])->AsString())});
  }
  card->set_Attr(kAttrHouseNumberModifiers, FormatHouseNumberModifierAttr(modifiers));
  SetDataSetForceModified(card);
}

void TVFHHouseNumberModifiers::CheckVirtualFieldsEnabled() {
  TDataSetRecordController* master = Link()->get_MasterRecordController();
  TDataSetRecordController* pairs = Link()->get_VirtualFieldsRecordController();
  if (master != nullptr && pairs != nullptr) pairs->SetRecordReadOnly(!master->CanChangeRecord());
}
