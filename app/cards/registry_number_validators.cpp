#include "app/cards/registry_number_validators.h"

#include "uiframework/forms/task_dialog.h"
#include "app/records/linked_rows.h"
#include "guestdomain/common/guest_lookups.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/rtl/format.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/key_lookups.h"
#include "uiframework/input/data_utils.h"

namespace {

// Code page 1251: А..я are 0xC0..0xFF, Ё is 0xA8 and ё 0xB8.
bool IsCyrillicOrDigit(unsigned char c) {
  return (c >= '0' && c <= '9') || c >= 0xC0 || c == 0xA8 || c == 0xB8;
}

void CheckCharacters(TField* Field) {
  if (!HasOnlyCyrillicAndDigits(Field->AsString())) {
    throw EAbortValidation(Format(_SInvalidCharacters, Field->DisplayLabel().c_str()), Field);
  }
}

int32_t IntOf(TDataSet* DataSet, const char* Name) {
  TField* field = DataSet->FieldByName(Name);
  return field->IsNull() ? 0 : field->AsInteger();
}

}  // namespace

bool HasOnlyCyrillicAndDigits(const std::string& Text) {
  for (char c : Text) {
    if (!IsCyrillicOrDigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

bool CanDocumentBeOwned(TCustomConnection* Connection, int32_t Person, int32_t Document) {
  TLinkedRows registrations(Connection, "REGISTRY", "ДокумИГ", Document);
  while (registrations.Next()) {
    if (registrations.Int("КодЛица") != Person) return false;
  }
  return true;
}

void TFVKaloRegistryNumber::DoValidateField(TField* Field, bool Interactive, bool WholeRecord) {
  TDataSet* data = Field->DataSet();
  const std::string& name = Field->FieldName();
  if (name == "МК_Номер") {
    CheckCharacters(Field);
  } else if (name == "НомерДокум") {
    TField* type = data->FieldByName("КодВидДок");
    if (!type->IsNull() &&
        IsDocumentTypeInGroup(ConnectionOfDataSet(data), static_cast<uint8_t>(type->AsInteger()),
                              kCyrillicNumberGroup)) {
      CheckCharacters(Field);
    }
  } else if (name == "ДокумИГ" && !Field->IsNull() && IntOf(data, "СвязьИГ") == 1) {
    if (!CanDocumentBeOwned(ConnectionOfDataSet(data), IntOf(data, "КодЛица"),
                            Field->AsInteger())) {
      throw EAbortValidation(_SDocumentOfAnotherPerson, Field);
    }
  } else if (name == "ДокПрСтор" && !Field->IsNull()) {
    const int32_t document = Field->AsInteger();
    if ((IntOf(data, "СвязьИГ") == 1 && document == IntOf(data, "ДокумИГ")) ||
        !CanDocumentBeOwned(ConnectionOfDataSet(data), 0, document)) {
      throw EAbortValidation(_SDocumentOfAnotherPerson, Field);
    }
  }
  TFieldValidator::DoValidateField(Field, Interactive, WholeRecord);
}

void TFVKaloMigrationCardSerial::DoValidateField(TField* Field, bool Interactive,
                                                 bool WholeRecord) {
  if (Field->FieldName() == "МК_Серия") {
    CheckCharacters(Field);
    TDataSet* data = Field->DataSet();
    std::string record;
    TryGetDataSetRecId(data, record);
    if (!Field->IsNull() && !Field->AsString().empty()) {
      confirmed_.erase(record);
    } else if (WholeRecord && !data->FieldByName("МК_Номер")->IsNull() &&
               !data->FieldByName("МК_Номер")->AsString().empty() && !confirmed_.count(record)) {
      const TModalResult answer =
          ShowTaskDialog("", _SMigrationCardSeriesTitle, _SMigrationCardSeriesText,
                         {{_SFillSeries, _SFillSeriesHint, kFillSeriesResult},
                          {_SNoSeries, _SNoSeriesHint, kNoSeriesResult}},
                         0);
      if (answer != kNoSeriesResult) throw EAbort("");
      confirmed_.insert(record);
    }
  }
  TFieldValidator::DoValidateField(Field, Interactive, WholeRecord);
}

bool TFVRegistryVisaIdentifier::IsDocumentAVisa(TDataSet* DataSet) {
  return IsDocumentInDataSetAVisa(DataSet);
}
