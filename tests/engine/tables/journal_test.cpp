// The journal at work: its state and positions, the write steps and what
// they leave in the files, validation, the journal wait, durability.
#include "engine/tables/journal.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "engine/base/ks_types.h"
#include "engine/io/os_code.h"
#include "engine/tables/table_status.h"
#include "platform/os/fault_fs.h"
#include "tests/engine/tables/journal_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

class JournalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(tm_->Start(), 0);
    ASSERT_EQ(Create("T", kOpenShared, h_), 0);
  }
  void TearDown() override {
    if (h_ != nullptr) amTableClose(h_);
  }
  std::string Path(const std::string& name) const { return dir_ / name; }
  tKsStatus Create(const std::string& name, uint32_t mode, tTabHandle& h) {
    return CreateSample(Path(name), h, mode);
  }
  tTab* T() { return *h_; }
  std::map<int32_t, std::string> Committed(DNUMHEAD* head = nullptr) {
    return CommittedRecords(Path("T"), PackSpecOf(*T()), head);
  }
  // The head on disk with `id` stamped on it, counts kept.
  void Stamp(const TRID& id) {
    std::string dn = FileBytes(Path("T.KDN"));
    dn.replace(26, 6, reinterpret_cast<const char*>(id.bytes), 6);
    std::fstream(Path("T.KDN"), std::ios::in | std::ios::out | std::ios::binary)
        .write(dn.data(), 32);
  }

  TempDir dir_;
  std::unique_ptr<TransContext> tm_ = std::make_unique<TransContext>(dir_.path(), "ST", 5, 1, 1);
  tTabHandle h_ = nullptr;
};

TEST(JournalStateTest, PositionsAndOrder) {
  tDiffState s;
  s.Total = 12;
  s.Added = 2;
  s.Deleted = 1;
  s.Changed = 3;
  EXPECT_EQ(amDNumPosFromState(s), 32 + 6 * 6);
  EXPECT_EQ(amDRecPosFromState(s, 31), 32 + 5 * 31);
  EXPECT_EQ(amRecPosFromState(s), 6);
  EXPECT_EQ(amNumPosFromState(s), 6);
  EXPECT_FALSE(IsLogEmpty(s));
  EXPECT_TRUE(IsLogEmpty(tDiffState()));
  struct Case {
    int32_t ta, ea, tb, eb;
    int sign;
  } cases[] = {{10, 3, 10, 5, -1},
               {10, 5, 10, 3, 1},
               {10, 4, 10, 4, 0},
               {9, 9, 10, 0, -1},
               {11, 0, 10, 9, 1}};
  for (const Case& c : cases) {
    tDiffState a, b;
    a.Total = c.ta;
    a.Changed = c.ea;
    b.Total = c.tb;
    b.Deleted = c.eb;
    EXPECT_EQ(CmpLogState(a, b), c.sign) << c.ta << "/" << c.ea << " " << c.tb << "/" << c.eb;
    EXPECT_EQ(CmpLogState(a, a), 0);
  }
}

// Adds, a change and a deletion, and the bytes they leave: entries, images
// (enciphered after the number) and the head's counts.
TEST_F(JournalTest, WritesLeaveEntriesImagesAndCountsInTheFiles) {
  std::string a = SampleRecord("Ivanov", 10), b = SampleRecord("Petrov", 20),
              c = SampleRecord("Sidorov", 30);
  for (std::string* r : {&a, &b, &c}) ASSERT_EQ(WriteRecord(T(), *r), 0);
  EXPECT_EQ(RecNumToPos(b.data()), 2);
  EXPECT_EQ(DecodeFixed32(b.data() + 3), 1u);  // the surrogate counter of its time
  std::string b2 = b;
  b2.replace(27, 4, U32(25));
  ASSERT_EQ(WriteRecord(T(), b2, tChangeKind::kChange), 0);
  std::string gone = SampleRecord("", 0);
  PosToRecNum(gone.data(), 1);
  ASSERT_EQ(WriteRecord(T(), gone, tChangeKind::kDelete), 0);

  const std::string dn = FileBytes(Path("T.KDN"));
  std::string head =
      Header(1, 3) + U32(3) + U24(3) + U24(3) + U24(1) + U24(1) + std::string(6, '\0');
  // Sealed: byte 6 is 1 + the sum of bytes 10-31 modulo 255.
  auto check = [](const std::string& bytes) {
    unsigned sum = 0;
    for (const char ch : bytes) sum += static_cast<uint8_t>(ch);
    return static_cast<char>(1 + sum % 255);
  };
  head[6] = check(head.substr(10));
  EXPECT_EQ(dn.substr(0, 32), head);
  EXPECT_EQ(dn.substr(32), U24(1) + U24(1) + U24(2) + U24(2) + U24(3) + U24(3) + U24(2) + U24(4) +
                               U24(1) + U24(0));
  const std::string dr = FileBytes(Path("T.KDR"));
  ASSERT_EQ(dr.size(), 32u + 4 * 31);
  // The counts' copy (A, X, M) with its check at offset 20.
  const std::string copy = U24(3) + U24(1) + U24(1);
  EXPECT_EQ(dr.substr(20, 12), copy + check(copy) + std::string(2, '\0'));
  // Image 4 is the change of record 2: its number plain, the rest
  // enciphered with the key of record 2.
  PASS key;
  tPSWD dk;
  amPreparePswd(dk, "DK");
  amInitPswd(dk, 2, 31, key);
  std::string plain = dr.substr(32 + 3 * 31, 31);
  amCryptData(plain.data() + 3, 3, 28, key);
  EXPECT_EQ(plain, b2);
  EXPECT_NE(dr.substr(32 + 3 * 31 + 3, 28), b2.substr(3));

  const auto records = Committed();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(SumOf(records.at(2)), 25);
  EXPECT_EQ(records.at(3), c);
  tDiffState s;
  ASSERT_EQ(amReadDiffHead(T(), s), 0);
  EXPECT_EQ(s.Table, T());
  EXPECT_EQ(s.Total, 3);
  EXPECT_EQ(s.Surrogate, 3u);
}

TEST_F(JournalTest, RecordsAreValidatedAndCanonised) {
  std::string nullName = U24(0) + U32(0) + "\xA0" + std::string(19, ' ') + U32(1);
  EXPECT_EQ(WriteRecord(T(), nullName), kKsBadKeyValue);  // NAME is indexed
  std::string nullSum = SampleRecord("Ivanov", -1);       // SUM is not: NULL is fine
  ASSERT_EQ(WriteRecord(T(), nullSum), 0);
  // Text after a zero byte goes.
  std::string zero = SampleRecord("AB", 1);
  zero[9] = '\0';
  zero[10] = 'X';
  ASSERT_EQ(WriteRecord(T(), zero), 0);
  EXPECT_EQ(zero.substr(7, 20), "AB" + std::string(18, ' '));
  // A change may not carry a surrogate value the table never gave.
  std::string forged = zero;
  forged.replace(3, 4, U32(7));
  EXPECT_EQ(WriteRecord(T(), forged, tChangeKind::kChange), kKsBadSurrogate);
  // Numbers outside 1..T are refused.
  std::string far = SampleRecord("Far", 1);
  PosToRecNum(far.data(), 3);
  EXPECT_EQ(WriteRecord(T(), far, tChangeKind::kChange), kKsBadOperand);
  EXPECT_EQ(WriteRecord(T(), far, tChangeKind::kDelete), kKsBadOperand);
  EXPECT_EQ(Committed().size(), 2u);
}

// A write refused by the unique check or failing on the disk leaves the
// counts; the next write takes the abandoned places.
TEST_F(JournalTest, FailedWritesLeaveTheCountsAndAreOverwritten) {
  std::string a = SampleRecord("Ivanov", 1);
  ASSERT_EQ(WriteRecord(T(), a), 0);
  int checked = 0;
  const tUniqueCheck refuse = [&](tTab&, const char* rec) {
    ++checked;
    EXPECT_EQ(RecNumToPos(rec), 2);
    return tKsStatus{-14};
  };
  std::string b = SampleRecord("Ivanov", 1);
  EXPECT_EQ(WriteRecord(T(), b, tChangeKind::kAdd, refuse), -14);
  EXPECT_EQ(checked, 1);
  amTableClose(h_);
  {
    os::FaultFileSystem faults;
    os::ScopedFileSystem scoped(&faults);
    ASSERT_EQ(amTableOpen(Path("T"), "RK", "WK", h_, kOpenShared), 0);
    faults.FailWrite(2, ENOSPC);  // the image goes, the entry fails
    std::string c = SampleRecord("Petrov", 2);
    EXPECT_EQ(WriteRecord(T(), c), kKsIOError);
    amTableClose(h_);
  }
  ASSERT_EQ(amTableOpen(Path("T"), "RK", "WK", h_, kOpenShared), 0);
  DNUMHEAD head;
  EXPECT_EQ(Committed(&head).size(), 1u);
  EXPECT_EQ(head.Total, 1);
  std::string d = SampleRecord("Sidorov", 3);
  ASSERT_EQ(WriteRecord(T(), d), 0);
  EXPECT_EQ(RecNumToPos(d.data()), 2);
  EXPECT_EQ(FileBytes(Path("T.KDR")).size(), 32u + 2 * 31);
  EXPECT_EQ(Committed().at(2), d);
}

TEST_F(JournalTest, WritesNeedRightsAndAllowedKinds) {
  struct Case {
    uint32_t mode;
    tChangeKind kind;
  } cases[] = {{kOpenShared | kOpenNoWrite, tChangeKind::kAdd},
               {kOpenShared | kOpenNoAdd, tChangeKind::kAdd},
               {kOpenShared | kOpenNoChange, tChangeKind::kChange},
               {kOpenShared | kOpenNoDelete, tChangeKind::kDelete}};
  std::string a = SampleRecord("Ivanov", 1);
  ASSERT_EQ(WriteRecord(T(), a), 0);
  amTableClose(h_);
  for (const Case& c : cases) {
    ASSERT_EQ(amTableOpen(Path("T"), "RK", "WK", h_, c.mode), 0);
    std::string r = a;
    EXPECT_EQ(WriteRecord(T(), r, c.kind), kKsForbidden) << c.mode;
    amTableClose(h_);
  }
}

// An exclusive table keeps its head in memory and writes it after each
// change; its journal can be emptied, but not made over an existing one.
TEST_F(JournalTest, ExclusiveTablesWriteTheirHeadAndEmptyTheirJournal) {
  amTableClose(h_);
  ASSERT_EQ(amTableOpen(Path("T"), "RK", "WK", h_, 0), 0);
  ASSERT_FALSE(T()->Shared());
  for (int i = 0; i < 2; ++i) {
    std::string r = SampleRecord("Guest", i);
    ASSERT_EQ(WriteRecord(T(), r), 0);
  }
  EXPECT_EQ(Committed().size(), 2u);
  EXPECT_EQ(amInitDiffPart(T()), kKsJournalNotEmpty);
  ASSERT_EQ(T()->TruncateLog(), 0);
  std::string emptied = Header(1, 3) + std::string(22, '\0');
  emptied[6] = 1;  // sealed: 1 + the sum of bytes 10-31
  EXPECT_EQ(FileBytes(Path("T.KDN")), emptied);
  EXPECT_EQ(FileBytes(Path("T.KDR")).size(), 32u);
  EXPECT_EQ(T()->JournalState().Total, 0);
  std::string r = SampleRecord("Guest", 7);
  ASSERT_EQ(WriteRecord(T(), r), 0);
  EXPECT_EQ(RecNumToPos(r.data()), 1);
}

// Another station's live stamp keeps a writer waiting until the timeout;
// the error record then names a lock conflict, not damage.
TEST_F(JournalTest, LiveStampTimesOutAsALockConflict) {
  Stamp(MakeTrid(3, amEstimateDeath(3600)));
  std::string a = SampleRecord("Ivanov", 1);
  EXPECT_EQ(WriteRecord(T(), a), kKsJournalDamaged);
  EXPECT_EQ(tm_->Error().Operation, kFileOpLock);
  EXPECT_EQ(tm_->Error().OsCode, kOsCodeLockViolation);
  EXPECT_EQ(tm_->Error().ErrorClass, kErrorClassBusy);
  // Readers are not held up.
  tDiffState s;
  EXPECT_EQ(amReadDiffHead(T(), s), 0);
}

// A stamp of a dead transaction that the log no longer lists is cleared by
// the writer that meets it; with a commit record, the counts from before
// the transaction come back first.
TEST_F(JournalTest, DeadStampsOutsideTheLogAreCleared) {
  std::string a = SampleRecord("Ivanov", 1);
  ASSERT_EQ(WriteRecord(T(), a), 0);
  const TRID dead = MakeTrid(1, amEstimateDeath(-10));
  Stamp(dead);
  std::string b = SampleRecord("Petrov", 2);
  ASSERT_EQ(WriteRecord(T(), b), 0);
  EXPECT_EQ(Committed().size(), 2u);

  // A commit that died half-way: the head carries counts the transaction
  // never committed, and its commit record the counts from before.
  DNUMHEAD before;
  Committed(&before);
  tCommitRecord record;
  record.Id = dead;
  record.Tables.push_back({T()->FullTabName(), before});
  std::ofstream(dir_ / "trans/" + CommitRecordName(dead), std::ios::binary)
      << EncodeCommitRecord(record);
  std::string c = SampleRecord("Sidorov", 3);
  ASSERT_EQ(WriteRecord(T(), c), 0);  // record 3, which the dead commit will claim
  std::string dn = FileBytes(Path("T.KDN"));
  std::string raised = dn.substr(0, 14) + U24(3) + U24(3) + dn.substr(20, 6) +
                       std::string(reinterpret_cast<const char*>(dead.bytes), 6);
  std::fstream(Path("T.KDN"), std::ios::in | std::ios::out | std::ios::binary)
      .write(raised.data(), 32);
  std::string d = SampleRecord("Smirnov", 4);
  ASSERT_EQ(WriteRecord(T(), d), 0);
  EXPECT_EQ(RecNumToPos(d.data()), 3);  // record 3 of the dead commit is gone
  EXPECT_FALSE(std::filesystem::exists(dir_ / "trans/" + CommitRecordName(dead)));
  const auto records = Committed();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records.at(3), d);
}

// Counts reach the disk only after what they cover: a crash at any write
// leaves a journal that opens and holds every record its head counts.
TEST_F(JournalTest, CrashAtEveryWriteLeavesCountsWithinWrittenData) {
  amTableClose(h_);
  tm_.reset();
  for (uint64_t nth = 1;; ++nth) {
    std::filesystem::remove_all(dir_ / "T.KDN");
    std::filesystem::remove_all(dir_ / "T.KDR");
    std::filesystem::remove_all(dir_ / "T.KSB");
    uint64_t done = 0;
    {
      TransContext tm(dir_.path(), "ST", 5, 1, 1);
      ASSERT_EQ(tm.Start(), 0);
      ASSERT_EQ(Create("T", kOpenShared, h_), 0);
      amTableClose(h_);
      os::FaultFileSystem faults;
      {
        os::ScopedFileSystem scoped(&faults);
        ASSERT_EQ(amTableOpen(Path("T"), "RK", "WK", h_, kOpenShared), 0);
        faults.FailWrite(nth, ENOSPC);
        for (int i = 0; i < 3; ++i) {
          std::string r = SampleRecord("Guest", i);
          if (WriteRecord(T(), r) != 0) break;
          ++done;
        }
        faults.SimulateCrash();
        amTableClose(h_);
      }
    }
    TransContext tm(dir_.path(), "ST", 5, 1, 1);
    ASSERT_EQ(tm.Start(), 0);
    ASSERT_EQ(amTableOpen(Path("T"), "RK", "WK", h_, kOpenShared), 0) << "write " << nth;
    const auto records = Committed();
    EXPECT_GE(records.size(), done) << "write " << nth;
    for (const auto& [number, rec] : records) EXPECT_EQ(SumOf(rec), number - 1);
    amTableClose(h_);
    if (done == 3) break;
  }
}

// A head write torn inside its sector (only its first bytes reach the disk,
// then the station dies) leaves a journal that every station opens: the
// counts come back from their copy in the .KDR, the records as before the
// write or after it, and the next write goes on from there.
TEST_F(JournalTest, TornHeadWritesLeaveAReadableJournal) {
  amTableClose(h_);
  tm_.reset();
  int torn = 0;
  for (const size_t keep : {size_t{7}, size_t{15}, size_t{21}, size_t{27}}) {
    for (uint64_t nth = 1;; ++nth) {
      for (const char* ext : {".KDN", ".KDR", ".KSB"}) std::filesystem::remove(Path("T") + ext);
      bool written = false;
      {
        TransContext tm(dir_.path(), "ST", 5, 1, 1);
        ASSERT_EQ(tm.Start(), 0);
        ASSERT_EQ(Create("T", kOpenShared, h_), 0);
        for (int i = 0; i < 40; ++i) {
          std::string r = SampleRecord("Before", i);
          ASSERT_EQ(WriteRecord(T(), r), 0);
        }
        amTableClose(h_);
        os::FaultFileSystem faults;
        {
          os::ScopedFileSystem scoped(&faults);
          ASSERT_EQ(amTableOpen(Path("T"), "RK", "WK", h_, kOpenShared), 0);
          faults.CutWrite(nth, keep, ENOSPC);
          tJournalUpdate update(T());
          ASSERT_EQ(update.Status(), 0);
          bool ok = true;
          for (int i = 0; i < 2 && ok; ++i) {
            std::string r = SampleRecord("After", 1000 + i);
            ok = amWriteChange(T(), r.data(), tChangeKind::kAdd, nullptr) == 0;
          }
          std::string changed = SampleRecord("Changed", 2000);
          PosToRecNum(changed.data(), 20);
          ok = ok && amWriteChange(T(), changed.data(), tChangeKind::kChange, nullptr) == 0;
          written = ok && update.Commit() == 0;
          amTableClose(h_);
        }
      }
      const std::string dn = FileBytes(Path("T.KDN"));
      ASSERT_GE(dn.size(), 32u);
      torn += JournalHeadTorn(dn.data()) ? 1 : 0;
      for (const uint32_t mode : {uint32_t{kOpenShared | kOpenNoWrite}, uint32_t{kOpenShared}}) {
        TransContext tm(dir_.path(), "OTHER", 5, 1, 1);
        ASSERT_EQ(tm.Start(), 0);
        ASSERT_EQ(amTableOpen(Path("T"), "RK", "WK", h_, mode), 0)
            << "cut after " << keep << " bytes, write " << nth;
        tDiffState s;
        ASSERT_EQ(amReadDiffHead(T(), s), 0);
        const bool after = s.Total == 42;
        EXPECT_TRUE(s.Total == 40 || after) << keep << " bytes, write " << nth << ": " << s.Total;
        EXPECT_EQ(s.Changed, after ? 1 : 0);
        if (written) EXPECT_TRUE(after);
        if (mode == kOpenShared) {
          // The writer's open mended the head on the disk.
          const auto records = Committed();
          ASSERT_EQ(records.size(), static_cast<size_t>(s.Total));
          EXPECT_EQ(SumOf(records.at(20)), after ? 2000 : 19);
          if (after) EXPECT_EQ(SumOf(records.at(42)), 1001);
          std::string r = SampleRecord("Next", 3000);
          EXPECT_EQ(WriteRecord(T(), r), 0);
          EXPECT_EQ(SumOf(Committed().at(s.Total + 1)), 3000);
          EXPECT_FALSE(JournalHeadTorn(FileBytes(Path("T.KDN")).data()));
        }
        amTableClose(h_);
      }
      if (written) break;
    }
  }
  EXPECT_GE(torn, 3);
}

}  // namespace
