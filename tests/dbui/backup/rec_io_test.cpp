#include "dbui/backup/rec_io.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/exceptions/exceptions.h"
#include "descriptions/db_const.h"
#include "platform/classes/memory_stream.h"
#include "tests/support/error_text.h"
#include "tests/support/file_bytes.h"

using testsupport::Hex;

namespace {

// Fields laid one after another, as a record image has them.
struct Image {
  explicit Image(std::initializer_list<std::pair<DataType, uint16_t>> fields) {
    uint16_t at = 0;
    for (auto [type, length] : fields) {
      layout.push_back({static_cast<uint8_t>(type), at, length});
      at = static_cast<uint16_t>(at + length);
    }
    bytes.assign(at, '\0');
  }
  void Put(size_t field, const std::string& value) {
    std::memcpy(bytes.data() + layout[field - 1].Offset, value.data(), value.size());
  }
  std::string Encode() const {
    std::string out;
    EncodeRecord(layout, bytes.data(), out);
    return out;
  }
  TRecIOLayout layout;
  std::vector<char> bytes;
};

std::vector<char> Decode(const TRecIOLayout& layout, size_t size, const std::string& stored) {
  TMemoryStream s;
  s.WriteBuffer(stored.data(), int32_t(stored.size()));
  s.SetPosition(0);
  std::vector<char> out(size, 'x');  // the reader clears it first
  ReadRecord(&s, layout, out.data(), out.size());
  EXPECT_EQ(s.Position(), int64_t(stored.size()));
  return out;
}

}  // namespace

// Nine fields need a 3-byte map (ceil(9 / 4)); field 9 is bit 0 of byte 2.
TEST(RecIO, MapOfNineFieldsIsThreeBytesLeastSignificantBitFirst) {
  Image r({{indLongInt, 4}, {indLongInt, 4}, {indLongInt, 4}, {indLongInt, 4}, {indLongInt, 4},
           {indLongInt, 4}, {indLongInt, 4}, {indLongInt, 4}, {indLongInt, 4}});
  r.Put(9, Hex("07 00 00 00"));
  EXPECT_EQ(r.Encode(), Hex("00 01 00  07000000"));
  r.Put(1, Hex("01 02 00 00"));
  r.Put(8, Hex("00 00 00 80"));
  EXPECT_EQ(r.Encode(), Hex("81 01 00  01020000 00000080 07000000"));
  EXPECT_EQ(Decode(r.layout, r.bytes.size(), r.Encode()), r.bytes);
  EXPECT_EQ(RecIOMapSize(0), 0u);
  EXPECT_EQ(RecIOMapSize(4), 1u);
  EXPECT_EQ(RecIOMapSize(5), 2u);
}

// The value forms, each a row: what the field holds and what is stored
// (map byte first), then what a restore puts back.
TEST(RecIO, ValueForms) {
  struct Case {
    const char* name;
    DataType type;
    uint16_t length;
    std::string value;
    std::string stored;
    std::string restored;  // the field after reading back
  };
  const std::vector<Case> cases = {
      {"blanks and tabs are absent", indASCII, 8, std::string(" \t \r\n\xFF", 6), Hex("00"),
       std::string(8, '\0')},
      {"trailing spaces cut, a trailing TAB stays", indASCII, 8, "ab\t  ", Hex("01 03 61 62 09"),
       std::string("ab\t\0\0\0\0\0", 8)},
      {"text stops at its zero byte", indASCII, 8, std::string("ab\0zz", 5), Hex("01 02 61 62"),
       std::string("ab\0\0\0\0\0\0", 8)},
      {"leading spaces stay", indASCII, 6, "  a", Hex("01 03 20 20 61"), std::string("  a\0\0\0", 6)},
      {"memo has a 2-byte length", indMemo, 6, "memo ", Hex("01 0400 6D 65 6D 6F"),
       std::string("memo\0\0", 6)},
      {"Str is trimmed at both ends", indStr, 8, std::string("\x06  x y ", 7), Hex("01 03 78 20 79"),
       std::string("\x03x y\0\0\0\0", 8)},
      {"Str of blanks is absent", indStr, 8, std::string("\x03   ", 4), Hex("00"), std::string(8, '\0')},
      {"other types: raw bytes when any is set", indDouble, 8, Hex("00 00 00 00 00 00 F0 3F"),
       Hex("01 000000000000F03F"), Hex("00 00 00 00 00 00 F0 3F")},
      {"other types: zero bytes are absent", indDate, 2, Hex("00 00"), Hex("00"), Hex("00 00")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Image r({{c.type, c.length}});
    r.Put(1, c.value);
    EXPECT_EQ(r.Encode(), c.stored);
    std::vector<char> back = Decode(r.layout, c.length, c.stored);
    EXPECT_EQ(std::string(back.begin(), back.end()), c.restored);
  }
}

// Stored bytes come from outside: a length beyond the field, a truncated
// record and a missing stream are refused, never written past the field.
TEST(RecIO, DamagedInputIsRefused) {
  Image r({{indASCII, 4}, {indStr, 3}, {indMemo, 4}, {indLongInt, 4}});
  const auto fails = [&](const std::string& stored) {
    TMemoryStream s;
    s.WriteBuffer(stored.data(), int32_t(stored.size()));
    s.SetPosition(0);
    std::vector<char> out(r.bytes.size());
    EXPECT_ANY_THROW(ReadRecord(&s, r.layout, out.data(), out.size())) << testing::PrintToString(stored);
  };
  fails(Hex("01 05 61 62 63 64 65"));       // ASCII: 5 into 4
  fails(Hex("02 03 61 62 63"));             // Str: 3 characters need 4 bytes
  fails(Hex("04 0500 6162636465"));         // Memo: 5 into 4
  fails(Hex("08 0100"));                    // LongInt cut short
  fails(Hex("01 03 61"));                   // text cut short
  fails("");                                // no map
  EXPECT_EQ(ErrorText<EError>([&] { ReadRecord(nullptr, r.layout, r.bytes.data(), r.bytes.size()); }),
            "ReadRecord: поток не задан.");
  EXPECT_EQ(ErrorText<EError>([&] { WriteRecord(nullptr, r.layout, r.bytes.data()); }),
            "WriteRecord: поток не задан.");
  // A layout that claims more than the image holds.
  TMemoryStream s;
  std::string stored = Hex("08 01000000");
  s.WriteBuffer(stored.data(), int32_t(stored.size()));
  s.SetPosition(0);
  std::vector<char> small(12);
  EXPECT_THROW(ReadRecord(&s, r.layout, small.data(), small.size()), EError);
}
