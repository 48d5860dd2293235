// The tokenizer of object text: token kinds, errors with their line, the
// window over long input and the hexadecimal helpers.
#include "lib/components/text_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/streams/memory_stream.h"
#include "lib/streams/stream_errors.h"
#include "platform/rtl/logging.h"
#include "tests/lib/components/stream_builder.h"

namespace {

using stream_builder::StreamOf;

using stream_builder::Bytes;

struct Token {
  char kind;
  std::string text;
};

std::vector<Token> Tokens(const std::string& source) {
  auto in = StreamOf(source);
  auto p = MakeOwned<tParser>(in.get());
  std::vector<Token> out;
  for (; p->Token() != toEOF; p->NextToken()) out.push_back({p->Token(), p->tokenString()});
  return out;
}

TEST(Parser, Tokens) {
  struct Case {
    const char* source;
    std::vector<Token> tokens;
  } cases[] = {
      {"'It''s'", {{toString, "It's"}}},
      {"#13#10'x'", {{toString, "\r\nx"}}},
      {"#321", {{toString, "A"}}},  // modulo 256
      {"$1F -5 1.5E3", {{toInteger, "$1F"}, {toInteger, "-5"}, {toFloat, "1.5E3"}}},
      {"12abc", {{toInteger, "12"}, {toSymbol, "abc"}}},
      {"0x1F", {{toInteger, "0"}, {toSymbol, "x1F"}}},
      {"a_1 = (b)", {{toSymbol, "a_1"}, {'=', "="}, {'(', "("}, {toSymbol, "b"}, {')', ")"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    const std::vector<Token> got = Tokens(c.source);
    ASSERT_EQ(got.size(), c.tokens.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].kind, c.tokens[i].kind);
      EXPECT_EQ(got[i].text, c.tokens[i].text);
    }
  }
  auto in = StreamOf("$1F 1.5E3 Form1.Button.Click");
  auto p = MakeOwned<tParser>(in.get());
  EXPECT_EQ(p->tokenInt(), 31);
  p->NextToken();
  EXPECT_DOUBLE_EQ(p->tokenFloat(), 1500);
  EXPECT_THROW(p->tokenInt(), EConvertError);
  p->NextToken();
  EXPECT_EQ(p->tokenComponentIdent(), "Form1.Button.Click");
  EXPECT_TRUE(p->tokenSymbolIs("form1.button.click"));
}

TEST(Parser, ErrorsNameTheLine) {
  struct Case {
    std::string source;
    std::string message;
  } cases[] = {
      {"a\r\n'open", "Неверное строковое значение в строке 2"},
      {"x\r\n\r\n= 5", "Ожидается идентификатор в строке 3"},
      {"x" + std::string(5000, 'y'), "Строка имеет слишком большую длину в строке 1"},
  };
  for (const Case& c : cases) {
    try {
      auto in = StreamOf(c.source);
      auto p = MakeOwned<tParser>(in.get());
      p->NextToken();
      p->CheckToken(toSymbol);
      ADD_FAILURE() << c.message;
    } catch (const EParserError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
  auto in = StreamOf("\r\nx");
  auto p = MakeOwned<tParser>(in.get());
  try {
    p->ErrorFmt(_SCharExpected, "end");
  } catch (const EParserError& e) {
    EXPECT_EQ(e.Message(), "Ожидается \"end\" в строке 2");
  }
}

TEST(Parser, LongInputAndPositions) {
  // Many lines across several windows; the stream is left at the unread token.
  std::string source;
  for (int i = 0; i < 3000; ++i) source += "item" + std::to_string(i) + " = 'value'\r\n";
  source += "tail";
  auto in = StreamOf(source);
  {
    auto p = MakeOwned<tParser>(in.get());
    int symbols = 0;
    for (; !p->tokenSymbolIs("tail"); p->NextToken()) symbols += p->Token() == toSymbol;
    EXPECT_EQ(symbols, 3000);
    EXPECT_EQ(p->SourceLine(), 3001);
    EXPECT_EQ(p->SourcePos(), static_cast<int32_t>(source.size() - 4));
  }
  EXPECT_EQ(in->Position(), static_cast<int32_t>(source.size() - 4));
}

// A stream that refuses to move once told to.
class TStuckStream : public tMemoryStream {
  KALO_CLASS(TStuckStream, tMemoryStream)
 public:
  bool stuck = false;
  int32_t Seek(int32_t offset, int16_t origin) override {
    if (stuck) throw EStreamError("застрял");
    return tMemoryStream::Seek(offset, origin);
  }
};

std::vector<std::string> gLogged;
void Collect(const std::string& text) { gLogged.push_back(text); }

TEST(Parser, AStreamThatCannotMoveBackIsLogged) {
  auto in = MakeOwned<TStuckStream>();
  in->WriteBuffer("a b", 3);
  in->SetPosition(0);
  gLogged.clear();
  const TLoggingProc previous = SetLoggingProc(&Collect);
  {
    auto p = MakeOwned<tParser>(in.get());
    in->stuck = true;
  }
  SetLoggingProc(previous);
  ASSERT_EQ(gLogged.size(), 1u);
  EXPECT_NE(gLogged[0].find("застрял"), std::string::npos);
}

TEST(Parser, HexToBinary) {
  auto in = StreamOf("{0a 1B\r\n ff} x");
  auto p = MakeOwned<tParser>(in.get());
  auto bytes = MakeOwned<tMemoryStream>();
  p->HexToBinary(bytes.get());
  EXPECT_EQ(Bytes(*bytes), std::string("\x0A\x1B\xFF", 3));
  EXPECT_EQ(p->Token(), '}');
  auto bad = StreamOf("{zz}");
  auto q = MakeOwned<tParser>(bad.get());
  EXPECT_THROW(q->HexToBinary(bytes.get()), EParserError);

  char buf[3];
  EXPECT_EQ(HexToBin("0aFFzz", buf, 3), 2);
  char text[4];
  BinToHex("\x0A\xFF", text, 2);
  EXPECT_EQ(std::string(text, 4), "0AFF");
}

}  // namespace
