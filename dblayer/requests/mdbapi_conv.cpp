/*
 * Converts a stored field value in two steps: ReadSource turns the source bytes into an
 * Intermediate, and a store function writes that in the target's form. Binary and RecordId targets
 * skip the middle step and take the raw bytes unless the source is a text. The store functions
 * finish their checks, or build the result in a scratch buffer, before they touch the destination,
 * so a refusal leaves the old value whole. ReCreateRec applies this to a whole record: it defines
 * the new fields, allocates the image, then converts value by value.
 */
#include "dblayer/requests/mdbapi_conv.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/dates/date_format.h"
#include "core/dates/period.h"
#include "core/exceptions/exceptions.h"
#include "core/text/codes.h"
#include "core/text/hex.h"
#include "dblayer/records/mem_record.h"
#include "dblayer/requests/arifm_op.h"
#include "dblayer/requests/mdbapi.h"
#include "descriptions/bcd.h"
#include "platform/rtl/coding.h"
#include "platform/rtl/format.h"
#include "platform/rtl/number_text.h"

using BcdUtils::TBcd;
using BcdUtils::ExtendedToBcd;

namespace mdbapi {

namespace {

// The value read from the source, by the source's class.
struct Intermediate {
  // Decides which members below hold the value; the others keep their defaults.
  enum Kind { kInteger, kFloat, kText, kCoded } kind = kInteger;
  int64_t integer = 0;
  long double real = 0;
  std::string text;                // texts and the text of a coded value
  // Points into the source buffer, not to a copy, so an Intermediate must not outlive the source.
  const uint8_t* coded = nullptr;  // the coded value's own bytes
  int32_t codedLen = 0;
};

const char* P(const void* p) { return static_cast<const char*>(p); }

// Char is left out on purpose of the callers' tests: a Char goes into a Binary field as a raw byte
// and is refused for a Code, though ReadSource reads it as a text.
bool IsTextType(DataType t) { return t == indASCII || t == indMemo || t == indStr; }

// Answers false for a type without a case here. RecordId is one, so an identifier converts only to
// Binary or RecordId, by the raw copy in ConvDataTypeValue. `len` matters only to ASCII, Memo,
// Str, Code and Binary.
bool ReadSource(const void* src, DataType type, int32_t len, Intermediate& v) {
  const auto* bytes = static_cast<const uint8_t*>(src);
  size_t size = static_cast<size_t>(std::max<int32_t>(len, 0));
  switch (type) {
    case indBoolean:
    case indShortInt:
      // The sign is kept: a Boolean stored as 0xFF reads as -1, which a strict Boolean target
      // refuses and a lenient one stores as 1.
      v.integer = static_cast<int8_t>(bytes[0]);
      return true;
    case indByte:
      v.integer = bytes[0];
      return true;
    case indInteger:
      v.integer = static_cast<int16_t>(DecodeFixed16(P(src)));
      return true;
    case indDate:
    case indWord:
    case indPeriod:
      // No sign here: the bytes FF FF give 65535, where indInteger above gives -1.
      v.integer = DecodeFixed16(P(src));
      return true;
    case indTime:
    case indLongInt:
      v.integer = static_cast<int32_t>(DecodeFixed32(P(src)));
      return true;
    case indLargeInt:
      v.integer = static_cast<int64_t>(DecodeFixed64(P(src)));
      return true;
    case indSingle:
    case indComp:
    case indDouble:
    case indExtended:
    case indBcd:
    case indFMTBcd:
      v.kind = Intermediate::kFloat;
      v.real = ArifmOp::Ext(src, type);
      // A damaged BCD record (or a stored NaN or infinity) is no number.
      return std::isfinite(v.real);
    case indASCII:
    case indMemo:
      v.kind = Intermediate::kText;
      // The length bounds the search for the NUL, so a text that fills its field without one is
      // still read within it.
      v.text.assign(P(src), strnlen(P(src), size));
      return true;
    case indStr:
      v.kind = Intermediate::kText;
      // The length byte is capped by the field: a byte of 200 in a field of 20 characters yields
      // 20.
      v.text.assign(P(src) + 1, std::min<size_t>(bytes[0], size));
      return true;
    case indChar:
      v.kind = Intermediate::kText;
      if (bytes[0] != 0) v.text.assign(1, P(src)[0]);
      return true;
    case indCode:
      v.kind = Intermediate::kCoded;
      v.text = CodeToStr(bytes, len, 3);
      break;
    case indBinary:
      v.kind = Intermediate::kCoded;
      v.text = BinaryToStr(src, len);
      break;
    default:
      return false;
  }
  // Only Code and Binary get here. They carry their printed text for text targets and their raw
  // bytes for ToBoolean.
  v.coded = bytes;
  v.codedLen = len;
  return true;
}

// A float truncated to an integer; false when it lies outside 64 bits.
bool Truncate(long double real, int64_t& out) {
  long double t = std::trunc(real);
  // The upper bound is exclusive because 2^63 itself does not fit. The test is written as a
  // negation so that a NaN, which fails every comparison, is refused too. A value of -3.7 passes
  // as -3.
  if (!(t >= -9223372036854775808.0L && t < 9223372036854775808.0L)) return false;
  out = static_cast<int64_t>(t);
  return true;
}

// A decimal integer exactly as written: a blank anywhere makes it no number.
bool ReadExactInteger(const std::string& text, int64_t& out) {
  if (text.empty() || static_cast<unsigned char>(text.front()) <= ' ' ||
      static_cast<unsigned char>(text.back()) <= ' ')
    return false;
  return TryStrToInt64(text, out);
}

// True when the text, its Latin letters upper-cased, is "ДА" or its first
// letter.
bool TextIsYes(const std::string& text) {
  static const std::string kYes = "ДА";
  // The loop compares only as many bytes as the text has, so a beginning of kYes is enough;
  // without this test an empty text would count as yes.
  if (text.empty() || text.size() > kYes.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i] >= 'a' && text[i] <= 'z' ? static_cast<char>(text[i] - 32) : text[i];
    if (c != kYes[i]) return false;
  }
  return true;
}

// The value as the integer that an integer-valued target stores.
bool ToInteger(const Intermediate& v, DataType target, int64_t& out) {
  // Numbers ignore `target`; only a text is parsed according to it. Coded values have no integer
  // form.
  switch (v.kind) {
    case Intermediate::kInteger:
      out = v.integer;
      return true;
    case Intermediate::kFloat:
      return Truncate(v.real, out);
    case Intermediate::kCoded:
      return false;
    case Intermediate::kText:
      break;
  }
  switch (target) {
    case indDate: {
      std::string t = TrimmedText(v.text);
      // The trimmed length picks the mask: "01/02/24" has 8 characters and is read with a
      // two-digit year, "01/02/2024" has 10 and is read with four digits.
      SDate d = DateStringToDate(t.size() < 9 ? "dd/mm/yy" : "dd/mm/yyyy", t);
      if (d == kInvalidSDate) return false;
      out = d;
      return true;
    }
    case indTime: {
      std::string t = TrimmedText(v.text);
      // "12:30" has 5 characters and is read without seconds, "12:30:45" has 8 and is read with
      // them.
      STime time = TimeStringToTime(t.size() < 8 ? "hh:nn" : "hh:nn:ss", t);
      if (time < 0) return false;
      out = time;
      return true;
    }
    case indPeriod:
      out = StrToPeriod(TrimmedText(v.text));
      return true;
    default:
      return ReadExactInteger(v.text, out);
  }
}

bool ToFloat(const Intermediate& v, long double& out) {
  switch (v.kind) {
    case Intermediate::kInteger:
      out = static_cast<long double>(v.integer);
      return true;
    case Intermediate::kFloat:
      out = v.real;
      return true;
    case Intermediate::kText: {
      // The text is parsed as a double, so it brings no more than double precision even to an
      // Extended target.
      double d;
      if (!TryStrToFloat(v.text, d)) return false;
      out = d;
      return true;
    }
    default:
      return false;
  }
}

std::string ToText(const Intermediate& v) {
  switch (v.kind) {
    case Intermediate::kInteger:
      return std::to_string(v.integer);
    case Intermediate::kFloat:
      // Digits beyond double precision are dropped here, before the text is made.
      return FloatToStr(static_cast<double>(v.real));
    default:
      return v.text;
  }
}

// An integer is passed on unchanged, not reduced to 0 or 1, so that the strict check in
// ConvDataTypeValue can refuse a 5. A float of 0.5 gives 1, and a coded value is judged by its
// first byte alone.
bool ToBoolean(const Intermediate& v, int64_t& out) {
  switch (v.kind) {
    case Intermediate::kInteger:
      out = v.integer;
      break;
    case Intermediate::kFloat:
      out = v.real != 0;
      break;
    case Intermediate::kText:
      out = TextIsYes(v.text);
      break;
    case Intermediate::kCoded:
      out = v.codedLen != 0 && v.coded[0] != 0;
      break;
  }
  return true;
}

bool InRange(int64_t value, int64_t low, int64_t high) { return value >= low && value <= high; }

// Relies on the low byte coming first: the first `width` bytes are the value modulo its size. In
// lenient mode 70000 stored in a Word becomes 70000 - 65536 = 4464.
void PutInteger(void* dst, int64_t value, size_t width) {
  char bytes[8];
  EncodeFixed64(bytes, static_cast<uint64_t>(value));
  std::memcpy(dst, bytes, width);
}

// The width of an integer-valued target and the range that strict mode
// keeps. Word and Period check the low 32 bits as an unsigned number.
struct IntegerTarget {
  size_t width;
  int64_t low, high;
};

IntegerTarget IntegerTargetOf(DataType t) {
  switch (t) {
    case indDate:
      return {2, 0, MaxDate};
    case indTime:
      // Seconds of a day: 24 * 3600 - 1, or 23:59:59.
      return {4, 0, 86399};
    case indShortInt:
      return {1, -128, 127};
    case indByte:
      return {1, 0, 255};
    case indInteger:
      return {2, -32768, 32767};
    case indWord:
    case indPeriod:
      return {2, 0, 65535};
    case indLongInt:
      return {4, INT32_MIN, INT32_MAX};
    default:  // indLargeInt
      return {8, INT64_MIN, INT64_MAX};
  }
}

bool StoreIntegerTarget(const Intermediate& v, DataType t, bool strict, void* dst) {
  int64_t i = 0;
  if (!ToInteger(v, t, i)) return false;
  IntegerTarget range = IntegerTargetOf(t);
  // A -1 becomes 4294967295 here and fails the strict test. Only the check uses this form;
  // PutInteger stores from the unchanged value.
  int64_t checked = t == indWord || t == indPeriod ? static_cast<uint32_t>(i) : i;
  if (strict && !InRange(checked, range.low, range.high)) return false;
  PutInteger(dst, i, range.width);
  return true;
}

bool StoreText(const std::string& text, DataType target, int32_t dstLen, bool strict, void* dst) {
  size_t room = static_cast<size_t>(std::max<int32_t>(dstLen, 0));
  char* out = static_cast<char*>(dst);
  switch (target) {
    case indASCII:
    case indMemo: {
      if (strict && text.size() > room) return false;
      size_t n = std::min(text.size(), room);
      std::memcpy(out, text.data(), n);
      // With n equal to room the NUL lands one byte past the value length, which is the extra byte
      // ConvValueSize counts.
      out[n] = '\0';
      return true;
    }
    case indChar:
      if (strict && text.size() > 1) return false;
      out[0] = text.empty() ? '\0' : text[0];
      return true;
    default: {  // indStr
      if (strict && room < text.size()) return false;
      // The length is kept in one byte, hence the limit of 255.
      size_t n = std::min({text.size(), room, size_t{255}});
      out[0] = static_cast<char>(n);
      std::memcpy(out + 1, text.data(), n);
      return true;
    }
  }
}

bool StoreFloat(long double value, DataType target, void* dst) {
  if (target == indBcd || target == indFMTBcd) {
    TBcd bcd;
    try {
      bcd = ExtendedToBcd(static_cast<double>(value));
    } catch (const Exception&) {
      return false;
    }
    std::memcpy(dst, &bcd, sizeof bcd);
    return true;
  }
  // NumericConvert takes its source in stored form, so the value is first encoded as a ten-byte
  // Extended.
  char ext[10];
  EncodeLongDouble80(ext, value);
  ArifmOp::NumericConvert(ext, indExtended, dst, target);  // its precision answer is not asked
  return true;
}

// From a text only (the caller has refused other sources).
bool StoreCode(const std::string& text, int32_t dstLen, void* dst) {
  // Parsed into a scratch buffer, because a text that fails part way must not leave half a code in
  // dst.
  std::vector<uint8_t> code(static_cast<size_t>(std::max<int32_t>(dstLen, 0)));
  if (!StrToCode(text, dstLen, code.data())) return false;
  std::memcpy(dst, code.data(), code.size());
  return true;
}

// A shorter hexadecimal text leaves the rest of the value zero, as a raw
// copy does, so no tail of an older value stays behind.
bool StoreBinary(const std::string& text, int32_t dstLen, bool strict, void* dst) {
  size_t room = static_cast<size_t>(std::max<int32_t>(dstLen, 0));
  std::string hex = TrimmedText(text);
  // Two digits make one byte: a room of 4 takes 8 digits. Of 10 digits, strict mode refuses all
  // and lenient mode keeps the first 8.
  if (strict && hex.size() > 2 * room) return false;
  hex.resize(std::min(hex.size(), 2 * room));
  std::vector<char> bytes(room, 0);
  if (!StrToBinary(hex, bytes.data())) return false;
  std::memcpy(dst, bytes.data(), room);
  return true;
}

}  // namespace

int32_t ConvValueSize(uint8_t type, int32_t len) {
  const DataType t = BaseType(type);
  switch (t) {
    case indASCII:
    case indMemo:
    case indStr:
    case indBinary:
      return std::max(len, 0) + 1;  // the field keeps one byte more (ConvValueLength)
    case indCode:
    case indRecordId:
      return std::max(len, 0);
    case indNone:
    case indWordFlag:
    case indReal:
    case indSet:
      return 0;  // nothing is written
    default:
      // Fixed-size types take their size from the table, whatever `len` says.
      return LenArray[t];
  }
}

bool ConvDataTypeValue(const void* src, uint8_t srcType, int32_t srcLen, void* dst, uint8_t dstType,
                       int32_t dstLen, bool strict, int32_t dstSize) {
  const int32_t needed = ConvValueSize(dstType, dstLen);
  // Catches a stored length passed as a value length: a text field of 21 bytes holds 20
  // characters, and passing 21 asks for 22 bytes.
  if (needed > dstSize) {
    Contract(false, Format("Преобразование значения поля: значение длины %d займёт %d байт, а в "
                           "поле только %d",
                           dstLen, needed, dstSize));
  }
  DataType s = BaseType(srcType), t = BaseType(dstType);
  // A raw copy, so srcLen counts here even for a fixed-size source. Four bytes into a Binary of 8
  // are followed by four zeros. dst is cleared before src is read, so the two must not overlap.
  if ((t == indBinary || t == indRecordId) && !IsTextType(s)) {
    if (strict && dstLen != srcLen) return false;
    size_t room = static_cast<size_t>(std::max<int32_t>(dstLen, 0));
    size_t n = std::min<size_t>(room, static_cast<size_t>(std::max<int32_t>(srcLen, 0)));
    std::memset(dst, 0, room);
    std::memcpy(dst, src, n);
    return true;
  }
  if (t == indCode && !IsTextType(s)) return false;
  Intermediate v;
  if (!ReadSource(src, s, srcLen, v)) return false;

  switch (t) {
    case indASCII:
    case indMemo:
    case indChar:
    case indStr:
      return StoreText(ToText(v), t, dstLen, strict, dst);
    case indBoolean: {
      int64_t i = 0;
      ToBoolean(v, i);
      if (strict && !InRange(i, 0, 1)) return false;
      static_cast<uint8_t*>(dst)[0] = i != 0 ? 1 : 0;
      return true;
    }
    case indDate:
    case indTime:
    case indShortInt:
    case indByte:
    case indInteger:
    case indWord:
    case indPeriod:
    case indLongInt:
    case indLargeInt:
      return StoreIntegerTarget(v, t, strict, dst);
    case indSingle:
    case indComp:
    case indDouble:
    case indExtended:
    case indBcd:
    case indFMTBcd: {
      long double real;
      // `real` is set only when ToFloat succeeds; the order of the && keeps StoreFloat from
      // reading it otherwise.
      return ToFloat(v, real) && StoreFloat(real, t, dst);
    }
    case indCode:
      return StoreCode(v.text, dstLen, dst);
    case indBinary:
      return StoreBinary(v.text, dstLen, strict, dst);
    default:  // indNone, indWordFlag, indReal, indSet, indRecordId from a text
      return true;
  }
}

// The inverse of ConvValueSize for these types: a stored length of 21 gives 20, and ConvValueSize
// makes 21 of it again.
int32_t ConvValueLength(const tIARecord* record, int16_t n) {
  int32_t len = record->FieldLen(n);
  switch (record->FieldType(n)) {
    case indASCII:
    case indMemo:
    case indStr:
    case indBinary:
      return std::max(len - 1, 0);
    default:
      return len;
  }
}

namespace {

// Adds to `out` the definition of the description's field `n` for the old
// record's field `a`.
void AddDescribedField(TObject* descr, int n, tIARecord* old, int16_t a, tMemRecord& out) {
  DataType type = FieldType(descr, n);
  int32_t length = FieldLength(descr, n);
  // Text and binary lengths of a description count the NUL that AddField adds.
  if (type == indASCII || type == indMemo || type == indStr || type == indBinary) --length;
  uint32_t spec = FieldSpec(descr, n);
  out.AddField(type, static_cast<uint16_t>(std::max(length, 0)), FieldName(descr, n),
               old->FullFieldSelfName(a), "");
  // Fields are numbered from 1, so the count is the number of the field just added. The setters
  // below depend on this and must follow AddField.
  auto k = out.FieldNum();
  out.SetAlias(k, old->FieldSelfName(a), old->FullFieldSelfName(a));
  out.SetFullSize(k, static_cast<uint8_t>(FieldVLength(descr, n)));
  if (type == indSingle || type == indDouble)
    out.SetDecimal(k, static_cast<uint8_t>((spec >> 16) & 0xFF));
  // The old bits include kSpecVirtual, so a virtual field stays virtual in the new record.
  out.SetSpecific(k, old->FieldSpecific(a) | kSpecKey);
  if (type == indCode || type == indRecordId)
    out.SetInfo(k, FieldInfoType{static_cast<uint8_t>((spec >> 16) & 0xFF),
                                 static_cast<uint8_t>((spec >> 24) & 0xFF)});
}

}  // namespace

// A null record fails the cast and is left alone as well. Until release() the new record belongs
// to `fresh`, so an exception frees it and the caller keeps the old one.
void ReCreateRec(TObject* descr, tIARecord*& record) {
  auto* old = dynamic_cast<tMemRecord*>(record);
  if (old == nullptr) return;
  int16_t count = old->FieldNum();
  auto fresh = MakeOwned<tMemRecord>(count, old->DataName(), old->DataFName());
  // Each pass adds exactly one field, so field `a` has the same number in both records; the value
  // loop below pairs them by it.
  for (int16_t a = 1; a <= count; ++a) {
    int n = FieldNum(descr, old->FieldSelfName(a));
    if (n > 0) {
      AddDescribedField(descr, n, old, a, *fresh);
    } else {
      fresh->CopyFieldDef(old, a);
    }
  }
  // Must follow the last field definition and precede GetFieldAddr, since the values need an image
  // to go into.
  fresh->AllocateRecord();
  if (old->DataIsSet()) {
    for (int16_t a = 1; a <= count; ++a) {
      // A virtual field has no place of its own in either image.
      if ((old->FieldSpecific(a) | fresh->FieldSpecific(a)) & kSpecVirtual) continue;
      // The answer is ignored: a value that cannot be converted leaves its field as allocated.
      // Lenient mode cuts a text longer than the new field.
      ConvDataTypeValue(old->GetFieldAddr(a), old->FieldType(a), ConvValueLength(old, a),
                        fresh->GetFieldAddr(a), fresh->FieldType(a),
                        ConvValueLength(fresh.get(), a), false, fresh->FieldLen(a));
    }
  }
  // Freed only now, after every step that reads it or may raise.
  FreeObject(old);
  record = fresh.release();
}

}  // namespace mdbapi
