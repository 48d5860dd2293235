/*
 * Converts records of one layout into another, field by field, by a plan that is worked out once
 * and reused for later records. A plan item belongs to one destination field and holds a plain
 * copy, a conversion code or no source. ConvertField loads the source field into `src_`, lets the
 * chosen conversion leave its result in the zeroed `work_`, and stores that in the destination.
 * Conversion errors are reported by ConvertRecord and do not stop the record. A convertor read
 * from a stream has a plan but no records, so SetRecords must come before converting.
 */
#include "dblayer/bindata/rec_convertor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "core/dates/date_format.h"
#include "core/exceptions/exceptions.h"
#include "core/text/codes.h"
#include "core/text/hex.h"
#include "core/text/strings.h"
#include "dblayer/requests/arifm_op.h"
#include "descriptions/keys_with_id.h"
#include "lib/objects/stream.h"
#include "platform/rtl/coding.h"
#include "platform/rtl/format.h"
#include "platform/rtl/number_text.h"

namespace {

// Conversion codes of a plan item.
enum : uint8_t {
  // These numbers are written into stored plans, so renumbering one would change what an existing
  // plan does.
  kcClear = 0,
  kcNumber = 1,
  kcText = 2,
  kcCodeText = 3,
  kcDate = 4,
  kcCode = 5,
  kcTime = 6,
  kcBoolean = 7,
  kcDateText = 8,
  kcTimeText = 9,
  kcBooleanText = 10,
  kcCodeDisplay = 11,
  kcTextNumber = 12,
  kcNumberText = 13,
  kcNumberCode = 14,
  kcCodeNumber = 15,
  kcBytes = 16,
  kcHexBytes = 17,
  kcBytesHex = 18,
  kcRecordId = 19,
  kcLongRecordId = 20,
  kcIntRecordId = 21,
  kcNone = 255,
};

constexpr int kMaxStr = 255;

// The range tests here and in IsInteger rely on the order of the type constants: integers first,
// then the floating types up to indExtended.
bool IsNumber(uint8_t t) { return t >= indShortInt && t <= indExtended; }
bool IsFloat(uint8_t t) {
  return t == indSingle || t == indReal || t == indDouble || t == indExtended;
}
bool IsInteger(uint8_t t) { return t >= indShortInt && t <= indLongInt; }
bool IsAscText(uint8_t t) { return t == indASCII || t == indStr; }
bool IsTextDest(uint8_t t) { return t == indASCII || t == indMemo || t == indStr; }
bool IsBytes(uint8_t t) { return t == indBinary || t == indRecordId; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The conversion of a pair of types that are not identical; kcNone when the
// pair has none.
uint8_t ChooseCode(uint8_t s, uint8_t d) {
  // ASCII and Str sources are settled first and text destinations second, so the pairs further
  // down involve neither. Memo is not a text source here: it converts to other texts but not to
  // numbers, dates or codes.
  if (IsAscText(s)) {
    if (IsTextDest(d)) return kcText;
    if (d == indBoolean) return kcBoolean;
    if (d == indDate) return kcDate;
    if (d == indTime) return kcTime;
    if (IsNumber(d)) return kcTextNumber;
    if (d == indCode) return kcCode;
    if (IsBytes(d)) return kcHexBytes;
    return kcClear;
  }
  if (IsTextDest(d)) {
    if (s == indMemo) return kcText;
    if (s == indBoolean) return kcBooleanText;
    if (s == indDate) return kcDateText;
    if (s == indTime) return kcTimeText;
    if (s == indCode) return kcCodeDisplay;
    if (IsNumber(s)) return kcNumberText;
    if (IsBytes(s)) return kcBytesHex;
    return kcClear;
  }
  if (IsNumber(s) && IsNumber(d)) return kcNumber;
  if (IsNumber(s) && d == indCode) return kcNumberCode;
  if (s == indCode && IsNumber(d)) return kcCodeNumber;
  if (s == indCode && d == indCode) return kcCodeText;
  if (d == indRecordId && s == indLongInt) return kcLongRecordId;
  if (d == indRecordId && (s == indShortInt || s == indByte || s == indInteger || s == indWord))
    return kcIntRecordId;
  // Has to stand before the IsBytes pair, which would also accept two record identifiers and copy
  // them without moving their address bits.
  if (s == indRecordId && d == indRecordId) return kcRecordId;
  if (IsBytes(s) && IsBytes(d)) return kcBytes;
  return kcNone;
}

// Texts, binary data and codes hold their declared length; ASCII, Memo, Str
// and Binary keep one more byte for the NUL or length byte.
uint16_t CapacityOf(const tIARecord* r, int16_t n) {
  uint8_t t = BaseType(r->FieldType(n));
  uint16_t len = r->FieldLen(n);
  // A Str field of length 11 has a capacity of 10 characters.
  if (t == indASCII || t == indMemo || t == indStr || t == indBinary) return len > 0 ? len - 1 : 0;
  if (t == indCode || t == indRecordId) return len;
  return 0;
}

uint8_t AddrBitsOf(const tIARecord* r, int16_t n) {
  FieldInfoType info;
  r->FieldInfo(n, info);
  return info.Characteristic;
}

std::string TrimTrailing(std::string s, bool spaces) {
  while (!s.empty() && (s.back() == '\0' || (spaces && s.back() == ' '))) s.pop_back();
  return s;
}

// The value of a text of at most 15 decimal digits after an optional sign:
// exact, as the general reading gives it, without its cost. False for any
// other text.
bool ReadPlainInteger(std::string_view t, double& value) {
  const bool negative = !t.empty() && t.front() == '-';
  if (!t.empty() && (t.front() == '-' || t.front() == '+')) t.remove_prefix(1);
  // Fifteen digits stay below 2^53, so the conversion of the integer to double is exact.
  if (t.empty() || t.size() > 15) return false;
  int64_t n = 0;
  for (char c : t) {
    if (!IsDigit(c)) return false;
    n = n * 10 + (c - '0');
  }
  value = negative ? -static_cast<double>(n) : static_cast<double>(n);
  return true;
}

}  // namespace

// Reads dd/mm/yy or dd/mm/yyyy, with '-' and '.' accepted as separators. Blank, misshapen or
// impossible dates give 0 and no error. The length is checked on the untrimmed text, so padding
// counts.
uint16_t AscToDate(const std::string& text) {
  std::string trimmed = TrimSp(text);
  if (trimmed.empty() || trimmed == "/  /" || (text.size() != 8 && text.size() != 10)) return 0;
  std::string s = text;
  std::replace_if(
      s.begin(), s.end(), [](char c) { return c == '-' || c == '.'; }, '/');
  if (s[2] != '/' || s[5] != '/') return 0;
  // Unusable day and month characters are replaced rather than refused: " 5.03.2020" becomes
  // "05/03/2020".
  if (s[0] < '0' || s[0] > '3') s[0] = '0';
  if (!IsDigit(s[1])) s[1] = '1';
  if (s[3] < '0' || s[3] > '1') s[3] = '0';
  if (!IsDigit(s[4])) s[4] = '1';
  // With a nonzero digit in the year, a zero day or month becomes 01, so "00/00/2020" is read as
  // 01/01/2020. An all-zero year gets no such repair.
  if (std::any_of(s.begin() + 6, s.end(), [](char c) { return c >= '1' && c <= '9'; })) {
    if (s.compare(0, 2, "00") == 0) s.replace(0, 2, "01");
    if (s.compare(3, 2, "00") == 0) s.replace(3, 2, "01");
  }
  SDate date = DateStringToDate(s.size() == 8 ? "dd/mm/yy" : "dd/mm/yyyy", s);
  return date == kInvalidSDate ? 0 : date;
}

constexpr const char* kBadRecords =
    "Ошибка инициализации конвертора инт. записей: некорректная инт. запись(и)";
constexpr size_t kPlanItemSize = 30;

// Builds the plan by going through the destination's fields and looking up each name in the
// source. Both records are needed here, and the buffers are sized from them at the end.
TRecordConvertor::TRecordConvertor(tIARecord* source, tIARecord* dest, TConvErrorProc errorProc,
                                   void* userData)
    : UserData(userData), source_(source), dest_(dest), errorProc_(errorProc) {
  if (source == nullptr || dest == nullptr) throw ELog(EError(kBadRecords), 1);
  int16_t count = dest->FieldNum();
  plan_.resize(static_cast<size_t>(std::max<int16_t>(count, 0)));
  for (int16_t f = 1; f <= count; ++f) {
    tFieldConvPlan& p = plan_[static_cast<size_t>(f - 1)];
    p.DestType = BaseType(dest->FieldType(f));
    p.Capacity = CapacityOf(dest, f);
    if (p.DestType == indRecordId) p.AddrBits = AddrBitsOf(dest, f);
    // The flag matters just for a field without a source, which ConvertField then fills from the
    // record number.
    if (dest->FieldSpecific(f) & kSpecUnique) p.Flags |= kConvUnique;
    int16_t s = std::max<int16_t>(FieldNumberFromName(source, dest, dest->FieldName(f)), 0);
    if (s == 0) continue;
    p.SourceType = BaseType(source->FieldType(s));
    bool identic = p.SourceType == p.DestType;
    // For these types an equal type is not enough. A Str of length 11 going to a Str of length 21
    // is converted as text, because a raw copy would not fit the other layout.
    if (identic && (p.DestType == indASCII || p.DestType == indMemo || p.DestType == indStr ||
                    p.DestType == indCode || p.DestType == indBinary || p.DestType == indRecordId))
      identic = source->FieldLen(s) == dest->FieldLen(f);
    // Two identifiers of equal length can still divide their bits differently between address and
    // counter, and those have to be laid out anew.
    if (identic && p.DestType == indRecordId) identic = AddrBitsOf(source, s) == p.AddrBits;
    if (identic) {
      p.Flags |= kConvIdentic;
    } else {
      p.Code = ChooseCode(p.SourceType, p.DestType);
      // The item keeps source 0, so the field is treated as one that the source lacks.
      if (p.Code == kcNone) continue;
    }
    p.Source = s;
    mayConvert_ = true;
  }
  SizeBuffers();
}

// Restores a plan without its records. An item that cannot be right is refused with its field
// number in the message; number 0 stands for the count and flag at the start.
TRecordConvertor::TRecordConvertor(objlib::tStream& stream) : objlib::tSObject(stream) {
  const auto bad = [](int16_t field) {
    return EError(
        Format("Ошибка чтения конвертора инт. записей: некорректный план поля %d", field));
  };
  // Read as a signed number, so a stored count of 32768 or more turns negative and is refused.
  const auto count = static_cast<int16_t>(stream.ReadWord());
  const uint8_t may = stream.ReadByte();
  if (count < 0 || may > 1) throw bad(0);
  plan_.resize(static_cast<size_t>(count));
  for (int16_t f = 1; f <= count; ++f) {
    // Layout of an item: source number at 0, source type at 2, destination type at 3, code at 4,
    // flags at 5, a ten-byte float that must be 0 at 6, the capacity as a ten-byte float at 16 and
    // the address bits at 26. Store writes the same offsets, so the two must change together.
    char item[kPlanItemSize];
    stream.Read(item, sizeof item);
    tFieldConvPlan& p = plan_[static_cast<size_t>(f - 1)];
    p.Source = static_cast<int16_t>(DecodeFixed16(item));
    p.SourceType = static_cast<uint8_t>(item[2]);
    p.DestType = static_cast<uint8_t>(item[3]);
    p.Code = static_cast<uint8_t>(item[4]);
    p.Flags = static_cast<uint8_t>(item[5]);
    const double capacity = DecodeExtended80(item + 16);
    p.AddrBits = static_cast<uint8_t>(item[26]);
    // The capacity is checked as a float before it is narrowed: 12.5, -1, 70000 and NaN all fail
    // here.
    const bool whole = capacity >= 0 && capacity <= 65535 && capacity == std::floor(capacity);
    if (p.Source < 0 || p.Code > kcIntRecordId ||
        (p.Flags & ~(kConvUnique | kConvIdentic | kConvDisabled)) != 0 || !whole ||
        DecodeExtended80(item + 6) != 0) {
      throw bad(f);
    }
    p.Capacity = static_cast<uint16_t>(capacity);
  }
  mayConvert_ = may != 0;
}

TRecordConvertor::~TRecordConvertor() {
  // With SharedRecords set, both records stay with their owner. Otherwise they are freed here,
  // once if the same object serves as source and destination.
  if (!SharedRecords) {
    if (source_ != nullptr) FreeObject(source_);
    if (dest_ != nullptr && dest_ != source_) FreeObject(dest_);
  }
}

void TRecordConvertor::Store(objlib::tStream& stream) {
  objlib::tSObject::Store(stream);
  stream.WriteWord(static_cast<uint16_t>(FieldCount()));
  stream.WriteByte(mayConvert_ ? 1 : 0);
  for (const tFieldConvPlan& p : plan_) {
    // Zeroed first, so the last three bytes, which hold nothing, are written as 0.
    char item[kPlanItemSize] = {};
    EncodeFixed16(item, static_cast<uint16_t>(p.Source));
    item[2] = static_cast<char>(p.SourceType);
    item[3] = static_cast<char>(p.DestType);
    item[4] = static_cast<char>(p.Code);
    item[5] = static_cast<char>(p.Flags);
    EncodeExtended80(item + 6, 0);
    EncodeExtended80(item + 16, p.Capacity);
    item[26] = static_cast<char>(p.AddrBits);
    stream.Write(item, sizeof item);
  }
}

void TRecordConvertor::SetRecords(tIARecord* source, tIARecord* dest) {
  // Records can be bound just once, to a convertor that has none. The destination must have as
  // many fields as the plan, and the types must agree with those the codes were chosen for.
  bool fits = source_ == nullptr && dest_ == nullptr && source != nullptr && dest != nullptr &&
              dest->FieldNum() == FieldCount();
  for (int16_t f = 1; fits && f <= FieldCount(); ++f) {
    const tFieldConvPlan& p = Plan(f);
    fits = BaseType(dest->FieldType(f)) == p.DestType &&
           (p.Source == 0 || (p.Source <= source->FieldNum() &&
                              BaseType(source->FieldType(p.Source)) == p.SourceType));
  }
  if (!fits) throw ELog(EError(kBadRecords), 1);
  source_ = source;
  dest_ = dest;
  // The buffer size depends on field lengths of the bound records, which the stream does not
  // carry.
  SizeBuffers();
}

// Both buffers get the longest field length found in either record: 40 in the source and 255 in
// the destination make both 255. The minimum of 1 keeps the first byte addressable.
void TRecordConvertor::SizeBuffers() {
  size_t largest = 1;
  for (int16_t n = 1; n <= source_->FieldNum(); ++n)
    largest = std::max<size_t>(largest, source_->FieldLen(n));
  for (int16_t n = 1; n <= dest_->FieldNum(); ++n)
    largest = std::max<size_t>(largest, dest_->FieldLen(n));
  work_.assign(largest, 0);
  src_.assign(largest, 0);
}

void TRecordConvertor::RequireRecords() const {
  if (source_ == nullptr || dest_ == nullptr) throw ELog(EError(kBadRecords), 1);
}

int16_t TRecordConvertor::FieldNumberFromName(tIARecord* source, tIARecord* dest,
                                              const std::string& name) {
  // For a compound source, the name is first looked up together with the first 8 characters of the
  // destination's data file name; the plain name is the fallback.
  if (source->IsCompaund()) {
    int16_t n = source->CvalFieldFromName(name, dest->DataFName().substr(0, 8));
    if (n > 0) return n;
  }
  return source->FieldFromName(name);
}

// Goes on after a failed field, so one call can report several errors; false means at least one
// was reported.
bool TRecordConvertor::ConvertRecord(int32_t recNo) {
  RequireRecords();
  bool ok = true;
  for (int16_t f = 1; f <= FieldCount(); ++f) {
    int code = ConvertField(f, recNo);
    if (code != 0) {
      ok = false;
      InformAboutError(code, recNo, dest_, f);
    }
  }
  return ok;
}

// The plan holds only field numbers of the two records (Plan refuses any
// other), so the fields are read and written without a check each.
int TRecordConvertor::ConvertField(int16_t field, int32_t recNo) {
  RequireRecords();
  const tFieldConvPlan& p = Plan(field);
  if (p.Flags & kConvDisabled) return 0;
  // Conversions may write less than the whole field or nothing at all, and the zeros then become
  // the stored value instead of leftovers from the field before.
  std::fill(work_.begin(), work_.end(), 0);
  int code = 0;
  if (p.Source == 0) {
    // The destination field keeps the value it had; nothing is stored.
    if (!(p.Flags & kConvUnique)) return 0;
    // A number that does not fit returns before the store, unlike a conversion error, after which
    // whatever is in `work_` is still stored.
    if (!FormUnicalValue(recNo, field, work_.data())) return kConvErrNumber;
  } else if (p.Flags & kConvIdentic) {
    source_->IntGetField(p.Source, work_.data());
  } else {
    std::fill(src_.begin(), src_.end(), 0);
    source_->IntGetField(p.Source, src_.data());
    code = RunConversion(p, field);
  }
  dest_->IntSetField(field, work_.data());
  return code;
}

int TRecordConvertor::RunConversion(const tFieldConvPlan& p, int16_t field) {
  char* w = work_.data();
  switch (p.Code) {
    case kcClear:
      return 0;
    case kcText:
    case kcCodeText:
      return TextToText(p);
    case kcBoolean: {
      std::string t = TrimSp(SourceText(p));
      // Any other text, including an empty one, gives 0 without an error.
      w[0] = (t == "Да" || t == "ДА") ? 1 : 0;
      return 0;
    }
    case kcDate: {
      uint16_t d = AscToDate(SourceText(p));
      EncodeFixed16(w, d);
      return 0;
    }
    case kcTime: {
      std::string t = SourceText(p);
      // The length picks the format: "09:30" is read as hh:mm and "09:30:15" as hh:mm:ss. An
      // unreadable time leaves 0 and reports nothing.
      STime time = TimeStringToTime(t.size() < 6 ? "hh:mm" : "hh:mm:ss", t);
      if (time >= 0) EncodeFixed32(w, static_cast<uint32_t>(time));
      return 0;
    }
    case kcCode:
      return StrToCode(TrimSp(SourceText(p)), p.Capacity, reinterpret_cast<uint8_t*>(w))
                 ? 0
                 : kConvErrNumber;
    case kcTextNumber:
      return TextToNumber(p);
    case kcDateText:
    case kcTimeText:
    case kcBooleanText:
    case kcCodeDisplay: {
      // The text is formed from the source record itself, not from `src_`. Trailing blanks are
      // dropped so that padding alone does not make the value too long for the destination.
      const std::string text = source_->FieldToStr(p.Source);
      std::string_view shown = text;
      while (!shown.empty() && shown.back() == ' ') shown.remove_suffix(1);
      return StrTextInto(shown, p);
    }
    case kcNumberText: {
      std::string t =
          source_->NumFieldToStr(p.Source, static_cast<uint8_t>(source_->FieldSize(p.Source)),
                                 source_->GetFieldDecimals(p.Source));
      // Leading blanks of the formatted number go, and a text of nothing but blanks becomes empty.
      t.erase(0,
              t.find_first_not_of(' ') == std::string::npos ? t.size() : t.find_first_not_of(' '));
      return StrTextInto(t, p);
    }
    case kcNumber:
    case kcNumberCode:
    case kcCodeNumber:
      return NumberToNumber(p);
    case kcBytes:
      return BytesCopied(p);
    case kcHexBytes:
      return HexToBytes(p);
    case kcBytesHex:
      return BytesToHex(p);
    case kcRecordId:
      return RecordIdReLaid(p);
    case kcLongRecordId:
    case kcIntRecordId:
      return IntegerToRecordId(p);
    default:
      (void)field;
      return 0;
  }
}

uint16_t TRecordConvertor::SourceLength(const tFieldConvPlan& p) const {
  return source_->FieldLen(p.Source);
}

std::string TRecordConvertor::SourceText(const tFieldConvPlan& p) const {
  uint16_t len = SourceLength(p);
  const char* s = src_.data();
  if (p.SourceType == indStr) {
    // The length byte is not relied on beyond the field: a byte of 200 in a field of length 11
    // yields 10 characters.
    size_t n = std::min<size_t>(static_cast<uint8_t>(s[0]), len > 0 ? len - 1 : 0);
    return std::string(s + 1, n);
  }
  // A text that fills its field needs no closing NUL, as the field length ends it.
  return std::string(s, strnlen(s, len));
}

// A text (at most 255 characters) into the destination through a Str value.
int TRecordConvertor::StrTextInto(std::string_view text, const tFieldConvPlan& p) {
  // Through a Str value, which holds at most 255 characters.
  const std::string_view str = text.substr(0, kMaxStr);
  // StrConvert takes the capacity by address, so it gets a copy and the plan keeps its value.
  uint16_t cap = p.Capacity;
  bool fits = ArifmOp::StrConvert(str, work_.data(), &cap, p.DestType);
  // A text over 255 characters is reported even when its shortened form fitted the destination.
  return str.size() == text.size() && fits ? 0 : kConvErrText;
}

int TRecordConvertor::TextToText(const tFieldConvPlan& p) {
  if (p.SourceType == indStr) {
    uint16_t cap = p.Capacity;
    return ArifmOp::StrConvert(src_.data(), indStr, work_.data(), &cap, p.DestType) ? 0
                                                                                    : kConvErrText;
  }
  // A code loses just its trailing zero bytes, because a blank can be a real level of it. Other
  // texts lose trailing blanks too, so "ABC" followed by blanks fits a capacity of 3.
  std::string text = p.SourceType == indCode
                         ? TrimTrailing(std::string(src_.data(), SourceLength(p)), false)
                         : TrimTrailing(SourceText(p), true);
  if (p.DestType == indStr) return StrTextInto(text, p);
  size_t n = std::min<size_t>(text.size(), p.Capacity);
  std::memcpy(work_.data(), text.data(), n);
  // The part that fits is kept and stored, together with the error.
  return n == text.size() ? 0 : kConvErrText;
}

// Salvages a number from the text where it can and reports what was wrong with the rest. A blank
// text gives 0 without an error.
int TRecordConvertor::TextToNumber(const tFieldConvPlan& p) {
  int code = 0;
  // Worked on in place: a view of the source text, trimmed of blanks.
  const std::string text = SourceText(p);
  std::string_view t = text;
  t.remove_prefix(std::min(t.find_first_not_of(' '), t.size()));
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  if (!t.empty()) {
    char last = t.back();
    char first = t.front();
    // "12 kg" is marked as not a number because of its last character, but the trimming below
    // still leaves "12", and 12 is stored. In the same way "x-5" is marked and gives -5.
    if (!(last == '.' || IsDigit(last)) ||
        !(first == '+' || first == '-' || first == '.' || IsDigit(first)))
      code |= kConvErrNotNumber;
  }
  while (!t.empty() && !(IsDigit(t.back()) || t.back() == '.')) t.remove_suffix(1);
  t.remove_prefix(std::min(t.find_first_of("+-.0123456789"), t.size()));
  double value = 0;
  // Plain integers skip the slower general reading, which handles fractions, exponents and longer
  // digit strings.
  if (!t.empty() && !ReadPlainInteger(t, value) && !TryStrToFloat(t, value)) {
    code |= kConvErrNotNumber;
    value = 0;
  }
  // Handed over as the double it was read as: the same value an Extended
  // would carry, without its slow encoding.
  char number[8];
  EncodeDouble(number, value);
  ArifmOp::NumericConvert(number, indDouble, work_.data(), p.DestType);
  // The stored result is read back and compared, so both overflow and lost fractions are noticed.
  // Into an integer field, 12.004 passes with a difference of 0.004, while 3.5 differs by at least
  // 0.5 and is reported.
  if (std::fabs(ArifmOp::Ext(work_.data(), p.DestType) - static_cast<long double>(value)) >= 0.01L)
    code |= kConvErrNumber;
  return code;
}

int TRecordConvertor::NumberToNumber(const tFieldConvPlan& p) {
  // A code takes part as a byte, so its first level alone is converted.
  uint8_t s = p.SourceType == indCode ? uint8_t{indByte} : p.SourceType;
  uint8_t d = p.DestType == indCode ? uint8_t{indByte} : p.DestType;
  if (ArifmOp::NumericConvert(src_.data(), s, work_.data(), d)) return 0;
  // Between floating types a small rounding loss, below 0.01, is not an error.
  if (IsFloat(s) && IsFloat(d) &&
      std::fabs(ArifmOp::Ext(src_.data(), s) - ArifmOp::Ext(work_.data(), d)) < 0.01L)
    return 0;
  // An integer that does not fit its integer destination is stored as 0, not as its cut-off low
  // bytes.
  if (IsInteger(s) && IsInteger(d)) std::fill(work_.begin(), work_.end(), 0);
  return kConvErrNumber;
}

int TRecordConvertor::HexToBytes(const tFieldConvPlan& p) {
  std::string t = TrimSp(SourceText(p));
  bool hex = std::all_of(t.begin(), t.end(), [](char c) {
    return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
  });
  // One wrong character rejects the whole text, and the field is stored as zeros.
  if (!hex) return kConvErrNotNumber;
  int code = 0;
  // Two digits make a byte: with a capacity of 2, "A1B2C3" is cut to "A1B2" and reported.
  if (t.size() > 2u * p.Capacity) {
    t.resize(2u * p.Capacity);
    code |= kConvErrText;
  }
  if (t.size() % 2 != 0) {
    // An odd text is completed with a 0, so "ABC" gives the bytes AB and C0. At 255 digits there
    // is no room for one more in a Str value, so the last digit is dropped and reported instead.
    if (t.size() == kMaxStr) {
      t.pop_back();
      code |= kConvErrText;
    } else {
      t.push_back('0');
    }
  }
  if (!StrToBinary(t, work_.data())) code |= kConvErrNotNumber;
  return code;
}

int TRecordConvertor::BytesToHex(const tFieldConvPlan& p) {
  uint16_t len = SourceLength(p);
  // The last byte of a Binary field is outside its data, while a record identifier uses its full
  // length.
  int bytes = p.SourceType == indBinary ? len - 1 : len;
  bytes = std::clamp(bytes, 0, kMaxStr);
  int code = StrTextInto(BinaryToStr(src_.data(), bytes), p);
  // 128 bytes need 256 hex digits, one more than a Str value holds, so from there on the text is
  // reported as cut.
  return bytes >= 128 ? kConvErrText : code;
}

int TRecordConvertor::BytesCopied(const tFieldConvPlan& p) {
  uint16_t len = SourceLength(p);
  size_t bytes = p.SourceType == indBinary && len > 0 ? len - 1u : len;
  size_t n = std::min<size_t>(bytes, p.Capacity);
  std::memcpy(work_.data(), src_.data(), n);
  // Decided by the lengths alone, whatever the bytes beyond the capacity contain.
  return bytes > p.Capacity ? kConvErrBytes : 0;
}

// An identifier is an address part followed by a counter, and each part is aligned to its own
// right end. From 32 bits with 8 of address to 48 bits with 16, source bits 0..7 go to 8..15 and
// bits 8..31 go to 24..47; the new bits in front of each part stay 0.
int TRecordConvertor::RecordIdReLaid(const tFieldConvPlan& p) {
  const auto* s = reinterpret_cast<const uint8_t*>(src_.data());
  auto* d = reinterpret_cast<uint8_t*>(work_.data());
  int sa = AddrBitsOf(source_, p.Source);
  int sBits = 8 * SourceLength(p);
  int da = p.AddrBits;
  int dBits = 8 * p.Capacity;
  int sc = std::max(sBits - sa, 0);
  int dc = std::max(dBits - da, 0);
  sa = std::min(sa, sBits);
  da = std::min(da, dBits);
  // When a part gets narrower, the leading bits it loses must be 0. Both parts are tested before a
  // bit is written, so a refused identifier is stored as zeros.
  for (int i = 0; i < sa - da; ++i)
    if (TKeyWithID::GetBit(s, i)) return kConvErrBytes;
  for (int i = 0; i < sc - dc; ++i)
    if (TKeyWithID::GetBit(s, sa + i)) return kConvErrBytes;
  for (int i = 0; i < std::min(sa, da); ++i)
    TKeyWithID::SetBit(d, da - 1 - i, TKeyWithID::GetBit(s, sa - 1 - i) ? 1 : 0);
  for (int i = 0; i < std::min(sc, dc); ++i)
    TKeyWithID::SetBit(d, dBits - 1 - i, TKeyWithID::GetBit(s, sBits - 1 - i) ? 1 : 0);
  return 0;
}

// Spreads an integer over the identifier's bits, filling from the right. A value that does not fit
// is stored as zeros with an error.
int TRecordConvertor::IntegerToRecordId(const tFieldConvPlan& p) {
  auto* d = reinterpret_cast<uint8_t*>(work_.data());
  int bits = 8 * p.Capacity;
  int addr = std::min<int>(p.AddrBits, bits);
  bool fits;
  if (p.Code == kcLongRecordId) {
    uint32_t v = static_cast<uint32_t>(ArifmOp::Long(src_.data(), p.SourceType));
    // The low 20 bits are the counter and the upper 12 the address: 5242883 is 5 * 1048576 + 3, so
    // address 5 and counter 3. Adding a 255th part keeps the lowest byte off 255: 254 stays 254,
    // 255 becomes 256 and 510 becomes 512.
    uint64_t counter = (v & 0xFFFFFu) + (v & 0xFFFFFu) / 255;
    uint64_t high = v >> 20;
    // Without address bits in the destination, a value with a nonzero upper part has nowhere to go
    // and fails.
    fits = TKeyWithID::InsertOrder(d, bits - 1, bits - addr, counter) &&
           (addr > 0 ? TKeyWithID::InsertOrder(d, addr - 1, addr, high) : high == 0);
  } else {
    int64_t v = ArifmOp::Long(src_.data(), p.SourceType);
    // The shorter integers use the full width as a counter and ignore the address part; negative
    // values are refused.
    fits = v >= 0 && TKeyWithID::InsertOrder(d, bits - 1, bits, static_cast<uint64_t>(v + v / 255));
  }
  if (fits) return 0;
  // One of the two parts may already have been written when the other failed.
  std::fill(work_.begin(), work_.end(), 0);
  return kConvErrNumber;
}

// Makes a value for a field without a source out of the record number, in the form the field's
// type needs. False means that the number does not fit.
bool TRecordConvertor::FormUnicalValue(int32_t value, int16_t field, char* buffer) {
  const tFieldConvPlan& p = Plan(field);
  uint16_t len = dest_->FieldLen(field);
  switch (p.DestType) {
    case indASCII:
    case indMemo:
    case indStr: {
      // An int32 takes at most 11 characters with its sign, so the limit of 12 cuts nothing.
      const std::string digits = std::to_string(value).substr(0, 12);
      uint16_t cap = p.Capacity;
      return ArifmOp::StrConvert(digits, buffer, &cap, p.DestType);
    }
    case indCode: {
      // A zero byte ends a code, so every level of a two-level value is
      // 1 .. 255: value = 255 * (first) + (second), the second never 0.
      if (value < 0) return false;
      if (value < 256) {
        buffer[0] = static_cast<char>(value);
        return len >= 1;
      }
      // 255 still fits one level; 256 gives the levels 1 and 1, and 65025 gives 255 as the second
      // level and 254 as the first, which is the largest value accepted.
      int32_t first = (value - 1) / 255;
      if (len < 2 || first > 254) return false;
      buffer[0] = static_cast<char>(first);
      buffer[1] = static_cast<char>((value - 1) % 255 + 1);
      return true;
    }
    case indBinary: {
      std::memset(buffer, 0, len);
      uint32_t u = static_cast<uint32_t>(value);
      // Lowest byte first, with the final byte of the field left 0: 258 in a field of 5 bytes is
      // 2, 1, 0, 0, 0.
      for (int i = 0; i < std::min<int>(len - 1, 4); ++i)
        buffer[i] = static_cast<char>(u >> (8 * i));
      return true;
    }
    case indRecordId: {
      std::memset(buffer, 0, len);
      uint64_t u = static_cast<uint32_t>(value);
      // The same stretching as in IntegerToRecordId, so the lowest byte does not reach 255.
      u += u / 255;
      int n = std::min<int>(len, 4);
      // Highest byte first and aligned to the right end: 510 becomes 512, so the last two bytes
      // are 2 and 0.
      for (int i = 0; i < n; ++i) buffer[len - 1 - i] = static_cast<char>(u >> (8 * i));
      return true;
    }
    default:
      // Types that cannot hold a number, such as dates and booleans, succeed with the zeros
      // already in the buffer.
      if (!IsNumber(p.DestType)) return true;
      char v[4];
      EncodeFixed32(v, static_cast<uint32_t>(value));
      return ArifmOp::NumericConvert(v, indLongInt, buffer, p.DestType);
  }
}

// True when the plan copies each field to the same number and the source has no further fields.
// Both records must be bound before the call.
bool TRecordConvertor::FullIdentic() const {
  if (source_->FieldNum() != FieldCount()) return false;
  for (int16_t f = 1; f <= FieldCount(); ++f) {
    const tFieldConvPlan& p = Plan(f);
    if (p.Source != f || !(p.Flags & kConvIdentic)) return false;
    // Just the bits under this mask have to agree; other differences in the field's specifics do
    // not count.
    if ((source_->FieldSpecific(f) & 0x77000) != (dest_->FieldSpecific(f) & 0x77000)) return false;
  }
  return true;
}

void TRecordConvertor::EnableAllFieldsChange() {
  for (tFieldConvPlan& p : plan_) p.Flags &= static_cast<uint8_t>(~kConvDisabled);
}

// Setting the flag with `on` true switches the field off: ConvertField then returns at once and
// the destination keeps its value. Field numbers start at 1, and one outside the plan makes at()
// throw.
void TRecordConvertor::SetChangeFlag(int16_t field, bool on) {
  tFieldConvPlan& p = plan_.at(static_cast<size_t>(field - 1));
  if (on)
    p.Flags |= kConvDisabled;
  else
    p.Flags &= static_cast<uint8_t>(~kConvDisabled);
}

void TRecordConvertor::InformAboutError(int32_t code, int32_t recNo, tIARecord* record,
                                        int16_t field) {
  // ErrorMethod takes precedence, and the two handlers take the record and field in opposite
  // order. With neither set, the failure shows just in ConvertRecord's result.
  if (ErrorMethod)
    ErrorMethod(code, recNo, record, field);
  else if (errorProc_ != nullptr)
    errorProc_(code, recNo, field, record);
}
