/*
 * Turns stored field values into padded display text, and text back into stored bytes.
 * InstallTypeToStr, run while the library's statics are initialized, puts a formatter for each
 * supported type into the shared table aTypeToStr. A typical formatter decodes the value, leaves
 * the text empty for a zero value unless kFmtShowZero is set, and hands it to Finish for width and
 * length. Long texts go through CutLine one line per call, and the caller's cursor or stream
 * position carries the place from one call to the next. ConvStringToType is the opposite
 * direction, with TextToNumber, TextToDate and IsOverFlow preparing the values it stores.
 */
#include "dblayer/records/type_to_str.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/dates/date_format.h"
#include "core/dates/period.h"
#include "core/text/char_set.h"
#include "core/text/codes.h"
#include "core/text/hex.h"
#include "core/text/hyphenation.h"
#include "core/text/roman.h"
#include "core/text/strings.h"
#include "core/text/words.h"
#include "dblayer/records/field_text.h"
#include "dblayer/requests/arifm_op.h"
#include "descriptions/bcd.h"
#include "descriptions/keys_with_id.h"
#include "platform/classes/stream.h"
#include "platform/os/codepage.h"
#include "platform/rtl/coding.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/number_text.h"

using BcdUtils::TBcd;
using BcdUtils::StrToBcd;

namespace {

// The largest length a one-byte counter can hold. Formatter results are cut to it, and
// ConvStringToType stores no longer indStr text.
constexpr size_t kShortMax = 255;
// The longest memo text that is looked at.
constexpr size_t kTextLimit = 65535;
constexpr size_t kBcdBytes = sizeof(TBcd);

const char* P(const void* p) { return static_cast<const char*>(p); }

// The width comes first and the 255-character limit second, so a width of 300 pads to 300 and then
// yields 255. The text is moved out, so the caller's string must not be used afterwards.
void Finish(std::string& text, uint16_t width, uint32_t flags, std::string& out) {
  FitToWidth(text, width, flags);
  if (text.size() > kShortMax) text.resize(kShortMax);
  out = std::move(text);
}

// Grouping, a plus sign and leading zeros: the common tail of the number
// formatters.
void NumberLayout(std::string& text, bool positive, uint16_t width, uint32_t flags) {
  // The order matters: zeros come last so that they fill only what separators and sign leave free,
  // and PadWithZeros puts them behind the sign. With width 4, 5 becomes "+5" and then "+005".
  if (flags & kFmtGroup) Formated(text);
  if ((flags & kFmtPlus) && positive) text.insert(0, "+");
  if (flags & kFmtZerosOrUpper) PadWithZeros(text, width);
}

int64_t IntegerOf(const void* value, DataType t) { return ArifmOp::Long(value, t); }

// Shared body of the integer formatters; a zero without kFmtShowZero becomes a field of blanks.
void Int2st(const void* value, uint16_t width, uint32_t flags, const std::string&, int32_t,
            std::string& out, DataType t) {
  int64_t v = IntegerOf(value, t);
  std::string text;
  if (v == 0 && !(flags & kFmtShowZero)) {
    // empty, padded below
  } else if (flags & kFmtInWords) {
    // Words leave here without Finish, so they are neither padded nor cut to the width, only
    // limited to 255 characters.
    out = os::AnsiToOem(CountInText(v)).substr(0, kShortMax);
    return;
  } else if (!((flags & kFmtRoman) && CountInRomans(v, text))) {
    text = std::to_string(v);
    NumberLayout(text, v > 0, width, flags);
  }
  Finish(text, width, flags, out);
}

// Binds the type at compile time, because the signature shared by the table's formatters has no
// parameter for it.
template <DataType T>
void IntTo(const void* value, uint16_t width, uint32_t flags, const std::string& format,
           int32_t info, std::string& out) {
  Int2st(value, width, flags, format, info, out, T);
}

template <DataType T>
void FloatTo(const void* value, uint16_t width, uint32_t flags, const std::string&, int32_t info,
             std::string& out) {
  long double v = ArifmOp::Ext(value, T);
  // Comp and Extended are blank only at exactly zero. For the other types anything nearer to zero
  // than 0.001 counts as zero, so a Double of 0.0004 is blank without kFmtShowZero even when more
  // decimals are asked for.
  bool zero = (T == indComp || T == indExtended) ? v == 0 : std::fabs(v) < 0.001L;
  std::string text;
  if (!zero || (flags & kFmtShowZero)) {
    if (flags & kFmtInWords) {
      text = os::AnsiToOem(Real2AStr(static_cast<double>(v), static_cast<uint16_t>(info)));
    } else {
      // info gives the number of decimals here; a negative one is taken as 0.
      text = FixedText(static_cast<double>(v), std::max(info, 0));
      NumberLayout(text, v > 0, width, flags);
    }
  }
  Finish(text, width, flags, out);
}

void Bcd2st(const void* value, uint16_t width, uint32_t flags, const std::string&, int32_t info,
            std::string& out) {
  // Only a value whose bytes are all zero counts as empty, which is what ConvStringToType stores
  // for empty text.
  bool null = std::all_of(P(value), P(value) + kBcdBytes, [](char c) { return c == 0; });
  std::string text;
  if (!null || (flags & kFmtShowZero)) {
    text = BcdFixedText(P(value), std::max(info, 0));
    // BCD numbers are not spelled out: kFmtInWords merely leaves out grouping, plus sign and
    // zeros.
    if (!(flags & kFmtInWords)) {
      // The sign is judged from the finished text, so a value shown as "0.00" gets no plus.
      bool positive = text[0] != '-' && text.find_first_not_of("0.") != std::string::npos;
      NumberLayout(text, positive, width, flags);
    }
  }
  Finish(text, width, flags, out);
}

void Date2st(const void* value, uint16_t width, uint32_t flags, const std::string& format, int32_t,
             std::string& out) {
  SDate day = DecodeFixed16(P(value));
  std::string text;
  bool upper = flags & kFmtZerosOrUpper;
  // Ten characters hold a four-digit year, so widths up to 9 take the two-digit form unless
  // cutting is off.
  bool longForm = width > 9 || (flags & kFmtNoCut);
  // The order of these branches is the priority: blank for an empty date, then words, then the
  // caller's format, then the built-in forms.
  if (day == 0 && !(flags & kFmtShowZero)) {
  } else if (flags & kFmtInWords) {
    text = os::AnsiToOem(FullDate(day));
  } else if (!format.empty()) {
    // With a caller's format an empty date stays blank even under kFmtShowZero.
    if (day != 0) text = DateToDateString(format, day, false);
  } else if (day == 0) {
    text = longForm ? "00/00/0000" : "00/00/00";
  } else {
    text = DateToDateString(
        longForm ? (upper ? "DD/MM/YYYY" : "dd/mm/yyyy") : (upper ? "DD/MM/YY" : "dd/mm/yy"), day,
        false);
  }
  Finish(text, width, flags, out);
}

void Time2st(const void* value, uint16_t width, uint32_t flags, const std::string& format, int32_t,
             std::string& out) {
  STime time = static_cast<int32_t>(DecodeFixed32(P(value)));
  std::string text;
  if (time == 0 && !(flags & kFmtShowZero)) {
  } else if (!format.empty()) {
    text = TimeToTimeString(format, time);
  } else {
    text = TimeToTimeString((flags & kFmtZerosOrUpper) ? "HH:MM:SS" : "hh:mm:ss", time);
    // Drops whole parts instead of letting Finish cut in the middle of one: "12:34:56" becomes
    // "12:34" for widths 5 to 7 and "12" for widths up to 4.
    if (!(flags & kFmtNoCut) && width < 8) text.resize(text.size() - (width > 4 ? 3 : 6));
  }
  Finish(text, width, flags, out);
}

void Text2st(std::string text, uint16_t width, uint32_t flags, std::string& out) {
  if (!(flags & kFmtNoTrim)) text = TrimSp(text);
  if (flags & kFmtRoman) StrCountInRomans(text);
  Finish(text, width, flags, out);
}

void ASCII2st(const void* value, uint16_t width, uint32_t flags, const std::string&, int32_t,
              std::string& out) {
  // The bounded length keeps the read within 255 bytes when the text has no NUL.
  Text2st(std::string(P(value), strnlen(P(value), kShortMax)), width, flags, out);
}

void Str2st(const void* value, uint16_t width, uint32_t flags, const std::string&, int32_t,
            std::string& out) {
  // The first byte is the length; the unsigned cast keeps lengths above 127 from turning negative.
  Text2st(std::string(P(value) + 1, static_cast<uint8_t>(P(value)[0])), width, flags, out);
}

void Bool2st(const void* value, uint16_t width, uint32_t flags, const std::string&, int32_t,
             std::string& out) {
  std::string text;
  if (P(value)[0] != 0) {
    text = os::AnsiToOem("Да");
  } else if (flags & kFmtShowZero) {
    text = os::AnsiToOem("Нет");
  }
  Finish(text, width, flags, out);
}

void Char2st(const void* value, uint16_t width, uint32_t flags, const std::string&, int32_t,
             std::string& out) {
  std::string text;
  if (P(value)[0] != 0 || (flags & kFmtShowZero)) text.assign(1, P(value)[0]);
  Finish(text, width, flags, out);
}

void Period2st(const void* value, uint16_t width, uint32_t flags, const std::string&, int32_t,
               std::string& out) {
  uint16_t period = DecodeFixed16(P(value));
  std::string text;
  if (period != 0 || (flags & kFmtShowZero)) text = PeriodToStr(period);
  Finish(text, width, flags, out);
}

void Code2st(const void* value, uint16_t width, uint32_t flags, const std::string&, int32_t info,
             std::string& out) {
  // info packs two parameters into its low and next byte: 0x0203 passes 3 and then 2. RecordId2st
  // unpacks it the same way.
  std::string text = CodeToStr(static_cast<const uint8_t*>(value), info & 0xFF, (info >> 8) & 0xFF);
  Finish(text, width, flags, out);
}

void RecordId2st(const void* value, uint16_t width, uint32_t flags, const std::string&,
                 int32_t info, std::string& out) {
  std::string text =
      TKeyWithID::ToStr(static_cast<const uint8_t*>(value), info & 0xFF, (info >> 8) & 0xFF);
  Finish(text, width, flags, out);
}

void Binary2st(const void* value, uint16_t width, uint32_t flags, const std::string&, int32_t info,
               std::string& out) {
  // Each byte takes two hex digits, so at most 127 bytes are shown, giving 254 characters.
  std::string text = BinaryToStr(value, std::clamp<int32_t>(info, 0, kShortMax / 2));
  Finish(text, width, flags, out);
}

void Memo2st(const void* value, uint16_t width, uint32_t flags, const std::string& format,
             int32_t info, std::string& out) {
  // Works on a copy of the pointer, so only the first line is produced and the caller's position
  // does not move.
  const char* cursor = P(value);
  out = MemoToStr(cursor, width, flags, format, info).substr(0, kShortMax);
}

// ---- Line cutting over a cursor or a stream ----

// Characters read by index from the line's start; -1 past the end.
class PtrSource {
 public:
  explicit PtrSource(const char* p) : p_(p) {}
  // The text ends at its NUL; indexes are visited in order, so every
  // earlier one was no NUL.
  int At(size_t i) {
    if (i >= kTextLimit || i > scanned_) return -1;
    if (i == scanned_) {
      if (p_[i] == 0) return -1;
      ++scanned_;
    }
    return static_cast<unsigned char>(p_[i]);
  }

 private:
  const char* p_;
  // Characters already known not to be NUL. A lower index may be reread freely; the index equal to
  // it is the furthest that may be looked at.
  size_t scanned_ = 0;
};

// Keeps everything read since the line's start so that CutLine can go back. The stream itself runs
// ahead by up to a chunk, so the caller has to reposition it afterwards.
class StreamSource {
 public:
  explicit StreamSource(TStream& s) : s_(s) {}
  int At(size_t i) {
    while (buf_.size() <= i && !eof_) {
      char chunk[256];
      int32_t n = s_.Read(chunk, sizeof chunk);
      // A short read is not taken for the end; only a read of nothing is, and then the stream is
      // not asked again.
      if (n <= 0) eof_ = true;
      if (n > 0) buf_.append(chunk, n);
    }
    return i < buf_.size() ? static_cast<unsigned char>(buf_[i]) : -1;
  }

 private:
  TStream& s_;
  std::string buf_;
  bool eof_ = false;
};

// Expects what At returns or an unsigned character. The -1 past the end counts as a separator, so
// a last word that just fits is whole; a plain signed char above 127 would be negative and wrongly
// match.
bool IsSeparator(int c) { return c <= 0 || c == 8 || c == 10 || c == 13 || c == 32 || c == 255; }

constexpr size_t kEnd = static_cast<size_t>(-1);

// One output line from the source's start; returns the index of the next
// line's first character, or kEnd at the text's end.
template <class Source>
size_t CutLine(Source& src, uint16_t width, uint32_t flags, std::string& line) {
  line.clear();
  size_t i = 0;
  if (!(flags & kFmtNoTrim)) {
    while (src.At(i) == ' ') ++i;
  }
  // Nothing left, or only spaces while trimming: the result is a blank line of full width.
  if (src.At(i) < 0) {
    line.assign(width, ' ');
    return kEnd;
  }
  bool noLimit = flags & kFmtNoCut;
  // Runs parallel to the line, so shortening the line to n characters means continuing at after[n
  // - 1]. A plain count would not do, since joined line breaks shrink: "ab\r\ncd" gives 1, 2, 4,
  // 5, 6.
  std::vector<size_t> after;  // the source index after each character of the line
  for (int c; (c = src.At(i)) >= 0;) {
    if (c == '\r') {
      // Without joining, the carriage return stays unread here and is consumed below. With
      // joining, a whole run of CR and LF becomes one space.
      if (!(flags & kFmtJoinLines)) break;
      while (src.At(i) == '\r' || src.At(i) == '\n') ++i;
      if (!noLimit && line.size() >= width) break;
      line.push_back(' ');
      after.push_back(i);
      continue;
    }
    if (!noLimit && line.size() >= width) break;
    line.push_back(static_cast<char>(c));
    after.push_back(++i);
  }
  // The line is full and the next character continues a word, so the break has to move. A zero
  // width is excluded.
  if (line.size() == width && width > 0 && !IsSeparator(src.At(i))) {
    if (flags & kFmtHyphenate) {
      // DivString needs the whole word, so its remainder is appended beyond the width for now; the
      // resize below removes what does not stay.
      for (size_t j = i; !IsSeparator(src.At(j));) {
        line.push_back(static_cast<char>(src.At(j)));
        after.push_back(++j);
      }
      int d = DivString(line, width);
      bool hyphen = NeedDivStr(line, d, width);
      // An unusable division point falls back to a hard cut at the width, which also keeps the
      // index into after valid.
      if (d <= 0 || d > static_cast<int>(line.size())) d = width, hyphen = false;
      line.resize(d);
      if (hyphen) line.push_back('-');
      i = after[d - 1];
    } else {
      size_t k = line.size();
      while (k > 0 && !IsSeparator(static_cast<unsigned char>(line[k - 1]))) --k;
      if (k > 0) {  // a word longer than the line stays cut at the width
        // Breaks after the last separator. With width 6, "one two" fills the line with "one tw"; k
        // becomes 4, the next line starts at index 4 with "two", and this line shrinks to "one".
        i = after[k - 1];
        line.resize(k);
        while (!line.empty() && IsSeparator(static_cast<unsigned char>(line.back()))) {
          line.pop_back();
        }
      }
    }
  }
  // Normally just a line break standing right here is consumed, and the rest of a long line is
  // left for the next call. With kFmtSkipLineRest the rest is dropped up to the next carriage
  // return, unless lines are being joined.
  if ((flags & kFmtJoinLines) || !(flags & kFmtSkipLineRest)) {
    if (src.At(i) == '\r') ++i;
  } else {
    while (src.At(i) >= 0 && src.At(i) != '\r') ++i;
    if (src.At(i) == '\r') ++i;
  }
  if (src.At(i) == '\n') ++i;
  if (!(flags & kFmtNoTrim)) line = TrimSp(line);
  // Cutting is switched off because the break is already chosen; FitToWidth only pads here.
  FitToWidth(line, width, flags | kFmtNoCut);
  // Reports the end together with the last line, so "ab\r\n" gives one line and no blank one after
  // it.
  return src.At(i) < 0 ? kEnd : i;
}

// ---- Text to stored values ----

void Store(void* buffer, size_t size, const void* bytes, size_t count) {
  Contract(count <= size, "ConvStringToType: the buffer is smaller than the type");
  std::memcpy(buffer, bytes, count);
}

// Skips leading spaces and drops whatever follows the last digit, point or comma, so " 12,5 kg"
// gives 12.5. Text with none of these gives 0. What remains must parse completely: "1 000" raises
// because parsing stops at the space.
long double TextToNumber(const std::string& text) {
  std::string t = text;
  t.erase(0, t.find_first_not_of(' ') == std::string::npos ? t.size() : t.find_first_not_of(' '));
  size_t last = t.find_last_of("0123456789.,");
  t.resize(last == std::string::npos ? 0 : last + 1);
  if (t.empty()) return 0;
  std::replace(t.begin(), t.end(), ',', '.');
  long double v = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (ec != std::errc() || end != t.data() + t.size()) RaiseBadNumberText(text, "числом");
  return v;
}

// Makes repeated calls of InstallTypeToStr harmless. It has a constant initializer, so it is
// already set up when the dynamic initializer below runs.
bool Installed = false;

// The formatters are in place as soon as the library is loaded.
const bool kTypeToStrInstalled = (InstallTypeToStr(), true);

}  // namespace

void InstallTypeToStr() {
  if (Installed) return;
  Installed = true;
  aTypeToStr[indASCII] = ASCII2st;
  aTypeToStr[indStr] = Str2st;
  aTypeToStr[indBoolean] = Bool2st;
  aTypeToStr[indChar] = Char2st;
  aTypeToStr[indDate] = Date2st;
  aTypeToStr[indMemo] = Memo2st;
  aTypeToStr[indTime] = Time2st;
  aTypeToStr[indShortInt] = IntTo<indShortInt>;
  aTypeToStr[indByte] = IntTo<indByte>;
  aTypeToStr[indInteger] = IntTo<indInteger>;
  aTypeToStr[indWord] = IntTo<indWord>;
  aTypeToStr[indLongInt] = IntTo<indLongInt>;
  aTypeToStr[indLargeInt] = IntTo<indLargeInt>;
  aTypeToStr[indSingle] = FloatTo<indSingle>;
  aTypeToStr[indReal] = FloatTo<indReal>;
  aTypeToStr[indComp] = FloatTo<indComp>;
  aTypeToStr[indDouble] = FloatTo<indDouble>;
  aTypeToStr[indExtended] = FloatTo<indExtended>;
  aTypeToStr[indPeriod] = Period2st;
  aTypeToStr[indCode] = Code2st;
  aTypeToStr[indBinary] = Binary2st;
  aTypeToStr[indRecordId] = RecordId2st;
  aTypeToStr[indBcd] = Bcd2st;
  aTypeToStr[indFMTBcd] = Bcd2st;
}

void FitToWidth(std::string& text, uint16_t width, uint32_t flags) {
  if (!(flags & kFmtNoCut) && text.size() > width) text.resize(width);
  switch (PadNum(flags)) {
    case 1:
      text = PadChar(text, ' ', width);
      break;
    case 2:
      text = PadCharLeft(text, ' ', width);
      break;
    default:
      text = PadCharRight(text, ' ', width);
      break;
  }
}

void PadWithZeros(std::string& text, uint16_t width) {
  if (text.size() >= width) return;
  // A leading sign keeps its place: "-5" with width 4 becomes "-005".
  size_t at = !text.empty() && (text[0] < '0' || text[0] > '9') ? 1 : 0;
  text.insert(at, width - text.size(), '0');
}

std::string MemoToStr(const char*& cursor, uint16_t width, uint32_t flags, const std::string&,
                      int32_t) {
  if (cursor == nullptr) return std::string(width, ' ');
  PtrSource src(cursor);
  std::string line;
  size_t next = CutLine(src, width, flags, line);
  // A null cursor marks the end of the text, so callers can repeat until they see it; a further
  // call returns a blank line.
  cursor = next == kEnd ? nullptr : cursor + next;
  return line;
}

std::string StreamToStr(TStream* stream, uint16_t width, uint32_t flags, const std::string&,
                        int32_t) {
  if (stream == nullptr) return std::string(width, ' ');
  int64_t start = stream->Position();
  StreamSource src(*stream);
  std::string line;
  size_t next = CutLine(src, width, flags, line);
  if (next == kEnd) {
    stream->Seek(0, soEnd);
  } else {
    // Undoes the read-ahead: next counts bytes from where the line began, so the stream ends up at
    // the first byte of the next line.
    stream->SetPosition(start + static_cast<int64_t>(next));
  }
  return line;
}

void Stream2st(TStream* stream, uint16_t width, uint32_t flags, const std::string& format,
               int32_t info, std::string& out) {
  // Unlike Memo2st this advances the caller's stream, and past the whole line even when the result
  // is cut to 255 characters.
  out = StreamToStr(stream, width, flags, format, info).substr(0, kShortMax);
}

// Clamps the value to the type's range and tells whether it had to. Apart from LargeInt, the
// signed ranges leave out the lowest value and the unsigned ones the highest: 300 as a Byte
// becomes 254, -128 as a ShortInt becomes -127. Types not listed pass unchanged.
bool IsOverFlow(long double& value, uint8_t type) {
  long double low, high;
  switch (BaseType(type)) {
    case indShortInt:
      low = -127, high = 127;
      break;
    case indByte:
      low = 0, high = 254;
      break;
    case indInteger:
      low = -32767, high = 32767;
      break;
    case indWord:
      low = 0, high = 65534;
      break;
    case indLongInt:
      low = -2147483647, high = 2147483647;
      break;
    case indLargeInt:
      low = -9223372036854775808.0L, high = 9223372036854775807.0L;
      break;
    default:
      return false;
  }
  // Written as a negation so that a NaN, which fails every comparison, is also replaced by the
  // lower bound.
  if (!(value >= low)) {
    value = low;
    return true;
  }
  if (value > high) {
    value = high;
    return true;
  }
  return false;
}

uint16_t TextToDate(const std::string& text) {
  std::string s = TrimSp(text);
  // An untouched input mask trims down to just its slashes and counts as empty.
  if (s.empty() || s == "/  /") return 0;
  if (s.size() != 8 && s.size() != 10) return 0;
  std::replace(s.begin(), s.end(), '-', '/');
  std::replace(s.begin(), s.end(), '.', '/');
  if (s[2] != '/' || s[5] != '/') return 0;
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  // Repairs day and month character by character instead of rejecting them: "1_.03.2024" becomes
  // "11/03/2024". Impossible combinations such as day 39 are left to DateStringToDate.
  if (s[0] < '0' || s[0] > '3') s[0] = '0';
  if (!digit(s[1])) s[1] = '1';
  if (s[3] < '0' || s[3] > '1') s[3] = '0';
  if (!digit(s[4])) s[4] = '1';
  // With a nonzero year, a day or month of "00" becomes "01", so "00.05.2024" is the first of May.
  // This must follow the repairs above, which can themselves produce "00".
  if (s.find_first_of("123456789", 6) != std::string::npos) {
    if (s.compare(0, 2, "00") == 0) s[1] = '1';
    if (s.compare(3, 2, "00") == 0) s[4] = '1';
  }
  SDate date = DateStringToDate(s.size() == 8 ? "dd/mm/yy" : "dd/mm/yyyy", s);
  return date == kInvalidSDate ? 0 : date;
}

void ConvStringToType(const std::string& text, uint8_t type, FieldInfoType info, void* buffer,
                      size_t size) {
  DataType t = BaseType(type);
  char* out = static_cast<char*>(buffer);
  switch (t) {
    case indNone:
      Contract(false, "ConvStringToType: type None");
      return;
    case indASCII:
    case indMemo:
      // Copies what fits and adds no terminator; bytes beyond the text keep their former content.
      std::memcpy(out, text.data(), std::min(text.size(), size));
      return;
    case indStr: {
      if (size == 0) return;
      // One byte is reserved for the length. The check for size 0 above keeps size - 1 from
      // wrapping around.
      size_t count = std::min({text.size(), kShortMax, size - 1});
      out[0] = static_cast<char>(count);
      std::memcpy(out + 1, text.data(), count);
      return;
    }
    case indBoolean: {
      // The words of both code pages: report texts are OEM, entered texts
      // may be either.
      std::string t1 = TrimSp(text);
      bool yes = t1 == "Да" || t1 == "ДА" || t1 == os::AnsiToOem("Да") || t1 == os::AnsiToOem("ДА");
      char b = yes ? 1 : 0;
      Store(buffer, size, &b, 1);
      return;
    }
    case indDate: {
      char bytes[2];
      // Unreadable dates are stored as the empty date 0, whereas an unreadable time raises an
      // error.
      EncodeFixed16(bytes, TextToDate(text));
      Store(buffer, size, bytes, 2);
      return;
    }
    case indTime: {
      STime time = 0;
      if (!TrimSp(text).empty()) {
        time = TimeStringToTime(text.size() == 8 ? "hh:mm:ss" : "hh:mm", text);
        if (time == kNoTime) RaiseBadNumberText(text, "временем");
      }
      char bytes[4];
      EncodeFixed32(bytes, static_cast<uint32_t>(time));
      Store(buffer, size, bytes, 4);
      return;
    }
    case indShortInt:
    case indByte:
    case indInteger:
    case indWord:
    case indLongInt:
    case indSingle:
    case indReal:
    case indComp:
    case indDouble:
    case indExtended: {
      long double v = TextToNumber(text);
      // Out-of-range input is clamped silently; the result is ignored. The bounds are whole
      // numbers, so the rounding below cannot leave the range again.
      IsOverFlow(v, t);
      // A typed half rounds away from zero, as a person rounds; the
      // conversion itself halves to even, as the arithmetic must.
      const bool fraction = t == indSingle || t == indReal || t == indDouble || t == indExtended;
      if (!fraction) v = std::round(v);
      char ext[10], bytes[10];
      EncodeLongDouble80(ext, v);
      ArifmOp::NumericConvert(ext, indExtended, bytes, t);
      Store(buffer, size, bytes, LenArray[t]);
      return;
    }
    case indCode: {
      std::string trimmed = TrimSp(text);
      // Asks for one level more than the text has parts, "1.2.3" giving 4, but for no more than
      // the buffer has bytes.
      int levels = std::min<int>(WordCount(trimmed, TCharSet::Of(".")) + 1, size);
      StrToCode(trimmed, levels, static_cast<uint8_t*>(buffer));
      return;
    }
    case indBinary:
      // Two hex digits make one byte, so text beyond twice the buffer size is ignored.
      StrToBinary(text.substr(0, 2 * size), buffer);
      return;
    case indRecordId:
      // A key longer than the buffer leaves it untouched without an error, unlike the types that
      // go through Store.
      if (info.Size <= size) {
        TKeyWithID::FromStr(text, static_cast<uint8_t*>(buffer), info.Size, info.Characteristic);
      }
      return;
    case indLargeInt: {
      std::string trimmed = TrimSp(text);
      char bytes[8];
      // Parsed directly as an integer, so neither the rounding nor the clamping of the smaller
      // number types applies.
      EncodeFixed64(bytes, static_cast<uint64_t>(trimmed.empty() ? 0 : StrToInt64(trimmed)));
      Store(buffer, size, bytes, 8);
      return;
    }
    case indBcd:
    case indFMTBcd: {
      TBcd bcd{};
      if (!text.empty()) bcd = StrToBcd(text);
      char bytes[kBcdBytes] = {};
      // Empty text leaves all bytes zero, the form Bcd2st shows as blank.
      if (!text.empty()) std::memcpy(bytes, &bcd, kBcdBytes);
      Store(buffer, size, bytes, kBcdBytes);
      return;
    }
    default:  // Char, WordFlag, Set, Period store nothing
      return;
  }
}
