/*
 * Converts component streams both ways between the binary form and the text form. For text to
 * binary, TParser loads the input and holds one current token, while TextToBinary descends through
 * objects, properties and values, testing that token and writing through a TWriter. For binary to
 * text, BinaryToText makes the same descent, steered by the type of the next value in its TReader,
 * and gathers the text in a buffer that Run flushes last. The halves depend on each other:
 * quoting, suffixes and brackets printed by one must be what the other's scanner accepts. Errors
 * leave as exceptions and end the conversion.
 */
#include "platform/classes/component_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/classes/filer.h"
#include "platform/os/codepage.h"
#include "platform/rtl/coding.h"
#include "platform/rtl/float_cast.h"
#include "platform/rtl/format.h"
#include "platform/rtl/hex_digit.h"
#include "platform/rtl/number_text.h"
#include "platform/rtl/text_compare.h"

using enum TValueType;

namespace {

bool IsAlpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// --- TParser ---

TParser::TParser(TStream* Stream) {
  // Nothing left in the stream leaves text_ empty, and the first token is then toEOF. The size is
  // held to the int32_t range because the count is narrowed to that type for ReadBuffer.
  int64_t size = Stream->Size() - Stream->Position();
  if (size > std::numeric_limits<int32_t>::max()) throw EReadError(_SReadError);
  if (size > 0) {
    text_.resize(static_cast<size_t>(size));
    Stream->ReadBuffer(text_.data(), static_cast<int32_t>(size));
  }
  NextToken();
}

// Skips blanks, then scans one token from pos_; tokenStart_ and pos_ bracket it afterwards, which
// TokenString relies on. Bytes up to the space all count as blanks, and only '\n' advances line_,
// so CR LF is one line. A character that starts no symbol, string or number becomes a token whose
// value is the character itself.
char TParser::NextToken() {
  while (pos_ < text_.size() && static_cast<unsigned char>(text_[pos_]) <= ' ') {
    if (text_[pos_] == '\n') ++line_;
    ++pos_;
  }
  tokenStart_ = pos_;
  floatType_ = 0;
  char c = Peek(pos_);
  if (pos_ >= text_.size()) {
    token_ = toEOF;
  } else if (IsAlpha(c)) {
    // A symbol takes dotted parts along: "Font.Name", "Form2.Button1".
    do {
      // The ++pos_ in the loop condition steps over the dot and this one over the letter behind
      // it. A dot without a letter after it ends the symbol: "A.1" gives the symbol "A" and then
      // the token '.'.
      ++pos_;
      while (IsAlpha(Peek(pos_)) || IsDigit(Peek(pos_))) ++pos_;
    } while (Peek(pos_) == '.' && IsAlpha(Peek(pos_ + 1)) && ++pos_);
    token_ = toSymbol;
  } else if (c == '\'' || c == '#') {
    ScanString();
  } else if (IsDigit(c) || c == '$' ||
             (c == '-' && (IsDigit(Peek(pos_ + 1)) || Peek(pos_ + 1) == '$'))) {
    ScanNumber();
  } else {
    ++pos_;
    token_ = c;
  }
  return token_;
}

// Fills string_ and wide_ side by side from adjoining quoted runs and # codes, since a code that
// makes the token wide may come last. In 'AB'#1043 the last code does so: wide_ has the full text,
// while string_ keeps only the low byte of 1043. A blank ends the token, so 'a' 'b' are two
// strings.
void TParser::ScanString() {
  string_.clear();
  wide_.clear();
  bool wide = false;
  for (;;) {
    char c = Peek(pos_);
    if (c == '\'') {
      ++pos_;
      for (;;) {
        // A quoted run must close on its own line; a line break inside the value has to be written
        // as #13#10.
        if (pos_ >= text_.size() || text_[pos_] == '\r' || text_[pos_] == '\n') {
          Error(_SInvalidString);
        }
        if (text_[pos_] == '\'') {
          // Of two quotes in a row the first is stepped over and the second stored; a single one
          // closes the run.
          if (Peek(pos_ + 1) != '\'') break;
          ++pos_;
        }
        string_.push_back(text_[pos_]);
        wide_ += os::Cp1251ToUtf16(std::string_view(&text_[pos_], 1));
        ++pos_;
      }
      ++pos_;
    } else if (c == '#') {
      ++pos_;
      int base = 10;
      if (Peek(pos_) == '$') {
        base = 16;
        ++pos_;
      }
      uint32_t code = 0;
      size_t start = pos_;
      // Stopping at six digits keeps code within uint32_t (at most 999999 or $FFFFFF), so the
      // range test below sees the true number and not a wrapped one.
      while (pos_ - start < 6) {
        int d = base == 16 ? HexDigit(Peek(pos_)) : (IsDigit(Peek(pos_)) ? Peek(pos_) - '0' : -1);
        if (d < 0) break;
        code = code * base + d;
        ++pos_;
      }
      if (pos_ == start || code > 0xFFFF) Error(_SInvalidString);
      if (code > 255) wide = true;
      string_.push_back(static_cast<char>(code));
      // The code is taken as a UTF-16 unit as it stands, whereas quoted characters are converted
      // from code page 1251.
      wide_.push_back(static_cast<char16_t>(code));
    } else {
      break;
    }
  }
  token_ = wide ? toWString : toString;
}

void TParser::ScanNumber() {
  if (Peek(pos_) == '-') ++pos_;
  if (Peek(pos_) == '$') {
    ++pos_;
    while (HexDigit(Peek(pos_)) >= 0) ++pos_;
    // Returning here keeps the suffix test away from hex numbers, so the D of $1D stays a digit. A
    // "$" without digits also gets this far and is refused by TokenInt.
    token_ = toInteger;
    return;
  }
  while (IsDigit(Peek(pos_))) ++pos_;
  token_ = toInteger;
  // A point counts only with a digit behind it: "1." is the integer 1 followed by the token '.'.
  // The exponent below likewise needs a digit, with or without a sign before it.
  if (Peek(pos_) == '.' && IsDigit(Peek(pos_ + 1))) {
    token_ = toFloat;
    ++pos_;
    while (IsDigit(Peek(pos_))) ++pos_;
  }
  if ((Peek(pos_) == 'e' || Peek(pos_) == 'E') &&
      (IsDigit(Peek(pos_ + 1)) ||
       ((Peek(pos_ + 1) == '+' || Peek(pos_ + 1) == '-') && IsDigit(Peek(pos_ + 2))))) {
    token_ = toFloat;
    pos_ += 2;
    while (IsDigit(Peek(pos_))) ++pos_;
  }
  // A suffix makes a float even of a whole number: "5S" gives toFloat with floatType_ 's', the |
  // 0x20 turning an ASCII capital into its small letter. TokenString then leaves the last
  // character out and returns "5".
  char suffix = Peek(pos_);
  if (suffix == 's' || suffix == 'S' || suffix == 'c' || suffix == 'C' || suffix == 'd' ||
      suffix == 'D') {
    token_ = toFloat;
    floatType_ = static_cast<char>(suffix | 0x20);
    ++pos_;
  }
}

std::string TParser::TokenString() const {
  if (token_ == toString || token_ == toWString) return string_;
  size_t end = floatType_ != 0 ? pos_ - 1 : pos_;
  return text_.substr(tokenStart_, end - tokenStart_);
}

int64_t TParser::TokenInt() const {
  if (token_ != toInteger) Error(_SNumberExpected);
  std::string s = TokenString();
  bool negative = !s.empty() && s[0] == '-';
  size_t at = negative ? 1 : 0;
  int base = 10;
  if (at < s.size() && s[at] == '$') {
    base = 16;
    ++at;
  }
  uint64_t value = 0;
  auto [end, ec] = std::from_chars(s.data() + at, s.data() + s.size(), value, base);
  if (ec != std::errc() || end != s.data() + s.size() || at == s.size()) Error(_SNumberExpected);
  // A decimal number must fit int64_t, with one more allowed below zero, so -9223372036854775808
  // passes. Hex digits may fill all 64 bits, and $FFFFFFFFFFFFFFFF comes out as -1. The negation
  // below is done unsigned because the lowest value has no positive int64_t counterpart.
  if (base == 10 && value > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) + negative) {
    Error(_SNumberExpected);
  }
  auto v = static_cast<int64_t>(value);
  return negative ? static_cast<int64_t>(0 - value) : v;
}

long double TParser::TokenFloat() const {
  long double value = 0;
  if (!TryExactFloat(TokenString(), value)) Error(_SNumberExpected);
  return value;
}

bool TParser::TokenSymbolIs(const std::string& S) const {
  return token_ == toSymbol && SameText(TokenString(), S);
}

// Compares exactly: a toWString token does not satisfy toString, nor toInteger toFloat, so callers
// that accept both must test for both. Error never returns, which is why the cases need no break.
void TParser::CheckToken(char T) {
  if (token_ == T) return;
  switch (T) {
    case toSymbol:
      Error(_SIdentifierExpected);
    case toString:
    case toWString:
      Error(_SStringExpected);
    case toInteger:
    case toFloat:
      Error(_SNumberExpected);
    default:
      Error(Format(_SCharExpected, std::string(1, T).c_str()));
  }
}

void TParser::CheckTokenSymbol(const std::string& S) {
  if (!TokenSymbolIs(S)) Error(Format(_SCharExpected, S.c_str()));
}

void TParser::Error(const std::string& Message) const {
  throw EParserError(Format(_SParseError, Message.c_str(), line_));
}

// Reads the raw characters after "{" without NextToken, which would split a run such as 0A0B0C
// into numbers and symbols. high holds the first digit of a pair, or -1 between pairs; "0A" gives
// 0 * 16 + 10 = 10. A digit left without its partner at "}" raises. Line breaks are counted here
// so that later errors still name the right line.
std::string TParser::HexToBinary() {
  CheckToken('{');
  std::string bytes;
  int high = -1;
  for (;;) {
    if (pos_ >= text_.size()) Error(_SInvalidBinary);
    char c = text_[pos_++];
    if (c == '}') break;
    if (c == '\n') ++line_;
    if (static_cast<unsigned char>(c) <= ' ') continue;
    int d = HexDigit(c);
    if (d < 0) Error(_SInvalidBinary);
    if (high < 0) {
      high = d;
    } else {
      bytes.push_back(static_cast<char>(high * 16 + d));
      high = -1;
    }
  }
  if (high >= 0) Error(_SInvalidBinary);
  tokenStart_ = pos_ - 1;
  token_ = '}';
  return bytes;
}

// --- binary to text ---

namespace {

class BinaryToText {
 public:
  BinaryToText(TStream& input, TStream& output)
      : reader_(MakeOwned<TReader>(&input)), output_(output) {}

  void Run() {
    reader_->ReadSignature();
    ConvertObject(0);
    Flush();
  }

 private:
  // Text is passed on whenever 4096 bytes have gathered, so the output may already hold the
  // beginning of a conversion that fails later.
  void Out(const std::string& s) {
    text_ += s;
    if (text_.size() >= 4096) Flush();
  }
  void Flush() {
    output_.WriteBuffer(text_.data(), static_cast<int32_t>(text_.size()));
    text_.clear();
  }
  void NewLine(int indent) { Out("\r\n" + std::string(indent, ' ')); }

  // Objects, lists and collections share this count and lower it again on leaving. The conversions
  // recurse, so the limit bounds the stack that a deeply nested stream can use.
  void Enter() {
    if (++depth_ > kMaxStreamNesting) throw EReadError(_SInvalidStreamFormat);
  }

  // The binary form has the class before the name, the text the reverse, so both are read before
  // either is printed. Two lists follow, first the properties and then the child objects, each
  // with its own end mark.
  void ConvertObject(int indent) {
    Enter();
    TFilerFlags flags;
    int position;
    reader_->ReadPrefix(flags, position);
    std::string className = reader_->ReadStr();
    std::string name = reader_->ReadStr();
    Out((flags & ffInherited) != 0 ? "inherited "
        : (flags & ffInline) != 0  ? "inline "
                                   : "object ");
    Out(name.empty() ? className : name + ": " + className);
    if ((flags & ffChildPos) != 0) Out(Format(" [%d]", position));
    while (!reader_->EndOfList()) ConvertProperty(indent + 2);
    reader_->ReadListEnd();
    while (!reader_->EndOfList()) {
      NewLine(indent + 2);
      ConvertObject(indent + 2);
    }
    reader_->ReadListEnd();
    NewLine(indent);
    Out("end");
    --depth_;
  }

  void ConvertProperty(int indent) {
    NewLine(indent);
    Out(reader_->ReadStr() + " = ");
    ConvertValue(indent);
  }

  // Quoted runs alternate with # codes: the bytes of A, CR, LF, B become 'A'#13#10'B'. Control
  // characters must leave the quotes because ScanString refuses a line break inside them; 0x98
  // does too, having no character in code page 1251.
  static std::string NarrowText(const std::string& s) {
    std::string out;
    bool quoted = false;
    for (char c : s) {
      auto b = static_cast<unsigned char>(c);
      if (b >= ' ' && b != 0x7F && b != 0x98) {
        if (!quoted) out += '\'';
        quoted = true;
        out += c == '\'' ? std::string("''") : std::string(1, c);
      } else {
        if (quoted) out += '\'';
        quoted = false;
        out += Format("#%d", static_cast<int>(b));
      }
    }
    if (quoted) out += '\'';
    return out.empty() ? "''" : out;
  }

  // Only printable ASCII is quoted, and each other UTF-16 unit becomes a decimal code: U+0413
  // gives #1043. A surrogate pair gives two codes, which ScanString joins again by storing the
  // units in order.
  static std::string WideText(const std::u16string& s) {
    std::string out;
    bool quoted = false;
    for (char16_t u : s) {
      if (u >= ' ' && u < 0x7F) {
        if (!quoted) out += '\'';
        quoted = true;
        out += u == u'\'' ? std::string("''") : std::string(1, static_cast<char>(u));
      } else {
        if (quoted) out += '\'';
        quoted = false;
        out += Format("#%d", static_cast<int>(u));
      }
    }
    if (quoted) out += '\'';
    return out.empty() ? "''" : out;
  }

  // The shortest text that reads back as the same value of type F (for an
  // extended, its whole 64-bit mantissa), with a point or an exponent so
  // that it reads as a float.
  template <class F>
  static std::string FloatText(F value) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    std::string s(buf, end);
    // The value 1 prints as "1", which would scan as an integer, so it becomes "1.0"; "1e+20"
    // already has its exponent.
    if (s.find_first_of(".e") == std::string::npos) s += ".0";
    return s;
  }

  // The amount counts ten-thousandths: 12500 gives "1.2500" and then "1.25", while 20000 stops at
  // "2.0" because one digit stays after the point. Taking the magnitude unsigned also covers the
  // lowest int64_t value.
  static std::string CurrencyText(int64_t amount) {
    bool negative = amount < 0;
    uint64_t a = negative ? 0 - static_cast<uint64_t>(amount) : static_cast<uint64_t>(amount);
    std::string s = std::to_string(a / 10000) + Format(".%04d", static_cast<int>(a % 10000));
    while (s.back() == '0' && s[s.size() - 2] != '.') s.pop_back();
    return (negative ? "-" : "") + s;
  }

  // NextValue leaves the type in the stream. Branches that decode the content themselves take it
  // off with ReadValue first; the others call a read method that handles type and content
  // together.
  void ConvertValue(int indent) {
    char b[8];
    TReader& r = *reader_;
    switch (r.NextValue()) {
      case vaList:
        Enter();
        r.ReadValue();
        Out("(");
        while (!r.EndOfList()) {
          NewLine(indent + 2);
          ConvertValue(indent + 2);
        }
        r.ReadListEnd();
        Out(")");
        --depth_;
        return;
      case vaInt8:
      case vaInt16:
      case vaInt32:
      case vaInt64:
        Out(std::to_string(r.ReadInt64()));
        return;
      case vaExtended: {  // the stored 80 bits, not a double's share of them
        r.ReadValue();
        char x[10];
        r.Read(x, 10);
        Out(FloatText(DecodeLongDouble80(x)));
        return;
      }
      case vaSingle:
        // The cast selects the shortest digits for a float: 0.1 stored as a single prints as 0.1s,
        // not as the long expansion of its widened value.
        Out(FloatText(static_cast<float>(r.ReadFloat())) + "s");
        return;
      case vaDate:
        Out(FloatText(r.ReadFloat()) + "d");
        return;
      case vaCurrency:
        // The eight bytes are read as an integer so that the amount is printed exactly, without
        // passing through a floating type.
        r.ReadValue();
        r.Read(b, 8);
        Out(CurrencyText(static_cast<int64_t>(DecodeFixed64(b))) + "c");
        return;
      case vaString:
      case vaLString:
        Out(NarrowText(r.ReadString()));
        return;
      case vaWString:
      case vaUTF8String:
        Out(WideText(r.ReadWideString()));
        return;
      case vaIdent:
      case vaFalse:
      case vaTrue:
      case vaNil:
      case vaNull:
        Out(r.ReadIdent());
        return;
      case vaBinary: {
        std::string bytes = r.ReadBinary();
        Out("{");
        for (size_t i = 0; i < bytes.size(); ++i) {
          if (i % 32 == 0) NewLine(indent + 2);
          Out(Format("%02X", static_cast<unsigned char>(bytes[i])));
        }
        Out("}");
        return;
      }
      case vaSet: {
        r.ReadValue();
        Out("[");
        bool first = true;
        // An empty name ends the set in the stream, so an empty set prints as [].
        for (std::string s = r.ReadStr(); !s.empty(); s = r.ReadStr()) {
          Out(first ? s : ", " + s);
          first = false;
        }
        Out("]");
        return;
      }
      case vaCollection:
        Enter();
        r.ReadValue();
        Out("<");
        while (!r.EndOfList()) {
          NewLine(indent + 2);
          Out("item");
          TValueType next = r.NextValue();
          // An item may carry an integer before its property list; it is printed as "[n]", and
          // without one the list begins at once.
          if (next == vaInt8 || next == vaInt16 || next == vaInt32) {
            Out(Format(" [%d]", r.ReadInteger()));
          }
          r.ReadListBegin();
          while (!r.EndOfList()) ConvertProperty(indent + 4);
          r.ReadListEnd();
          NewLine(indent + 2);
          Out("end");
        }
        r.ReadListEnd();
        Out(">");
        --depth_;
        return;
    }
  }

  Owned<TReader> reader_;
  TStream& output_;
  std::string text_;
  int depth_ = 0;
};

// --- text to binary ---

class TextToBinary {
 public:
  TextToBinary(TStream& input, TStream& output)
      : parser_(MakeOwned<TParser>(&input)), writer_(MakeOwned<TWriter>(&output)) {}

  void Run() {
    writer_->WriteSignature();
    ConvertObject();
    writer_->FlushBuffer();
  }

 private:
  void Enter() {
    if (++depth_ > kMaxStreamNesting) parser_->Error(_SInvalidProperty);
  }

  // These words, and "end", close the property part of an object in any letter case, so they
  // cannot serve as property names there.
  bool AtObject() const {
    return parser_->TokenSymbolIs("object") || parser_->TokenSymbolIs("inherited") ||
           parser_->TokenSymbolIs("inline");
  }

  void ConvertObject() {
    Enter();
    TParser& p = *parser_;
    TFilerFlags flags = 0;
    if (p.TokenSymbolIs("inherited")) {
      flags |= ffInherited;
    } else if (p.TokenSymbolIs("inline")) {
      flags |= ffInline;
    } else {
      p.CheckTokenSymbol("object");
    }
    p.NextToken();
    p.CheckToken(toSymbol);
    std::string name;
    std::string className = p.TokenString();
    if (p.NextToken() == ':') {
      p.NextToken();
      p.CheckToken(toSymbol);
      // The first symbol was taken for the class; a colon shows that it was the name, and the
      // class follows.
      name = className;
      className = p.TokenString();
      p.NextToken();
    }
    int64_t position = 0;
    if (p.Token() == '[') {
      p.NextToken();
      position = p.TokenInt();
      if (position < INT32_MIN || position > INT32_MAX) p.Error(_SNumberExpected);
      flags |= ffChildPos;
      p.NextToken();
      p.CheckToken(']');
      p.NextToken();
    }
    // The prefix comes first in the stream, but its flags and position are known only once the
    // whole header has been parsed, so nothing is written before this point.
    writer_->WritePrefix(flags, static_cast<int>(position));
    WriteName(className);
    WriteName(name);
    while (!AtObject() && !p.TokenSymbolIs("end")) ConvertProperty();
    // Properties must all stand before the first child; once the second loop runs, anything but an
    // object keyword or "end" raises. Text that stops short of "end" raises in either loop.
    writer_->WriteListEnd();
    while (!p.TokenSymbolIs("end")) ConvertObject();
    writer_->WriteListEnd();
    p.NextToken();
    --depth_;
  }

  void WriteName(const std::string& name) {
    if (name.size() > 255) parser_->Error(_SIdentifierExpected);
    writer_->WriteStr(name);
  }

  void ConvertProperty() {
    TParser& p = *parser_;
    p.CheckToken(toSymbol);
    WriteName(p.TokenString());
    p.NextToken();
    p.CheckToken('=');
    p.NextToken();
    ConvertValue();
  }

  // Works on the digits so that no rounding enters: "1.25" splits into 1 and "25", padded to
  // "2500", giving 1 * 10000 + 2500 = 12500. More than four decimals raise. Only a number with an
  // exponent goes through floating point and is rounded.
  int64_t CurrencyAmount() {
    std::string s = parser_->TokenString();
    bool negative = !s.empty() && s[0] == '-';
    size_t at = negative ? 1 : 0;
    size_t dot = s.find('.');
    if (s.find_first_of("eE") != std::string::npos) {
      return RoundToInt64(parser_->TokenFloat() * 10000.0L);
    }
    std::string whole = s.substr(at, dot == std::string::npos ? std::string::npos : dot - at);
    std::string fraction = dot == std::string::npos ? std::string() : s.substr(dot + 1);
    if (fraction.size() > 4) parser_->Error(_SNumberExpected);
    fraction.resize(4, '0');
    uint64_t amount = 0;
    auto [end, ec] = std::from_chars(whole.data(), whole.data() + whole.size(), amount);
    // The whole part may reach 922337203685476, so that multiplying by 10000 and adding up to 9999
    // stays within int64_t.
    if (ec != std::errc() || end != whole.data() + whole.size() ||
        amount > static_cast<uint64_t>(INT64_MAX / 10000 - 1)) {
      parser_->Error(_SNumberExpected);
    }
    amount = amount * 10000 + std::stoul(fraction);
    return negative ? -static_cast<int64_t>(amount) : static_cast<int64_t>(amount);
  }

  // Starts on the first token of a value and leaves the parser on the token after it. List
  // elements have no separators, so the loop over "(" depends on this.
  void ConvertValue() {
    TParser& p = *parser_;
    switch (p.Token()) {
      case toString:
      case toWString: {
        std::string narrow;
        std::u16string wide;
        bool isWide = false;
        for (;;) {
          narrow += p.TokenString();
          wide += p.TokenWideString();
          // Both forms are gathered across the "+" pieces because a later piece may be the first
          // wide one, and it makes the whole value wide.
          isWide = isWide || p.Token() == toWString;
          if (p.NextToken() != '+') break;
          p.NextToken();
          if (p.Token() != toString && p.Token() != toWString) p.CheckToken(toString);
        }
        if (isWide) {
          writer_->WriteWideString(wide);
        } else {
          writer_->WriteString(narrow);
        }
        // The loop has already moved past the string, so this returns instead of reaching the
        // NextToken at the end.
        return;
      }
      case toInteger:
        writer_->WriteInteger(p.TokenInt());
        break;
      case toFloat:
        switch (p.FloatType()) {
          case 's':
            writer_->WriteSingle(static_cast<float>(p.TokenFloat()));
            break;
          case 'c':
            writer_->WriteCurrency(CurrencyAmount());
            break;
          case 'd':
            writer_->WriteDate(p.TokenFloat());
            break;
          default:
            writer_->WriteFloat(p.TokenFloat());
        }
        break;
      case toSymbol:
        if (p.TokenString().size() > 255) p.Error(_SIdentifierExpected);
        writer_->WriteIdent(p.TokenString());
        break;
      case '[':
        writer_->WriteValue(vaSet);
        if (p.NextToken() != ']') {
          for (;;) {
            p.CheckToken(toSymbol);
            WriteName(p.TokenString());
            if (p.NextToken() == ']') break;
            p.CheckToken(',');
            p.NextToken();
          }
        }
        writer_->WriteStr(std::string());
        break;
      case '(':
        Enter();
        writer_->WriteListBegin();
        p.NextToken();
        while (p.Token() != ')') {
          // ConvertValue would refuse toEOF as well; testing here makes the message name the
          // missing ")".
          if (p.Token() == toEOF) p.CheckToken(')');
          ConvertValue();
        }
        writer_->WriteListEnd();
        --depth_;
        break;
      case '{':
        writer_->WriteBinary(p.HexToBinary());
        break;
      case '<':
        Enter();
        writer_->WriteValue(vaCollection);
        p.NextToken();
        while (p.Token() != '>') {
          p.CheckTokenSymbol("item");
          if (p.NextToken() == '[') {
            p.NextToken();
            int64_t index = p.TokenInt();
            if (index < INT32_MIN || index > INT32_MAX) p.Error(_SNumberExpected);
            writer_->WriteInteger(index);
            p.NextToken();
            p.CheckToken(']');
            p.NextToken();
          }
          writer_->WriteListBegin();
          while (!p.TokenSymbolIs("end")) ConvertProperty();
          writer_->WriteListEnd();
          p.NextToken();
        }
        writer_->WriteListEnd();
        --depth_;
        break;
      default:
        p.Error(_SInvalidProperty);
    }
    // The cases that break stop on their last token, be it a number, a symbol or a closing
    // bracket, and this steps over it.
    p.NextToken();
  }

  Owned<TParser> parser_;
  Owned<TWriter> writer_;
  int depth_ = 0;
};

}  // namespace

void ObjectBinaryToText(TStream& Input, TStream& Output) { BinaryToText(Input, Output).Run(); }

void ObjectTextToBinary(TStream& Input, TStream& Output) { TextToBinary(Input, Output).Run(); }
