// Batches of records: the add with its duplicate rules and problem table,
// the load into the permanent part with its indexes and its restore on
// failure, and the modify of a result's records.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/api/api_call.h"
#include "engine/api/batch_parts.h"
#include "engine/api/ks_modify.h"
#include "engine/base/ks_context.h"
#include "engine/io/context_io.h"
#include "engine/results/photo_results.h"
#include "engine/tables/file_arrays.h"
#include "engine/tables/rec_packer.h"
#include "engine/tables/table_status.h"
#include "lib/streams/stream.h"
#include "platform/os/fault_fs.h"
#include "tests/engine/api/api_fixture.h"
#include "tests/engine/tables/journal_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"

namespace {

using tRecordFn = std::function<int32_t(char*)>;

tAddFunc Method(tRecordFn& fn) {
  return tAddFunc::FromFunctionPointer(
      [](void* data, char* record) -> int32_t { return (*static_cast<tRecordFn*>(data))(record); },
      &fn);
}

// A record body of GuestElements: NAME, SUM, CITY (ID and number as given).
void Fill(char* record, const std::string& name, int32_t sum, const std::string& city = "") {
  const std::string body = name + std::string(20 - name.size(), ' ') +
                           U32(static_cast<uint32_t>(sum)) + city +
                           std::string(12 - city.size(), ' ') + std::string(30, ' ');
  std::memcpy(record + 7, body.data(), body.size());
}
std::string NameOf(const std::string& record) {
  std::string name = record.substr(7, 20);
  name.erase(name.find_last_not_of(' ') + 1);
  return name;
}

// A method that supplies `names` (sum = position) and then ends.
struct Supplier {
  explicit Supplier(std::vector<std::string> names) : names_(std::move(names)) {}
  tRecordFn fn = [this](char* record) -> int32_t {
    if (next_ >= names_.size()) return 0;
    ++calls;
    Fill(record, names_[next_], static_cast<int32_t>(next_));
    ++next_;
    return 1;
  };
  tAddFunc method() { return Method(fn); }
  int calls = 0;

 private:
  std::vector<std::string> names_;
  size_t next_ = 0;
};

class BatchTest : public ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    ASSERT_EQ(Create("G", 0, h_), 0);
  }
  void TearDown() override {
    if (h_ != nullptr) {
      EXPECT_EQ(ksTableClose(h_), 0);
    }
  }
  tTab& Table() { return **TabOf(h_); }
  // The names of the live records of the journal of `path` (a table of
  // G's fields) by number.
  std::map<int32_t, std::string> Names(const std::string& path) {
    std::map<int32_t, std::string> out;
    for (const auto& [n, r] : CommittedRecords(path, PackSpecOf(Table()))) out[n] = NameOf(r);
    return out;
  }
  STATT State() {
    STATT s;
    EXPECT_EQ(ksTableState(h_, s), 0);
    return s;
  }

  tKsTable h_ = nullptr;
};

}  // namespace

// One stored "Eve", then a batch of Ann, Eve, Bob, Ann under each rule.
TEST_F(BatchTest, DuplicateRulesAndTheProblemTable) {
  Supplier eve({"Eve"});
  ASSERT_EQ(ksAddRecords(h_, 0, eve.method(), kBatchRefuseDuplicates), 0);
  const STATT before = State();

  Supplier refused({"Ann", "Eve", "Bob", "Ann"});
  EXPECT_EQ(ksAddRecords(h_, 0, refused.method(), kBatchRefuseDuplicates), kKsDuplicateKey);
  const STATT after = State();
  EXPECT_EQ(after.AddCount, before.AddCount);
  EXPECT_EQ(after.SurrogateCounter, before.SurrogateCounter);

  Supplier dropped({"Ann", "Eve", "Bob", "Ann"});
  ASSERT_EQ(ksAddRecords(h_, 0, dropped.method(), kBatchDropDuplicates | kBatchToProblemTable), 2);
  const STATT s = State();
  EXPECT_EQ(s.AddCount, 5);
  EXPECT_EQ(s.DelCount, 2);
  // The stored Eve and the first Ann stay.
  EXPECT_EQ(Names(Path("G")), (std::map<int32_t, std::string>{{1, "Eve"}, {2, "Ann"}, {4, "Bob"}}));
  std::string temp;
  ksTempPath(temp);
  const auto problem = Names(temp + "PROBLEM");
  EXPECT_EQ(problem, (std::map<int32_t, std::string>{{1, "Eve"}, {2, "Ann"}}));

  Supplier unchecked({"Ann", "Ann"});
  EXPECT_EQ(ksAddRecords(h_, 0, unchecked.method(), kBatchNoUniqueCheck), 0);
  EXPECT_EQ(State().AddCount, 7);
}

TEST_F(BatchTest, CountsSurrogatesBreaksAndNesting) {
  Supplier three({"A", "B", "C"});
  ASSERT_EQ(ksAddRecords(h_, 2, three.method(), 0), 0);
  EXPECT_EQ(three.calls, 2);
  // The new records see their numbers and surrogate values before the
  // method fills them, as a single add gives them.
  std::vector<std::pair<int32_t, uint32_t>> seen;
  tRecordFn watch = [&](char* record) -> int32_t {
    if (seen.size() == 2) return 0;
    seen.emplace_back(RecNumToPos(record), DecodeFixed32(record + 3));
    Fill(record, "W" + std::to_string(seen.size()), 0);
    return 1;
  };
  const STATT before = State();
  ASSERT_EQ(ksAddRecords(h_, 0, Method(watch), 0), 0);
  EXPECT_EQ(seen, (std::vector<std::pair<int32_t, uint32_t>>{
                      {3, static_cast<uint32_t>(before.SurrogateCounter)},
                      {4, static_cast<uint32_t>(before.SurrogateCounter + 1)}}));
  EXPECT_EQ(State().SurrogateCounter, before.SurrogateCounter + 2);

  // A break ends the batch with -1 and nothing added.
  int n = 0;
  tRecordFn breaking = [&](char* record) -> int32_t {
    Fill(record, "X" + std::to_string(n), 0);
    return ++n < 3 ? 1 : -1;
  };
  EXPECT_EQ(ksAddRecords(h_, 0, Method(breaking), 0), kKsIOError);
  tErrorInfo info;
  ksExtError(info);
  EXPECT_EQ(info.ErrorClass, kErrorClassUserBreak);
  EXPECT_EQ(State().AddCount, 4);

  // A batch or a single write from inside a batch's method is refused; the
  // outer batch goes on.
  int32_t inner = 1;
  int32_t single = 1;
  int16_t deleted = 1;
  Supplier one({"Z"});
  tRecordFn nesting = [&](char* record) -> int32_t {
    if (inner != 1) return 0;
    inner = ksAddRecords(h_, 0, one.method(), 0);
    std::string other(record, static_cast<size_t>(Table().RecordLength()));
    PosToRecNum(other.data(), 0);
    single = ksRecordUpdate(h_, other.data());
    deleted = ksRecordDelete(h_, 1);
    Fill(record, "Y", 0);
    return 1;
  };
  EXPECT_EQ(ksAddRecords(h_, 0, Method(nesting), 0), 0);
  EXPECT_EQ(inner, kKsBadOperand);
  EXPECT_EQ(single, kKsForbidden);
  EXPECT_EQ(deleted, kKsForbidden);
  EXPECT_EQ(State().AddCount, 5);
  EXPECT_EQ(ksAddRecords(h_, 0, tAddFunc(), 0), kKsBadOperand);
}

namespace {

constexpr int32_t kLoadMode = 0x1000;

class LoadTest : public ApiTest {
 protected:
  static tTab& Table(tKsTable h) { return **TabOf(h); }
  void SetUp() override {
    ApiTest::SetUp();
    tKsTable h = nullptr;
    ASSERT_EQ(Create("L", 0, h), 0);
    ASSERT_EQ(ksTableClose(h), 0);
  }
  int32_t Load(const std::vector<std::string>& names, int32_t flags) {
    Supplier s(names);
    return ksLoadRecords(Path("L"), "RK", "WK", flags, s.method(), 0);
  }
  // The names of the permanent part in record order, read through an open
  // of the table that checks its files and indexes.
  std::vector<std::string> Stored() {
    std::vector<std::string> out;
    tKsTable h = nullptr;
    EXPECT_EQ(ksTableOpen(Path("L"), "RK", "WK", 0, h), 0);
    if (h == nullptr) return out;
    tTab& t = **TabOf(h);
    for (int16_t e = 1; e <= 7; ++e) {
      if (t.Index(e) != nullptr) {
        EXPECT_NO_THROW(t.Index(e)->CheckCRC()) << e;
      }
    }
    Owned<tPVArray> records = BuildKdtAr(t);
    records->StartScan(kScanRead, 0);
    for (void* r = records->Cur(); r != nullptr; r = records->GetNext()) {
      out.push_back(NameOf(std::string(static_cast<char*>(r), 27)));
    }
    records.reset();
    EXPECT_EQ(ksTableClose(h), 0);
    return out;
  }
  std::string Files() const {
    return testsupport::ReadFile(Path("L.KDT")) + "|" + testsupport::ReadFile(Path("L.KAS"));
  }
};

}  // namespace

TEST_F(LoadTest, LoadsAppendBuildIndexesAndDropDuplicates) {
  ASSERT_EQ(Load({"Kim", "Ann", "Lee"}, kLoadBuildIndexes), 0);
  EXPECT_EQ(Stored(), (std::vector<std::string>{"Kim", "Ann", "Lee"}));
  // A second load appends; the second Ann and the batch's Kim are dropped,
  // the stored Kim stays.
  ASSERT_EQ(Load({"Bob", "Ann", "Kim", "Zoe"}, kBatchDropDuplicates | kBatchToProblemTable), 2);
  EXPECT_EQ(Stored(), (std::vector<std::string>{"Kim", "Ann", "Lee", "Bob", "Ann", "Kim", "Zoe"}));
  tKsTable h = nullptr;
  ASSERT_EQ(ksTableOpen(Path("L"), "RK", "WK", 1, h), 0);
  STATT s;
  ASSERT_EQ(ksTableState(h, s), 0);
  EXPECT_EQ(s.PermCount, 7);
  EXPECT_EQ(s.DelCount, 2);
  // The journal holds the deletions now: no load until it is empty.
  Supplier more({"Max"});
  EXPECT_EQ(ksLoadRecords(h, 0, more.method(), 0), kKsForbidden);  // a shared open
  ASSERT_EQ(ksTableClose(h), 0);
  const std::string before = Files();
  EXPECT_EQ(Load({"Max"}, kLoadBuildIndexes), kKsJournalNotEmpty);
  EXPECT_EQ(Files(), before);
  std::vector<std::string> problem;
  std::string temp;
  ksTempPath(temp);
  for (const auto& [n, r] : ProblemRecords(temp)) problem.push_back(NameOf(r));
  EXPECT_EQ(problem, (std::vector<std::string>{"Ann", "Kim"}));
}

// A failed load, whatever stops it, leaves the files as they were.
TEST_F(LoadTest, AFailedLoadPutsTheFilesBack) {
  ASSERT_EQ(Load({"Kim", "Ann"}, kLoadBuildIndexes), 0);
  const std::string before = Files();
  EXPECT_EQ(Load({"Bob", "Kim"}, kBatchRefuseDuplicates), kKsDuplicateKey);
  EXPECT_EQ(Files(), before);
  int n = 0;
  tRecordFn breaking = [&](char* record) -> int32_t {
    Fill(record, "X" + std::to_string(n), 0);
    return ++n < 500 ? 1 : -1;
  };
  EXPECT_EQ(ksLoadRecords(Path("L"), "RK", "WK", kLoadBuildIndexes, Method(breaking), 0),
            kKsIOError);
  EXPECT_EQ(Files(), before);
  EXPECT_EQ(Stored(), (std::vector<std::string>{"Kim", "Ann"}));
  // A table without a permanent part is left without one.
  tKsTable h = nullptr;
  ASSERT_EQ(Create("E", 0, h), 0);
  ASSERT_EQ(ksTableClose(h), 0);
  Supplier twins({"Twin", "Twin"});
  EXPECT_EQ(ksLoadRecords(Path("E"), "RK", "WK", 0, twins.method(), 0), kKsDuplicateKey);
  EXPECT_FALSE(std::filesystem::exists(Path("E.KDT")));
  EXPECT_FALSE(std::filesystem::exists(Path("E.KAS")));
  ASSERT_EQ(ksTableOpen(Path("E"), "RK", "WK", kLoadMode, h), 0);
  Supplier one({"One"});
  EXPECT_EQ(ksLoadRecords(h, 0, one.method(), kLoadBuildIndexes), 0);
  ASSERT_EQ(ksTableClose(h), 0);
  // Loaded without building, a table with keys waits for a rebuild; one
  // without keys opens as it is.
  Supplier two({"Two"});
  ASSERT_EQ(ksLoadRecords(Path("E"), "RK", "WK", kBatchNoUniqueCheck, two.method(), 0), 0);
  EXPECT_EQ(ksTableOpen(Path("E"), "RK", "WK", 0, h), kKsNotIndexed);
  tElementArray plain = {Elem("A", 0, 4, 0, 7, 0), Elem("B", 0, 8, 0, 0, 0)};
  ASSERT_EQ(ksTableCreate(Path("P"), plain, "", "", "", 0, h), 0);
  ASSERT_EQ(ksTableClose(h), 0);
  int32_t made = 0;
  tRecordFn numbers = [&](char* record) -> int32_t {
    if (made == 2) return 0;
    EncodeFixed32(record + 3, static_cast<uint32_t>(++made));
    std::memcpy(record + 7, "plain   ", 8);
    return 1;
  };
  ASSERT_EQ(ksLoadRecords(Path("P"), "", "", kBatchNoUniqueCheck, Method(numbers), 0), 0);
  ASSERT_EQ(ksTableOpen(Path("P"), "", "", 0, h), 0);
  STATT s;
  ASSERT_EQ(ksTableState(h, s), 0);
  EXPECT_EQ(s.PermCount, 2);
  ASSERT_EQ(ksTableClose(h), 0);
}

namespace {

// A method that renames records: name -> new name; others unchanged.
struct Renamer {
  std::map<std::string, std::string> renames;
  int calls = 0;
  tRecordFn fn = [this](char* record) -> int32_t {
    ++calls;
    const auto it = renames.find(NameOf(std::string(record, 27)));
    if (it == renames.end()) return 0;
    const std::string name = it->second + std::string(20 - it->second.size(), ' ');
    std::memcpy(record + 7, name.data(), 20);
    return 1;
  };
  tModifyFunc method() { return Method(fn); }
};

}  // namespace

// A modify reads the journal's images ahead in blocks: records in many
// blocks, one of them changed since into the last block, all come back as
// they were last written.
TEST_F(BatchTest, ModifyReadsEveryVersionAcrossReadAheadBlocks) {
  constexpr int kRecords = 5000;
  std::vector<std::string> names;
  for (int i = 0; i < kRecords; ++i) names.push_back("G" + std::to_string(i));
  Supplier guests(names);
  ASSERT_EQ(ksAddRecords(h_, 0, guests.method(), 0), 0);
  Owned<tReqResult> all = LiveRecordSet(TabOf(h_), nullptr);
  Renamer once{{{"G1", "H1"}}};
  ASSERT_EQ(ksModifyRecords(all.get(), once.method(), 0), 0);
  Renamer every;
  std::map<int32_t, std::string> expected;
  for (int i = 0; i < kRecords; ++i) {
    every.renames[i == 1 ? "H1" : names[static_cast<size_t>(i)]] = "K" + std::to_string(i);
    expected[i + 1] = "K" + std::to_string(i);
  }
  all = LiveRecordSet(TabOf(h_), nullptr);
  ASSERT_EQ(ksModifyRecords(all.get(), every.method(), 0), 0);
  EXPECT_EQ(every.calls, kRecords);
  EXPECT_EQ(Names(Path("G")), expected);
}

TEST_F(BatchTest, ModifyChangesTheResultsRecordsAsOneUnit) {
  Supplier guests({"Ann", "Bob", "Cat"});
  ASSERT_EQ(ksAddRecords(h_, 0, guests.method(), 0), 0);
  Owned<tReqResult> all = LiveRecordSet(TabOf(h_), nullptr);

  Renamer none;
  ASSERT_EQ(ksModifyRecords(all.get(), none.method(), 0), 0);
  EXPECT_EQ(none.calls, 3);
  EXPECT_EQ(State().ModCount, 0);

  // Two records given one value, and a value a record outside the result
  // holds, change nothing.
  Renamer twins{{{"Ann", "Max"}, {"Bob", "Max"}}};
  EXPECT_EQ(ksModifyRecords(all.get(), twins.method(), 0), kKsDuplicateKey);
  // The live records without record 3.
  const auto withoutThird = [this] {
    Owned<tReqResult> r = LiveRecordSet(TabOf(h_), nullptr);
    char bits = 0;
    r->Contents()->Seek(0, 0);
    r->Contents()->Read(&bits, 1);
    bits = static_cast<char>(bits & ~(1 << 3));
    r->Contents()->Seek(0, 0);
    r->Contents()->Write(&bits, 1);
    r->SetRecCount(r->RecCount() - 1);
    return r;
  };
  Owned<tReqResult> two = withoutThird();
  Renamer taken{{{"Ann", "Cat"}}};
  EXPECT_EQ(ksModifyRecords(two.get(), taken.method(), 0), kKsDuplicateKey);
  EXPECT_EQ(taken.calls, 2);
  EXPECT_EQ(State().ModCount, 0);
  EXPECT_EQ(Names(Path("G")), (std::map<int32_t, std::string>{{1, "Ann"}, {2, "Bob"}, {3, "Cat"}}));

  // A value that moves from one record of the result to another is free.
  Renamer rotate{{{"Ann", "Bob"}, {"Bob", "Eve"}}};
  ASSERT_EQ(ksModifyRecords(all.get(), rotate.method(), 0), 0);
  EXPECT_EQ(State().ModCount, 2);
  EXPECT_EQ(Names(Path("G")), (std::map<int32_t, std::string>{{1, "Bob"}, {2, "Eve"}, {3, "Cat"}}));
  // A list of records (kind 3) names them by their versions.
  Owned<tReqResult> current = LiveRecordSet(TabOf(h_), nullptr);
  Owned<tReqResult> list = MakeOwned<tReqResult>();
  list->SetKind(kResList);
  list->AddTable(TabOf(h_), false, "G");
  list->SetPhoto(current->Photo());
  Owned<tVArray> rows = tVArray::CreateVA(4, *amIOManager());
  rows->StartScan(kScanWrite, 0);
  for (const int32_t n : {3, 1}) {
    const int32_t version = current->Photo()->Locate(n);
    rows->PutNext(&version);
  }
  list->Assign(*rows);
  Renamer listed{{{"Cat", "Dan"}, {"Bob", "Cat"}}};
  ASSERT_EQ(ksModifyRecords(list.get(), listed.method(), 0), 0);
  EXPECT_EQ(listed.calls, 2);
  EXPECT_EQ(State().ModCount, 4);
  EXPECT_EQ(Names(Path("G")), (std::map<int32_t, std::string>{{1, "Cat"}, {2, "Eve"}, {3, "Dan"}}));
  // Without the check a taken value goes through.
  Owned<tReqResult> now = withoutThird();
  Renamer unchecked{{{"Cat", "Dan"}}};
  ASSERT_EQ(ksModifyRecords(now.get(), unchecked.method(), kBatchNoUniqueCheck), 0);
  EXPECT_EQ(State().ModCount, 5);

  // A result older than the journal.
  Supplier more({"New"});
  ASSERT_EQ(ksAddRecords(h_, 0, more.method(), kBatchNoUniqueCheck), 0);
  EXPECT_EQ(ksModifyRecords(now.get(), none.method(), 0), kKsOperandOutdated);
  EXPECT_EQ(ksModifyRecords(nullptr, none.method(), 0), kKsBadOperand);
  EXPECT_EQ(ksModifyRecords(now.get(), tModifyFunc(), 0), kKsBadOperand);
}

// A permanent part packed against a defaults record is written and read in
// that packing.
TEST_F(LoadTest, ALoadWritesThePackingChosenBeforeIt) {
  tKsTable h = nullptr;
  ASSERT_EQ(ksTableOpen(Path("L"), "RK", "WK", kLoadMode, h), 0);
  tTableInfo info;
  ASSERT_EQ(ksTableInfo(h, info), 0);
  std::string defaults(static_cast<size_t>(info.RecordLength + 3), '\0');
  Fill(defaults.data(), "", 0, "Moscow");
  std::vector<uint8_t> flags = {0, 0, 0, 0, 1, 1};  // CITY and NOTE
  ASSERT_EQ(ksSetKDTPackMode(h, flags.data(), 5, defaults.data()), 0);
  // The choice outlives the table's going out of use (other tables took
  // its file handles) and back.
  Table(h).Deactivate();
  ASSERT_EQ(Table(h).Activate(), 0);
  Supplier s({"Kim", "Ann"});
  ASSERT_EQ(ksLoadRecords(h, 0, s.method(), kLoadBuildIndexes), 0);
  std::vector<uint8_t> got;
  std::string back(defaults.size(), 'x');
  ASSERT_EQ(ksGetKDTPackMode(h, got, back.data()), 0);
  EXPECT_EQ(got, flags);
  EXPECT_EQ(back, defaults);
  ASSERT_EQ(ksTableClose(h), 0);
  EXPECT_EQ(Stored(), (std::vector<std::string>{"Kim", "Ann"}));
}

// A repack after the load packs against the most frequent values when that
// saves enough, and leaves a part of varied values plain.
TEST_F(LoadTest, ARepackChoosesThePackingTheValuesAreWorth) {
  for (const bool sameCity : {false, true}) {
    SCOPED_TRACE(sameCity);
    int32_t i = 0;
    tRecordFn fill = [&](char* record) -> int32_t {
      if (i == 1000) return 0;
      Fill(record, "N" + std::to_string(i), i, sameCity ? "Moscow" : "C" + std::to_string(i));
      ++i;
      return 1;
    };
    const std::string name = sameCity ? "R2" : "R1";
    tKsTable h = nullptr;
    ASSERT_EQ(Create(name, 0, h), 0);
    ASSERT_EQ(ksTableClose(h), 0);
    ASSERT_EQ(ksLoadRecords(Path(name), "RK", "WK", kLoadRepack, Method(fill), 0), 0);
    ASSERT_EQ(ksTableOpen(Path(name), "RK", "WK", 0, h), 0);
    std::vector<uint8_t> flags;
    tTableInfo info;
    ASSERT_EQ(ksTableInfo(h, info), 0);
    std::string defaults(static_cast<size_t>(info.RecordLength + 3), '\0');
    ASSERT_EQ(ksGetKDTPackMode(h, flags, defaults.data()), 0);
    if (sameCity) {
      ASSERT_EQ(flags.size(), 6u);
      EXPECT_EQ(flags[4], 1);  // CITY
      EXPECT_EQ(defaults.substr(31, 12), "Moscow      ");
    } else {
      EXPECT_TRUE(flags.empty());
    }
    // Every record reads back whole, and the indexes hold.
    tTab& t = **TabOf(h);
    for (int16_t e = 1; e <= 7; ++e) {
      if (t.Index(e) != nullptr) {
        EXPECT_NO_THROW(t.Index(e)->CheckCRC()) << e;
      }
    }
    Owned<tPVArray> records = BuildKdtAr(t);
    records->StartScan(kScanRead, 0);
    int32_t n = 0;
    for (void* r = records->Cur(); r != nullptr; r = records->GetNext(), ++n) {
      const std::string rec(static_cast<char*>(r), static_cast<size_t>(t.RecordLength()));
      EXPECT_EQ(NameOf(rec), "N" + std::to_string(n));
      EXPECT_EQ(rec.substr(31, 1), sameCity ? "M" : "C");
    }
    EXPECT_EQ(n, 1000);
    records.reset();
    // The record directory follows the new packing.
    std::string one;
    ASSERT_EQ(ReadVersion(t, 500, one), 0);
    EXPECT_EQ(NameOf(one), "N499");
    ASSERT_EQ(ksTableClose(h), 0);
  }
}

// A batch in another process holds the table's journal for its whole run:
// nothing of it is visible before it commits, and a writer here waits for
// it (giving up after the wait time while it lasts).
TEST_F(BatchTest, ABatchOfAnotherProcessHoldsTheJournalUntilItCommits) {
  tKsTable s = nullptr;
  ASSERT_EQ(Create("S", 1, s), 0);
  const std::string root = dir_.path();
  const std::string table = Path("S");
  ChildProcess child([&](ChildProcess& self) {
    SetKsThreadContext(nullptr);
    ApiContext ks(root, "OTHER");
    if (ks.status() != 0) return 10;
    tKsTable h = nullptr;
    if (ksTableOpen(table, "RK", "WK", 1, h) != 0) return 11;
    int32_t i = 0;
    tRecordFn fill = [&](char* record) -> int32_t {
      if (i == 0) {
        self.Ready();
        self.AwaitRelease();
      }
      if (i == 100) return 0;
      Fill(record, "C" + std::to_string(i++), 0);
      return 1;
    };
    if (ksAddRecords(h, 0, Method(fill), 0) != 0) return 12;
    return ksTableClose(h) == 0 ? 0 : 13;
  });
  ASSERT_TRUE(child.WaitReady());
  DNUMHEAD head;
  ASSERT_EQ(DecodeJournalHead(testsupport::ReadFile(table + ".KDN").data(), head), 0);
  EXPECT_EQ(head.Added, 0);
  Supplier mine({"Mine"});
  EXPECT_LT(ksAddRecords(s, 0, mine.method(), 0), 0);
  tErrorInfo info;
  ksExtError(info);
  EXPECT_EQ(info.ErrorClass, kErrorClassBusy);
  child.Release();
  ASSERT_EQ(child.Join(), 0);
  Supplier after({"After"});
  ASSERT_EQ(ksAddRecords(s, 0, after.method(), 0), 0);
  ASSERT_EQ(ksTableClose(s), 0);
  const auto names = Names(table);
  ASSERT_EQ(names.size(), 101u);
  EXPECT_EQ(names.at(1), "C0");
  EXPECT_EQ(names.at(100), "C99");
  EXPECT_EQ(names.at(101), "After");
}

// Whichever write of a load fails, the table is either loaded or exactly
// as before (its journal too), and it opens with its records.
TEST_F(LoadTest, AFailingWriteAnywhereLeavesTheTableWhole) {
  ASSERT_EQ(Load({"Kim", "Ann"}, kLoadBuildIndexes), 0);
  const char* const kinds[] = {".KSB", ".KAS", ".KDT", ".KDN", ".KDR"};
  std::map<std::string, std::string> before;
  for (const char* k : kinds) before[k] = testsupport::ReadFile(Path("L") + k);
  std::vector<std::string> names;
  for (int i = 0; i < 300; ++i) names.push_back("G" + std::to_string(i));
  uint64_t writes = 0;
  {
    os::FaultFileSystem counting;
    os::ScopedFileSystem scope(&counting);
    ASSERT_EQ(Load(names, kLoadBuildIndexes | kBatchDropDuplicates), 0);
    writes = counting.WriteCount();
  }
  ASSERT_GT(writes, 5u);
  uint64_t failed = 0;
  for (uint64_t n = 1; n <= writes; ++n) {
    SCOPED_TRACE(n);
    for (const char* k : kinds) testsupport::WriteFile(Path("L") + k, before[k]);
    int32_t result = 0;
    {
      os::FaultFileSystem faults;
      os::ScopedFileSystem scope(&faults);
      faults.FailWrite(n, ENOSPC);
      result = Load(names, kLoadBuildIndexes | kBatchDropDuplicates);
    }
    const std::vector<std::string> stored = Stored();
    if (result < 0) {
      ++failed;
      for (const char* k : kinds) EXPECT_EQ(testsupport::ReadFile(Path("L") + k), before[k]) << k;
      EXPECT_EQ(stored, (std::vector<std::string>{"Kim", "Ann"}));
    } else {
      EXPECT_EQ(stored.size(), 302u);
    }
  }
  EXPECT_GT(failed, 0u);
}

// Whichever write of an add fails, the table holds all of the batch or
// none of it.
TEST_F(BatchTest, AFailingWriteOfAnAddLeavesAllOrNothing) {
  Supplier first({"Kim", "Ann"});
  ASSERT_EQ(ksAddRecords(h_, 0, first.method(), 0), 0);
  const tPackSpec spec = PackSpecOf(Table());
  const auto count = [&] { return CommittedRecords(Path("G"), spec).size(); };
  const auto before = CommittedRecords(Path("G"), spec);
  std::vector<std::string> names;
  for (int i = 0; i < 50; ++i) names.push_back("G" + std::to_string(i));
  names.push_back("Kim");  // dropped
  // The table is opened where the faults are, so its writes count.
  ASSERT_EQ(ksTableClose(h_), 0);
  uint64_t failed = 0;
  for (uint64_t n = 1;; ++n) {
    SCOPED_TRACE(n);
    Supplier batch(names);
    int32_t result = 0;
    uint64_t writes = 0;
    {
      os::FaultFileSystem faults;
      os::ScopedFileSystem scope(&faults);
      EXPECT_EQ(ksTableOpen(Path("G"), "RK", "WK", 0, h_), 0);
      faults.FailWrite(n, ENOSPC);
      result = ksAddRecords(h_, 0, batch.method(), kBatchDropDuplicates);
      writes = faults.WriteCount();
      EXPECT_EQ(ksTableClose(h_), 0);
    }
    if (result >= 0) {
      EXPECT_EQ(result, 1);
      EXPECT_EQ(count(), before.size() + 50);
      // A write that did not fail was the last one tried: every step has had
      // its turn.
      if (writes < n) break;
      continue;
    }
    ++failed;
    EXPECT_EQ(CommittedRecords(Path("G"), spec), before);
    ASSERT_LT(n, 1000u);
  }
  EXPECT_GT(failed, 0u);
  ASSERT_EQ(ksTableOpen(Path("G"), "RK", "WK", 0, h_), 0);
}

namespace {

// A batch run on the guests table opened with flush: an add of `names`, or
// (empty `names`) a modify that gives every live record a new name.
int32_t FlushedBatch(const std::string& path, const std::vector<std::string>& names) {
  tKsTable h = nullptr;
  if (ksTableOpen(path, "RK", "WK", kOpenFlush, h) != 0) return -1000;
  int32_t result = 0;
  if (!names.empty()) {
    Supplier batch(names);
    result = ksAddRecords(h, 0, batch.method(), 0);
  } else {
    Owned<tReqResult> all = LiveRecordSet(TabOf(h), nullptr);
    Renamer rename;
    for (int i = 0; i < 60; ++i) rename.renames["G" + std::to_string(i)] = "N" + std::to_string(i);
    result = all ? ksModifyRecords(all.get(), rename.method(), 0) : -1001;
  }
  ksTableClose(h);
  return result;
}

}  // namespace

// With flush, a batch syncs its journal a fixed number of times, however
// many records it writes.
TEST_F(BatchTest, ABatchSyncsTheJournalOncePerBatch) {
  ASSERT_EQ(ksTableClose(h_), 0);
  const auto syncs = [&](const std::vector<std::string>& names) {
    os::FaultFileSystem counting;
    os::ScopedFileSystem scope(&counting);
    EXPECT_EQ(FlushedBatch(Path("G"), names), 0);
    return counting.SyncCount();
  };
  std::vector<std::string> few, many;
  for (int i = 0; i < 60; ++i) (i < 3 ? few : many).push_back("G" + std::to_string(i));
  const uint64_t addFew = syncs(few);
  EXPECT_EQ(syncs(many), addFew);
  EXPECT_LE(addFew, 4u);
  // Every record renamed: 60 changes, as few syncs as an add of three.
  EXPECT_EQ(syncs({}), addFew);
  ASSERT_EQ(ksTableOpen(Path("G"), "RK", "WK", 0, h_), 0);
  EXPECT_EQ(Names(Path("G")).at(60), "N59");
}

// Power lost before any write or sync of a flushed batch add or modify, in
// a process of its own: the table opens afterwards and holds the whole
// batch or none of it.
TEST_F(BatchTest, ACrashAnywhereInAFlushedBatchLeavesAllOrNothing) {
  std::vector<std::string> names;
  for (int i = 0; i < 20; ++i) names.push_back("G" + std::to_string(i));
  Supplier first(names);
  ASSERT_EQ(ksAddRecords(h_, 0, first.method(), 0), 0);
  const tPackSpec spec = PackSpecOf(Table());
  ASSERT_EQ(ksTableClose(h_), 0);
  std::map<std::string, std::string> saved;
  for (const auto& e : std::filesystem::directory_iterator(dir_.path())) {
    if (e.path().filename().string().rfind("G.", 0) == 0) {
      saved[e.path()] = testsupport::ReadFile(e.path());
    }
  }
  const auto before = CommittedRecords(Path("G"), spec);
  std::vector<std::string> more;
  for (int i = 20; i < 40; ++i) more.push_back("G" + std::to_string(i));
  const std::string root = dir_.path();
  for (const bool add : {true, false}) {
    SCOPED_TRACE(add ? "add" : "modify");
    bool finished = false;
    uint64_t stopped = 0;
    for (uint64_t nth = 1; !finished; ++nth) {
      SCOPED_TRACE(nth);
      ASSERT_LT(nth, 1000u);
      for (const auto& [path, bytes] : saved) testsupport::WriteFile(path, bytes);
      const int code = StoppedAtChange(root, "BATCH", nth, [&] {
        return FlushedBatch(root + "/G", add ? more : std::vector<std::string>()) == 0;
      });
      ASSERT_TRUE(code == 0 || code == kStoppedAtChange) << code;
      finished = code == 0;
      if (!finished) ++stopped;
      tKsTable h = nullptr;
      ASSERT_EQ(ksTableOpen(Path("G"), "RK", "WK", 0, h), 0);
      ASSERT_EQ(ksTableClose(h), 0);
      const auto after = CommittedRecords(Path("G"), spec);
      if (after == before) {
        EXPECT_FALSE(finished);
        continue;
      }
      if (add) {
        ASSERT_EQ(after.size(), before.size() + more.size());
        EXPECT_EQ(NameOf(after.at(40)), "G39");
      } else {
        ASSERT_EQ(after.size(), before.size());
        for (const auto& [n, r] : after) EXPECT_EQ(NameOf(r), "N" + std::to_string(n - 1));
      }
    }
    EXPECT_GT(stopped, 3u);
  }
  ASSERT_EQ(ksTableOpen(Path("G"), "RK", "WK", 0, h_), 0);
}

// Stored values come from the index for the permanent records the journal
// left alone, and from the journal's latest images.
TEST_F(LoadTest, AnAddMeetsTheValuesOfTheIndexAndTheJournal) {
  ASSERT_EQ(Load({"Kim", "Ann", "Lee"}, kLoadBuildIndexes), 0);
  tKsTable h = nullptr;
  ASSERT_EQ(ksTableOpen(Path("L"), "RK", "WK", 0, h), 0);
  Supplier bob({"Bob"});
  ASSERT_EQ(ksAddRecords(h, 0, bob.method(), 0), 0);
  // Ann's record takes the name Dan; Lee's is deleted.
  Owned<tReqResult> all = LiveRecordSet(TabOf(h), nullptr);
  Renamer rename{{{"Ann", "Dan"}}};
  ASSERT_EQ(ksModifyRecords(all.get(), rename.method(), 0), 0);
  all.reset();
  ASSERT_EQ(ksRecordDelete(h, 3), 0);
  // Kim (the index), Bob and Dan (the journal) are taken; Ann and Lee are
  // free again.
  Supplier batch({"Kim", "Bob", "Ann", "Dan", "Lee"});
  ASSERT_EQ(ksAddRecords(h, 0, batch.method(), kBatchDropDuplicates), 3);
  STATT s;
  ASSERT_EQ(ksTableState(h, s), 0);
  EXPECT_EQ(s.AddCount, 1 + 5);
  EXPECT_EQ(s.DelCount, 1 + 3);
  ASSERT_EQ(ksTableClose(h), 0);
}
