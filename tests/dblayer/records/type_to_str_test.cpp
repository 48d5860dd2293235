#include "dblayer/records/type_to_str.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/dates/sdate.h"
#include "platform/classes/memory_stream.h"
#include "platform/os/codepage.h"
#include "platform/rtl/coding.h"
#include "platform/rtl/exception.h"

namespace {

const std::string G(1, '\x60');

std::string Fmt(DataType t, const void* value, uint16_t width, uint32_t flags, int32_t info = 0,
                const std::string& format = "") {
  std::string out;
  aTypeToStr[t](value, width, flags, format, info, out);
  return out;
}

template <class T>
std::string Int(DataType t, T v, uint16_t width, uint32_t flags) {
  char bytes[8] = {};
  EncodeFixed64(bytes, static_cast<uint64_t>(static_cast<int64_t>(v)));
  return Fmt(t, bytes, width, flags);
}

std::string Dbl(double v, uint16_t width, uint32_t flags, int32_t decimals) {
  char bytes[8];
  EncodeDouble(bytes, v);
  return Fmt(indDouble, bytes, width, flags, decimals);
}

TEST(TypeToStr, Numbers) {
  struct {
    std::string got, want;
  } cases[] = {
      {Int(indLongInt, 1234567, 9, 0x40), "1" + G + "234" + G + "567"},
      {Int(indLongInt, -123456, 8, 0x40), "-123" + G + "456"},
      {Int(indLongInt, 42, 6, 0x20 | 0x10 | 4), "+00042"},
      {Int(indLongInt, 0, 4, 0), "    "},
      {Int(indLongInt, 0, 3, 0x8 | 4), "  0"},
      {Int(indLongInt, 123456, 3, 0), "123"},
      {Int(indLongInt, 123456, 3, 0x80), "123456"},
      {Int(indWord, 14, 5, 0x10000 | 2), " XIV "},
      {Int(indByte, 255, 3, 0), "255"},
      {Int(indLargeInt, -9000000000LL, 11, 0), "-9000000000"},
      {Int(indInteger, 21, 0, 0x2000), os::AnsiToOem("двадцать один")},
      {Dbl(0.0004, 4, 0, 2), "    "},
      {Dbl(0.0004, 4, 0x8, 2), "0.00"},
      {Dbl(-1234.5, 9, 0x40 | 4, 1), " -1" + G + "234.5"},
      {Dbl(3.14159, 6, 0x20 | 0x10, 2), "+03.14"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(TypeToStr, DatesTimesAndWords) {
  char zero[4] = {};
  char date[2];
  EncodeFixed16(date, DMYtoDate(5, 3, 2024));
  char time[4];
  EncodeFixed32(time, 13 * 3600 + 45 * 60 + 10);
  char early[4];
  EncodeFixed32(early, 9 * 3600 + 5 * 60 + 3);
  char yes = 1;
  struct {
    std::string got, want;
  } cases[] = {
      {Fmt(indDate, zero, 10, 0x8), "00/00/0000"},
      {Fmt(indDate, zero, 8, 0x8), "00/00/00"},
      {Fmt(indDate, zero, 8, 0), "        "},
      {Fmt(indDate, date, 10, 0), "05/03/2024"},
      {Fmt(indDate, date, 8, 0), "05/03/24"},
      {Fmt(indDate, date, 10, 0x10), " 5/ 3/2024"},
      {Fmt(indTime, time, 8, 0), "13:45:10"},
      {Fmt(indTime, time, 5, 0), "13:45"},
      {Fmt(indTime, time, 5, 0x80), "13:45:10"},
      {Fmt(indTime, time, 2, 0), "13"},
      {Fmt(indTime, early, 8, 0x10), " 9: 5: 3"},
      {Fmt(indBoolean, &yes, 4, 0), os::AnsiToOem("Да  ")},
      {Fmt(indBoolean, zero, 3, 0x8), os::AnsiToOem("Нет")},
      {Fmt(indBoolean, zero, 3, 0), "   "},
      {Fmt(indASCII, "  long text  ", 4, 0), "long"},
      {Fmt(indASCII, "  long text  ", 4, 0x80), "long text"},
      {Fmt(indASCII, " ab ", 6, 0x4000 | 2), "  ab  "},
      {Fmt(indStr,
           "\x03"
           "abc",
           5, 4),
       "  abc"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

// Every line of a memo text, as the report writer asks for them.
std::vector<std::string> Lines(const std::string& text, uint16_t width, uint32_t flags) {
  std::vector<std::string> lines;
  const char* cursor = text.c_str();
  for (int guard = 0; cursor != nullptr && guard < 100; ++guard) {
    lines.push_back(MemoToStr(cursor, width, flags, "", 0));
  }
  return lines;
}

TEST(LineCutting, MemoLines) {
  using V = std::vector<std::string>;
  struct {
    std::string text;
    uint16_t width;
    uint32_t flags;
    V lines;
  } cases[] = {
      {"one two three", 8, 0, V{"one two ", "three   "}},
      {"a\r\nb", 5, 0x800, V{"a b  "}},
      {"a\r\nb", 5, 0, V{"a    ", "b    "}},
      {"abcdefghij", 4, 0, V{"abcd", "efgh", "ij  "}},
      {"abcdef ghi\r\nrest\r\nnext", 6, 0x400, V{"abcdef", "rest  ", "next  "}},
      {"abcdef ghi\r\nrest", 6, 0, V{"abcdef", "ghi   ", "rest  "}},
      {"one two three", 6, 0x80, V{"one two three"}},
      {"   ", 3, 0, V{"   "}},
  };
  for (const auto& c : cases) EXPECT_EQ(Lines(c.text, c.width, c.flags), c.lines) << c.text;
  const char* none = nullptr;
  EXPECT_EQ(MemoToStr(none, 3, 0, "", 0), "   ");
  // Hyphenation asks the core where the word may be divided.
  V hyphenated = Lines("abc " + os::AnsiToOem("информация"), 8, 0x200);
  ASSERT_GE(hyphenated.size(), 2u);
  EXPECT_EQ(hyphenated[0].substr(0, 4), "abc ");
  EXPECT_EQ(hyphenated[0], os::AnsiToOem("abc ин- "));
  EXPECT_EQ(hyphenated[1], os::AnsiToOem("формация"));
}

TEST(LineCutting, StreamLinesLeaveTheStreamAtTheNextLine) {
  auto stream = MakeOwned<TMemoryStream>();
  std::string text = "first line\r\nsecond";
  stream->Write(text.data(), static_cast<int32_t>(text.size()));
  stream->SetPosition(0);
  EXPECT_EQ(StreamToStr(stream.get(), 10, 0, "", 0), "first line");
  EXPECT_EQ(stream->Position(), 12);
  std::string out;
  Stream2st(stream.get(), 8, 0, "", 0, out);
  EXPECT_EQ(out, "second  ");
  EXPECT_EQ(stream->Position(), static_cast<int64_t>(text.size()));
  EXPECT_EQ(StreamToStr(stream.get(), 2, 0, "", 0), "  ");
  EXPECT_EQ(StreamToStr(nullptr, 2, 0, "", 0), "  ");
}

TEST(ConvStringToType, TextsIntoStoredValues) {
  struct {
    std::string text;
    DataType type;
    std::string stored;
  } cases[] = {
      {"12.6", indByte, "\x0D"},
      {"12.5", indByte, "\x0D"},  // a typed half rounds up, unlike arithmetic
      {"13.5", indByte, "\x0E"},
      {"-2.5", indShortInt, "\xFD"},
      {"2.5", indComp, std::string("\x03\0\0\0\0\0\0\0", 8)},
      {"300", indByte, "\xFE"},
      {"-5", indByte, std::string(1, '\0')},
      {"  42 шт", indInteger, std::string("\x2A\0", 2)},
      {"", indLongInt, std::string(4, '\0')},
      {"1,5", indDouble, std::string("\0\0\0\0\0\0\xF8\x3F", 8)},
      {"9223372036854775807", indLargeInt, "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x7F"},
      {"00/00/00", indDate, std::string(2, '\0')},
      {"13:45", indTime, std::string("\x5C\xC1\0\0", 4)},
      {" Да ", indBoolean, "\x01"},
      {"нет", indBoolean, std::string(1, '\0')},
      {"abcdef", indStr,
       "\x03"
       "abc"},
      {"1.2", indCode, "\x01\x02"},
      {"0AFF", indBinary, "\x0A\xFF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string buffer(c.stored.size(), '\0');
    ConvStringToType(c.text, c.type, FieldInfoType{}, buffer.data(), buffer.size());
    EXPECT_EQ(buffer, c.stored);
  }
  EXPECT_EQ(TextToDate("31-12-99"), DMYtoDate(31, 12, 1999));
  EXPECT_EQ(TextToDate("00/00/1999"), DMYtoDate(1, 1, 1999));
}

TEST(ConvStringToType, UnreadableTextsAndBounds) {
  char buf[8] = {9, 9, 9, 9, 9, 9, 9, 9};
  for (auto [text, type] : {std::pair<const char*, DataType>{"12a4", indLongInt},
                            {"25:99", indTime},
                            {"x1", indLargeInt},
                            {"1.2.3.4.5.6.7.8.9", indLongInt}}) {
    EXPECT_THROW(ConvStringToType(text, type, FieldInfoType{}, buf, 8), EConvertError) << text;
  }
  EXPECT_EQ(std::string(buf, 8), std::string(8, 9));  // nothing stored
  char small[4] = {};
  ConvStringToType("a much longer text", indASCII, FieldInfoType{}, small, 3);
  EXPECT_EQ(std::string(small, 4), std::string("a m\0", 4));
  ConvStringToType("0102030405", indBinary, FieldInfoType{}, small, 2);
  EXPECT_EQ(std::string(small, 4), std::string("\x01\x02m\0", 4));
  // A memo is read up to 65535 characters, however long the line may be.
  std::string huge(70000, 'a');
  const char* cursor = huge.c_str();
  EXPECT_EQ(MemoToStr(cursor, 10, kFmtNoCut, "", 0).size(), 65535u);
}

TEST(IsOverFlow, ClampsIntoTheIntegerRanges) {
  struct {
    long double in;
    DataType type;
    long double out;
    bool changed;
  } cases[] = {
      {255, indByte, 254, true},
      {254, indByte, 254, false},
      {-128, indShortInt, -127, true},
      {65535, indWord, 65534, true},
      {-2147483648.0L, indLongInt, -2147483647, true},
      {1e30L, indDouble, 1e30L, false},
  };
  for (const auto& c : cases) {
    long double v = c.in;
    EXPECT_EQ(IsOverFlow(v, c.type), c.changed);
    EXPECT_EQ(v, c.out);
  }
}

}  // namespace
