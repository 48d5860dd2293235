#include "descriptions/variant_text.h"

#include <limits>
#include <utility>

#include "core/text/hex.h"
#include "core/text/strings.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/format.h"
#include "platform/rtl/number_text.h"

namespace {

constexpr std::pair<int, const char*> kNames[] = {
    {0, "Empty"},    {1, "Null"},     {2, "Smallint"},    {3, "Integer"},  {4, "Single"},
    {5, "Double"},   {6, "Currency"}, {7, "Date"},        {8, "OleStr"},   {9, "Dispatch"},
    {10, "Error"},   {11, "Boolean"}, {12, "Variant"},    {13, "Unknown"}, {16, "ShortInt"},
    {17, "Byte"},    {18, "Word"},    {19, "LongWord"},   {20, "Int64"},   {72, "StrArg"},
    {256, "String"}, {257, "Any"},    {4095, "TypeMask"}, {8192, "Array"}, {16384, "ByRef"}};

Variant Integer(const std::string& text, int code, int64_t low, int64_t high) {
  int64_t v = Variant(text).ToInt64();
  if (v < low || v > high) {
    throw EStringToVariantError(Format("Значение \"%s\" вне диапазона типа варианта \"%s\".",
                                       text.c_str(), VariantTypeToString(code).c_str()));
  }
  switch (code) {
    case 2:
      return Variant(static_cast<short>(v));
    case 3:
      return Variant(static_cast<int>(v));
    case 16:
      return Variant(static_cast<signed char>(v));
    case 17:
      return Variant(static_cast<unsigned char>(v));
    case 18:
      return Variant(static_cast<unsigned short>(v));
    case 19:
      return Variant(static_cast<unsigned>(v));
  }
  return Variant(static_cast<long long>(v));
}

// A real number, or a date text as Variant writes it.
TDateTime DateOf(const std::string& text) {
  TDateTime value = 0;
  if (!TryStrToFloat(text, value) && !TryStrToDateTime(text, value)) {
    throw EVariantError("\"" + text + "\" не является правильной датой.");
  }
  return value;
}

}  // namespace

std::string VariantTypeToString(int code) {
  for (const auto& [c, name] : kNames) {
    if (c == code) return name;
  }
  return std::string();
}

int StringToVariantType(const std::string& name) {
  for (const auto& [c, n] : kNames) {
    if (name == n) return c;
  }
  return varNull;
}

std::string VariantValueToString(const Variant& value) { return VarToStr(value); }

std::string VariantToString(const Variant& value, const std::string& separator) {
  return VariantValueToString(value) + separator + VariantTypeToString(value.VarType());
}

Variant StringToVariant(const std::string& text, const std::string& separator) {
  std::vector<std::string> parts = Split(text, separator, false);
  Contract(parts.size() == 2, "Неверное текстовое представление варианта \"" + text + "\".");
  return StringToVariantValue(parts[0], StringToVariantType(parts[1]));
}

Variant StringToVariantValue(const std::string& text, int code) {
  switch (code) {
    case 0:
      return Unassigned();
    case 1:
      return Null();
    case 256:
      return Variant(text);
    case 2:
      return Integer(text, code, INT16_MIN, INT16_MAX);
    case 3:
      return Integer(text, code, INT32_MIN, INT32_MAX);
    case 16:
      return Integer(text, code, INT8_MIN, INT8_MAX);
    case 17:
      return Integer(text, code, 0, UINT8_MAX);
    case 18:
      return Integer(text, code, 0, UINT16_MAX);
    case 19:
      return Integer(text, code, 0, UINT32_MAX);
    case 20:
      return Variant(static_cast<long long>(Variant(text).ToInt64()));
    case 4:
    case 5:
      return Variant(Variant(text).ToDouble());
    case 6:
      return Variant::FromCurrency(Variant(text).ToCurrency());
    case 7:
      return Variant::FromDate(DateOf(text));
    case 11:
      return Variant(Variant(text).ToBoolean());
  }
  throw EStringToVariantError(
      Format("Тип варианта \"%s\" не поддерживается.", VariantTypeToString(code).c_str()));
}

std::string RawToHex(const std::string& bytes) {
  return BinaryToStr(bytes.data(), static_cast<int>(bytes.size()));
}

std::string HexToRaw(const std::string& text) {
  Contract(text.size() % 2 == 0,
           "Длина шестнадцатиричной строки '" + text + "' должна быть чётной.");
  std::string bytes(text.size() / 2, '\0');
  if (!StrToBinary(text, bytes.data())) {
    throw EConvertError("Неверная шестнадцатеричная строка '" + text + "'.");
  }
  return bytes;
}
