// The tokenizer of object text (text_parser.h).
#include "lib/components/text_parser.h"

#include <charconv>
#include <cstring>

#include "lib/streams/stream_errors.h"
#include "platform/rtl/hex_digit.h"
#include "platform/rtl/logging.h"
#include "platform/rtl/text_compare.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsIdentChar(char c) { return IsLetter(c) || IsDigit(c); }
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

}  // namespace

tParser::tParser(tStream* stream) : stream_(stream), origin_(stream->Position()) { NextToken(); }

tParser::~tParser() {
  LogFailureOf("tParser: поток не возвращен к началу лексемы",
               [&] { stream_->SetPosition(SourcePos()); });
}

int32_t tParser::SourcePos() const { return static_cast<int32_t>(origin_ + tokenStart_); }

void tParser::FillLine(size_t& at) {
  while (!eof_ && buf_.find('\n', at) == std::string::npos) {
    if (buf_.size() - at >= kBufferSize) Error(_SLineTooLong);
    // Whatever lies before `at` is consumed: the window starts there.
    buf_.erase(0, at);
    origin_ += static_cast<int64_t>(at);
    tokenStart_ = tokenStart_ >= at ? tokenStart_ - at : 0;
    pos_ = pos_ >= at ? pos_ - at : 0;
    at = 0;
    char chunk[kBufferSize];
    const int32_t n = stream_->Read(chunk, static_cast<int32_t>(kBufferSize));
    if (n <= 0) {
      eof_ = true;
    } else {
      buf_.append(chunk, static_cast<size_t>(n));
    }
  }
}

char tParser::NextToken() {
  size_t p = pos_;
  for (;;) {
    FillLine(p);
    if (p >= buf_.size() || !IsBlank(buf_[p])) break;
    if (buf_[p] == '\n') ++line_;
    ++p;
  }
  tokenStart_ = p;
  tokenText_.clear();
  if (p >= buf_.size()) {
    token_ = toEOF;
  } else if (buf_[p] == '\'' || buf_[p] == '#') {
    for (;;) {
      if (Peek(p) == '#') {
        ++p;
        if (!IsDigit(Peek(p))) Error(_SInvalidString);
        int code = 0;
        while (IsDigit(Peek(p))) code = (code * 10 + (buf_[p++] - '0')) % 256;
        tokenText_ += static_cast<char>(code);
      } else if (Peek(p) == '\'') {
        for (++p;; ++p) {
          if (p >= buf_.size() || buf_[p] == '\r' || buf_[p] == '\n') Error(_SInvalidString);
          if (buf_[p] != '\'') {
            tokenText_ += buf_[p];
          } else if (Peek(p + 1) == '\'') {
            tokenText_ += '\'';
            ++p;
          } else {
            ++p;
            break;
          }
        }
      } else {
        break;
      }
    }
    token_ = toString;
  } else if (buf_[p] == '$') {
    for (++p; HexDigit(Peek(p)) >= 0;) ++p;
    token_ = toInteger;
  } else if (buf_[p] == '-' || IsDigit(buf_[p])) {
    for (++p; IsDigit(Peek(p));) ++p;
    token_ = toInteger;
    while (p < buf_.size() && std::strchr("+-.0123456789Ee", buf_[p]) != nullptr) {
      ++p;
      token_ = toFloat;
    }
  } else if (IsLetter(buf_[p])) {
    for (++p; IsIdentChar(Peek(p));) ++p;
    token_ = toSymbol;
  } else {
    token_ = buf_[p++];
  }
  if (token_ != toString && token_ != toEOF) tokenText_.assign(buf_, tokenStart_, p - tokenStart_);
  pos_ = p;
  return token_;
}

std::string tParser::tokenString() const { return tokenText_; }

int32_t tParser::tokenInt() const {
  const bool hex = !tokenText_.empty() && tokenText_[0] == '$';
  const char* first = tokenText_.data() + (hex ? 1 : 0);
  const char* last = tokenText_.data() + tokenText_.size();
  int64_t value = 0;
  auto [end, ec] = std::from_chars(first, last, value, hex ? 16 : 10);
  const bool fits =
      hex ? value >= 0 && value <= 0xFFFFFFFFLL : value >= INT32_MIN && value <= INT32_MAX;
  if (first == last || ec != std::errc() || end != last || !fits) {
    throw EConvertError(Format("\"%s\" не является целым числом", tokenText_.c_str()));
  }
  return static_cast<int32_t>(static_cast<uint32_t>(value));
}

double tParser::tokenFloat() const {
  double value = 0;
  const char* last = tokenText_.data() + tokenText_.size();
  auto [end, ec] = std::from_chars(tokenText_.data(), last, value);
  if (ec != std::errc() || end != last) {
    throw EConvertError(Format("\"%s\" не является числом", tokenText_.c_str()));
  }
  return value;
}

bool tParser::tokenSymbolIs(const std::string& s) const {
  return token_ == toSymbol && SameText(tokenText_, s);
}

std::string tParser::tokenComponentIdent() {
  CheckToken(toSymbol);
  size_t p = pos_;
  while (Peek(p) == '.') {
    ++p;
    if (!IsLetter(Peek(p))) {
      pos_ = p;
      Error(_SIdentifierExpected);
    }
    while (IsIdentChar(Peek(p))) ++p;
  }
  tokenText_.assign(buf_, tokenStart_, p - tokenStart_);
  pos_ = p;
  return tokenText_;
}

void tParser::CheckToken(char kind) {
  if (token_ == kind) return;
  switch (kind) {
    case toSymbol:
      Error(_SIdentifierExpected);
    case toString:
      Error(_SStringExpected);
    case toInteger:
    case toFloat:
      Error(_SNumberExpected);
    default:
      Error(Format(_SCharExpected, std::string(1, kind).c_str()));
  }
}

void tParser::CheckTokenSymbol(const std::string& s) {
  if (!tokenSymbolIs(s)) Error(Format(_SCharExpected, s.c_str()));
}

void tParser::Error(const std::string& message) {
  throw EParserError(Format(_SParseError, message.c_str(), line_));
}

void tParser::HexToBinary(tStream* stream) {
  size_t p = pos_;
  for (;;) {
    for (;;) {
      FillLine(p);
      if (p >= buf_.size() || !IsBlank(buf_[p])) break;
      if (buf_[p] == '\n') ++line_;
      ++p;
    }
    if (p >= buf_.size() || buf_[p] == '}') break;
    char bytes[256];
    int n = 0;
    while (n < 256 && HexDigit(Peek(p)) >= 0 && HexDigit(Peek(p + 1)) >= 0) {
      bytes[n++] = static_cast<char>(HexDigit(buf_[p]) * 16 + HexDigit(buf_[p + 1]));
      p += 2;
    }
    if (n == 0) {
      pos_ = p;
      Error(_SInvalidBinary);
    }
    stream->WriteBuffer(bytes, n);
  }
  pos_ = p;
  NextToken();
}

void BinToHex(const char* Buffer, char* Text, int Count) {
  static const char kDigits[] = "0123456789ABCDEF";
  for (int i = 0; i < Count; ++i) {
    const auto b = static_cast<unsigned char>(Buffer[i]);
    Text[2 * i] = kDigits[b >> 4];
    Text[2 * i + 1] = kDigits[b & 15];
  }
}

int HexToBin(const char* Text, char* Buffer, int Count) {
  int made = 0;
  for (; made < Count; ++made) {
    const int high = HexDigit(Text[2 * made]);
    const int low = high < 0 ? -1 : HexDigit(Text[2 * made + 1]);
    if (low < 0) break;
    Buffer[made] = static_cast<char>(high * 16 + low);
  }
  return made;
}

const char* LineStart(const char* Buffer, const char* P) {
  while (P > Buffer && P[-1] != '\n') --P;
  return P;
}
