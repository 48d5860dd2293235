/*
 * Turns the fields of a parameter record into editable rows and rows back into a record. Reading
 * splits a field's attribute bits into flags; building goes the other way in two passes, first
 * defining the fields and then, once the record's image exists, writing the defaults. Type names
 * tie the directions together, because the name given to a row is looked up again when the field
 * is built.
 */
#include "uiframework/requests/param_rows.h"

#include <algorithm>
#include <memory>

#include "core/exceptions/exceptions.h"
#include "dblayer/records/db_utils.h"
#include "dblayer/records/mem_record.h"
#include "dblayer/records/type_to_str.h"
#include "descriptions/db_const.h"
#include "descriptions/keys_with_id.h"
#include "descriptions/schema/schema_def.h"
#include "platform/os/codepage.h"
#include "platform/rtl/format.h"

namespace {

bool IsFloating(int type) { return type >= indSingle && type <= 18; }
bool HasInfo(int type) { return type == indCode || type == indRecordId; }

}  // namespace

std::string DataTypeToStr(int Type) {
  switch (Type & ~0x80) {
    case indASCII:
      return "Строка";
    case indBoolean:
      return "Да/Нет";
    case indDate:
      return "Дата";
    case indTime:
      return "Время";
    case indShortInt:
      return "Короткое целое со знаком";
    case indByte:
      return "Короткое целое";
    case indInteger:
      return "Целое со знаком";
    case indWord:
      return "Целое";
    case indLongInt:
      return "Длинное целое";
    case indSingle:
      return "Короткое вещественое";
    case indDouble:
      return "Длинное вещественое";
    case indCode:
      return "Код";
    case indRecordId:
      return "Идентификатор записи";
    case indLargeInt:
      return "Большое целое";
    case indBcd:
    case indFMTBcd:
      return "Число в двоично-десятичном формате";
    default:
      return std::string();
  }
}

int StrToDataType(const std::string& Name) {
  // The comparison is exact. The two BCD types share a name, so it gives the lower of their codes
  // and a row does not keep which one the field had.
  for (int type = 0; type <= 26; ++type)
    if (DataTypeToStr(type) == Name) return type;
  throw ELog(EError(Format("Неизвестный тип - \"%s\".", Name.c_str())), 1);
}

tParamRow RowFromField(tIARecord* Record, int16_t N) {
  tRFDescr descr;
  GetRFDescr(Record, N, descr);
  tParamRow row;
  row.Name = descr.Name;
  row.Title = descr.Title;
  row.Template = descr.Class;
  row.Type = DataTypeToStr(Record->FieldType(N));
  row.Length = descr.Width;
  const int32_t bits = Record->FieldSpecific(N);
  row.Required = (bits & kParamMustInput) != 0;
  row.AutoSet = (bits & kParamAutoSet) != 0;
  // Hidden and ShowKeyEditor are the inverse of their bits: 0x102 gives Required and ShowKeyEditor
  // true, Hidden and AutoSet false.
  row.Hidden = (bits & kParamEdit) == 0;
  row.ShowKeyEditor = (bits & kParamNoKeyEdit) == 0;
  row.Default = os::OemToAnsi(FieldStr(Record, N));
  return row;
}

void BuildField(tMemRecord* Record, const tParamRow& Row, TSchemaDef* Schema) {
  int32_t flags = 0;
  if (!Row.Template.empty()) flags |= kParamTemplate;
  // Required sets two bits, though RowFromField tests kParamMustInput alone. A required, visible
  // row with the key editor, no template and no AutoSet ends as 0x200102.
  if (Row.Required) flags |= kParamValue | kParamMustInput;
  if (Row.AutoSet) flags |= kParamAutoSet;
  if (!Row.Hidden) flags |= kParamEdit;
  if (!Row.ShowKeyEditor) flags |= kParamNoKeyEdit;
  const int type = StrToDataType(Row.Type);
  const int32_t l = Row.Length;
  // A null Schema or a template it does not know leaves templ null, and the field is then built
  // from the row's type and length.
  tpSchemaField* templ =
      Schema != nullptr && !Row.Template.empty() ? Schema->FindFieldAddr(Row.Template) : nullptr;
  int32_t length;
  // Length is a width just for texts, codes and record identifiers. For the floating types it is
  // the number of decimals, applied below, and the width comes from the template or the type
  // table.
  if (type == indASCII || HasInfo(type))
    length = l;
  else if (type == indDate)
    length = 10;
  else if (templ != nullptr)
    length = templ->GetFieldSize();
  else
    length = LenStrArray[type];
  Record->AddField(static_cast<uint8_t>(type), static_cast<uint16_t>(length),
                   Row.Template.empty() ? Row.Name : Row.Template, Row.Title, "");
  const int16_t n = Record->FieldNum();
  // With a template the field itself bears the template's name, so the alias is what carries the
  // row's own name.
  Record->SetAlias(n, Row.Name, Row.Title);
  Record->SetFullSize(n, static_cast<uint8_t>(length));
  if (IsFloating(type)) Record->SetDecimal(n, static_cast<uint8_t>(l));
  Record->SetSpecific(n, flags);
  if (HasInfo(type)) {
    FieldInfoType info;
    if (auto* spec = dynamic_cast<TpSchemaSpecField*>(templ)) {
      info.Size = static_cast<uint8_t>(spec->GetFieldLength());
      info.Characteristic = spec->GetCharacteristic();
    } else if (type == indCode) {
      info = {static_cast<uint8_t>(length), 3};
      // Room for dotted text: a length of 4 gives 15, four parts of three digits and three dots.
      Record->SetFullSize(n, static_cast<uint8_t>(length * 4 - 1));
    } else {
      info = {5, 12};
      Record->SetFullSize(n, static_cast<uint8_t>(TKeyWithID::MaxStrWidth(length, 12)));
    }
    Record->SetInfo(n, info);
  }
  Record->SetSpecific(n, flags);
}

void BuildFieldValue(tMemRecord* Record, int16_t N, const tParamRow& Row) {
  FieldInfoType info;
  Record->FieldInfo(N, info);
  const size_t length = Record->FieldLen(N);
  // The buffer holds the whole field even when it is longer than 256 bytes.
  std::vector<char> buffer(std::max<size_t>(256, length), '\0');
  ConvStringToType(os::AnsiToOem(Row.Default), Record->FieldType(N), info, buffer.data(),
                   buffer.size());
  Record->SetField(N, buffer.data());
}

tMemRecord* BuildParamRecord(const std::vector<tParamRow>& Rows, const std::string& DataName,
                             TSchemaDef* Schema) {
  if (Rows.empty()) return nullptr;
  // The unique_ptr frees the half-built record when an unknown type name raises.
  auto record = std::make_unique<tMemRecord>(static_cast<int16_t>(Rows.size()), DataName, "");
  for (const tParamRow& row : Rows) BuildField(record.get(), row, Schema);
  // The fields must be in place before the image is allocated, and the image before SetField has
  // memory to write into.
  record->AllocateRecord();
  for (size_t i = 0; i < Rows.size(); ++i)
    BuildFieldValue(record.get(), static_cast<int16_t>(i + 1), Rows[i]);
  return record.release();
}
