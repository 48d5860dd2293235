/*
 * Turns the raw bytes of a record field into display text. The public entry points set the shared
 * NumWidth and, for numbers, Decimals, then call WorkFieldToStr, so both must be set before a
 * conversion begins. That method picks the variable-length or the fixed-length converter by base
 * type and, when Format is on, fits the result to the field's full size. The free functions do the
 * decimal rounding, digit grouping and period text that the converters rely on.
 */
#include "dblayer/records/field_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

#include "core/dates/date_arith.h"
#include "core/dates/date_format.h"
#include "core/text/codes.h"
#include "core/text/hex.h"
#include "core/text/strings.h"
#include "dblayer/records/int_record.h"
#include "descriptions/bcd.h"
#include "descriptions/keys_with_id.h"
#include "platform/rtl/coding.h"
#include "platform/rtl/format.h"

using BcdUtils::TBcd;
using BcdUtils::BcdToStr;

uint8_t NumWidth = 0;
uint8_t Decimals = 0;
const char DecPoint = '.';
const char FormPoint = '\x60';
const uint8_t StepValue = 3;
const char* const LongDateFormat = "dd/mm/yyyy";
const char* const ShortDateFormat = "dd/mm/yy";

namespace {

// The date formats as the date routine takes them, made once.
const std::string& DateFormat(bool wide) {
  static const std::string kLong = LongDateFormat;
  static const std::string kShort = ShortDateFormat;
  return wide ? kLong : kShort;
}

// The mark of a value cut to its display size.
constexpr char kCutMark = '\x10';

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Text already as wide as `width` or wider comes back whole; nothing is cut here.
std::string RightAligned(std::string text, int width) {
  if (static_cast<int>(text.size()) < width) text.insert(0, width - text.size(), ' ');
  return text;
}

// "Shown": not zero, or the field shows zero values.
bool Shown(bool nonZero, uint8_t vis) { return nonZero || (vis & kVisShowZero) != 0; }

}  // namespace

std::string BcdFixedText(const char* bytes, int decimals) {
  TBcd bcd;
  std::memcpy(&bcd, bytes, sizeof bcd);
  // Through the decimal text, so that no digit of the record is lost to a
  // binary float.
  std::string text = BcdToStr(bcd);
  // The sign is set aside so that rounding works on the magnitude alone.
  bool negative = !text.empty() && text[0] == '-';
  if (negative) text.erase(0, 1);
  size_t point = text.find('.');
  std::string whole = text.substr(0, point);
  std::string frac = point == std::string::npos ? "" : text.substr(point + 1);
  if (static_cast<int>(frac.size()) > decimals) {
    // Only the first dropped digit decides: 2.449 at one decimal gives 2.4. The carry then runs
    // left through whole and fraction as one digit string: 9.996 at two decimals becomes "999",
    // turns to "000" with a carry left over, and ends as 10.00.
    bool up = frac[decimals] >= '5';
    frac.resize(decimals);
    std::string digits = whole + frac;
    for (int i = static_cast<int>(digits.size()) - 1; up && i >= 0; --i) {
      if (digits[i] == '9') {
        digits[i] = '0';
      } else {
        ++digits[i];
        up = false;
      }
    }
    if (up) digits.insert(0, "1");
    whole = digits.substr(0, digits.size() - decimals);
    frac = digits.substr(digits.size() - decimals);
  } else {
    frac.append(decimals - frac.size(), '0');
  }
  std::string result = whole + (decimals > 0 ? "." + frac : "");
  // A value that rounds to zero loses its sign: -0.004 at two decimals gives "0.00".
  if (negative && result.find_first_not_of("0.") != std::string::npos) result.insert(0, "-");
  return result;
}

void SetDecimal(uint8_t decimals) { Decimals = decimals; }

std::string FixedText(double value, int decimals) {
  // A double has at most 309 whole digits; with a sign, the point and the 64 decimals allowed by
  // the clamp that makes 375 characters, so the buffer holds any finite value.
  char buf[400];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed,
                                 std::clamp(decimals, 0, 64));
  if (ec != std::errc()) return std::isnan(value) ? "NAN" : (value < 0 ? "-INF" : "INF");
  return std::string(buf, end);
}

// The fraction is grouped first because its insertions lie to the right of the point and leave
// `point` valid for the whole part. In "-123456" the first separator goes in at index 4, giving
// "-123`456"; at index 1 the sign stands before the group, so the loop stops.
void Formated(std::string& text) {
  size_t point = text.find(DecPoint);
  if (point != std::string::npos) {
    // Fraction: a separator after every group that another digit follows.
    size_t i = point + 1;
    int run = 0;
    while (i < text.size() && IsDigit(text[i])) {
      ++i;
      if (++run == StepValue && i < text.size() && IsDigit(text[i])) {
        text.insert(i, 1, FormPoint);
        ++i;
        run = 0;
      }
    }
  } else {
    // Without a point the whole part ends just after the last digit, so trailing blanks don't
    // shift the groups. Text without digits is left as it is.
    size_t last = text.find_last_of("0123456789");
    point = last == std::string::npos ? 0 : last + 1;
    if (last == std::string::npos) return;
  }
  // Whole part, right to left; `q` is the 0-based index of a group's first
  // digit, which needs a digit before it.
  for (ptrdiff_t q = static_cast<ptrdiff_t>(point) - StepValue;
       q >= 1 && IsDigit(text[q]) && IsDigit(text[q - 1]); q -= StepValue) {
    text.insert(static_cast<size_t>(q), 1, FormPoint);
  }
}

std::string PeriodText(uint16_t period) {
  int r1 = 0, r2 = 0, r3 = 0;
  // The period is measured as the distance from day number 0, and the parts are printed in reverse
  // order of the output arguments.
  DateDiff(period, 0, r1, r2, r3);
  std::string text = Format("%2d:%2d:%2d", r3, r2, r1);
  std::replace(text.begin(), text.end(), ' ', '0');
  return text;
}

std::string tIARecord::IntFieldToStr(int16_t n) const {
  NumWidth = 0;
  return WorkFieldToStr(n);
}

std::string tIARecord::IntNumFieldToStr(int16_t n, uint8_t width, uint8_t decimals) const {
  NumWidth = width;
  Decimals = decimals;
  return WorkFieldToStr(n);
}

void tIARecord::IntFieldStrAdd(int16_t n, std::string& text) const { text += IntFieldToStr(n); }

void tIARecord::IntAddNumStr(int16_t n, uint8_t width, uint8_t decimals, std::string& text) const {
  text += IntNumFieldToStr(n, width, decimals);
}

// The order of the layout steps matters: blanks are trimmed, separators inserted, and only then is
// the text padded or cut, so separators count towards the field's size. With Format off the
// converter's text is returned untouched.
std::string tIARecord::WorkFieldToStr(int16_t n) const {
  DataType t = BaseType(IntFieldType(n));
  uint8_t vis = IntFieldVis(n);
  size_t size = IntFullSize(n);
  bool variable = t == indASCII || t == indMemo || t == indStr || t == indBinary;
  std::string text = variable ? WorkNonFixedFieldToStr(n) : WorkFixedFieldToStr(n);
  if (!Format) return text;
  text = TrimRightSp(text);
  // The range test depends on the order of the DataType values between indShortInt and
  // indExtended.
  if ((vis & kVisGroup) && t >= indShortInt && t <= indExtended) Formated(text);
  if (text.size() < size) {
    // kVisLeft wins over kVisRight, and zero filling applies only to right alignment: "42" in 6
    // positions becomes "000042". With neither flag the text is centred and the odd blank goes
    // right: "abc" in 6 gets one blank before and two after.
    if (vis & kVisLeft) {
      text.append(size - text.size(), ' ');
    } else if (vis & kVisRight) {
      text.insert(0, size - text.size(), (vis & kVisLeadZeros) ? '0' : ' ');
    } else {
      text.insert(0, (size - text.size()) / 2, ' ');
      text.append(size - text.size(), ' ');
    }
  }
  if (text.size() > size) {
    text.resize(size);
    // The mark takes the last position, so "123456" in 4 positions keeps "123" and the mark. A
    // size of zero leaves no character to replace.
    if (size > 0) text.back() = kCutMark;
  }
  return text;
}

std::string tIARecord::WorkNonFixedFieldToStr(int16_t n) const {
  DataType t = BaseType(IntFieldType(n));
  uint16_t len = IntFieldLen(n);
  // At least one byte is allocated so that the length byte below can be read even for a field of
  // length zero.
  std::string bytes(std::max<uint16_t>(len, 1), '\0');
  IntGetField(n, bytes.data());
  switch (t) {
    case indStr:
      // The first byte holds the text length. It is limited to the bytes that follow it, so a
      // length byte of 200 in an 11-byte field yields 10 characters.
      return bytes.substr(1,
                          std::min<size_t>(static_cast<uint8_t>(bytes[0]), len > 0 ? len - 1 : 0));
    case indBinary:
      return BinaryToStr(bytes.data(), len > 0 ? len - 1 : 0);
    default:
      // Text that fills the whole field needs no terminating zero.
      return std::string(bytes.data(), strnlen(bytes.data(), len));
  }
}

std::string tIARecord::WorkFixedFieldToStr(int16_t n) const {
  DataType t = BaseType(IntFieldType(n));
  uint8_t vis = IntFieldVis(n);
  uint16_t len = IntFieldLen(n);
  // Fixed fields are short: their bytes are read onto the stack.
  std::array<char, 64> shortBytes{};
  std::string longBytes;
  char* bytes = shortBytes.data();
  // The buffer never has fewer than 64 zeroed bytes, so the fixed-width decoders below stay inside
  // it even when the field is shorter than its type.
  if (len > shortBytes.size()) {
    longBytes.assign(len, '\0');
    bytes = longBytes.data();
  }
  IntGetField(n, bytes);
  const char* p = bytes;
  // Judged on the raw bytes, not on a decoded value; record ids and BCD fields use it to decide
  // whether they are empty.
  bool nonZero = std::any_of(bytes, bytes + len, [](char c) { return c != 0; });
  // Leading zeros of a laid-out field are the layout's job, not the width's.
  struct WidthGuard {
    // The width is saved when the guard is constructed, so the guard must stand before the
    // assignment below. It is restored on return and also when a conversion raises.
    uint8_t saved = NumWidth;
    ~WidthGuard() { NumWidth = saved; }
  } guard;
  if (Format && (vis & kVisLeadZeros)) NumWidth = 0;
  std::string text;
  switch (t) {
    case indBoolean:
      text = BoolStr[p[0] != 0 ? 1 : 0];
      break;
    case indChar:
      text.assign(1, p[0]);
      break;
    case indDate:
      // The four-digit year needs 10 positions; narrower fields get the 8-character form.
      text = DateToDateString(DateFormat(IntFullSize(n) > 9), DecodeFixed16(p), false);
      break;
    case indTime: {
      uint16_t size = IntFullSize(n);
      // Sizes 5 to 7 show hours and minutes, smaller ones the hours alone.
      const char* fmt = size >= 8 ? "hh:mm:ss" : size < 5 ? "hh" : "hh:mm";
      text = TimeToTimeString(fmt, static_cast<int32_t>(DecodeFixed32(p)));
      break;
    }
    case indWordFlag:
      text = "*****";
      break;
    case indShortInt:
    case indByte:
    case indInteger:
    case indWord:
    case indLongInt:
    case indLargeInt: {
      int64_t v = 0;
      // The casts decide the sign: two bytes of FF are -1 as indInteger but 65535 as indWord.
      switch (t) {
        case indShortInt:
          v = static_cast<int8_t>(p[0]);
          break;
        case indByte:
          v = static_cast<uint8_t>(p[0]);
          break;
        case indInteger:
          v = static_cast<int16_t>(DecodeFixed16(p));
          break;
        case indWord:
          v = DecodeFixed16(p);
          break;
        case indLongInt:
          v = static_cast<int32_t>(DecodeFixed32(p));
          break;
        default:
          v = static_cast<int64_t>(DecodeFixed64(p));
          break;
      }
      // A hidden zero leaves the text empty, without even the NumWidth blanks.
      if (Shown(v != 0, vis)) text = RightAligned(std::to_string(v), NumWidth);
      break;
    }
    case indSingle:
    case indReal:
    case indDouble:
    case indExtended: {
      double v = 0;
      if (t == indSingle) {
        uint32_t bits = DecodeFixed32(p);
        float f;
        std::memcpy(&f, &bits, sizeof f);
        v = f;
      } else if (t == indReal) {
        v = DecodeReal48(p);
      } else if (t == indDouble) {
        v = DecodeDouble(p);
      } else {
        v = DecodeExtended80(p);
      }
      // The test sees the unrounded value, so 0.004 at two decimals appears as "0.00" even where
      // zeros are hidden.
      if (Shown(v != 0, vis)) text = RightAligned(FixedText(v, Decimals), NumWidth);
      break;
    }
    case indComp: {
      // This type holds a 64-bit integer, so Decimals plays no part.
      int64_t v = static_cast<int64_t>(DecodeFixed64(p));
      if (Shown(v != 0, vis)) text = RightAligned(std::to_string(v), NumWidth);
      break;
    }
    case indPeriod:
      text = PeriodText(DecodeFixed16(p));
      break;
    case indCode: {
      FieldInfoType info;
      IntFieldInfo(n, info);
      // The size from the description is limited to the field length, which keeps the conversion
      // within the bytes read.
      text = CodeToStr(reinterpret_cast<const uint8_t*>(p), std::min<int>(info.Size, len),
                       info.Characteristic);
      break;
    }
    case indRecordId: {
      FieldInfoType info;
      IntFieldInfo(n, info);
      // An all-zero id, or a described size larger than the field, gives empty text.
      if (nonZero && info.Size <= len)
        text =
            TKeyWithID::ToStr(reinterpret_cast<const uint8_t*>(p), info.Size, info.Characteristic);
      break;
    }
    case indBcd:
    case indFMTBcd:
      if (Shown(nonZero, vis)) text = RightAligned(BcdFixedText(bytes, Decimals), NumWidth);
      break;
    default:
      break;
  }
  return text;
}
