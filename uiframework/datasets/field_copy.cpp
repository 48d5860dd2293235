/*
 * Copies values between datasets field by field, converts fields to and from code values, and
 * switches editable bits on the record field behind a dataset field. Both copy routines end in one
 * helper that applies the two emptiness conditions, so their rules stay alike.
 */
#include "uiframework/datasets/field_copy.h"

#include <algorithm>

#include "platform/rtl/text_compare.h"
#include "uiframework/datasets/app_services.h"
#include "uiframework/datasets/mdb_values.h"

namespace {

// With both flags off the value is stored as it is, so an empty source overwrites a filled
// destination.
void CopyValue(TField* Source, TField* Dest, bool OnlyIntoEmpty, bool OnlyFromFilled) {
  if (OnlyIntoEmpty && IsDataExists(Dest)) return;
  if (OnlyFromFilled && !IsDataExists(Source)) return;
  Dest->SetValue(Source->Value());
}

}  // namespace

void CopyField(TDataSet* Source, TDataSet* Dest, const std::string& SourceField,
               const std::string& DestField, bool OnlyIntoEmpty, bool OnlyFromFilled) {
  CopyValue(Source->FieldByName(SourceField), Dest->FieldByName(DestField), OnlyIntoEmpty,
            OnlyFromFilled);
}

// Walks Source's fields: a name absent from Source is passed over silently, while a listed field
// absent from Dest raises after earlier fields were already copied.
void CopyMatchFields(TDataSet* Source, TDataSet* Dest, const std::vector<std::string>& Names,
                     bool OnlyIntoEmpty, bool OnlyFromFilled) {
  for (int i = 0; i < Source->FieldCount(); ++i) {
    TField* field = Source->Fields()->Fields(i);
    const std::string& name = field->FieldName();
    bool listed = std::any_of(Names.begin(), Names.end(),
                              [&](const std::string& n) { return AnsiSameText(n, name); });
    if (listed) CopyValue(field, Dest->FieldByName(name), OnlyIntoEmpty, OnlyFromFilled);
  }
}

tCodeValue GetAsCode(TField* Field) {
  if (Field->IsNull()) return EmptyCodeValue(Field->Size());
  return VariantToCode(Field->Value());
}

tCodeValue GetAsCode(TDataSet* DataSet, const std::string& FieldName) {
  return GetAsCode(DataSet->FieldByName(FieldName));
}

void SetAsCode(TDataSet* DataSet, const std::string& FieldName, const tCodeValue& Value) {
  DataSet->FieldByName(FieldName)->SetValue(Value.GetAsVariant());
}

void SetFieldEditable(TDataSet* DataSet, const std::string& FieldName, bool Editable) {
  tIRField field = GetIRFIeld(DataSet->FieldByName(FieldName));
  auto n = static_cast<int16_t>(field.FieldNo);
  int32_t bits = field.Record->FieldSpecific(n);
  // Bits 4 become 7 when made editable and 5 when locked again: bit 0 stays set, and the other
  // bits are kept.
  field.Record->SetSpecific(n, Editable ? (bits | 3) : (bits & ~2));
}
