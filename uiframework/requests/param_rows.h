// The parameters of a request as rows: one row a field of the parameter
// record, as its designer shows them, and the record built back from the
// rows. A row's field may take its type and size from a schema field, its
// template.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TSchemaDef;
class tIARecord;
class tMemRecord;

// The attribute bits of a parameter field.
inline constexpr int32_t kParamEdit = 0x2;         // shown ("Скрытый" clear)
inline constexpr int32_t kParamAutoSet = 0x20;     // "Автоустановка"
inline constexpr int32_t kParamNoKeyEdit = 0x40;   // "Показывать поле ввода ключа" clear
inline constexpr int32_t kParamMustInput = 0x100;  // "Обязательный"
inline constexpr int32_t kParamValue = 0x200000;   // "Обязательный", written with kParamMustInput
inline constexpr int32_t kParamTemplate = 0x2000;  // the field has a template

struct tParamRow {
  std::string Name;      // "Имя", at most 10 characters
  std::string Title;     // "Описание", at most 30
  std::string Template;  // "Шаблон": a schema field's name, empty for none
  std::string Type;      // "Тип": the type's name
  int32_t Length = 0;    // "Длина"; the decimals of the floating types
  bool Required = false;
  bool AutoSet = false;
  bool Hidden = false;
  bool ShowKeyEditor = false;
  std::string Default;  // "Умолчание" as text (code page 1251)
};

// The name of a type code (bit $80 ignored); empty for codes without one.
std::string DataTypeToStr(int Type);
// The first code from 0 to 26 with that name (the empty name gives 0);
// another name raises EError 'Неизвестный тип - "%s".' (logged).
int StrToDataType(const std::string& Name);

// Field n (from 1) of a record as a row.
tParamRow RowFromField(tIARecord* Record, int16_t N);
// Appends the row's field to Record; templates are looked up in Schema (may
// be nil: no template is known).
void BuildField(tMemRecord* Record, const tParamRow& Row, TSchemaDef* Schema);
// Writes the row's default into field n of Record (its image attached).
void BuildFieldValue(tMemRecord* Record, int16_t N, const tParamRow& Row);
// A new record of the rows under the data name, its image allocated and
// filled with the defaults; nil for no rows. The caller owns it.
tMemRecord* BuildParamRecord(const std::vector<tParamRow>& Rows, const std::string& DataName,
                             TSchemaDef* Schema);
