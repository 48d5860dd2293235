/*
 * Checks the byte layout of an associator by building heads, directories and key heads by hand and
 * comparing them with what the encoder and decoders make of them. The first tests work on bytes in
 * memory; the last ones put whole files through the read and write functions. A file is laid out
 * as a 28-byte head, a directory of record positions, one 12-byte key head per element and then
 * the index data, and the offsets in the tests follow from that order.
 */
#include "engine/tables/assoc_format.h"

#include <gtest/gtest.h>

#include "engine/tables/table_status.h"
#include "tests/engine/tables/tables_fixture.h"

namespace {

// Head of an associator of `n` records and `e` elements.
std::string HeadBytes(uint32_t n, uint16_t e, uint32_t indexed) {
  // Ten header bytes come first, then the check sum at 10, head length at 14, record count at 18,
  // element count at 22 and index mark at 24. The sum is sealed last because it depends on the
  // other fields.
  std::string s = Header(3, 1) + U32(0) + U32(28) + U32(n) + U16(e) + U32(indexed);
  SealCRC(s, 10);
  return s;
}

TEST(AssocFormat, HeadByteForByte) {
  char out[kAssocHeadSize];
  EncodeAssocHead({2, 1, kAssocIndexed}, out);
  const std::string expected = HeadBytes(2, 1, 0xFFFFFFFF);
  EXPECT_EQ(std::string(out, kAssocHeadSize), expected);

  tAssocHead h;
  ASSERT_EQ(DecodeAssocHead(expected.data(), h), 0);
  EXPECT_EQ(h.Count, 2);
  EXPECT_EQ(h.ElemCount, 1);
  EXPECT_EQ(h.Indexed, -1);
}

TEST(AssocFormat, DamagedHeads) {
  struct Case {
    const char* what;
    size_t at;
    std::string bytes;
    tKsStatus status;
  };
  // None of these heads is sealed again after the change. The version and kind cases still return
  // their own status, so those bytes are judged before the check sum.
  const Case cases[] = {
      {"check sum", 24, std::string(1, '\0'), kKsAssocDamaged},
      {"head length", 14, "\x1D", kKsAssocDamaged},
      {"version byte", 7, "\x01", kKsOutdatedVersion},
      {"kind", 9, "\x02", kKsWrongFileKind},
  };
  for (const Case& c : cases) {
    std::string s = HeadBytes(2, 1, 0xFFFFFFFF);
    s.replace(c.at, c.bytes.size(), c.bytes);
    tAssocHead h;
    EXPECT_EQ(DecodeAssocHead(s.data(), h), c.status) << c.what;
  }
  // N beyond the 24-bit record numbers, with a valid check sum.
  tAssocHead h;
  // 0x1000000 is 2^24, one more than the largest 24-bit number.
  EXPECT_EQ(DecodeAssocHead(HeadBytes(0x1000000, 1, 0).data(), h), kKsAssocDamaged);
}

TEST(AssocFormat, IndexGeometry) {
  struct Case {
    int32_t n, s, segments;
    int64_t length;  // for a key of 5 bytes
  };
  // The segment size is trunc(sqrt(n)), at least 1, and the segment count is n divided by it,
  // rounded up, also at least 1. For 10 records: size 3, 4 segments, keys from 5 * 4 = 20, numbers
  // from 20 + 50 = 70, then 3 bytes per number and 12 more, 112 in total.
  const Case cases[] = {
      {0, 1, 1, 5 + 12},
      {1, 1, 1, 5 + 8 + 12},
      {10, 3, 4, 5 * 4 + 8 * 10 + 12},
      {16, 4, 4, 5 * 4 + 8 * 16 + 12},
  };
  for (const Case& c : cases) {
    const tIndexGeometry g = IndexGeometry(5, c.n);
    EXPECT_EQ(g.SegmentSize, c.s) << c.n;
    EXPECT_EQ(g.SegmentCount, c.segments) << c.n;
    EXPECT_EQ(g.KeysOffset, 5 * c.segments) << c.n;
    EXPECT_EQ(g.NumbersOffset, 5 * (c.segments + c.n)) << c.n;
    EXPECT_EQ(g.Length, c.length) << c.n;
  }
  // The directory has one position more than there are records, so the key heads start at 28 + 4 *
  // (n + 1).
  EXPECT_EQ(KeyHeadsOffset(0), 32);
  EXPECT_EQ(KeyHeadsOffset(2), 40);
}

TEST(AssocFormat, KeyHeads) {
  // Two records, two elements: the list lies at 40..64, a file of 100 bytes.
  struct Case {
    const char* what;
    std::string second;
    tKsStatus status;
  };
  // A position of 64 with length 36 ends exactly at byte 100 and is accepted; one byte more is
  // damage. Index data may not start before 64, where the list ends.
  const Case cases[] = {
      {"index data", U32(0) + U32(64) + U32(36), 0},
      {"no index", std::string(12, '\0'), 0},
      {"first field set", U32(1) + U32(64) + U32(36), kKsAssocDamaged},
      {"negative position", U32(0) + U32(0x80000000) + U32(0), kKsAssocDamaged},
      {"negative length", U32(0) + U32(64) + U32(0xFFFFFFFF), kKsAssocDamaged},
      {"past the file", U32(0) + U32(64) + U32(37), kKsAssocDamaged},
      {"inside the list", U32(0) + U32(52) + U32(10), kKsAssocDamaged},
  };
  for (const Case& c : cases) {
    const std::string list = std::string(12, '\0') + c.second;
    std::vector<tInxHead> heads;
    EXPECT_EQ(DecodeKeyHeads(list.data(), 2, 2, 100, heads), c.status) << c.what;
  }
  std::vector<tInxHead> heads;
  const std::string list = std::string(12, '\0') + U32(0) + U32(64) + U32(36);
  ASSERT_EQ(DecodeKeyHeads(list.data(), 2, 2, 100, heads), 0);
  EXPECT_FALSE(heads[0].HasIndex());
  EXPECT_EQ(heads[1].Pos, 64);
  EXPECT_EQ(heads[1].Len, 36);
}

using AssocFileTest = TablesTest;

TEST_F(AssocFileTest, ReadsDirectoryAndKeyHeadsAndCutsWhenUnindexed) {
  const std::string file = HeadBytes(2, 1, 0xFFFFFFFF) + U32(0) + U32(10) + U32(25) + U32(0) +
                           U32(52) + U32(20) + std::string(20, 'k');
  Put("T.KAS", file);
  tDBFile* f = Open("T.KAS");
  tAssocHead h;
  ASSERT_EQ(ReadAssocHead(f, h), 0);
  std::vector<tInxHead> heads;
  ASSERT_EQ(ReadKeyHeads(f, h, heads), 0);
  EXPECT_EQ(heads[0].Pos, 52);
  uint32_t start = 0, end = 0;
  // Record numbers start at 1. Record 2 runs from the second directory entry to the third, 10 to
  // 25, which is why the directory needs its extra entry.
  ASSERT_EQ(ReadRecordExtent(f, h, 2, start, end), 0);
  EXPECT_EQ(start, 10u);
  EXPECT_EQ(end, 25u);
  EXPECT_EQ(ReadRecordExtent(f, h, 3, start, end), kKsBadOperand);

  h.Indexed = kAssocUnindexed;
  // Writing an unindexed head also cuts the file after the directory, at byte 40, so no key heads
  // or index data remain that could be taken for current.
  ASSERT_EQ(WriteAssocHead(f, h), 0);
  EXPECT_EQ(Get("T.KAS"), HeadBytes(2, 1, 0) + U32(0) + U32(10) + U32(25));

  // A head that promises more directory than the file holds.
  Put("S.KAS", HeadBytes(100, 1, 0xFFFFFFFF) + std::string(40, '\0'));
  // 100 records need 101 * 4 = 404 directory bytes after the head, and only 40 follow.
  EXPECT_EQ(ReadAssocHead(Open("S.KAS"), h), kKsAssocDamaged);
}

}  // namespace
