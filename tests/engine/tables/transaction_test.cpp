// Transactions: the log's bytes, starting, committing and rolling back,
// clearing dead transactions, commit failures and crashes, and stations in
// real processes.
#include "engine/tables/transaction.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>

#include "engine/base/ks_context.h"
#include "engine/results/reader.h"
#include "engine/results/req_result.h"
#include "engine/tables/table_status.h"
#include "engine/tables/trans_id.h"
#include "platform/os/fault_fs.h"
#include "platform/os/wall_clock.h"
#include "tests/engine/tables/journal_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace {

std::string Id(const TRID& id) { return {reinterpret_cast<const char*>(id.bytes), 6}; }

TEST(TransLogFormat, LogBytesFollowTheLayout) {
  std::vector<tTransData> log(2);
  log[0].Station = "ST1";
  log[0].Id = MakeTrid(0, 0x01020304);
  log[0].AddTable("/db/B");
  log[0].AddTable("/db/A");
  log[0].AddTable("/db/A");
  log[1].Station = "ST2";
  log[1].Id = MakeTrid(1, 5);
  log[1].AddTable("/db2/C");
  const std::string expected =
      Header(1, 7) + U32(2) + U32(2) + std::string("/db\0/db2\0", 9) + std::string("ST1\0", 4) +
      Id(log[0].Id) + U32(2) + U32(0) + std::string("A\0", 2) + U32(0) + std::string("B\0", 2) +
      std::string("ST2\0", 4) + Id(log[1].Id) + U32(1) + U32(4) + std::string("C\0", 2);
  ASSERT_EQ(EncodeTransLog(log), expected);
  EXPECT_EQ(Id(log[0].Id), std::string("\0\0\x04\x03\x02\x01", 6));
  std::vector<tTransData> back;
  ASSERT_EQ(DecodeTransLog(expected, back), 0);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].Station, "ST1");
  EXPECT_EQ(back[0].Tables, (std::vector<std::string>{"/db/A", "/db/B"}));
  EXPECT_EQ(back[1].Id, log[1].Id);
  EXPECT_EQ(EncodeTransLog({}), Header(1, 7) + U32(0) + U32(0));

  struct Bad {
    std::string bytes;
    tKsStatus status;
  } bad[] = {
      {expected + "x", kKsTransLogDamaged},                           // last byte not 0
      {expected.substr(0, 41) + U32(9) + expected.substr(45), -105},  // no folder at 9
      {"Kestor" + expected.substr(6), -39},
      {Header(1, 3) + expected.substr(10), -52},
  };
  for (const Bad& b : bad) EXPECT_EQ(DecodeTransLog(b.bytes, back), b.status);
  // Cut anywhere, or with any byte changed: an error or a list, never more.
  for (size_t cut = 0; cut < expected.size(); ++cut) {
    EXPECT_NE(DecodeTransLog(expected.substr(0, cut), back), 0) << cut;
  }
  for (size_t at = 10; at < expected.size(); ++at) {
    for (const char b : {'\0', '\x01', '\xFF'}) {
      std::string s = expected;
      s[at] = b;
      if (DecodeTransLog(s, back) == 0) {
        EXPECT_LE(back.size(), s.size());
      }
    }
  }
}

TEST(TransLogFormat, CommitRecordsRoundTripAndTornOnesAreRefused) {
  tCommitRecord r;
  r.Id = MakeTrid(2, 77);
  DNUMHEAD h;
  h.Total = 5;
  h.Added = 5;
  r.Tables.push_back({"/db/A", h});
  r.Tables.push_back({"/db/B", DNUMHEAD()});
  EXPECT_EQ(CommitRecordName(r.Id), "02004D000000.TRC");
  const std::string bytes = EncodeCommitRecord(r);
  char head[32];
  EncodeJournalHead(h, head);
  EXPECT_EQ(bytes.substr(0, 20), Header(1, 7) + Id(r.Id) + U32(2));
  EXPECT_EQ(bytes.substr(20, 38), std::string(head, 32) + std::string("/db/A\0", 6));
  tCommitRecord back;
  ASSERT_TRUE(DecodeCommitRecord(bytes, back));
  ASSERT_EQ(back.Tables.size(), 2u);
  EXPECT_EQ(back.Tables[0].Saved.Total, 5);
  EXPECT_EQ(back.Tables[1].FullName, "/db/B");
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    EXPECT_FALSE(DecodeCommitRecord(bytes.substr(0, cut), back)) << cut;
  }
  for (size_t at = 0; at < bytes.size(); ++at) {
    std::string s = bytes;
    s[at] = static_cast<char>(s[at] ^ 0x40);
    EXPECT_FALSE(DecodeCommitRecord(s, back)) << at;
  }
}

class TransTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(tm_->Start(), 0);
    for (const char* name : {"T1", "T2"}) {
      tTabHandle h = nullptr;
      ASSERT_EQ(CreateSample(Path(name), h), 0);
      h_.push_back(h);
    }
  }
  void TearDown() override { CloseAll(); }
  void CloseAll() {
    for (tTabHandle& h : h_) {
      if (h != nullptr) amTableClose(h);
    }
    h_.clear();
  }
  void OpenAll(uint32_t mode = kOpenShared) {
    CloseAll();
    for (const char* name : {"T1", "T2"}) {
      tTabHandle h = nullptr;
      ASSERT_EQ(amTableOpen(Path(name), "RK", "WK", h, mode), 0);
      h_.push_back(h);
    }
  }
  // A new context for this process (the old one goes first: it clears the
  // thread's slot when it goes).
  void Restart(int32_t lifetime = 5) {
    CloseAll();
    tm_.reset();
    tm_ = std::make_unique<TransContext>(dir_.path(), "ST", lifetime, 1, 1);
  }
  // Fresh tables and log, a new context (lifetime 30), and one committed
  // record in each table (sums 1 and 2); the tables are left closed.
  void StartAgainWithOneRecordEach() {
    for (const char* ext : {".KSB", ".KDN", ".KDR"}) {
      std::filesystem::remove(dir_ / (std::string("T1") + ext));
      std::filesystem::remove(dir_ / (std::string("T2") + ext));
    }
    std::filesystem::remove_all(dir_ / "trans");
    Restart(30);
    SetUp();
    ASSERT_EQ(Write(0, "Before", 1), 0);
    ASSERT_EQ(Write(1, "Before", 2), 0);
    CloseAll();
  }
  // A new context with a transaction over both tables that wrote one
  // record into each (sums 3 and 4).
  void WriteBothInATransaction(int32_t lifetime, tTrans*& tr) {
    Restart(lifetime);
    ASSERT_EQ(tm_->Start(), 0);
    OpenAll();
    tTab* both[] = {T(0), T(1)};
    ASSERT_EQ(M().StartTrans(both, 2, tr), 0);
    ASSERT_EQ(Write(0, "In", 3), 0);
    ASSERT_EQ(Write(1, "In", 4), 0);
  }
  std::string Path(const std::string& name) const { return dir_ / name; }
  tTab* T(size_t i) { return *h_[i]; }
  tTableManager& M() { return tm_->Manager(); }
  std::map<int32_t, std::string> Committed(size_t i, DNUMHEAD* head = nullptr) {
    return CommittedRecords(Path(i == 0 ? "T1" : "T2"), PackSpecOf(*T(i)), head);
  }
  std::vector<tTransData> Log() {
    std::vector<tTransData> list;
    EXPECT_EQ(DecodeTransLog(FileBytes(dir_ / "trans/KESTAR.TRT"), list), 0);
    return list;
  }
  tKsStatus Write(size_t i, const std::string& name, int32_t sum) {
    std::string r = SampleRecord(name, sum);
    return WriteRecord(T(i), r);
  }

  TempDir dir_;
  std::unique_ptr<TransContext> tm_ = std::make_unique<TransContext>(dir_.path(), "ST", 5, 1, 1);
  std::vector<tTabHandle> h_;
};

TEST_F(TransTest, UncommittedWritesStayBehindTheCommittedEnd) {
  ASSERT_EQ(Write(0, "Before", 1), 0);
  tTrans* tr = nullptr;
  tTab* both[] = {T(0), T(1)};
  ASSERT_EQ(M().StartTrans(both, 2, tr), 0);
  ASSERT_NE(tr, nullptr);
  ASSERT_EQ(Log().size(), 1u);
  EXPECT_EQ(Log()[0].Tables, (std::vector<std::string>{T(0)->FullTabName(), T(1)->FullTabName()}));
  DNUMHEAD head;
  Committed(0, &head);
  EXPECT_EQ(head.Trid, tr->Id());
  ASSERT_EQ(Write(0, "In", 2), 0);
  ASSERT_EQ(Write(1, "In", 3), 0);
  // On disk: the committed counts; in this station's state: its own writes.
  EXPECT_EQ(Committed(0).size(), 1u);
  EXPECT_EQ(Committed(1).size(), 0u);
  tDiffState s;
  ASSERT_EQ(amReadDiffHead(T(0), s), 0);
  EXPECT_EQ(s.Total, 2);
  ASSERT_EQ(M().FinishTrans(tr, true), 0);
  EXPECT_EQ(tr, nullptr);
  EXPECT_EQ(Committed(0, &head).size(), 2u);
  EXPECT_TRUE(amIsTrIDEmpty(head.Trid));
  EXPECT_EQ(Committed(1).size(), 1u);
  EXPECT_TRUE(Log().empty());
  EXPECT_EQ(T(0)->State() & (kTabInTrans | kTabInterrupted), 0u);

  // A rollback puts the counts back; the next write takes the same places.
  ASSERT_EQ(M().StartTrans(both, 2, tr), 0);
  ASSERT_EQ(Write(0, "Lost", 4), 0);
  ASSERT_EQ(M().FinishTrans(tr, false), 0);
  EXPECT_EQ(Committed(0, &head).size(), 2u);
  EXPECT_TRUE(amIsTrIDEmpty(head.Trid));
  ASSERT_EQ(Write(0, "After", 5), 0);
  EXPECT_EQ(SumOf(Committed(0).at(3)), 5);
  EXPECT_TRUE(Log().empty());
}

TEST_F(TransTest, NumbersTablesAndRefusals) {
  tTrans* a = nullptr;
  tTrans* b = nullptr;
  tTab* t0 = T(0);
  tTab* t1 = T(1);
  ASSERT_EQ(M().StartTrans(&t0, 1, a), 0);
  ASSERT_EQ(M().StartTrans(&t1, 1, b), 0);
  EXPECT_EQ(TridNumber(a->Id()), 0);
  EXPECT_EQ(TridNumber(b->Id()), 1);
  // A table of another transaction.
  tTrans* c = nullptr;
  EXPECT_EQ(M().StartTrans(&t0, 1, c), kKsTableInTrans);
  EXPECT_EQ(c, nullptr);
  EXPECT_EQ(M().StartTrans(&t0, 1, b), kKsTableInTrans);
  ASSERT_EQ(M().FinishTrans(a, true), 0);
  ASSERT_EQ(M().StartTrans(&t0, 1, c), 0);
  EXPECT_EQ(TridNumber(c->Id()), 0);
  EXPECT_EQ(M().FinishTrans(b, true), 0);
  EXPECT_EQ(M().FinishTrans(c, true), 0);
  EXPECT_EQ(M().StartTrans(nullptr, 1, c), kKsBadOperand);
  EXPECT_EQ(M().StartTrans(&t0, 0, c), kKsBadOperand);
  EXPECT_EQ(M().FinishTrans(c, true), kKsBadOperand);

  // A table without write rights is left out.
  OpenAll();
  tTabHandle ro = h_[1];
  amTableClose(ro);
  ASSERT_EQ(amTableOpen(Path("T2"), "RK", "WK", h_[1], kOpenShared | kOpenNoWrite), 0);
  tTab* both[] = {T(0), T(1)};
  ASSERT_EQ(M().StartTrans(both, 2, a), 0);
  EXPECT_EQ(a->Tables(), std::vector<tTab*>{T(0)});
  EXPECT_EQ(T(1)->State() & kTabInTrans, 0u);
  EXPECT_EQ(M().FinishTrans(a, true), 0);
}

// A table the transaction never wrote costs its commit or rollback no
// sync: a transaction over both tables that wrote one syncs as one over that
// table alone, one that wrote none syncs nothing, and every stamp is gone.
TEST_F(TransTest, TablesNotWrittenCostTheCommitNoSync) {
  struct Case {
    int tables;
    int written;
    bool commit;
  };
  auto syncs = [&](const Case& c) {
    // Every file, the log's too, goes through the faults' file system.
    os::FaultFileSystem faults;
    os::ScopedFileSystem scoped(&faults);
    StartAgainWithOneRecordEach();
    OpenAll();
    tTab* both[] = {T(0), T(1)};
    tTrans* tr = nullptr;
    EXPECT_EQ(M().StartTrans(both, c.tables, tr), 0);
    for (int i = 0; i < c.written; ++i) EXPECT_EQ(Write(static_cast<size_t>(i), "In", 5 + i), 0);
    const uint64_t start = faults.SyncCount();
    EXPECT_EQ(M().FinishTrans(tr, c.commit), 0);
    const uint64_t n = faults.SyncCount() - start;
    for (size_t i : {0, 1}) {
      DNUMHEAD head;
      EXPECT_EQ(Committed(i, &head).size(), c.commit && static_cast<int>(i) < c.written ? 2u : 1u)
          << c.tables << " tables, " << c.written << " written, table " << i;
      EXPECT_TRUE(amIsTrIDEmpty(head.Trid)) << c.tables << " tables, table " << i;
    }
    EXPECT_TRUE(Log().empty());
    CloseAll();
    tm_.reset();  // before its file system goes
    return n;
  };
  EXPECT_EQ(syncs({2, 1, true}), syncs({1, 1, true}));
  EXPECT_EQ(syncs({2, 1, false}), syncs({1, 1, false}));
  EXPECT_EQ(syncs({2, 0, true}), 0u);
  EXPECT_EQ(syncs({2, 0, false}), 0u);
}

TEST(TransDisabled, CallsNeedTransactionsEnabled) {
  TempDir dir;
  TmContext tm(dir.path());
  ASSERT_EQ(tm.Activate(), 0);
  ASSERT_EQ(tm.Manager().Activate(), 0);
  tTrans* tr = nullptr;
  tTab* none = nullptr;
  EXPECT_EQ(tm.Manager().StartTrans(&none, 1, tr), kKsTransDisabled);
  EXPECT_EQ(tm.Manager().FinishTrans(tr, true), kKsTransDisabled);
  EXPECT_FALSE(std::filesystem::exists(dir / "TRANS"));
}

// A failure while writing the second table's counts leaves both tables as
// they were, and the next writes go on.
TEST_F(TransTest, CommitFailureOnTheSecondTableLeavesBoth) {
  ASSERT_EQ(Write(0, "Before", 1), 0);
  ASSERT_EQ(Write(1, "Before", 2), 0);
  CloseAll();
  tm_.reset();
  {
    os::FaultFileSystem faults;
    os::ScopedFileSystem scoped(&faults);
    tTrans* tr = nullptr;
    ASSERT_NO_FATAL_FAILURE(WriteBothInATransaction(5, tr));
    // Commit writes: the commit record, T1's head, T2's head ...
    faults.FailWrite(3, ENOSPC);
    EXPECT_EQ(M().FinishTrans(tr, true), kKsIOError);
    for (size_t i : {0, 1}) {
      DNUMHEAD head;
      EXPECT_EQ(Committed(i, &head).size(), 1u) << i;
      EXPECT_TRUE(amIsTrIDEmpty(head.Trid)) << i;
    }
    EXPECT_TRUE(Log().empty());
    ASSERT_EQ(Write(0, "After", 5), 0);
    EXPECT_EQ(SumOf(Committed(0).at(2)), 5);
    CloseAll();
    tm_.reset();
  }
  for (const auto& entry : std::filesystem::directory_iterator(dir_ / "trans")) {
    EXPECT_NE(entry.path().extension(), ".TRC");
  }
}

// A crash at any write of a commit leaves the whole transaction or none of
// it, once the station comes back.
TEST_F(TransTest, CrashAtEveryWriteOfACommitLeavesAllOrNothing) {
  CloseAll();
  tm_.reset();
  for (uint64_t nth = 1;; ++nth) {
    ASSERT_NO_FATAL_FAILURE(StartAgainWithOneRecordEach());
    tm_.reset();
    tKsStatus finished = kKsIOError;
    {
      os::FaultFileSystem faults;
      os::ScopedFileSystem scoped(&faults);
      tTrans* tr = nullptr;
      ASSERT_NO_FATAL_FAILURE(WriteBothInATransaction(30, tr));
      faults.FailWrite(nth, ENOSPC);
      finished = M().FinishTrans(tr, true);
      faults.SimulateCrash();
      CloseAll();
      tm_.reset();
    }
    Restart(30);
    ASSERT_EQ(tm_->Start(), 0);  // clears what the crashed station left
    OpenAll();
    const size_t n0 = Committed(0).size();
    const size_t n1 = Committed(1).size();
    EXPECT_EQ(n0, n1) << "write " << nth;
    if (finished == kKsOk) {
      EXPECT_EQ(n0, 2u) << "write " << nth;
    }
    for (size_t i : {0, 1}) {
      DNUMHEAD head;
      Committed(i, &head);
      EXPECT_TRUE(amIsTrIDEmpty(head.Trid)) << "write " << nth;
    }
    EXPECT_TRUE(Log().empty()) << "write " << nth;
    // The tables take writes again.
    EXPECT_EQ(Write(0, "Next", 9), 0) << "write " << nth;
    CloseAll();
    if (finished == kKsOk) break;
  }
}

TEST_F(TransTest, DamagedLogsFailCallsUntilTheNextActivation) {
  CloseAll();
  tm_.reset();
  const std::string log = dir_ / "trans/KESTAR.TRT";
  std::ofstream(log, std::ios::binary) << Header(1, 7) + U32(0) + U32(0) + "x";
  Restart();
  ASSERT_EQ(tm_->Activate(), 0);
  ASSERT_EQ(M().TransLog().Activate(), 0);  // the log alone: its header is fine
  OpenAll();
  tTrans* tr = nullptr;
  tTab* t0 = T(0);
  EXPECT_EQ(M().StartTrans(&t0, 1, tr), kKsTransLogDamaged);
  EXPECT_EQ(tr, nullptr);
  ASSERT_EQ(M().Activate(), 0);  // writes the empty list over it
  EXPECT_EQ(FileBytes(log), Header(1, 7) + U32(0) + U32(0));
  ASSERT_EQ(M().StartTrans(&t0, 1, tr), 0);
  ASSERT_EQ(M().FinishTrans(tr, true), 0);
  CloseAll();
  tm_.reset();
  // A log with a wrong header is made anew.
  std::ofstream(log, std::ios::binary) << Header(1, 3) + U32(0) + U32(0);
  Restart();
  ASSERT_EQ(tm_->Start(), 0);
  EXPECT_EQ(FileBytes(log), Header(1, 7) + U32(0) + U32(0));
}

// A station's failure, told on standard error with its error record.
int Failed(TransContext& tm, const char* what, tKsStatus st) {
  fprintf(stderr, "%s: %d, %s operation %d code %d\n", what, st, tm.Error().FileName.c_str(),
          tm.Error().Operation, tm.Error().OsCode);
  return 20;
}

// Runs `body` in a new process as station `station` of the database in
// `root`, with the tables T1 and T2 open; the exit code is body's.
int Station(const std::string& root, const std::string& station, int32_t lifetime,
            const std::function<int(TransContext&, std::vector<tTabHandle>&)>& body) {
  TransContext tm(root, station, lifetime, 30, 1);
  if (const tKsStatus st = tm.Start(); st != 0) return Failed(tm, "activation", st);
  std::vector<tTabHandle> h(2);
  if (amTableOpen(root + "/T1", "RK", "WK", h[0], kOpenShared) != 0 ||
      amTableOpen(root + "/T2", "RK", "WK", h[1], kOpenShared) != 0) {
    return 11;
  }
  const int rc = body(tm, h);
  for (tTabHandle& t : h) amTableClose(t);
  return rc;
}

// Four stations write 2,500 records each in transactions of 10 over two
// shared tables; every record arrives once, under a number of its own.
TEST_F(TransTest, FourStationsWriteInTransactions) {
  CloseAll();
  constexpr int kStations = 4;
  constexpr int kTransactions = 250;
  std::vector<std::unique_ptr<ChildProcess>> children;
  for (int s = 0; s < kStations; ++s) {
    children.push_back(std::make_unique<ChildProcess>([&, s] {
      return Station(dir_.path(), "W" + std::to_string(s), 60,
                     [&](TransContext& tm, std::vector<tTabHandle>& h) {
                       tTab* both[] = {*h[0], *h[1]};
                       for (int k = 0; k < kTransactions; ++k) {
                         tTrans* tr = nullptr;
                         tKsStatus st;
                         // Tables taken by another station: ask again a little later.
                         while ((st = tm.Manager().StartTrans(both, 2, tr)) == kKsTableInTrans) {
                           ::usleep(10000 + 5000 * s);
                         }
                         if (st != 0) return Failed(tm, "start", st);
                         for (int j = 0; j < 10; ++j) {
                           std::string r =
                               SampleRecord("W" + std::to_string(s), s * 100000 + k * 10 + j);
                           if (const tKsStatus w = WriteRecord(both[j % 2], r); w != 0) {
                             return Failed(tm, "write", w);
                           }
                         }
                         if ((st = tm.Manager().FinishTrans(tr, true)) != 0)
                           return Failed(tm, "commit", st);
                       }
                       return 0;
                     });
    }));
  }
  // Under the sanitizers and a loaded machine this takes a while.
  for (auto& c : children) EXPECT_EQ(c->Join(10 * ChildProcess::kDefaultTimeoutMs), 0);
  OpenAll();
  std::set<int32_t> sums;
  for (size_t i : {0, 1}) {
    DNUMHEAD head;
    const auto records = Committed(i, &head);
    EXPECT_EQ(head.Total, kStations * kTransactions * 5);
    EXPECT_EQ(head.EntryCount(), head.Total);  // each number written once
    EXPECT_EQ(records.size(), static_cast<size_t>(head.Total));
    for (const auto& [number, rec] : records) EXPECT_TRUE(sums.insert(SumOf(rec)).second);
  }
  EXPECT_EQ(sums.size(), static_cast<size_t>(kStations * kTransactions * 10));
  EXPECT_TRUE(Log().empty());
}

// Two stations write one table in transactions of that table alone (the
// commit outside the log lock): each sees the other's commits, and no
// reader ever finds part of a transaction counted.
TEST_F(TransTest, TwoStationsOnOneTableSeeWholeCommitsOnly) {
  CloseAll();
  constexpr int kTransactions = 60;
  constexpr int kPerTransaction = 5;
  std::vector<std::unique_ptr<ChildProcess>> children;
  for (int s = 0; s < 2; ++s) {
    children.push_back(std::make_unique<ChildProcess>([&, s] {
      return Station(dir_.path(), "W" + std::to_string(s), 60,
                     [&](TransContext& tm, std::vector<tTabHandle>& h) {
                       tTab* t = *h[0];
                       for (int k = 0; k < kTransactions; ++k) {
                         tTrans* tr = nullptr;
                         tKsStatus st;
                         while ((st = tm.Manager().StartTrans(&t, 1, tr)) == kKsTableInTrans) {
                           ::usleep(2000);
                         }
                         if (st != 0) return Failed(tm, "start", st);
                         for (int j = 0; j < kPerTransaction; ++j) {
                           std::string r = SampleRecord("W", s * 100000 + k * 10 + j);
                           if ((st = WriteRecord(t, r)) != 0) return Failed(tm, "write", st);
                         }
                         if ((st = tm.Manager().FinishTrans(tr, true)) != 0) {
                           return Failed(tm, "finish", st);
                         }
                         tDiffState seen;
                         if ((st = amReadDiffHead(t, seen)) != 0) return Failed(tm, "read", st);
                         if (seen.Total % kPerTransaction != 0) return 20;
                       }
                       // The other station's commits arrive, whole.
                       for (int wait = 0; wait < 3000; ++wait) {
                         tDiffState seen;
                         if (amReadDiffHead(t, seen) != 0) return 22;
                         if (seen.Total % kPerTransaction != 0) return 20;
                         if (seen.Total == 2 * kTransactions * kPerTransaction) return 0;
                         ::usleep(10000);
                       }
                       return 21;
                     });
    }));
  }
  for (auto& c : children) EXPECT_EQ(c->Join(10 * ChildProcess::kDefaultTimeoutMs), 0);
  OpenAll();
  DNUMHEAD head;
  const auto records = Committed(0, &head);
  EXPECT_EQ(records.size(), static_cast<size_t>(2 * kTransactions * kPerTransaction));
  EXPECT_TRUE(amIsTrIDEmpty(head.Trid));
  EXPECT_TRUE(Log().empty());
}

// Journal images this station read or wrote are kept in memory; one it
// rolled back is forgotten, so that after another station committed a
// record at its position, reading that image gives the other station's
// record.
TEST_F(TransTest, ImageRolledBackHereAndCommittedByAnotherStationIsReadAgain) {
  ASSERT_EQ(Write(0, "Before", 1), 0);
  tTab* t = T(0);
  tTrans* tr = nullptr;
  ASSERT_EQ(M().StartTrans(&t, 1, tr), 0);
  ASSERT_EQ(Write(0, "Mine", 5), 0);
  std::string rec(static_cast<size_t>(t->RecordLength()), '\0');
  ASSERT_EQ(tRReader::ReadVersion(*t, 2 | kJournalHandle, rec.data()), 0);
  EXPECT_EQ(SumOf(rec), 5);
  ASSERT_EQ(M().FinishTrans(tr, false), 0);
  ChildProcess other([&] {
    return Station(dir_.path(), "W", 30, [](TransContext& tm, std::vector<tTabHandle>& h) {
      std::string r = SampleRecord("Theirs", 7);
      const tKsStatus st = WriteRecord(*h[0], r);
      return st == 0 ? 0 : Failed(tm, "write", st);
    });
  });
  ASSERT_EQ(other.Join(), 0);
  tDiffState seen;
  ASSERT_EQ(amReadDiffHead(t, seen), 0);
  ASSERT_EQ(seen.ImageCount(), 2);
  for (int again = 0; again < 2; ++again) {
    ASSERT_EQ(tRReader::ReadVersion(*t, 2 | kJournalHandle, rec.data()), 0);
    EXPECT_EQ(SumOf(rec), 7) << "read " << again;
  }
}

// A station killed inside a transaction holds its tables until its lifetime
// ends; then a writer of another station clears it and goes on, and the
// log forgets it.
TEST_F(TransTest, KilledStationIsClearedAfterItsLifetime) {
  ASSERT_EQ(Write(0, "Before", 1), 0);
  CloseAll();
  ChildProcess victim([&](ChildProcess& self) {
    return Station(dir_.path(), "DEAD", 2, [&](TransContext& tm, std::vector<tTabHandle>& h) {
      tTab* both[] = {*h[0], *h[1]};
      tTrans* tr = nullptr;
      if (tm.Manager().StartTrans(both, 2, tr) != 0) return 1;
      std::string r = SampleRecord("Lost", 2);
      if (WriteRecord(both[0], r) != 0) return 2;
      self.Ready();
      ::kill(::getpid(), SIGKILL);
      return 3;
    });
  });
  ASSERT_TRUE(victim.WaitReady());
  EXPECT_EQ(victim.Join(), 128 + SIGKILL);
  ASSERT_EQ(Log().size(), 1u);
  ChildProcess other([&] {
    return Station(dir_.path(), "LIVE", 5, [&](TransContext&, std::vector<tTabHandle>& h) {
      std::string r = SampleRecord("Live", 3);
      return WriteRecord(*h[0], r);
    });
  });
  EXPECT_EQ(other.Join(), 0);
  EXPECT_TRUE(Log().empty());
  OpenAll();
  const auto records = Committed(0);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(SumOf(records.at(2)), 3);
  tTrans* tr = nullptr;
  tTab* both[] = {T(0), T(1)};
  ASSERT_EQ(M().StartTrans(both, 2, tr), 0);
  EXPECT_EQ(M().FinishTrans(tr, true), 0);
}

// A station killed before any file change of its commit (a write, a sync,
// the commit record made or removed) leaves each table as it was before the
// transaction or as after it, for one record in one table as for many in
// two, and the same station coming back clears what it left.
TEST_F(TransTest, KilledBeforeEachFileChangeOfACommitLeavesAllOrNothing) {
  struct Case {
    int tables;
    int records;
  } cases[] = {{1, 1}, {2, 40}, {2, 1}};  // the last leaves T2 unwritten
  int kills = 0;
  CloseAll();
  for (const Case& c : cases) {
    for (uint64_t nth = 1;; ++nth) {
      ASSERT_NO_FATAL_FAILURE(StartAgainWithOneRecordEach());
      ChildProcess victim([&] {
        // Every file of the station goes through the faults' file system.
        os::FaultFileSystem faults;
        os::ScopedFileSystem scoped(&faults);
        return Station(dir_.path(), "ST", 30, [&](TransContext& tm, std::vector<tTabHandle>& h) {
          tTab* both[] = {*h[0], *h[1]};
          tTrans* tr = nullptr;
          if (tm.Manager().StartTrans(both, c.tables, tr) != 0) return 1;
          for (int k = 0; k < c.records; ++k) {
            std::string r = SampleRecord("In", 100 + k);
            if (WriteRecord(both[k % c.tables], r) != 0) return 2;
          }
          faults.BeforeChange(nth, [] { ::kill(::getpid(), SIGKILL); });
          return tm.Manager().FinishTrans(tr, true) == 0 ? 0 : 3;
        });
      });
      const int rc = victim.Join();
      kills += rc == 128 + SIGKILL ? 1 : 0;
      ASSERT_TRUE(rc == 0 || rc == 128 + SIGKILL) << "change " << nth << ": " << rc;
      Restart(30);
      ASSERT_EQ(tm_->Start(), 0);
      OpenAll();
      const size_t after0 = 1 + static_cast<size_t>((c.records + c.tables - 1) / c.tables);
      const size_t after1 = c.tables == 2 ? 1 + static_cast<size_t>(c.records / 2) : 1;
      const size_t n0 = Committed(0).size();
      const size_t n1 = Committed(1).size();
      const bool before = n0 == 1 && n1 == 1;
      EXPECT_TRUE(before || (n0 == after0 && n1 == after1))
          << c.records << " records, change " << nth << ": " << n0 << " and " << n1;
      if (rc == 0) {
        EXPECT_FALSE(before) << c.records << " records";
      }
      for (size_t i : {0, 1}) {
        DNUMHEAD head;
        Committed(i, &head);
        EXPECT_TRUE(amIsTrIDEmpty(head.Trid)) << "change " << nth;
      }
      EXPECT_TRUE(Log().empty()) << "change " << nth;
      EXPECT_EQ(Write(0, "Next", 9), 0) << "change " << nth;
      EXPECT_EQ(SumOf(Committed(0).rbegin()->second), 9) << "change " << nth;
      CloseAll();
      if (rc == 0) break;
    }
  }
  // Each commit has images, entries, syncs and heads to be killed before.
  EXPECT_GE(kills, 8);
}

// A writer killed before each file change of a commit over four tables (its
// syncs among them): a station that only reads, started afterwards while
// the dead transaction is still within its lifetime, finds the new record
// in all four tables or in none.
TEST_F(TransTest, AReaderAfterAKilledFourTableCommitSeesAllOrNothing) {
  const std::vector<std::string> names = {"Q1", "Q2", "Q3", "Q4"};
  constexpr int kAll = 0xF;
  int kills = 0;
  int partOfTheWay = 0;  // kills after which the reader saw the new records
  CloseAll();
  for (uint64_t nth = 1;; ++nth) {
    std::filesystem::remove_all(dir_ / "trans");
    for (const std::string& name : names) {
      for (const char* ext : {".KSB", ".KDN", ".KDR"}) std::filesystem::remove(Path(name + ext));
    }
    Restart(60);
    ASSERT_EQ(tm_->Start(), 0);
    for (const std::string& name : names) {
      tTabHandle h = nullptr;
      ASSERT_EQ(CreateSample(Path(name), h), 0);
      std::string r = SampleRecord("Before", 1);
      ASSERT_EQ(WriteRecord(*h, r), 0);
      ASSERT_EQ(amTableClose(h), 0);
    }
    tm_.reset();
    auto open = [&](TransContext& tm, std::vector<tTabHandle>& h, uint32_t mode) {
      (void)tm;
      h.assign(names.size(), nullptr);
      for (size_t i = 0; i < names.size(); ++i) {
        if (amTableOpen(Path(names[i]), "RK", "WK", h[i], mode) != 0) return false;
      }
      return true;
    };
    ChildProcess writer([&] {
      os::FaultFileSystem faults;
      os::ScopedFileSystem scoped(&faults);
      TransContext tm(dir_.path(), "W", 60, 30, 1);
      if (tm.Start() != 0) return 10;
      std::vector<tTabHandle> h;
      if (!open(tm, h, kOpenShared)) return 11;
      std::vector<tTab*> tables;
      for (tTabHandle t : h) tables.push_back(*t);
      tTrans* tr = nullptr;
      if (tm.Manager().StartTrans(tables.data(), 4, tr) != 0) return 1;
      for (size_t i = 0; i < tables.size(); ++i) {
        std::string r = SampleRecord("In", 10 + static_cast<int32_t>(i));
        if (WriteRecord(tables[i], r) != 0) return 2;
      }
      faults.BeforeChange(nth, [] { ::kill(::getpid(), SIGKILL); });
      return tm.Manager().FinishTrans(tr, true) == 0 ? 0 : 3;
    });
    const int rc = writer.Join();
    ASSERT_TRUE(rc == 0 || rc == 128 + SIGKILL) << "change " << nth << ": " << rc;
    kills += rc == 128 + SIGKILL ? 1 : 0;
    ChildProcess reader([&] {
      TransContext tm(dir_.path(), "R", 60, 30, 1);
      if (tm.Start() != 0) return 100;
      std::vector<tTabHandle> h;
      if (!open(tm, h, kOpenShared | kOpenNoWrite)) return 101;
      int seen = 0;
      for (size_t i = 0; i < h.size(); ++i) {
        tDiffState s;
        if (amReadDiffHead(*h[i], s) != 0) return 102;
        if (s.Total == 2) seen |= 1 << i;
        if (s.Total != 1 && s.Total != 2) return 103;
      }
      for (tTabHandle& t : h) amTableClose(t);
      return seen;
    });
    const int seen = reader.Join();
    EXPECT_TRUE(seen == 0 || seen == kAll) << "change " << nth << ": tables seen " << seen;
    if (rc == 0) {
      EXPECT_EQ(seen, kAll);
      break;
    }
    partOfTheWay += seen == kAll ? 1 : 0;
  }
  // Killed in the first pass (four heads), at the commit point and in the
  // second pass, among the other changes.
  EXPECT_GE(kills, 10);
  EXPECT_GE(partOfTheWay, 1);
}

// A first-pass head torn on its way to the disk over the head from before
// (which a power cut may have kept without the stamp that the start wrote),
// with the entries it counts on the disk or lost: a station that only reads
// takes the counts from before in both tables, and the writer's next start
// clears the transaction and goes on from them.
TEST_F(TransTest, ATornFirstPassHeadReadsAsTheCountsFromBefore) {
  CloseAll();
  const std::filesystem::path saved = dir_ / "saved";
  std::string before;  // T1.KDN as the commit found it
  for (uint64_t nth = 1;; ++nth) {
    ASSERT_LT(nth, 200u) << "no first-pass head written";
    ASSERT_NO_FATAL_FAILURE(StartAgainWithOneRecordEach());
    before = FileBytes(Path("T1.KDN"));
    tm_.reset();
    ChildProcess victim([&] {
      os::FaultFileSystem faults;
      os::ScopedFileSystem scoped(&faults);
      return Station(dir_.path(), "ST", 30, [&](TransContext& tm, std::vector<tTabHandle>& h) {
        tTab* both[] = {*h[0], *h[1]};
        tTrans* tr = nullptr;
        if (tm.Manager().StartTrans(both, 2, tr) != 0) return 1;
        for (int32_t sum : {3, 4}) {
          std::string r = SampleRecord("In", sum);
          if (WriteRecord(both[sum - 3], r) != 0) return 2;
        }
        faults.BeforeChange(nth, [] { ::kill(::getpid(), SIGKILL); });
        return tm.Manager().FinishTrans(tr, true) == 0 ? 0 : 3;
      });
    });
    ASSERT_EQ(victim.Join(), 128 + SIGKILL) << "change " << nth;
    DNUMHEAD head;
    const std::string dn = FileBytes(Path("T1.KDN"));
    ASSERT_EQ(DecodeJournalHead(dn.data(), head), 0);
    bool record = false;
    for (const auto& e : std::filesystem::directory_iterator(dir_ / "trans")) {
      record = record || e.path().extension() == ".TRC";
    }
    if (head.Total == 2 && !amIsTrIDEmpty(head.Trid) && record) break;
  }
  std::filesystem::create_directories(saved);
  for (const auto& e : std::filesystem::directory_iterator(dir_.path())) {
    if (e.path() != saved)
      std::filesystem::copy(e.path(), saved / e.path().filename(),
                            std::filesystem::copy_options::recursive);
  }
  const std::string after = FileBytes(saved / "T1.KDN");
  for (const size_t keep :
       {size_t{7}, size_t{15}, size_t{21}, size_t{27}, size_t{29}, kJournalHeadSize}) {
    for (const bool entriesLost : {false, true}) {
      const std::string where =
          std::to_string(keep) + " bytes" + (entriesLost ? ", no entries" : "");
      for (const auto& e : std::filesystem::directory_iterator(saved)) {
        std::filesystem::copy(e.path(), dir_ / e.path().filename(),
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
      }
      std::string torn = after.substr(0, keep) + before.substr(keep, kJournalHeadSize - keep);
      torn += entriesLost ? before.substr(kJournalHeadSize) : after.substr(kJournalHeadSize);
      {
        std::ofstream out(Path("T1.KDN"), std::ios::binary | std::ios::trunc);
        out << torn;
      }
      {
        TransContext reader(dir_.path(), "R", 30, 30, 1);
        ASSERT_EQ(reader.Start(), 0);
        for (const char* name : {"T1", "T2"}) {
          tTabHandle h = nullptr;
          ASSERT_EQ(amTableOpen(Path(name), "RK", "WK", h, kOpenShared | kOpenNoWrite), 0)
              << name << ", " << where;
          tDiffState s;
          EXPECT_EQ(amReadDiffHead(*h, s), 0) << name << ", " << where;
          EXPECT_EQ(s.Total, 1) << name << ", " << where;
          amTableClose(h);
        }
      }
      Restart(30);
      ASSERT_EQ(tm_->Start(), 0) << where;
      OpenAll();
      EXPECT_EQ(Committed(0).size(), 1u) << where;
      EXPECT_EQ(Committed(1).size(), 1u) << where;
      EXPECT_EQ(Write(0, "Next", 9), 0) << where;
      EXPECT_EQ(SumOf(Committed(0).rbegin()->second), 9) << where;
      EXPECT_EQ(Committed(0).size(), 2u) << where;
      CloseAll();
      tm_.reset();
    }
  }
}

// The local time a deadline is compared with is kept for one second of the
// wall clock: moving the clock within the second keeps it, past the second
// moves it, and a deadline that passed is seen at once.
TEST_F(TransTest, DeadlinesFollowTheWallClockSecondBySecond) {
  ASSERT_NE(KsThreadContext(), nullptr);
  os::ManualWallClock clock(int64_t{1700000000} * 1000000000);
  clock.permitted = true;
  os::ScopedWallClock scoped(&clock);
  const uint32_t now = amEstimateDeath(0);
  const TRID id = MakeTrid(1, amEstimateDeath(2));
  EXPECT_FALSE(amIsNeedRoll(id));
  clock.Set(clock.Peek() + 900000000);
  EXPECT_EQ(amEstimateDeath(0), now);
  clock.Set(clock.Peek() + 2100000000);
  EXPECT_EQ(amEstimateDeath(0), now + 3);
  EXPECT_TRUE(amIsNeedRoll(id));
  clock.Set(clock.Peek() - 3000000000);
  EXPECT_EQ(amEstimateDeath(0), now) << "a clock set back";
  EXPECT_FALSE(amIsNeedRoll(id));
}

// A transaction that outlives its deadline is cleared by another station,
// which then writes; its own commit gets -71 and rolls back nothing over
// the other station's write.
TEST_F(TransTest, ExpiredTransactionCannotCommitOverOthersWrites) {
  Restart(1);
  ASSERT_EQ(tm_->Start(), 0);
  OpenAll();
  tTrans* tr = nullptr;
  tTab* both[] = {T(0), T(1)};
  ASSERT_EQ(M().StartTrans(both, 2, tr), 0);
  ASSERT_EQ(Write(0, "Mine", 1), 0);
  ::sleep(2);
  ChildProcess other([&] {
    return Station(dir_.path(), "OTHER", 5, [&](TransContext&, std::vector<tTabHandle>& h) {
      std::string r = SampleRecord("Theirs", 2);
      return WriteRecord(*h[0], r);
    });
  });
  EXPECT_EQ(other.Join(), 0);
  EXPECT_EQ(Write(1, "Mine", 3), kKsTransInterrupted);
  EXPECT_EQ(M().FinishTrans(tr, true), kKsTransInterrupted);
  const auto records = Committed(0);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(SumOf(records.at(1)), 2);
  EXPECT_EQ(Write(0, "Mine", 4), 0);
  EXPECT_EQ(Committed(0).size(), 2u);
}

// A station killed before each file change of a commit over two tables;
// another station, whose clock says the transaction's deadline has passed,
// then writes both tables and so clears it as dead. What a station that
// only reads took for committed before the clearing is what it finds after:
// a commit killed past its commit point (and before its stamps went) is
// never rolled back, one killed before it leaves nothing.
TEST_F(TransTest, ADeadCommitClearedByAnotherStationKeepsWhatWasCommitted) {
  CloseAll();
  // Which of the transaction's records (sum 3 in T1: 1, sum 4 in T2: 2) a
  // station that only reads finds, and whether it finds the other
  // station's (sums 7 and 8: 4).
  const auto read = [&] {
    ChildProcess reader([&] {
      TransContext tm(dir_.path(), "R", 30, 1, 1);
      if (tm.Start() != 0) return 100;
      std::vector<tTabHandle> h(2);
      int found = 0;
      int theirs = 0;
      for (int i = 0; i < 2; ++i) {
        tDiffState counts;
        if (amTableOpen(Path(i == 0 ? "T1" : "T2"), "RK", "WK", h[i], kOpenShared | kOpenNoWrite) !=
                0 ||
            amReadDiffHead(*h[i], counts) != 0) {
          return 101;
        }
        for (const auto& [number, rec] :
             CommittedRecords(Path(i == 0 ? "T1" : "T2"), PackSpecOf(**h[i]), nullptr, &counts)) {
          if (SumOf(rec) == 3 + i) found |= 1 << i;
          if (SumOf(rec) == 7 + i) ++theirs;
        }
        amTableClose(h[i]);
      }
      return found | (theirs == 2 ? 4 : 0);
    });
    return reader.Join();
  };
  int kills = 0;
  int killedCommitted = 0;  // kills after the commit point
  for (uint64_t nth = 1;; ++nth) {
    ASSERT_NO_FATAL_FAILURE(StartAgainWithOneRecordEach());
    tm_.reset();
    ChildProcess victim([&] {
      os::FaultFileSystem faults;
      os::ScopedFileSystem scoped(&faults);
      return Station(dir_.path(), "ST", 30, [&](TransContext& tm, std::vector<tTabHandle>& h) {
        tTab* both[] = {*h[0], *h[1]};
        tTrans* tr = nullptr;
        if (tm.Manager().StartTrans(both, 2, tr) != 0) return 1;
        for (int i = 0; i < 2; ++i) {
          std::string r = SampleRecord("In", 3 + i);
          if (WriteRecord(both[i], r) != 0) return 2;
        }
        faults.BeforeChange(nth, [] { ::kill(::getpid(), SIGKILL); });
        return tm.Manager().FinishTrans(tr, true) == 0 ? 0 : 3;
      });
    });
    const int rc = victim.Join();
    ASSERT_TRUE(rc == 0 || rc == 128 + SIGKILL) << "change " << nth << ": " << rc;
    kills += rc == 128 + SIGKILL ? 1 : 0;
    const int before = read();
    ASSERT_TRUE(before == 0 || before == 3) << "change " << nth << ": " << before;
    if (rc == 0) {
      EXPECT_EQ(before, 3);
    }
    if (rc != 0 && before == 3) ++killedCommitted;
    ChildProcess other([&] {
      os::ManualWallClock clock(os::CurrentWallClock()->NowNs() + int64_t{3600} * 1000000000);
      os::ScopedWallClock late(&clock);
      return Station(dir_.path(), "LIVE", 30, [&](TransContext&, std::vector<tTabHandle>& h) {
        for (int i = 0; i < 2; ++i) {
          std::string r = SampleRecord("Theirs", 7 + i);
          if (const tKsStatus st = WriteRecord(*h[i], r); st != 0) return 10 + i;
        }
        return 0;
      });
    });
    ASSERT_EQ(other.Join(), 0) << "change " << nth;
    EXPECT_EQ(read(), before | 4) << "killed before change " << nth << " of the commit";
    if (rc == 0) break;
  }
  EXPECT_GE(kills, 8);
  EXPECT_GE(killedCommitted, 2);
}

// Names durable only with their folder's sync: a commit over two tables
// fails after its commit record and is rolled back; in the same second
// (so under the same id) a commit over T1 is acknowledged, and the next one
// on T1 is cut by a power cut before each change. The rolled-back record
// must not come back with the log's entry and put T1's counts from before it
// over the acknowledged record.
TEST_F(TransTest, ARolledBackCommitRecordDoesNotComeBackAfterAPowerCut) {
  constexpr int kCutExit = 77;
  CloseAll();
  int cuts = 0;
  for (uint64_t nth = 1;; ++nth) {
    ASSERT_NO_FATAL_FAILURE(StartAgainWithOneRecordEach());
    tm_.reset();
    ChildProcess station([&] {
      os::ManualWallClock clock(os::CurrentWallClock()->NowNs());
      os::ScopedWallClock pinned(&clock);
      os::FaultFileSystem faults;
      os::ScopedFileSystem scoped(&faults);
      faults.DropUnsyncedEntries(true);
      return Station(dir_.path(), "ST", 30, [&](TransContext& tm, std::vector<tTabHandle>& h) {
        tTab* both[] = {*h[0], *h[1]};
        tTrans* tr = nullptr;
        if (tm.Manager().StartTrans(both, 2, tr) != 0) return 1;
        for (tTab* t : both) {
          std::string r = SampleRecord("Lost", 3);
          if (WriteRecord(t, r) != 0) return 2;
        }
        faults.FailWrite(2, ENOSPC);  // the first write after the record
        if (tm.Manager().FinishTrans(tr, true) == 0) return 3;
        const TRID first = MakeTrid(0, amEstimateDeath(30));
        for (const int32_t sum : {5, 6}) {
          if (tm.Manager().StartTrans(both, 1, tr) != 0) return 4;
          if (!(tr->Id() == first)) return 5;  // the premise: ids repeat in a second
          std::string r = SampleRecord(sum == 5 ? "Acked" : "Cut", sum);
          if (WriteRecord(both[0], r) != 0) return 6;
          if (sum == 6) {
            faults.BeforeChange(nth, [&faults] {
              faults.SimulateCrash();
              ::_exit(kCutExit);
            });
          }
          if (tm.Manager().FinishTrans(tr, true) != 0) return 7;
        }
        faults.SimulateCrash();
        return 0;
      });
    });
    const int rc = station.Join();
    ASSERT_TRUE(rc == 0 || rc == kCutExit) << "change " << nth << ": " << rc;
    cuts += rc == kCutExit ? 1 : 0;
    Restart(30);
    ASSERT_EQ(tm_->Start(), 0);
    OpenAll();
    std::set<int32_t> sums;
    for (const auto& [number, rec] : Committed(0)) sums.insert(SumOf(rec));
    EXPECT_EQ(sums.count(5), 1u) << "cut before change " << nth << " of the last commit";
    EXPECT_EQ(sums.count(3), 0u) << "change " << nth;
    EXPECT_EQ(Committed(1).size(), 1u) << "change " << nth;
    CloseAll();
    tm_.reset();
    if (rc == 0) break;
  }
  EXPECT_GE(cuts, 4);
}

}  // namespace

// An exclusive table's head carries no stamp (nobody else writes it), so a
// commit must not take the missing stamp for a takeover.
TEST_F(TransTest, ExclusiveTablesCommitAndRollBack) {
  OpenAll(0);
  for (size_t count : {size_t{1}, size_t{2}}) {
    tTrans* tr = nullptr;
    tTab* both[] = {T(0), T(1)};
    const size_t before = Committed(0).size();
    ASSERT_EQ(M().StartTrans(both, static_cast<int32_t>(count), tr), 0) << count;
    ASSERT_EQ(Write(0, "In", 1), 0) << count;
    ASSERT_EQ(M().FinishTrans(tr, true), 0) << count;
    EXPECT_EQ(Committed(0).size(), before + 1) << count;
    ASSERT_EQ(M().StartTrans(both, static_cast<int32_t>(count), tr), 0) << count;
    ASSERT_EQ(Write(0, "Lost", 2), 0) << count;
    ASSERT_EQ(M().FinishTrans(tr, false), 0) << count;
    EXPECT_EQ(Committed(0).size(), before + 1) << count;
    EXPECT_EQ(T(0)->State() & (kTabInTrans | kTabInterrupted), 0u) << count;
  }
}
