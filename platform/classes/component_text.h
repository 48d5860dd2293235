// The text form of the class library's component streams, and the converters
// between it and the binary form ("TPF0", component_format.h):
//
//   object Main: TDataModule
//     Tag = 7
//     Caption = 'Гость'#13#10'строка'
//     Items.Strings = (
//       'a'
//       'b')
//     Options = [roOne, roTwo]
//     Data = {
//       0A0B0C}
//     Columns = <
//       item
//         Width = 40
//       end>
//     Link = Other.Button1
//     object Action1: TAction [2]
//     end
//     inherited Panel1: TPanel
//     end
//   end
//
// Keywords "object", "inherited" and "inline" give the prefix flags, "[n]"
// after the class the child position; a header without ":" names only the
// class. Values: integers (decimal or $hex), floats ("1.5"; suffix "s"
// single, "c" currency, "d" date), strings in quotes with '' for a quote and
// #n for a character code (codes above 255 make a wide string), identifiers
// (dotted for references), sets, lists, binary data in hex and collections.
// Text is code page 1251.
#pragma once

#include <cstdint>
#include <string>

#include "platform/classes/class_errors.h"
#include "platform/classes/stream.h"

// The tokens of the text form over the rest of a stream (read whole at
// creation). Errors raise EParserError "<text> в строке <line>".
class TParser : public TSBaseClass {
  KALO_CLASS(TParser, TSBaseClass)
 public:
  // Reads the first token.
  explicit TParser(TStream* Stream);

  char Token() const { return token_; }
  int SourceLine() const { return line_; }
  char NextToken();
  // The token's text; for strings the decoded 1251 text.
  std::string TokenString() const;
  // The decoded text of a string token as UTF-16.
  const std::u16string& TokenWideString() const { return wide_; }
  // Decimal or $hex; raises for a token that is no integer.
  int64_t TokenInt() const;
  // The float token as the nearest extended value (denormals included);
  // raises for a token that is no number or beyond the extended range.
  long double TokenFloat() const;
  // The suffix of a float token: 's', 'c', 'd' or 0.
  char FloatType() const { return floatType_; }
  bool TokenSymbolIs(const std::string& S) const;

  void CheckToken(char T);
  void CheckTokenSymbol(const std::string& S);
  [[noreturn]] void Error(const std::string& Message) const;

  // With "{" as the token: the hexadecimal digit pairs up to "}" (blanks and
  // line breaks allowed between them); "}" is the token afterwards.
  std::string HexToBinary();

 private:
  char Peek(size_t at) const { return at < text_.size() ? text_[at] : '\0'; }
  void ScanString();
  void ScanNumber();

  std::string text_;
  size_t pos_ = 0;
  size_t tokenStart_ = 0;
  int line_ = 1;
  char token_ = toEOF;
  char floatType_ = 0;
  std::string string_;
  std::u16string wide_;
};

// The binary stream at Input's position as text at Output's position.
// Raises EReadError "Неверный формат данных в потоке" for damaged input.
void ObjectBinaryToText(TStream& Input, TStream& Output);
// Text as a binary stream. Raises EParserError for text that does not parse.
void ObjectTextToBinary(TStream& Input, TStream& Output);
