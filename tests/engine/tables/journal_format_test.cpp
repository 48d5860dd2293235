#include "engine/tables/journal_format.h"

#include <gtest/gtest.h>

#include "engine/tables/table_status.h"
#include "tests/engine/tables/tables_fixture.h"

namespace {

TEST(JournalFormat, HeadsByteForByte) {
  DNUMHEAD dn;
  dn.Surrogate = 0x01020304;
  dn.Total = 0x123456;
  dn.Added = 2;
  dn.Deleted = 3;
  dn.Changed = 4;
  for (int i = 0; i < 6; ++i) dn.Trid.bytes[i] = static_cast<uint8_t>(0xA0 + i);
  char out[kJournalHeadSize];
  EncodeJournalHead(dn, out);
  const std::string expected = Header(1, 3) + U32(0x01020304) + U24(0x123456) + U24(2) + U24(3) +
                               U24(4) + "\xA0\xA1\xA2\xA3\xA4\xA5";
  EXPECT_EQ(std::string(out, 32), expected);
  DNUMHEAD back;
  ASSERT_EQ(DecodeJournalHead(expected.data(), back), 0);
  EXPECT_EQ(back.Total, 0x123456);
  EXPECT_EQ(back.EntryCount(), 9);
  EXPECT_EQ(back.Trid.bytes[5], 0xA5);

  tJournalRecHead dr;
  dr.RecLength = 27;
  std::memcpy(dr.Pswd.bytes, "PASSWORD", 8);
  EncodeRecordsHead(dr, out);
  const std::string rec = Header(1, 4) + U16(27) + "PASSWORD" + std::string(12, '\0');
  EXPECT_EQ(std::string(out, 32), rec);
  tJournalRecHead drBack;
  ASSERT_EQ(DecodeRecordsHead(rec.data(), drBack), 0);
  EXPECT_EQ(drBack.RecLength, 27);
  EXPECT_EQ(DecodeRecordsHead(expected.data(), drBack), -52);
}

TEST(JournalFormat, OpenChecks) {
  // N = 10, A = 2, X = 1, M = 1; record length 20.
  tPSWD pswd{};
  std::memcpy(pswd.bytes, "PASSWORD", 8);
  struct Case {
    const char* what;
    int32_t total;
    int64_t dnLength, drLength;
    uint16_t recLength;
    bool samePswd;
    tKsStatus status;
    int16_t kind;
  };
  const Case cases[] = {
      {"sound", 12, 32 + 24, 32 + 60, 20, true, 0, -1},
      {"T = N + A + 1", 13, 32 + 24, 32 + 60, 20, true, kKsJournalDamaged, 3},
      {"entries cut", 12, 32 + 23, 32 + 60, 20, true, kKsJournalDamaged, 3},
      {"record length", 12, 32 + 24, 32 + 60, 21, true, kKsFilesDisagree, 4},
      {"password", 12, 32 + 24, 32 + 60, 20, false, kKsFilesDisagree, 4},
      {"images cut", 12, 32 + 24, 32 + 59, 20, true, kKsJournalDamaged, 4},
  };
  for (const Case& c : cases) {
    DNUMHEAD dn;
    dn.Total = c.total;
    dn.Added = 2;
    dn.Deleted = 1;
    dn.Changed = 1;
    tJournalRecHead dr;
    dr.RecLength = c.recLength;
    if (c.samePswd) dr.Pswd = pswd;
    const tFileCheck r = CheckJournal(dn, c.dnLength, dr, c.drLength, 10, 20, pswd);
    EXPECT_EQ(r.Status, c.status) << c.what;
    EXPECT_EQ(r.Kind, c.kind) << c.what;
  }
}

using JournalFileTest = TablesTest;

TEST_F(JournalFileTest, CreateReadTruncate) {
  tPSWD pswd{};
  std::memcpy(pswd.bytes, "PASSWORD", 8);
  ASSERT_EQ(CreateJournal(Path("T.KDN"), Path("T.KDR"), 10, 11, 20, pswd), 0);
  EXPECT_EQ(Get("T.KDN"), Header(1, 3) + U32(11) + U24(10) + std::string(15, '\0'));
  EXPECT_EQ(Get("T.KDR"), Header(1, 4) + U16(20) + "PASSWORD" + std::string(12, '\0'));
  EXPECT_EQ(CreateJournal(Path("T.KDN"), Path("T.KDR"), 10, 11, 20, pswd), kKsJournalNotEmpty);

  // A stray .KDR alone also refuses, and leaves no .KDN behind.
  Put("U.KDR", "x");
  EXPECT_EQ(CreateJournal(Path("U.KDN"), Path("U.KDR"), 1, 1, 20, pswd), kKsJournalNotEmpty);
  EXPECT_EQ(amFileExists(Path("U.KDN")), 0);

  // A journal with content is emptied to its heads.
  DNUMHEAD dn;
  dn.Surrogate = 40;
  dn.Total = 12;
  dn.Added = 2;
  dn.Trid.bytes[0] = 7;
  char buf[kJournalHeadSize];
  EncodeJournalHead(dn, buf);
  Put("T.KDN", std::string(buf, 32) + std::string(12, 'e'));
  Put("T.KDR", Get("T.KDR") + std::string(40, 'r'));
  tDBFile* numbers = Open("T.KDN");
  tDBFile* records = Open("T.KDR");
  DNUMHEAD read;
  ASSERT_EQ(ReadJournalHead(numbers, true, read), 0);
  EXPECT_EQ(read.Surrogate, 40u);
  EXPECT_EQ(numbers->LockCount(), 0);
  ASSERT_EQ(TruncateJournal(numbers, records, 10, 11), 0);
  // Sealed (byte 6: 1 + 11 + 10), its copy of no counts in the .KDR.
  std::string emptied = Header(1, 3) + U32(11) + U24(10) + std::string(15, '\0');
  emptied[6] = 22;
  EXPECT_EQ(Get("T.KDN"), emptied);
  EXPECT_EQ(Get("T.KDR").size(), 32u);
  EXPECT_EQ(Get("T.KDR").substr(20), std::string(9, '\0') + "\x01" + std::string(2, '\0'));

  Put("S.KDN", Header(1, 3));
  EXPECT_EQ(ReadJournalHead(Open("S.KDN"), false, read), kKsJournalDamaged);
}

}  // namespace
