/*
 * Checks how the head of a data file is written, read, refused and repaired, against bytes
 * assembled by hand. A current file holds a head, the record area, a copy of the head and an
 * 18-byte trailer, so the head can be recovered from either end. The tests store such bytes with
 * Put, open them and call ReadDataHead or UpDateDataHead; the defaults test encodes and decodes in
 * memory. The second argument of ReadDataHead selects repair: without it a mismatch fails the
 * open, with it the reader falls back step by step and reports the damage.
 */
#include "engine/tables/data_format.h"

#include <gtest/gtest.h>

#include "engine/base/exceptions.h"
#include "engine/tables/table_status.h"
#include "tests/engine/tables/tables_fixture.h"

namespace {

// A 52-byte head of format 1 built from the layout, check sum sealed.
std::string HeadBytes(uint32_t d, uint32_t surrogate) {
  // The check sum lies at byte 10, the head length at 14, the data size at 22, the surrogate at 40
  // and the records' check sum at 44. Later tests change bytes at these offsets, so a change of
  // layout must be carried over to them.
  std::string s = Header(4, 2) + U32(0) + U32(52) + U32(1) + U32(d) + U16(7) + U32(2) +
                  std::string("PASSWORD") + U32(surrogate) + U32(0xAABBCCDD) + U32(3);
  SealCRC(s, 10);
  return s;
}
// The trailer is the head's first 18 bytes, up to and including the head length, with a check sum
// of its own. From the file's end, that length tells where the head copy begins.
std::string TrailerOf(const std::string& head) {
  std::string t = head.substr(0, 18);
  SealCRC(t, 10);
  return t;
}
// A whole permanent part: head, area, head copy, trailer.
std::string FileBytes(const std::string& area, const std::string& head, const std::string& copy) {
  return head + area + copy + TrailerOf(copy);
}

// The same values as HeadBytes(6, 5), so an encoded sample can be compared with it byte for byte.
tDataHead Sample() {
  tDataHead h;
  h.DataSize = 6;
  h.RecLength = 7;
  h.Count = 2;
  std::memcpy(h.Pswd.bytes, "PASSWORD", 8);
  h.Surrogate = 5;
  h.RecordsCrc = 0xAABBCCDD;
  h.Changes = 3;
  return h;
}

using DataFileTest = TablesTest;

TEST_F(DataFileTest, UpdateWritesHeadCopyAndTrailerByteForByte) {
  // A longer file: the trailer must end up as its last bytes.
  Put("T.KDT", std::string(52, '\0') + "ABCDEF" + std::string(100, 'z'));
  tDBFile* f = Open("T.KDT");
  // The six area bytes stay in place, and the file shrinks from 158 bytes to 52 + 6 + 52 + 18 =
  // 128. Without the cut, old bytes would follow the trailer and a reader starting from the end
  // would miss it.
  UpDateDataHead(f, Sample());
  const std::string head = HeadBytes(6, 5);
  EXPECT_EQ(Get("T.KDT"), FileBytes("ABCDEF", head, head));

  tDataHead h;
  // Starts out true so that the read has to clear it.
  bool damaged = true;
  ASSERT_EQ(ReadDataHead(f, false, 7, h, damaged), 0);
  EXPECT_FALSE(damaged);
  EXPECT_EQ(h.Format, 1);
  EXPECT_EQ(h.DataSize, 6);
  EXPECT_EQ(h.RecLength, 7);
  EXPECT_EQ(h.Count, 2);
  EXPECT_EQ(h.Surrogate, 5u);
  EXPECT_EQ(h.RecordsCrc, 0xAABBCCDDu);
  EXPECT_EQ(h.Changes, 3);
  EXPECT_EQ(h.AreaStart, 52);
}

TEST_F(DataFileTest, UpdateRefusesHeadsItCannotWrite) {
  Put("T.KDT", "");
  tDBFile* f = Open("T.KDT");
  tDataHead h = Sample();
  h.Format = kDataFormatOld;
  EXPECT_THROW(UpDateDataHead(f, h), EKSCException);
  h.Format = kDataFormatDefaults;  // no defaults record
  EXPECT_THROW(UpDateDataHead(f, h), EKSCException);
}

TEST_F(DataFileTest, OldHeadsOpenWithTheirRecordArea) {
  // Version 1: 32 bytes without check sum, area to the end of the file.
  std::string v1 = Header(1, 2) + U16(10) + U32(100) + std::string("PASSWORD") + U32(101) + U32(0) +
                   std::string(1000, 'r');
  Put("V1.KDT", v1);
  tDataHead h;
  bool damaged = false;
  // This version stores no data size, so it comes from the file length: 1,032 - 32 = 1,000 bytes,
  // or 100 records of 10.
  ASSERT_EQ(ReadDataHead(Open("V1.KDT"), false, 10, h, damaged), 0);
  EXPECT_EQ(h.Format, kDataFormatOld);
  EXPECT_EQ(h.DataSize, 1000);
  EXPECT_EQ(h.AreaStart, 32);
  EXPECT_EQ(h.RecLength, 10);
  EXPECT_EQ(h.Count, 100);
  EXPECT_EQ(h.Surrogate, 101u);
  // The old head has no check sum: a count no table can hold is damage.
  std::string v1Bad = v1;
  // The count is at byte 12 in this layout; 0x80000000 is negative as an int32_t.
  v1Bad.replace(12, 4, U32(0x80000000));
  Put("V1B.KDT", v1Bad);
  EXPECT_EQ(ReadDataHead(Open("V1B.KDT"), false, 10, h, damaged), kKsDataDamaged);

  // Version 2: 44 bytes, area at 44.
  std::string v2 = Header(2, 2) + U32(0) + U32(44) + U32(1) + U32(4) + U16(7) + U32(1) +
                   std::string("PASSWORD") + U32(9);
  SealCRC(v2, 10);
  Put("V2.KDT", FileBytes("abcd", v2, v2));
  ASSERT_EQ(ReadDataHead(Open("V2.KDT"), false, 7, h, damaged), 0);
  EXPECT_EQ(h.AreaStart, 44);
  EXPECT_EQ(h.DataSize, 4);
  EXPECT_EQ(h.Surrogate, 9u);
}

TEST_F(DataFileTest, DamagedFilesFailTheOpen) {
  const std::string head = HeadBytes(6, 5);
  std::string badCrc = head;
  // Byte 45 lies in the records' check sum field. Flipping it after sealing makes the head's own
  // sum wrong and leaves its length and the trailer valid.
  badCrc[45] ^= 1;
  std::string hugeHead = head;
  hugeHead.replace(14, 4, U32(70000));
  // Sealed properly, so its sum is valid; what fails is the claim of 600 area bytes where six are
  // present.
  std::string areaPastEnd = HeadBytes(600, 5);
  struct Case {
    const char* what;
    std::string file;
    tKsStatus status;
  };
  // In "copy differs" both heads have valid sums and disagree in the surrogate alone, so the open
  // has to compare them and not just verify each one.
  const Case cases[] = {
      {"shorter than a prefix", head.substr(0, 10), kKsDataDamaged},
      {"not an engine file", "Kastor" + head.substr(6), kKsNotKestarFile},
      {"another kind", Header(4, 3) + head.substr(10), kKsWrongFileKind},
      {"version byte 0", Header(0, 2) + head.substr(10), kKsOutdatedVersion},
      {"major version 1", Header(4, 2, 1) + head.substr(10), kKsOutdatedVersion},
      {"head check sum", FileBytes("ABCDEF", badCrc, head), kKsDataDamaged},
      {"head length beyond the limit", FileBytes("ABCDEF", hugeHead, head), kKsDataDamaged},
      {"head length beyond the file", head.substr(0, 40), kKsDataDamaged},
      {"area beyond the file", FileBytes("ABCDEF", areaPastEnd, areaPastEnd), kKsDataDamaged},
      {"copy differs", FileBytes("ABCDEF", head, HeadBytes(6, 6)), kKsDataDamaged},
      {"copy check sum", FileBytes("ABCDEF", head, badCrc), kKsDataDamaged},
      {"no tail", head + "ABCDEF", kKsDataDamaged},
  };
  for (const Case& c : cases) {
    Put("T.KDT", c.file);
    tDBFile* f = Open("T.KDT");
    tDataHead h;
    bool damaged = false;
    EXPECT_EQ(ReadDataHead(f, false, 7, h, damaged), c.status) << c.what;
    // Each case reuses the same file name, so the handle is closed before the next Put replaces
    // the contents.
    Close(f);
  }
}

TEST_F(DataFileTest, RepairFallsBackToTheTailAndThenRebuilds) {
  const std::string head = HeadBytes(6, 5);
  tDataHead h;
  bool damaged = false;

  // A differing copy is accepted, the front head wins.
  Put("A.KDT", FileBytes("ABCDEF", head, HeadBytes(6, 6)));
  ASSERT_EQ(ReadDataHead(Open("A.KDT"), true, 7, h, damaged), 0);
  EXPECT_TRUE(damaged);
  // The surrogate tells which head was used: 5 stands in the front head, 6 in the tail copy.
  EXPECT_EQ(h.Surrogate, 5u);

  // A damaged front head: the tail copy serves.
  std::string bad = head;
  bad[45] ^= 1;
  Put("B.KDT", FileBytes("ABCDEF", bad, HeadBytes(6, 6)));
  ASSERT_EQ(ReadDataHead(Open("B.KDT"), true, 7, h, damaged), 0);
  EXPECT_TRUE(damaged);
  EXPECT_EQ(h.Surrogate, 6u);

  // Nothing usable: a rebuilt head over the whole file.
  Put("C.KDT", bad + std::string(200, 'x'));
  tDBFile* f = Open("C.KDT");
  ASSERT_EQ(ReadDataHead(f, true, 1000, h, damaged), 0);
  EXPECT_TRUE(damaged);
  EXPECT_EQ(h.Format, kDataFormatPlain);
  EXPECT_EQ(h.DataSize, 200);
  // Nothing in the file gives a reliable count, so it is set to the most records of this length
  // that an int32_t total allows: 2147483647 / 1000, truncated. The 200 bytes present do not limit
  // it.
  EXPECT_EQ(h.Count, 2147483);
  EXPECT_EQ(h.Changes, kRepairChanges);
  // With 10-byte records the same division gives 214,748,364, so the fixed upper limit takes over.
  ASSERT_EQ(ReadDataHead(f, true, 10, h, damaged), 0);
  EXPECT_EQ(h.Count, kRepairMaxRecords);
}

TEST_F(DataFileTest, DefaultsRecordIsEncipheredWithTheDataKey) {
  tDataHead h = Sample();
  h.Format = kDataFormatDefaults;
  // The explicit length is needed because the record begins with zero bytes, at which a plain C
  // string would end.
  h.Defaults = std::string("\0\0\0abcd", 7);
  h.Compressed = {0, 1, 0};
  std::string bytes;
  ASSERT_EQ(EncodeDataHead(h, bytes), 0);
  ASSERT_EQ(bytes.size(), 52u + 7 + 3);
  // The stored head length includes the variable part: 52 fixed bytes, 7 of defaults and 3 flags
  // make 62, which is also where the record area starts. Only the defaults are enciphered; the
  // flags after them stay readable.
  EXPECT_EQ(bytes.substr(14, 4), U32(62));
  EXPECT_NE(bytes.substr(52, 7), h.Defaults);
  EXPECT_EQ(bytes.substr(59), std::string("\0\1\0", 3));

  tDataHead back;
  ASSERT_EQ(DecodeDataHead(bytes.data(), static_cast<int32_t>(bytes.size()), back), 0);
  EXPECT_EQ(back.Defaults, h.Defaults);
  EXPECT_EQ(back.Compressed, h.Compressed);
  EXPECT_EQ(back.AreaStart, 62);

  // Without a data key the record is stored plain.
  h.Pswd = tPSWD{};
  ASSERT_EQ(EncodeDataHead(h, bytes), 0);
  EXPECT_EQ(bytes.substr(52, 7), h.Defaults);
}

}  // namespace
