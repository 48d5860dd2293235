#include "guestdomain/triggers/house_number_modifiers.h"

#include "core/exceptions/exceptions.h"
#include "core/text/strings.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/rtl/format.h"
#include "uiframework/datasets/key_lookups.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/datasets/sort_table.h"

namespace {

constexpr char kModifiersTable[] = "MDF_ADDR";
constexpr char kAddressKey[] = "КодАдреса";
constexpr char kOrderField[] = "Порядок";
constexpr char kTypeField[] = "ТипМодфДом";
constexpr char kValueField[] = "Модификат";

}  // namespace

std::string FormatHouseNumberModifierAttr(const THouseNumberModifierDynArray& Modifiers) {
  std::string text;
  for (const THouseNumberModifierRec& m : Modifiers) {
    if (!text.empty()) text += kModifierSeparator;
    text += std::to_string(m.ModifierType) + kModifierSeparator + m.Value;
  }
  return text;
}

bool ParseHouseNumberModifierAttr(TDataSet* DataSet, THouseNumberModifierDynArray& Modifiers) {
  Modifiers.clear();
  const Variant attr = DataSet->get_Attr(kAttrHouseNumberModifiers);
  if (attr.IsNull() || attr.IsEmpty()) return false;
  const std::string text = VarToStr(attr);
  if (text.empty()) return true;
  const std::vector<std::string> parts = Split(text, std::string(1, kModifierSeparator), false);
  Contract(parts.size() % 2 == 0, "Нечётное число частей в модификаторах номера дома");
  for (size_t i = 0; i < parts.size(); i += 2) {
    Modifiers.push_back({StrToInt(parts[i]), parts[i + 1]});
  }
  return true;
}

void ChangeHouseNumberModifiers(TDataSet* Address, bool Active, bool HasModifiers,
                                const THouseNumberModifierDynArray& Modifiers) {
  if (Active && !HasModifiers) return;
  TField* key = Address->FieldByName(kAddressKey);
  // The condition as a tree: a text of a new key each time would be parsed
  // for every save.
  Owned<TDataSet> rows(SelectByFieldValue(ConnectionOfDataSet(Address), kModifiersTable,
                                          kAddressKey, tReqValue::Int(key->AsInteger())));
  SortTable(rows.get(), {kOrderField, "ascend"});
  rows->First();
  size_t kept = 0;
  if (Active) {
    for (; kept < Modifiers.size() && !rows->Eof(); ++kept, rows->Next()) {
      const THouseNumberModifierRec& m = Modifiers[kept];
      if (rows->FieldByName(kTypeField)->AsInteger() != m.ModifierType ||
          rows->FieldByName(kOrderField)->AsInteger() != static_cast<int32_t>(kept + 1)) {
        break;
      }
      if (TrimRightSp(rows->FieldByName(kValueField)->AsString()) != m.Value) {
        rows->Edit();
        rows->FieldByName(kValueField)->SetAsString(m.Value);
        rows->Post();
      }
    }
  }
  // Every row from the first that did not match goes, taken from the end so
  // that the cursor always stands on a row that is to go.
  for (int32_t extra = rows->RecordCount() - static_cast<int32_t>(kept); extra > 0; --extra) {
    rows->Last();
    rows->Delete();
  }
  if (!Active) return;
  for (size_t n = kept; n < Modifiers.size(); ++n) {
    rows->Append();
    rows->FieldByName(kAddressKey)->SetAsVariant(key->AsVariant());
    rows->FieldByName(kTypeField)->SetAsInteger(Modifiers[n].ModifierType);
    rows->FieldByName(kValueField)->SetAsString(Modifiers[n].Value);
    rows->FieldByName(kOrderField)->SetAsInteger(static_cast<int32_t>(n + 1));
    rows->Post();
  }
}
