// tParser, the tokenizer of object text (the text form of component streams,
// text_form.h), also a general reader of such text, and the hexadecimal
// helpers that the text form's binary values use.
//
// Token kinds: end of input, symbol (identifier), string (quoted parts and
// "#" character codes, decoded), integer (decimal or "$" hexadecimal), float;
// any other token is the single character itself. Errors are EParserError
// "<message> в строке <line>".
#pragma once

#include <cstdint>
#include <string>

#include "lib/streams/stream.h"
#include "platform/classes/class_errors.h"
#include "platform/rtl/format.h"
#include "platform/rtl/object.h"

// Reads tokens (kinds in class_errors.h) from a stream, a line at a time into a 4096-byte window.
class tParser : public TObject {
  KALO_CLASS(tParser, TObject)
 public:
  static constexpr size_t kBufferSize = 4096;

  // `stream` must outlive the parser. Reads the first token.
  explicit tParser(tStream* stream);
  // Moves the stream back to the start of the current token; a stream that
  // refuses is logged (LogMessage), not raised.
  ~tParser() override;

  char Token() const { return token_; }
  int SourceLine() const { return line_; }
  // The stream offset of the current token.
  int32_t SourcePos() const;

  char NextToken();
  // The token's text; for strings the decoded text.
  std::string tokenString() const;
  // Decimal or "$" hexadecimal; raises EConvertError when it is no integer.
  int32_t tokenInt() const;
  double tokenFloat() const;
  bool tokenSymbolIs(const std::string& s) const;
  // A symbol followed by any number of "." identifier parts, as one name;
  // the whole name becomes the current token (NextToken moves past it).
  std::string tokenComponentIdent();

  // Raise EParserError ("<text> в строке <line>") unless the token fits.
  void CheckToken(char kind);
  void CheckTokenSymbol(const std::string& s);
  [[noreturn]] void Error(const std::string& message);
  [[noreturn]] void ErrorStr(const std::string& message) { Error(message); }
  // Error with the text of Format(format, args...).
  template <class... Args>
  [[noreturn]] void ErrorFmt(const char* format, Args... args) {
    Error(Format(format, args...));
  }

  // With "{" as the current token: reads hexadecimal digit pairs (blanks
  // between them allowed) up to "}" into `stream`, 256 bytes at most per
  // chunk; "}" is the current token afterwards. Raises "Неверное бинарное
  // значение" when a chunk yields no byte.
  void HexToBinary(tStream* stream);

 private:
  // Makes sure the rest of the line at `at` is in the window (or the input
  // ended); may move the window. Raises for a line longer than the window.
  void FillLine(size_t& at);
  char Peek(size_t at) const { return at < buf_.size() ? buf_[at] : '\0'; }

  tStream* stream_;
  std::string buf_;
  int64_t origin_;  // stream offset of buf_[0]
  bool eof_ = false;
  size_t pos_ = 0;  // first byte after the current token
  size_t tokenStart_ = 0;
  std::string tokenText_;
  int line_ = 1;
  char token_ = toEOF;
};

// Two upper-case hexadecimal digits per byte.
void BinToHex(const char* Buffer, char* Text, int Count);
// Digit pairs (either case) into bytes until `Count` bytes or a pair that is
// not hexadecimal; returns the bytes made.
int HexToBin(const char* Text, char* Buffer, int Count);
// The start of the line of `Buffer` that holds `P`.
const char* LineStart(const char* Buffer, const char* P);
