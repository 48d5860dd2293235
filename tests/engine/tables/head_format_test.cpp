/*
 * Pins the byte layout of a table head by checking the encoder and decoder against one fixture
 * kept in two forms, raw bytes and a tTableHead. The first tests compare the two forms in each
 * direction; later ones patch single bytes or members and expect the matching status. The decoder
 * is not a plain inverse of the encoder: it drops or changes some index settings as it reads. The
 * last test sends the same head through a real file.
 */
#include "engine/tables/head_format.h"

#include <gtest/gtest.h>

#include "engine/tables/table_status.h"
#include "tests/engine/tables/tables_fixture.h"

namespace {

// Four elements: a surrogate key field, a text field with flag A, a group key
// over both fields and a substring key of the text field.
std::string FixtureBytes() {
  // The fixed part is 48 bytes: a 10-byte header, four counts, three 8-byte password slots and 6
  // bytes that begin with the code page. Four 16-byte descriptors bring the total to 112.
  std::string s = Header(1, 0);
  s += U16(4) + U16(2) + U16(4) + U16(24);
  s += std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8);
  s += std::string(8, '\0');
  s += std::string(8, '\x11');
  s += std::string("\xA0\0\0\0\0\0", 6);
  auto elem = [&](const std::string& name, uint8_t b10, uint8_t b11, uint16_t w12, uint16_t w14) {
    s += name + std::string(10 - name.size(), '\0');
    s += static_cast<char>(b10);
    s += static_cast<char>(b11);
    s += U16(w12) + U16(w14);
  };
  // Byte 10 packs kind, index mode and type as kind * 64 + mode * 16 + type: a field with mode 3
  // and type 8 gives 0x38, a group with mode 2 gives 0x60.
  elem("ID", 0x38, 0, 0, 4);          // surrogate (3), type 8, 4 bytes
  elem("NAME", 0x10, 0, 0x0100, 20);  // key (1), type 0, flag A, 20 bytes
  elem("G", 0x60, 0, 0, 2);           // group, unique: fields 1..2
  elem("S", 0x90, 5, 1, 2);           // substring, key: field 2, from 3, 5 long
  return s;
}

// The same head in memory. First and Start count from 0 here, so First = 1 is the second field and
// Start = 2 its third character.
tTableHead FixtureHead() {
  tTableHead h;
  for (int i = 0; i < 8; ++i) h.DataPswd.bytes[i] = static_cast<uint8_t>(i + 1);
  for (uint8_t& b : h.WritePswd.bytes) b = 0x11;
  tHeadElement id{"ID", kElemField, kIndexSurrogate, 8, 0, 4};
  tHeadElement name{"NAME", kElemField, kIndexKey, 0, kFieldFlagA, 20};
  tHeadElement group{"G", kElemGroup, kIndexUnique};
  group.First = 0;
  group.Count = 2;
  tHeadElement sub{"S", kElemSubstring, kIndexKey};
  sub.First = 1;
  sub.Start = 2;
  sub.SubLength = 5;
  h.Elements = {id, name, group, sub};
  return h;
}

TEST(HeadFormat, EncodesTheLayoutByteForByte) {
  std::string out;
  ASSERT_EQ(EncodeTableHead(FixtureHead(), out), 0);
  EXPECT_EQ(out, FixtureBytes());
}

TEST(HeadFormat, DecodesAndAppliesTheReadRules) {
  const std::string bytes = FixtureBytes();
  tTableHead h;
  ASSERT_EQ(DecodeTableHead(bytes.data(), bytes.size(), h), 0);
  ASSERT_EQ(h.Elements.size(), 4u);
  // The stored data length of 24 leaves out the 3-byte record number.
  EXPECT_EQ(h.RecordLength(), 27);
  EXPECT_EQ(h.DataPswd.bytes[7], 8);
  EXPECT_EQ(h.CodePage, 160);
  EXPECT_EQ(h.Elements[1].Name, "NAME");
  // Flag A survives only on unique keys and on types 2 to 8.
  EXPECT_EQ(h.Elements[1].Flags, 0);
  EXPECT_EQ(h.Elements[2].Count, 2);
  // A group's key is its fields joined, 4 + 20; the substring's key is just its own 5 bytes.
  EXPECT_EQ(h.KeyLength(2), 24);
  EXPECT_EQ(h.Elements[3].Start, 2);
  EXPECT_EQ(h.KeyLength(3), 5);
}

TEST(HeadFormat, SurrogateModeOnAKeyReadsAsUnique) {
  std::string bytes = FixtureBytes();
  // Third descriptor, byte 10. Mode 3 is accepted on a group and turned into a unique key, while
  // on a text field the same mode is an error.
  bytes[48 + 32 + 10] = static_cast<char>(0x70);  // group key, mode 3
  tTableHead h;
  ASSERT_EQ(DecodeTableHead(bytes.data(), bytes.size(), h), 0);
  EXPECT_EQ(h.Elements[2].IndexMode, kIndexUnique);
}

TEST(HeadFormat, DamagedHeadsGiveTheirStatus) {
  struct Case {
    const char* what;
    size_t at;
    std::string bytes;
    tKsStatus status;
  };
  // Offsets read as 48 + 16 * element + byte within the descriptor. Five elements would need 48 +
  // 80 = 128 bytes of the 112 present; a group starting at field 2 would need a third field; a
  // substring from 16 with 5 characters ends at 21, past the 20 of NAME.
  const Case cases[] = {
      {"magic", 0, "X", -39},
      {"kind", 9, "\x01", -52},
      {"no elements", 10, U16(0), kKsTooManyFields},
      {"4096 elements", 10, U16(4096), kKsTooManyFields},
      {"five elements in a file of four", 10, U16(5), kKsHeadDamaged},
      {"field count", 12, U16(3), kKsHeadDamaged},
      {"indexed count", 14, U16(3), kKsHeadDamaged},
      {"data length", 16, U16(25), kKsHeadDamaged},
      {"element kind 3", 48 + 32 + 10, "\xC0", kKsBadElement},
      {"field type 12", 48 + 10, "\x3C", kKsBadFieldType},
      {"fixed type with another length", 48 + 14, U16(5), kKsBadElement},
      {"indexed field of 400 bytes", 48 + 16 + 14, U16(400), kKsKeyTooLong},
      {"surrogate of a text field", 48 + 16 + 10, "\x30", kKsBadElement},
      {"group of one field", 48 + 32 + 14, U16(1), kKsBadElement},
      {"group past the fields", 48 + 32 + 12, U16(1), kKsBadElement},
      {"group without index", 48 + 32 + 10, "\x40", kKsBadElement},
      {"substring past its field", 48 + 48 + 14, U16(16), kKsBadElement},
      {"substring of length 0", 48 + 48 + 11, std::string(1, '\0'), kKsBadElement},
      {"substring of a non-text field", 48 + 48 + 12, U16(0), kKsBadElement},
      {"field after a key", 48 + 48 + 10, std::string(1, '\0'), kKsBadElement},
  };
  for (const Case& c : cases) {
    std::string bytes = FixtureBytes();
    // Replaces as many bytes as it inserts, so the length stays right and only the patched value
    // can cause the status.
    bytes.replace(c.at, c.bytes.size(), c.bytes);
    tTableHead h;
    EXPECT_EQ(DecodeTableHead(bytes.data(), bytes.size(), h), c.status) << c.what;
  }
  const std::string bytes = FixtureBytes();
  tTableHead h;
  // 100 bytes end inside the fourth descriptor, which begins at 96; 20 bytes end inside the fixed
  // part.
  EXPECT_EQ(DecodeTableHead(bytes.data(), 100, h), kKsHeadDamaged);
  EXPECT_EQ(DecodeTableHead(bytes.data(), 20, h), kKsHeadDamaged);
}

TEST(HeadFormat, WriterRefusesWhatTheOpenWouldRefuse) {
  tTableHead h;
  // 65000 + 600 = 65600 no longer fits the 16-bit data length, and a refused head leaves the
  // output empty.
  h.Elements = {{"A", kElemField, kIndexNone, 0, 0, 65000},
                {"B", kElemField, kIndexNone, 0, 0, 600}};
  std::string out;
  EXPECT_EQ(EncodeTableHead(h, out), kKsRecordTooLong);
  EXPECT_TRUE(out.empty());

  // A field above 384 bytes is stored without index mode and flag A (a head
  // that holds them is refused by the reader).
  h.Elements = {{"A", kElemField, kIndexKey, 0, kFieldFlagA, 385}};
  ASSERT_EQ(EncodeTableHead(h, out), 0);
  // Byte 10 holds the index mode and byte 13 the half of the word at 12 that carries flag A; both
  // are cleared, and the indexed count at 14 follows.
  EXPECT_EQ(out[48 + 10], 0);
  EXPECT_EQ(out[48 + 13], 0);
  EXPECT_EQ(out.substr(14, 2), U16(0));

  // One surrogate key per table.
  h.Elements = {{"A", kElemField, kIndexSurrogate, 8, 0, 4},
                {"B", kElemField, kIndexSurrogate, 8, 0, 4}};
  EXPECT_EQ(EncodeTableHead(h, out), kKsBadElement);

  // A group over 4 + 381 bytes.
  h = FixtureHead();
  // The group's key becomes 4 + 381 = 385, one byte over the limit, while the field itself stays
  // below it.
  h.Elements[1].Length = 381;
  h.Elements[1].IndexMode = kIndexNone;
  EXPECT_EQ(EncodeTableHead(h, out), kKsKeyTooLong);
}

using HeadFileTest = TablesTest;

TEST_F(HeadFileTest, WritesAndReadsBackThroughTheFile) {
  // Longer than the 112 bytes of the head, so the comparison with the whole file shows that the
  // write also cuts off the old tail.
  Put("T.KSB", std::string(500, 'x'));
  tDBFile* f = Open("T.KSB");
  ASSERT_EQ(WriteTableHead(f, FixtureHead()), 0);
  EXPECT_EQ(Get("T.KSB"), FixtureBytes());
  tTableHead h;
  EXPECT_EQ(ReadTableHead(f, h), 0);
  EXPECT_EQ(h.Elements.size(), 4u);

  // 60 bytes hold the whole fixed part but only 12 bytes of the first of four announced
  // descriptors.
  Put("S.KSB", FixtureBytes().substr(0, 60));
  EXPECT_EQ(ReadTableHead(Open("S.KSB"), h), kKsHeadDamaged);
}

}  // namespace
