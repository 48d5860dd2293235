#include "descriptions/native_str.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "core/dates/period.h"
#include "core/dates/sdate.h"
#include "core/text/codes.h"
#include "core/text/hex.h"
#include "core/text/strings.h"
#include "descriptions/bcd.h"
#include "descriptions/keys_with_id.h"
#include "descriptions/schema/schema_intf.h"
#include "platform/os/codepage.h"
#include "platform/rtl/coding.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/format.h"
#include "platform/rtl/number_text.h"

using BcdUtils::TBcd;
using BcdUtils::StrToBcd;
using BcdUtils::BcdToStr;

namespace {

constexpr const char* kTypeNames[kDataTypeCount] = {
    "indNone",     "indASCII",   "indBoolean",  "indChar",     "indDate",   "indMemo",
    "indStr",      "indTime",    "indWordFlag", "indShortInt", "indByte",   "indInteger",
    "indWord",     "indLongInt", "indSingle",   "indReal",     "indComp",   "indDouble",
    "indExtended", "indSet",     "indPeriod",   "indCode",     "indBinary", "indRecordId",
    "indLargeInt", "indBcd",     "indFMTBcd"};

// The type id without its high bit; raises for types without a stored form.
int TypeOf(IDataTypeSpec* spec, const char* direction) {
  Contract(spec != nullptr);
  int t = spec->GetTypeId() & 0x7F;
  if (t == indNone || t >= kDataTypeCount) {
    std::string name = t < kDataTypeCount ? kTypeNames[t] : std::to_string(t);
    throw ENativeStrConversion_UnsupportedType(Format(
        "Попытка преобразования %s значения неподдерживаемого типа %s.", direction, name.c_str()));
  }
  return t;
}

[[noreturn]] void RaiseOutOfRange(const std::string& text) {
  throw EConvertError("Значение \"" + text + "\" вне допустимого диапазона для поля.");
}

int64_t IntegerOf(const std::string& text, int64_t low, int64_t high) {
  if (text.empty()) return 0;
  int64_t v = StrToInt64(text);
  if (v < low || v > high) RaiseOutOfRange(text);
  return v;
}

double FloatOf(const std::string& text, double limit) {
  if (text.empty()) return 0;
  double v = StrToFloat(text);
  if (std::isinf(v) || std::fabs(v) > limit) RaiseOutOfRange(text);
  return v;
}

// The largest magnitude of the 6-byte real: 2^126 * (2 - 2^-39).
const double kMaxReal48 = std::ldexp(2.0 - std::ldexp(1.0, -39), 126);

template <class Spec>
ComPtr<Spec> Need(IDataTypeSpec* spec) {
  ComPtr<Spec> typed;
  Contract(Supports(spec, Spec::IID, typed));
  return typed;
}

}  // namespace

void StrToNative(const std::string& text, IDataTypeSpec* spec, void* dest) {
  int t = TypeOf(spec, "из строки");
  auto* out = static_cast<char*>(dest);
  switch (t) {
    case indASCII:
    case indMemo: {
      size_t size = static_cast<size_t>(spec->GetSize());
      size_t n = text.size() < size ? text.size() : size;
      std::memcpy(out, text.data(), n);
      if (n < size) out[n] = 0;
      return;
    }
    case indStr: {
      size_t n = static_cast<size_t>(spec->GetSize());
      if (n > 255) n = 255;
      if (text.size() < n) n = text.size();
      out[0] = static_cast<char>(n);
      std::memcpy(out + 1, text.data(), n);
      return;
    }
    case indBoolean:
      out[0] = !text.empty() && StrToBool(text) ? 1 : 0;
      return;
    case indChar:
      out[0] = text.empty() ? 0 : text[0];
      return;
    case indDate: {
      TDateTime value = 0;
      if (!text.empty() && !TryStrToDate(text, value)) {
        throw EConvertError("\"" + text + "\" не является правильной датой.");
      }
      EncodeFixed16(out, DateTimeToSDate(value));
      return;
    }
    case indTime: {
      TDateTime value = 0;
      if (!text.empty() && !TryStrToTime(text, value)) {
        throw EConvertError("\"" + text + "\" не является правильным временем.");
      }
      EncodeFixed32(out, static_cast<uint32_t>(DateTimeToSTime(value)));
      return;
    }
    case indPeriod:
      EncodeFixed16(out, StrToPeriod(os::AnsiToOem(text)));
      return;
    case indShortInt:
      out[0] = static_cast<char>(IntegerOf(text, INT8_MIN, INT8_MAX));
      return;
    case indByte:
      out[0] = static_cast<char>(IntegerOf(text, 0, UINT8_MAX));
      return;
    case indInteger:
      EncodeFixed16(out, static_cast<uint16_t>(IntegerOf(text, INT16_MIN, INT16_MAX)));
      return;
    case indWord:
      EncodeFixed16(out, static_cast<uint16_t>(IntegerOf(text, 0, UINT16_MAX)));
      return;
    case indLongInt:
      EncodeFixed32(out, static_cast<uint32_t>(IntegerOf(text, INT32_MIN, INT32_MAX)));
      return;
    case indLargeInt:
      EncodeFixed64(out, static_cast<uint64_t>(IntegerOf(text, INT64_MIN, INT64_MAX)));
      return;
    case indSingle: {
      float f = static_cast<float>(FloatOf(text, std::numeric_limits<float>::max()));
      uint32_t bits;
      std::memcpy(&bits, &f, sizeof bits);
      EncodeFixed32(out, bits);
      return;
    }
    case indDouble:
      EncodeDouble(out, FloatOf(text, std::numeric_limits<double>::max()));
      return;
    case indExtended:
      EncodeExtended80(out, FloatOf(text, std::numeric_limits<double>::max()));
      return;
    case indReal:
      EncodeReal48(out, FloatOf(text, kMaxReal48));
      return;
    case indComp: {
      // 2^63 itself does not fit; the rounding follows the float unit's
      // default, to the nearest even.
      double v = std::nearbyint(FloatOf(text, std::ldexp(1.0, 63)));
      if (v >= std::ldexp(1.0, 63)) RaiseOutOfRange(text);
      EncodeFixed64(out, static_cast<uint64_t>(static_cast<int64_t>(v)));
      return;
    }
    case indBcd:
    case indFMTBcd: {
      TBcd bcd = StrToBcd(text.empty() ? "0" : text);
      std::memcpy(out, &bcd, sizeof bcd);
      return;
    }
    case indWordFlag:
    case indSet:
    case indBinary: {
      size_t size = static_cast<size_t>(spec->GetSize());
      std::string hex = text.size() == 2 * size ? text : text.substr(0, 2 * size);
      std::memset(out, 0, size);
      Contract(StrToBinary(hex, out), "Неверная шестнадцатеричная строка \"" + text + "\".");
      return;
    }
    case indCode: {
      ComPtr<ICodeTypeSpec> code = Need<ICodeTypeSpec>(spec);
      Contract(StrToCode(text, code->GetBytesForCode(), reinterpret_cast<uint8_t*>(out)),
               "Неверное значение кода \"" + text + "\".");
      return;
    }
    case indRecordId: {
      ComPtr<IRecordIdTypeSpec> id = Need<IRecordIdTypeSpec>(spec);
      TKeyWithID::FromStr(text, reinterpret_cast<uint8_t*>(out), id->GetBytesForIdentifier(),
                          id->GetBitsForNetAddr());
      return;
    }
  }
}

std::string NativeToStr(IDataTypeSpec* spec, const void* src) {
  int t = TypeOf(spec, "в строку");
  const auto* in = static_cast<const char*>(src);
  Contract(in != nullptr);
  switch (t) {
    case indASCII:
    case indMemo:
      return std::string(in, static_cast<size_t>(TrimLen(in, spec->GetSize())));
    case indStr: {
      // A damaged length never reads past the field.
      size_t n = static_cast<uint8_t>(in[0]);
      size_t size = static_cast<size_t>(spec->GetSize());
      return std::string(in + 1, n < size ? n : size);
    }
    case indBoolean:
      return BoolToStr(in[0] != 0);
    case indChar:
      return std::string(1, in[0]);
    case indDate: {
      SDate date = DecodeFixed16(in);
      return date == kNullSDate ? std::string() : DateToStr(SDateToDateTime(date));
    }
    case indTime:
      return TimeToStr(STimeToDateTime(static_cast<STime>(DecodeFixed32(in))));
    case indPeriod:
      return os::OemToAnsi(PeriodToStr(DecodeFixed16(in)));
    case indShortInt:
      return std::to_string(static_cast<int8_t>(in[0]));
    case indByte:
      return std::to_string(static_cast<uint8_t>(in[0]));
    case indInteger:
      return std::to_string(static_cast<int16_t>(DecodeFixed16(in)));
    case indWord:
      return std::to_string(DecodeFixed16(in));
    case indLongInt:
      return std::to_string(static_cast<int32_t>(DecodeFixed32(in)));
    case indLargeInt:
      return std::to_string(static_cast<int64_t>(DecodeFixed64(in)));
    case indSingle: {
      uint32_t bits = DecodeFixed32(in);
      float f;
      std::memcpy(&f, &bits, sizeof f);
      return FloatToStr(f);
    }
    case indDouble:
      return FloatToStr(DecodeDouble(in));
    case indExtended:
      return FloatToStr(DecodeExtended80(in));
    case indReal:
      return FloatToStr(DecodeReal48(in));
    case indComp:
      return FloatToStr(static_cast<double>(static_cast<int64_t>(DecodeFixed64(in))));
    case indBcd:
    case indFMTBcd: {
      TBcd bcd;
      std::memcpy(&bcd, in, sizeof bcd);
      return BcdToStr(bcd);
    }
    case indWordFlag:
    case indSet:
    case indBinary:
      return BinaryToStr(in, spec->GetSize());
    case indCode: {
      ComPtr<ICodeTypeSpec> code = Need<ICodeTypeSpec>(spec);
      return CodeToStr(reinterpret_cast<const uint8_t*>(in), code->GetBytesForCode(), 1);
    }
    case indRecordId: {
      ComPtr<IRecordIdTypeSpec> id = Need<IRecordIdTypeSpec>(spec);
      return TKeyWithID::ToStr(reinterpret_cast<const uint8_t*>(in), id->GetBytesForIdentifier(),
                               id->GetBitsForNetAddr());
    }
  }
  return std::string();
}
