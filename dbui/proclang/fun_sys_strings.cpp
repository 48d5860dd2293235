// System functions on numbers and strings, and the console line.
#include <cmath>
#include <limits>

#include "core/text/codes.h"
#include "core/text/roman.h"
#include "core/text/words.h"
#include "dbui/proclang/fun_sys.h"
#include "dbui/proclang/proc_objects.h"
#include "dbui/proclang/proc_values.h"
#include "platform/os/codepage.h"
#include "platform/rtl/format.h"

namespace {
// A string slot is 256 bytes with the length in the first, which leaves 255 for text.
constexpr size_t kMaxStr = 255;
constexpr int kStrToCodeLimit = 120;

std::string Cut(std::string s) {
  if (s.size() > kMaxStr) s.resize(kMaxStr);
  return s;
}

// A floating value as a 32-bit integer; beyond its range the conversion
// faults as the processor's does, which the run loop reports as error 27.
int32_t ToLong(long double v) {
  // Written as a negated range test so that NaN, which fails both comparisons, is refused too.
  // 2147483647 passes and 2147483648 throws.
  if (!(v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max())) {
    throw Exception("Число вне диапазона");
  }
  return static_cast<int32_t>(v);
}
}  // namespace

void ProcAbs(TProcLang& m) {
  uint8_t type = m.Pop<uint8_t>();
  // The type byte is popped but the value stays on the stack and is changed in place, so no case
  // pushes a result.
  uint8_t* p = m.PeekRaw(m.ValueSize(type));
  switch (type) {
    case kVtShortInt: {
      int8_t v;
      std::memcpy(&v, p, 1);
      // The negation is done in int and cut back to 8 bits, so -128 becomes 128 and then -128
      // again. The 16-bit case treats -32768 the same way.
      v = static_cast<int8_t>(v < 0 ? -v : v);
      std::memcpy(p, &v, 1);
      return;
    }
    case kVtInteger: {
      int16_t v;
      std::memcpy(&v, p, 2);
      v = static_cast<int16_t>(v < 0 ? -v : v);
      std::memcpy(p, &v, 2);
      return;
    }
    case kVtLongInt: {
      uint32_t v;
      std::memcpy(&v, p, 4);
      // Done in unsigned arithmetic, because negating the lowest signed value would overflow,
      // which C++ leaves undefined.
      if (v & 0x80000000u) v = 0u - v;  // the most negative value stays as it is
      std::memcpy(p, &v, 4);
      return;
    }
    case kVtReal:
      p[5] &= 0x7F;  // the sign bit of the 6-byte real
      return;
    case kVtSingle:
      // In these little-endian formats the sign is the top bit of the last byte: byte 3 of a
      // single, 7 of a double, 9 of an extended.
      p[3] &= 0x7F;
      return;
    case kVtDouble:
      p[7] &= 0x7F;
      return;
    case kVtExtended:
      p[9] &= 0x7F;
      return;
    default:
      m.SetError(kPeBadParams, "");
  }
}

// nearbyint follows the current rounding mode; under the default one 2.5 gives 2 and 3.5 gives 4.
void ProcRound(TProcLang& m) { m.Push<int32_t>(ToLong(std::nearbyint(m.PopReal()))); }

// Cuts towards zero, so -2.7 gives -2. The range is tested after the cut, as in ProcRound.
void FuncTrunc(TProcLang& m) { m.Push<int32_t>(ToLong(std::trunc(m.PopReal()))); }

namespace {
// Pushes back a or b unchanged, so that no digit is lost on the way.
void MinMax(TProcLang& m, bool max) {
  uint8_t b[6], a[6];
  // Both operands are copied off the stack because PushRaw may hand out the same bytes for the
  // result.
  std::memcpy(b, m.PopRaw(6), 6);
  std::memcpy(a, m.PopRaw(6), 6);
  double va = DecodeReal48(reinterpret_cast<char*>(a));
  double vb = DecodeReal48(reinterpret_cast<char*>(b));
  // Strict comparisons, so equal values yield a for the minimum as well as the maximum.
  bool takeB = max ? vb > va : vb < va;
  std::memcpy(m.PushRaw(6), takeB ? b : a, 6);
}
}  // namespace

void ProcMin(TProcLang& m) { MinMax(m, false); }
void ProcMax(TProcLang& m) { MinMax(m, true); }

void FuncExt2Comp(TProcLang& m) {
  long double v = std::nearbyint(m.PopExtended());
  // Negated for the same reason as in ToLong: NaN must not reach the integer cast.
  if (!(v >= -9.2233720368547758e18L && v < 9.2233720368547758e18L)) {
    throw Exception("Число вне диапазона");
  }
  auto c = static_cast<int64_t>(v);
  uint8_t* slot = m.PushRaw(256);
  // A comp value travels in a whole 256-byte slot with the number in its first 8 bytes. The rest
  // is cleared so that no old stack contents go along.
  std::memset(slot, 0, 256);
  std::memcpy(slot, &c, 8);
}

void FuncComp2Ext(TProcLang& m) {
  int64_t c;
  // The whole slot is popped although only 8 bytes count; taking fewer would shift every argument
  // below it.
  std::memcpy(&c, m.PopRaw(256), 8);
  m.PushExtended(static_cast<long double>(c));
}

void ProcCopy(TProcLang& m) {
  uint16_t count = m.Pop<uint16_t>();
  uint16_t index = m.Pop<uint16_t>();
  std::string s = m.PopStr();
  if (index < 1) index = 1;
  // Index 0 counts as 1. An index past the end gives an empty string, where substr could throw.
  // From "ABCDE", index 4 and count 10 give "DE".
  m.PushStr(index > s.size() ? std::string() : s.substr(index - 1, count));
}

void ProcPos(TProcLang& m) {
  std::string text = m.PopStr();
  std::string part = m.PopStr();
  // find would report an empty part at position 0, which would become 1, so that case is answered
  // with 0, not found. "CD" in "ABCDE" gives 3.
  size_t at = part.empty() ? std::string::npos : text.find(part);
  m.Push<uint8_t>(at == std::string::npos ? 0 : static_cast<uint8_t>(at + 1));
}

void ProcDelete(TProcLang& m) {
  uint16_t count = m.Pop<uint16_t>();
  uint16_t index = m.Pop<uint16_t>();
  TVarRef v = m.PopVar();
  std::string s = m.VarStr(v.Offset);
  // Index 0 is not moved to 1 as in ProcCopy: the variable stays as it is. In "ABCDE", index 2 and
  // count 3 leave "AE".
  if (index < 1 || index > s.size()) return;
  m.SetVarStr(v.Offset, s.erase(index - 1, count));
}

void ProcInsert(TProcLang& m) {
  uint16_t index = m.Pop<uint16_t>();
  TVarRef v = m.PopVar();
  std::string source = m.PopStr();
  std::string s = m.VarStr(v.Offset);
  // Index 0 inserts at the front and an index past the end appends. "X" at index 2 of "ABC" gives
  // "AXBC".
  size_t at = index < 1 ? 0 : (index > s.size() ? s.size() : index - 1u);
  // What grows past 255 characters is lost at the end: 10 characters put into 250 push out the
  // last 5.
  m.SetVarStr(v.Offset, Cut(s.insert(at, source)));
}

void ProcLength(TProcLang& m) { m.Push<uint8_t>(m.PopStr().size()); }

void ProcConcat(TProcLang& m) {
  std::string b = m.PopStr();
  std::string a = m.PopStr();
  m.PushStr(a + b);
}

void FuncUpperCase(TProcLang& m) { m.PushStr(os::UpperCase866(m.PopStr())); }

void FuncPasStr(TProcLang& m) {
  TVarRef v = m.PopVar();
  std::string s = m.VarStr(v.Offset);
  // The terminator goes into a buffer of its own: writing it after the text
  // in the variable would cost a 255-character string its last character.
  auto* buffer = new TProcBuffer;
  buffer->Bytes.assign(s.begin(), s.end());
  // An empty string still gives a buffer of one byte. ProcRead and ProcWrite accept this handle
  // for sizes up to the text length plus one.
  buffer->Bytes.push_back(0);
  m.Push<uint32_t>(m.AddObject(buffer, true));
}

void FuncStr2Code(TProcLang& m) {
  std::string text = m.PopStr();
  uint8_t buf[kStrToCodeLimit + 1] = {};
  if (!StrToCode(text, kStrToCodeLimit, buf)) {
    // Text that cannot be converted gives an empty string and no error.
    m.PushStr("");
    return;
  }
  // The result is as long as the text, up to the buffer's 121 bytes. It is not ended at a zero
  // byte, so zeros within it are kept.
  size_t n = text.size() < sizeof buf ? text.size() : sizeof buf;
  m.PushStr(std::string(reinterpret_cast<char*>(buf), n));
}

// The core writes numbers in words in the program's code page; module texts
// are OEM.
void FuncCountInText(TProcLang& m) { m.PushStr(os::AnsiToOem(CountInText(m.Pop<int32_t>()))); }

void FuncFullText(TProcLang& m) {
  m.PushStr(os::AnsiToOem(FullText(static_cast<double>(m.PopReal()))));
}

void FuncCountInRomans(TProcLang& m) {
  std::string s;
  CountInRomans(m.Pop<uint16_t>(), s);
  m.PushStr(s);
}

void FuncStrCountInRomans(TProcLang& m) {
  std::string s = m.PopStr();
  StrCountInRomans(s);
  m.PushStr(s);
}

namespace {
// Up to 15 significant digits without trailing zeros, so 0.5 prints as 0.5; very large or small
// values get an exponent.
std::string FloatText(long double v) { return Format("%.15Lg", v); }

// The text of one argument at `p`, of `type`; nothing for types without a
// text form.
std::string ValueText(const uint8_t* p, uint8_t type) {
  // The argument serves only to name the type. The bytes are copied because a value on the stack
  // need not be aligned for it.
  auto get = [p](auto v) {
    std::memcpy(&v, p, sizeof v);
    return v;
  };
  switch (type) {
    case kVtByte:
      return std::to_string(get(uint8_t{}));
    case kVtShortInt:
      return std::to_string(get(int8_t{}));
    case kVtWord:
    // A date prints as its day number; the module's date format is not applied.
    case kVtDate:
      return std::to_string(get(uint16_t{}));
    case kVtInteger:
      return std::to_string(get(int16_t{}));
    case kVtLongInt:
      return std::to_string(get(int32_t{}));
    case kVtReal:
      return FloatText(DecodeReal48(reinterpret_cast<const char*>(p)));
    case kVtSingle:
      return FloatText(get(float{}));
    case kVtDouble:
      return FloatText(get(double{}));
    case kVtExtended:
      return FloatText(LoadExtended(p));
    case kVtString:
      return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
    case kVtBoolean:
      return p[0] != 0 ? "TRUE" : "FALSE";
    default:
      return "";
  }
}
}  // namespace

void ProcWriteLn(TProcLang& m) {
  // The count lies on top, and above each value its type byte. A count of 0 writes just the line
  // end.
  uint8_t n = m.Pop<uint8_t>();
  std::vector<std::string> texts(n);
  for (int i = n - 1; i >= 0; --i) {
    uint8_t type = m.Pop<uint8_t>();
    // The size follows from the type, so a value without a text form is still removed and those
    // below it stay in step. Storing by index restores the push order.
    texts[i] = ValueText(m.PopRaw(m.ValueSize(type)), type);
  }
  for (const std::string& t : texts) {
    // WriteText gets at most 255 characters at a time, and an empty text causes no call.
    for (size_t at = 0; at < t.size(); at += kMaxStr) m.WriteText(t.substr(at, kMaxStr));
  }
  m.WriteText("\r\n");
}
