// The names and designer texts of the report field kinds (code page 866).
#include "uiframework/reports/report_fields.h"

#include "dblayer/requests/mdbapi.h"
#include "platform/os/codepage.h"
#include "uiframework/reports/report_model.h"

namespace {

// Converts 1251 text for display. Text that is already 866 has to stay out of here, or its
// Cyrillic would be converted twice.
std::string Oem(const std::string& ansi) { return os::AnsiToOem(ansi); }

// The title of a field of the source node's table: the name itself for
// "Фото" or a field without title. In 1251.
std::string FieldTitleOf(const tARFDBField& f) {
  TObject* table = f.SrcNode != nullptr ? f.SrcNode->Table() : nullptr;
  if (table == nullptr || f.SrcFName == "Фото") return f.SrcFName;
  const int n = mdbapi::FieldNum(table, f.SrcFName);
  // Field numbers start at 1, so a result of 0 or less means the table has no such field, and the
  // name is shown in place of a title.
  std::string title = n > 0 ? mdbapi::FieldTitle(table, n) : std::string();
  return title.empty() ? f.SrcFName : title;
}

// The node's name (866), else its table's long name (1251 converted).
std::string NodeText(const tFDItem* node) {
  if (node == nullptr) return {};
  // Name is 866 already and goes out unconverted; only the table's long name needs Oem.
  if (!node->Name.empty()) return node->Name;
  return node->Table() != nullptr ? Oem(mdbapi::GetLongName(node->Table())) : std::string();
}

}  // namespace

std::string tRFNull::FieldTypeName() const { return Oem("Пусто"); }
std::string tRFNull::GetAsStr() const { return {}; }
std::string tRFStr::FieldTypeName() const { return Oem("Строка"); }
std::string tRFStr::GetAsStr() const { return StrData; }
std::string tRFPartValue::FieldTypeName() const { return Oem("Часть значения"); }
std::string tRFPartValue::GetAsStr() const {
  // A part value can be its own source. Returning its name here ends what would otherwise be an
  // endless call of GetAsStr on itself.
  if (SrcField == this) return FieldName;
  return Oem("Фрагмент (") + (SrcField != nullptr ? SrcField->GetAsStr() : std::string()) + ")";
}
std::string tRFParam::FieldTypeName() const { return Oem("Значение параметра"); }
// The parameter's name is held in 1251, so it is converted here, while the StrData of the other
// string kinds is 866 and is used as it stands.
std::string tRFParam::GetAsStr() const { return Oem(StrData); }
std::string tRFCalc::FieldTypeName() const { return Oem("Формула"); }
std::string tRFCalc::GetAsStr() const { return StrData; }
std::string tRFException::FieldTypeName() const { return Oem("Исключение"); }
std::string tRFException::GetAsStr() const { return Oem("Исключение(") + StrData + ")"; }
std::string tRFShName::FieldTypeName() const { return Oem("Короткое имя"); }
std::string tRFShName::GetAsStr() const { return Oem(SrcFName); }
std::string tRFFlName::FieldTypeName() const { return Oem("Полное имя"); }
std::string tRFFlName::GetAsStr() const { return Oem(FieldTitleOf(*this)); }
std::string tRFValue::FieldTypeName() const { return Oem("Значение"); }
// FieldTitleOf answers in 1251, so the whole text is joined first and converted once. A title
// "Цена" gives "Значение (Цена)".
std::string tRFValue::GetAsStr() const { return Oem("Значение (" + FieldTitleOf(*this) + ")"); }
std::string tRFNumber::FieldTypeName() const { return Oem("Номер записи"); }
std::string tRFNumber::GetAsStr() const { return "N(" + NodeText(SrcNode) + ")"; }
std::string tRFGroupTotal::FieldTypeName() const { return Oem("Итог"); }
std::string tRFGroupTotal::GetAsStr() const {
  // Indexed by FuncType, so the order must follow FunCalcType. A type of 2 on the field "Цена"
  // reads "Сумма(Цена)"; a type of 7 or more gets an empty name and reads "(Цена)".
  static const char* const kNames[] = {"",         "Количество", "Сумма", "Среднее",
                                       "Максимум", "Минимум",    "Разных"};
  const std::string name = FuncType < 7 ? kNames[FuncType] : "";
  // A count shows its source node, the other functions show their field. Both branches give 866,
  // so only the function name is converted below.
  const std::string what = FuncType == fCount ? NodeText(SrcNode) : Oem(SrcFName);
  return Oem(name) + "(" + what + ")";
}
std::string tRFReport::FieldTypeName() const { return Oem("Отчет"); }
std::string tRFReport::GetAsStr() const { return Oem("Отчет(") + ReportName + ")"; }
std::string tRFPicture::FieldTypeName() const { return Oem("Изображение"); }
std::string tRFPicture::GetAsStr() const { return Oem("Изображение(") + StrData + ")"; }
std::string tRFPageBreak::FieldTypeName() const { return Oem("Разрыв страницы"); }
std::string tRFPageBreak::GetAsStr() const { return FieldTypeName(); }
