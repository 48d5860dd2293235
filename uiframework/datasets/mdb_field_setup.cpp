#include "uiframework/datasets/mdb_field_setup.h"

#include <string>

#include "descriptions/db_const.h"
#include "descriptions/schema/schema_utils.h"
#include "platform/rtl/date_time.h"
#include "uiframework/datasets/mdb_fields.h"

namespace {

// The system's own date and time layouts (the locale is never read).
constexpr char kLongDateFormat[] = "dd/mm/yyyy";
constexpr char kShortDateFormat[] = "dd/mm/yy";
constexpr char kLongTimeFormat[] = "hh:mm:ss";

}  // namespace

bool IsFloatType(uint8_t DataType) {
  switch (BaseType(DataType)) {
    case indSingle:
    case indReal:
    case indDouble:
    case indExtended:
    case indBcd:
    case indFMTBcd:
      return true;
    default:
      return false;
  }
}

void SetupDateTimeDisplay(TField* Field, uint8_t DataType) {
  auto* dt = dynamic_cast<TDateTimeField*>(Field);
  if (dt == nullptr) return;
  uint8_t t = BaseType(DataType);
  if (t == indDate) {
    bool wide = Field->DisplayWidth() > 9;
    dt->SetDisplayFormat(wide ? kLongDateFormat : kShortDateFormat);
    dt->SetEditMask(wide ? "!99/99/9999;1;_" : "!99/99/99;1;_");
  } else if (t == indTime) {
    bool wide = Field->DisplayWidth() > 7;
    dt->SetDisplayFormat(wide ? kLongTimeFormat : kShortTimeFormat);
    dt->SetEditMask(wide ? "!99:99:99;1;_" : "!99:99;1;_");
  }
}

void SetupIntegerBounds(TField* Field, uint8_t DataType) {
  auto* f = dynamic_cast<TIntegerField*>(Field);
  if (f == nullptr) return;
  bool word = Field->DataType() == ftWord;
  switch (BaseType(DataType)) {
    case indByte:
      if (word) f->SetMaxValue(254);
      break;
    case indWord:
      if (word) f->SetMaxValue(65534);
      break;
    case indInteger:
      if (Field->DataType() == ftInteger || Field->DataType() == ftSmallint) {
        f->SetMinValue(-32767);
        f->SetMaxValue(32767);
      }
      break;
    case indLongInt:
      if (Field->DataType() == ftInteger) {
        f->SetMinValue(-2147483647);
        f->SetMaxValue(2147483647);
      }
      break;
    default:
      break;
  }
}

void SetupNumberFormat(TNumericField* Field, bool LeadingZeros, bool Thousands, bool ShowZero) {
  std::string fmt = Field->DisplayFormat();
  int width = Field->DisplayWidth();
  if (LeadingZeros && width > static_cast<int>(fmt.size()))
    fmt.insert(0, static_cast<size_t>(width) - fmt.size(), '0');
  if (Thousands) fmt = fmt.empty() ? ",###" : "," + fmt;
  if (!ShowZero) fmt = fmt.empty() ? "#;-#;\"\"" : fmt + ";-" + fmt + ";\"\"";
  Field->SetDisplayFormat(fmt);
}

void SetupField(TField* Field, IFieldSpec* Spec) {
  Field->SetDisplayLabel(GetDisplayFieldName(Spec, false));
  ComPtr<IDataTypeSpec> type = Spec->GetDataTypeSpec();
  if (IsBlobFieldType(Field->DataType())) {
    Field->SetVisible(false);
  } else if (Field->FieldKind() == fkData) {
    Field->SetDisplayWidth(type->GetDisplayWidth());
    Field->SetAlignment(Spec->GetAlignment());
  }
  if (Spec->GetIsVirtual()) Field->SetProviderFlags(Field->ProviderFlags() & ~pfInUpdate);

  uint8_t t = BaseType(type->GetTypeId());
  SetupDateTimeDisplay(Field, t);
  SetupIntegerBounds(Field, t);
  auto* numeric = dynamic_cast<TNumericField*>(Field);
  ComPtr<IFloatTypeSpec> floatType;
  if (numeric != nullptr && IsFloatType(t) && Supports(type.get(), IFloatTypeSpec::IID, floatType))
    numeric->SetDisplayFormat("0." + std::string(floatType->GetPrecision(), '0'));
  if (auto* bytes = dynamic_cast<TMeridDB_BytesField*>(Field)) {
    ComPtr<ICodeTypeSpec> code;
    ComPtr<IRecordIdTypeSpec> recordId;
    if (t == indCode && Supports(type.get(), ICodeTypeSpec::IID, code))
      bytes->SetupFieldType(t, code->GetPosPerPart());
    else if (t == indRecordId && Supports(type.get(), IRecordIdTypeSpec::IID, recordId))
      bytes->SetupFieldType(t, recordId->GetBitsForNetAddr());
  }
  ComPtr<INumberTypeSpec> number;
  if (numeric != nullptr && Supports(type.get(), INumberTypeSpec::IID, number))
    SetupNumberFormat(numeric, number->GetShowLeadingNull(), number->GetHasThousandSeparator(),
                      number->GetShowNull());
}

void SetupFieldDef(TFieldDef* Def, IFieldSpec* Spec) {
  Def->SetRequired(Spec->GetIsNotNull());
  ComPtr<IDataTypeSpec> type = Spec->GetDataTypeSpec();
  switch (BaseType(type->GetTypeId())) {
    case indASCII:
      Def->SetDataType(ftString);
      Def->SetSize(type->GetSize());
      break;
    case indBoolean:
      Def->SetDataType(ftBoolean);
      break;
    case indDate:
      Def->SetDataType(ftDate);
      break;
    case indMemo:
      Def->SetDataType(ftMemo);
      break;
    case indTime:
      Def->SetDataType(ftTime);
      break;
    case indShortInt:
    case indInteger:
    case indLongInt:
      Def->SetDataType(ftInteger);
      break;
    case indByte:
    case indWord:
      Def->SetDataType(ftWord);
      break;
    case indSingle:
    case indReal:
    case indDouble:
    case indExtended:
      Def->SetDataType(ftFloat);
      break;
    case indCode:
    case indRecordId:
      Def->SetDataType(ftBytes);
      Def->SetSize(type->GetSize());
      break;
    case indBinary:
      Def->SetDataType(ftBlob);
      break;
    case indLargeInt:
    case indComp:
      Def->SetDataType(ftLargeint);
      break;
    case indBcd:
      Def->SetDataType(ftBCD);
      break;
    case indFMTBcd:
      Def->SetDataType(ftFMTBcd);
      break;
    default:
      break;
  }
}
