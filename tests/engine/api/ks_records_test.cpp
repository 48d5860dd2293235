// Adding, changing and deleting records through the engine's interface,
// reading versions by handle and following the journal's change entries.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/api/api_call.h"
#include "engine/base/ks_types.h"
#include "engine/results/result_sync.h"
#include "engine/results/results_api.h"
#include "platform/os/fault_fs.h"
#include "platform/os/ticks.h"
#include "platform/rtl/coding.h"
#include "tests/engine/api/api_fixture.h"
#include "tests/engine/results/results_fixture.h"
#include "tests/engine/tables/journal_fixture.h"
#include "tests/support/child_process.h"

namespace {

constexpr int32_t kShared = 0x1;
constexpr int32_t kJournalBit = 0x1000000;
// Record layout of GuestElements: number, ID (3), NAME of 20 (7), SUM (27),
// CITY of 12 (31), NOTE of 30 (43).
constexpr size_t kId = 3;
constexpr size_t kSum = 27;
constexpr size_t kLength = 73;

std::string Text(const std::string& s, size_t n) {
  std::string out = s;
  out.resize(n, ' ');
  return out;
}

// A new guest record (number 0).
std::string Guest(const std::string& name, int32_t sum, const std::string& city = "",
                  const std::string& note = "", int32_t number = 0) {
  std::string rec = U24(static_cast<uint32_t>(number)) + U32(0) + Text(name, 20) +
                    U32(static_cast<uint32_t>(sum)) + Text(city, 12) + Text(note, 30);
  return rec;
}

std::string WithId(std::string rec, uint32_t id) {
  EncodeFixed32(&rec[kId], id);
  return rec;
}

int32_t Number(const std::string& rec) { return RecNumToPos(rec.data()); }
uint32_t Id(const std::string& rec) { return DecodeFixed32(&rec[kId]); }

class RecordsTest : public ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    ASSERT_EQ(Create("GUESTS", kShared, t_), 0);
  }
  void TearDown() override {
    if (t_ != nullptr) {
      EXPECT_EQ(ksTableClose(t_), 0);
    }
  }
  // Adds a guest; its number.
  int32_t Add(const std::string& name, int32_t sum = 0) {
    std::string rec = Guest(name, sum);
    EXPECT_GT(ksRecordUpdate(t_, rec.data()), kJournalBit) << name;
    return Number(rec);
  }
  std::string Read(int32_t number) {
    std::string rec(kLength, '\0');
    EXPECT_EQ(ksReadRecord(nullptr, TabOf(t_), number, rec.data()), 0) << number;
    return rec;
  }
  STATT State() {
    STATT s;
    EXPECT_EQ(ksTableState(t_, s), 0);
    return s;
  }
  std::string Journal() { return FileBytes(Path("GUESTS.KDN")) + FileBytes(Path("GUESTS.KDR")); }

  tKsTable t_ = nullptr;
};

TEST_F(RecordsTest, AddsNumberTheRecordAndGiveItsJournalHandle) {
  std::string first = Guest("Ann", 5, "Tver", "first");
  EXPECT_EQ(ksRecordUpdate(t_, first.data()), 1 | kJournalBit);
  EXPECT_EQ(Number(first), 1);
  EXPECT_EQ(Id(first), 0u);  // the counter's value
  EXPECT_EQ(first, Guest("Ann", 5, "Tver", "first", 1));
  std::string second = Guest("Bob", 6);
  EXPECT_EQ(ksRecordUpdate(t_, second.data()), 2 | kJournalBit);
  EXPECT_EQ(Number(second), 2);
  EXPECT_EQ(Id(second), 1u);
  EXPECT_EQ(Read(1), first);
  EXPECT_EQ(Read(2), second);
  const STATT s = State();
  EXPECT_EQ(s.AddCount, 2);
  EXPECT_EQ(s.SurrogateCounter, 2);
}

// Fields outside a list are zeroed for a new record (texts come back as
// blanks, their canonical form) and taken from the stored version for a
// changed one; a changed record always keeps its stored surrogate.
TEST_F(RecordsTest, AFieldListLimitsWhatTheCallerGives) {
  std::string rec = Guest("Ann", 5, "Tver", "note");
  EXPECT_GT(ksRecordUpdate(t_, rec.data(), {2, 4}), kJournalBit);
  EXPECT_EQ(rec, Guest("Ann", 0, "Tver", "", 1));

  std::string change = Guest("Zed", 9, "Omsk", "new", 1);
  EncodeFixed32(&change[kId], 77);
  EXPECT_EQ(ksRecordUpdate(t_, change.data(), {3}), 2 | kJournalBit);
  EXPECT_EQ(change, Guest("Ann", 9, "Tver", "", 1));
  EXPECT_EQ(Read(1), change);

  std::string whole = Guest("Ann", 1, "Perm", "all", 1);
  EncodeFixed32(&whole[kId], 77);
  EXPECT_GT(ksRecordUpdate(t_, whole.data()), kJournalBit);
  EXPECT_EQ(Id(whole), 0u);
  EXPECT_EQ(Read(1), whole);
  EXPECT_EQ(State().ModCount, 2);

  // A group key covers its fields: listing it keeps NAME and SUM.
  std::string grouped = Guest("Bob", 4, "Kem", "x");
  EXPECT_GT(ksRecordUpdate(t_, grouped.data(), {6}), kJournalBit);
  EXPECT_EQ(grouped, WithId(Guest("Bob", 4, "", "", 2), 1));
}

// Inside a transaction its own writes count for changes and unique keys;
// after a rollback they are gone and their numbers are issued again.
TEST_F(RecordsTest, ATransactionSeesItsOwnWritesUntilItIsRolledBack) {
  Add("Ann");
  tHandleAr tables{t_};
  tKsTrans trans = nullptr;
  ASSERT_EQ(ksStartTransaction(tables, trans), 0);
  std::string bob = Guest("Bob", 1);
  ASSERT_EQ(ksRecordUpdate(t_, bob.data()), 2 | kJournalBit);
  std::string changed = Guest("Bob", 2, "Tver", "", 2);
  EXPECT_EQ(ksRecordUpdate(t_, changed.data(), {3, 4}), 3 | kJournalBit);
  EXPECT_EQ(Read(2), WithId(Guest("Bob", 2, "Tver", "", 2), 1));
  std::string again = Guest("Bob", 3);
  EXPECT_EQ(ksRecordUpdate(t_, again.data()), -25);
  EXPECT_EQ(Number(again), 3) << "a refused new record keeps the number it was given";
  EXPECT_EQ(ksRecordDelete(t_, 2), 0);
  again = Guest("Bob", 3);
  EXPECT_GT(ksRecordUpdate(t_, again.data()), kJournalBit);
  EXPECT_EQ(Number(again), 3);
  ASSERT_EQ(ksFinishTransaction(trans, false), 0);

  const STATT s = State();
  EXPECT_EQ(s.AddCount, 1);
  EXPECT_EQ(s.ModCount + s.DelCount, 0);
  std::string bob2 = Guest("Bob", 4);
  EXPECT_EQ(ksRecordUpdate(t_, bob2.data()), 2 | kJournalBit);
  EXPECT_EQ(Number(bob2), 2);
  EXPECT_EQ(Read(2), WithId(Guest("Bob", 4, "", "", 2), 1));
}

// A refused write changes no byte of the journal files.
TEST_F(RecordsTest, RefusedWritesLeaveTheJournalFilesAsTheyWere) {
  Add("Ann");
  Add("Bob");
  Add("Cid");
  ASSERT_EQ(ksRecordDelete(t_, 3), 0);
  const std::string before = Journal();
  struct Case {
    const char* what;
    std::string rec;
    std::vector<int32_t> fields;
    int32_t status;
  };
  const Case cases[] = {
      {"new record, NAME of a live one", Guest("Ann", 1), {}, -25},
      {"change to the NAME of another", Guest("Ann", 1, "", "", 2), {}, -25},
      {"deleted record", Guest("Dan", 1, "", "", 3), {}, -45},
      {"number never issued", Guest("Dan", 1, "", "", 4), {}, -44},
      {"element 0 listed", Guest("Dan", 1), {0}, -5},
      {"element beyond the last", Guest("Dan", 1), {8}, -5},
  };
  for (const Case& c : cases) {
    std::string rec = c.rec;
    EXPECT_EQ(ksRecordUpdate(t_, rec.data(), c.fields), c.status) << c.what;
    EXPECT_EQ(Journal(), before) << c.what;
  }
  EXPECT_EQ(ksRecordDelete(t_, 3), -45);
  EXPECT_EQ(ksRecordDelete(t_, 0), -44);
  EXPECT_EQ(ksRecordDelete(t_, 4), -44);
  EXPECT_EQ(Journal(), before);

  std::string again = Guest("Cid", 1);
  EXPECT_GT(ksRecordUpdate(t_, again.data()), kJournalBit) << "a deleted record's value is free";
  std::string same = Guest("Ann", 7, "", "", 1);
  EXPECT_GT(ksRecordUpdate(t_, same.data()), kJournalBit) << "a record keeps its own value";
}

// What the open mode forbids: -43 before anything is locked or written.
TEST_F(RecordsTest, TheOpenModeForbidsKindsOfChanges) {
  Add("Ann");
  ASSERT_EQ(ksTableClose(t_), 0);
  struct Case {
    int32_t mode;
    int32_t add, change, erase, read;
  };
  const int ok = 0;
  for (const Case& c :
       {Case{0x2, -43, -43, -43, ok}, Case{0x2000, -43, ok, ok, ok}, Case{0x4000, ok, -43, ok, ok},
        Case{0x8000, ok, ok, -43, ok}, Case{0x20, -43, -43, -43, -43}}) {
    SCOPED_TRACE(c.mode);
    ASSERT_EQ(ksTableOpen(Path("GUESTS"), "RK", "WK", kShared | c.mode, t_), 0);
    std::string fresh = Guest("New" + std::to_string(c.mode), 1);
    const int32_t added = ksRecordUpdate(t_, fresh.data());
    EXPECT_EQ(added < 0 ? added : ok, c.add);
    std::string changed = Guest("Ann", c.mode, "", "", 1);
    const int32_t change = ksRecordUpdate(t_, changed.data());
    EXPECT_EQ(change < 0 ? change : ok, c.change);
    std::string rec(kLength, '\0');
    EXPECT_EQ(ksReadRecordByHandle(t_, 1 | kJournalBit, rec.data()), c.read);
    if (c.erase == ok && added > 0) {
      EXPECT_EQ(ksRecordDelete(t_, Number(fresh)), ok);
    } else if (c.erase != ok) {
      EXPECT_EQ(ksRecordDelete(t_, 1), c.erase);
    }
    ASSERT_EQ(ksTableClose(t_), 0);
  }
  ASSERT_EQ(ksTableOpen(Path("GUESTS"), "RK", "WK", kShared, t_), 0);
}

// The image, the entry or the head failing to be written: the counts and
// the next record number stay.
TEST(KsRecords, AFailedWriteLeavesTheCountsAndTheNextNumber) {
  TempDir dir;
  os::FaultFileSystem faults;
  os::ScopedFileSystem scope(&faults);
  ApiContext ks(dir.path());
  ASSERT_EQ(ks.status(), 0);
  tKsTable t = nullptr;
  tElementArray elems = GuestElements();
  ASSERT_EQ(ksTableCreate(dir.path() + "/GUESTS", elems, "DKEY", "RK", "WK", kShared, t), 0);
  std::string first = Guest("Ann", 1);
  ASSERT_GT(ksRecordUpdate(t, first.data()), kJournalBit);
  for (uint64_t nth : {1, 2, 3}) {
    SCOPED_TRACE(nth);
    STATT before;
    ASSERT_EQ(ksTableState(t, before), 0);
    faults.FailWrite(nth, ENOSPC);  // a failure the file layer does not retry
    std::string rec = Guest("Bob", 2, "Tver");
    EXPECT_EQ(ksRecordUpdate(t, rec.data()), -1);
    EXPECT_EQ(rec, WithId(Guest("Bob", 2, "Tver", "", 2), 1)) << "numbered, and plain again";
    STATT after;
    ASSERT_EQ(ksTableState(t, after), 0);
    EXPECT_EQ(after.AddCount, before.AddCount);
    EXPECT_EQ(after.SurrogateCounter, before.SurrogateCounter);
  }
  std::string next = Guest("Bob", 2);
  EXPECT_EQ(ksRecordUpdate(t, next.data()), 2 | kJournalBit);
  EXPECT_EQ(Number(next), 2);
  EXPECT_EQ(Id(next), 1u);
  EXPECT_EQ(ksTableClose(t), 0);
}

TEST_F(RecordsTest, TheChangeEntriesFollowTheJournal) {
  Add("Ann");
  Add("Bob");
  Add("Cid");
  std::string change = Guest("Ann", 5, "", "", 1);
  ASSERT_EQ(ksRecordUpdate(t_, change.data()), 4 | kJournalBit);
  ASSERT_EQ(ksRecordDelete(t_, 2), 0);

  char buf[64];
  int32_t pos = 32;
  EXPECT_EQ(ksReadTableChanges(t_, pos, buf, 7), 0);
  EXPECT_EQ(pos, 32);
  EXPECT_EQ(ksReadTableChanges(t_, pos, buf, 16), 16);
  EXPECT_EQ(pos, 44);
  std::string got(buf, 16);
  EXPECT_EQ(ksReadTableChanges(t_, pos, buf, sizeof buf), 24);
  got.append(buf, 24);
  EXPECT_EQ(pos, 62);
  EXPECT_EQ(got, U32(1) + U32(1 | kJournalBit) + U32(2) + U32(2 | kJournalBit) + U32(3) +
                     U32(3 | kJournalBit) + U32(1) + U32(4 | kJournalBit) + U32(2) + U32(0));
  EXPECT_EQ(ksReadTableChanges(t_, pos, buf, sizeof buf), 0);
  Add("Dan");
  EXPECT_EQ(ksReadTableChanges(t_, pos, buf, sizeof buf), 8);
  EXPECT_EQ(std::string(buf, 8), U32(4) + U32(5 | kJournalBit));
  for (int32_t bad : {0, 31, 33}) {
    pos = bad;
    EXPECT_EQ(ksReadTableChanges(t_, pos, buf, sizeof buf), -5) << bad;
  }
}

TEST_F(RecordsTest, HandlesAndNumbersAsOfASnapshot) {
  std::string ann = Guest("Ann", 1);
  ASSERT_GT(ksRecordUpdate(t_, ann.data()), kJournalBit);
  tReqResult* old = nullptr;
  ASSERT_EQ(ksMakePhoto(old, TabOf(t_)), 0);
  std::string changed = Guest("Ann", 2, "", "", 1);
  ASSERT_EQ(ksRecordUpdate(t_, changed.data()), 2 | kJournalBit);

  EXPECT_EQ(ksRecNoFromHandle(t_, 5), 5) << "a permanent-part handle is its number";
  EXPECT_EQ(ksRecNoFromHandle(t_, 2 | kJournalBit), 1);
  EXPECT_EQ(ksRecNoFromHandle(t_, 3 | kJournalBit), -44);

  std::string rec(kLength, '\0');
  EXPECT_EQ(ksReadRecordByHandle(t_, 1 | kJournalBit, rec.data()), 0);
  EXPECT_EQ(rec, ann);
  EXPECT_EQ(ksReadRecordByHandle(t_, 3 | kJournalBit, rec.data()), -44);
  EXPECT_EQ(ksReadRecordByHandle(t_, 1, rec.data()), -44) << "no permanent part";

  int32_t handle = 0;
  EXPECT_EQ(ksHandleFromRecNo(nullptr, TabOf(t_), 1, handle), 0);
  EXPECT_EQ(handle, 2 | kJournalBit);
  EXPECT_EQ(ksHandleFromRecNo(old, TabOf(t_), 1, handle), 0);
  EXPECT_EQ(handle, 1 | kJournalBit);
  EXPECT_EQ(ksHandleFromRecNo(nullptr, TabOf(t_), 0, handle), -44);
  EXPECT_EQ(ksHandleFromRecNo(nullptr, TabOf(t_), 2, handle), -44);
  EXPECT_EQ(ksReadRecord(old, TabOf(t_), 1, rec.data()), 0);
  EXPECT_EQ(rec, ann);
  EXPECT_EQ(ksReadRecord(nullptr, TabOf(t_), 1, rec.data()), 0);
  EXPECT_EQ(rec, changed);

  tKsTable other = nullptr;
  ASSERT_EQ(Create("OTHER", kShared, other), 0);
  EXPECT_EQ(ksHandleFromRecNo(old, TabOf(other), 1, handle), -37);
  EXPECT_EQ(ksTableClose(other), 0);
  ksClearResults(old);
}

// The record numbers of a kind-1 result, through its reader.
std::vector<int32_t> NumbersOf(tReqResult* r) {
  std::vector<int32_t> out;
  EXPECT_EQ(ksOpenResults(r, nullptr, -1), 0);
  char row[3];
  while (ksLReadResults(r, row, 3) == 3) out.push_back(RecNumToPos(row));
  ksCloseResults(r);
  return out;
}

TEST_F(RecordsTest, ObsoleteResultsAndSynchronisation) {
  for (const char* name : {"Ann", "Bob", "Cid", "Dan"}) Add(name);
  tReqResult* r = LiveRecordSet(TabOf(t_), tPhotoRef()).release();
  tReqResult* base = LiveRecordSet(TabOf(t_), r).release();
  EXPECT_EQ(ksIsResultObsolete(r), 0);
  EXPECT_EQ(ksGetDiffLength(r), 32 + 4 * 6);

  const std::string root = dir_.path();
  ChildProcess child([root] {
    SetKsThreadContext(nullptr);  // the forked copy of the parent's context is not ours
    ApiContext ks(root, "CHILD");
    tKsTable t = nullptr;
    if (ks.status() != 0 || ksTableOpen(root + "/GUESTS", "RK", "WK", kShared, t) != 0) return 10;
    std::string rec = Guest("Eve", 1);
    if (ksRecordUpdate(t, rec.data()) != (5 | kJournalBit)) return 11;
    return ksRecordDelete(t, 2) == 0 && ksTableClose(t) == 0 ? 0 : 12;
  });
  ASSERT_EQ(child.Join(), 0);
  EXPECT_EQ(ksIsResultObsolete(r), 1);

  tReqResult* synced = nullptr;
  ASSERT_EQ(ksSyncResults(synced, nullptr, r), 0);
  EXPECT_EQ(ksResultsRecCount(synced), 3);
  EXPECT_EQ(NumbersOf(synced), (std::vector<int32_t>{1, 3, 4}));
  EXPECT_EQ(ksIsResultObsolete(synced), 0);
  EXPECT_EQ(ksGetDiffLength(synced), 32 + 6 * 6);
  ksClearResults(synced);
  ASSERT_EQ(ksSyncResults(synced, base, r), 0) << "the same moment: a full copy";
  EXPECT_EQ(NumbersOf(synced), (std::vector<int32_t>{1, 2, 3, 4}));
  ksClearResults(synced);

  // What changed since r was made.
  int32_t pos = ksGetDiffLength(r);
  char buf[32];
  EXPECT_EQ(ksReadTableChanges(t_, pos, buf, sizeof buf), 16);
  EXPECT_EQ(std::string(buf, 16), U32(5) + U32(5 | kJournalBit) + U32(2) + U32(0));

  EXPECT_EQ(ksSyncResults(synced, nullptr, nullptr), -5);
  tReqResult* photo = nullptr;
  ASSERT_EQ(ksMakePhoto(photo, TabOf(t_)), 0);
  tKsTable other = nullptr;
  ASSERT_EQ(Create("OTHER", kShared, other), 0);
  tReqResult* foreign = LiveRecordSet(TabOf(other), tPhotoRef()).release();
  EXPECT_EQ(ksSyncResults(synced, foreign, r), -37);
  EXPECT_EQ(synced, nullptr);
  ksClearResults(foreign);
  EXPECT_EQ(ksTableClose(other), 0);
  ksClearResults(photo);
  ksClearResults(base);
  ksClearResults(r);
}

// A selection synced after each of many writes, as a table object does:
// deletions made many snapshots ago still leave it, adds never join it,
// and a result holding a record deleted before its own snapshot loses it.
TEST_F(RecordsTest, SyncingAfterEveryWriteKeepsOnlyLiveRecords) {
  for (const char* name : {"Ann", "Bob", "Cid", "Dan"}) Add(name);
  tReqResult* held = LiveRecordSet(TabOf(t_), tPhotoRef()).release();
  ASSERT_EQ(ksRecordDelete(t_, 2), 0);
  tReqResult* current = LiveRecordSet(TabOf(t_), tPhotoRef()).release();
  for (int i = 0; i < 60; ++i) {
    Add("N" + std::to_string(i));
    if (i == 30) {
      ASSERT_EQ(ksRecordDelete(t_, 4), 0);
    }
    tReqResult* synced = nullptr;
    ASSERT_EQ(ksSyncResults(synced, nullptr, current), 0);
    ksClearResults(current);
    current = synced;
  }
  EXPECT_EQ(NumbersOf(current), (std::vector<int32_t>{1, 3}));
  EXPECT_EQ(ksResultsRecCount(current), 2);
  // `held` still has record 2; a base at `current`'s snapshot brings it there.
  tReqResult* synced = nullptr;
  ASSERT_EQ(ksSyncResults(synced, current, held), 0);
  EXPECT_EQ(NumbersOf(synced), (std::vector<int32_t>{1, 3}));
  EXPECT_EQ(ksResultsRecCount(synced), 2);
  for (tReqResult* r : {synced, current, held}) ksClearResults(r);
}

TEST_F(RecordsTest, DeletingAResultSkipsWhatIsGoneAlready) {
  for (const char* name : {"Ann", "Bob", "Cid", "Dan"}) Add(name);
  tReqResult* empty = nullptr;
  ASSERT_EQ(ksMakePhoto(empty, TabOf(t_)), 0);
  EXPECT_EQ(ksDeleteRecords(empty), 0);
  ksClearResults(empty);
  EXPECT_EQ(ksDeleteRecords(static_cast<tReqResult*>(nullptr)), -5);

  tReqResult* r = LiveRecordSet(TabOf(t_), tPhotoRef()).release();
  ASSERT_EQ(ksRecordDelete(t_, 3), 0);
  EXPECT_EQ(ksDeleteRecords(r), 3);
  const STATT s = State();
  EXPECT_EQ(s.DelCount, 4);
  char buf[64];
  int32_t pos = 32 + 5 * 6;
  EXPECT_EQ(ksReadTableChanges(t_, pos, buf, sizeof buf), 24);
  EXPECT_EQ(std::string(buf, 24), U32(1) + U32(0) + U32(2) + U32(0) + U32(4) + U32(0));
  EXPECT_EQ(ksDeleteRecords(r), 0) << "all gone";
  ksClearResults(r);
  Add("Eve");

  // Not from inside a batch running on the table.
  tReqResult* live = LiveRecordSet(TabOf(t_), tPhotoRef()).release();
  int32_t refused = 0;
  std::function<int32_t(char*)> method = [&](char*) -> int32_t {
    refused = ksDeleteRecords(live);
    return 0;
  };
  EXPECT_EQ(ksAddRecords(t_, 0,
                         tAddFunc::FromFunctionPointer(
                             [](void* fn, char* record) -> int32_t {
                               return (*static_cast<std::function<int32_t(char*)>*>(fn))(record);
                             },
                             &method),
                         0),
            0);
  EXPECT_EQ(refused, -43);
  EXPECT_EQ(ksDeleteRecords(live), 1);
  ksClearResults(live);
}

// Damaged journal files under an open table: statuses, no stray reads. The
// table is opened afresh first: images it wrote itself it keeps in memory.
TEST_F(RecordsTest, ShortJournalFilesGiveStatuses) {
  Add("Ann");
  Add("Bob");
  ASSERT_EQ(ksTableClose(t_), 0);
  ASSERT_EQ(ksTableOpen(Path("GUESTS"), "RK", "WK", kShared, t_), 0);
  std::filesystem::resize_file(Path("GUESTS.KDR"), 32 + kLength + 10);
  std::string rec(kLength, '\0');
  EXPECT_LT(ksReadRecordByHandle(t_, 2 | kJournalBit, rec.data()), 0);
  EXPECT_EQ(ksRecNoFromHandle(t_, 1 | kJournalBit), 1);
  std::filesystem::resize_file(Path("GUESTS.KDR"), 33);
  EXPECT_EQ(ksRecNoFromHandle(t_, 1 | kJournalBit), -1);
  std::string change = Guest("Cid", 1, "", "", 1);
  EXPECT_LT(ksRecordUpdate(t_, change.data()), 0);

  std::filesystem::resize_file(Path("GUESTS.KDN"), 32 + 6 + 3);
  char buf[64];
  int32_t pos = 32;
  EXPECT_LT(ksReadTableChanges(t_, pos, buf, sizeof buf), 0);
  EXPECT_EQ(pos, 32);
}

// A unique key whose values lie in the permanent part and its index, and
// in the journal.
TEST_F(ApiTest, AUniqueKeyCoversThePermanentPartAndTheJournal) {
  tElementArray elems = {Elem("ID", 0, 4, 0, 8, 3), Elem("NAME", 0, 20, 0, 0, 2),
                         Elem("SUM", 0, 4, 0, 7, 0), Elem("CITY", 0, 12, 0, 0, 0),
                         Elem("NOTE", 0, 30, 0, 0, 0)};
  tKsTable t = nullptr;
  ASSERT_EQ(ksTableCreate(Path("T"), elems, "DK", "RK", "WK", kShared, t), 0);
  std::vector<std::string> stored;
  for (const char* name : {"Ann", "Bob", "Cid"}) {
    stored.push_back(Guest(name, 1, "", "", static_cast<int32_t>(stored.size()) + 1));
  }
  tTabHandle h = TabOf(t);
  WriteIndexedPermanentPart(Path("T"), h, stored, 2);
  ASSERT_EQ(ksTableOpen(Path("T"), "RK", "WK", kShared, t), 0);
  struct Case {
    const char* what;
    std::string rec;
    bool refused;
  };
  const Case cases[] = {
      {"NAME of a permanent record", Guest("Bob", 7), true},
      {"a new NAME", Guest("Dan", 7), false},
      {"NAME of a journal record", Guest("Dan", 8), true},
      {"change of Ann to a free NAME", Guest("Ann2", 1, "", "", 1), false},
      {"Ann's old NAME is free", Guest("Ann", 9), false},
      {"change to Cid's NAME", Guest("Cid", 2, "", "", 1), true},
      {"change keeping its own NAME", Guest("Ann2", 1, "Tver", "", 1), false},
  };
  for (const Case& c : cases) {
    std::string rec = c.rec;
    const int32_t st = ksRecordUpdate(t, rec.data());
    if (c.refused) {
      EXPECT_EQ(st, -25) << c.what;
    } else {
      EXPECT_GT(st, kJournalBit) << c.what;
    }
  }
  ASSERT_EQ(ksTableClose(t), 0);
}

// The table at `path` of guests whose NAME is unique, with Ann and Bob
// (records 1 and 2) in its indexed permanent part, open shared in `t`.
void OpenAnnAndBob(const std::string& path, tKsTable& t) {
  tElementArray elems = GuestElements();
  ASSERT_EQ(ksTableCreate(path, elems, "DK", "RK", "WK", kShared, t), 0);
  tTabHandle h = TabOf(t);
  WriteIndexedPermanentPart(path, h, {Guest("Ann", 1, "", "", 1), Guest("Bob", 1, "", "", 2)}, 2);
  ASSERT_EQ(ksTableOpen(path, "RK", "WK", kShared, t), 0);
}

// Adds guest `name` to `t`: 0 or the status.
int32_t AddGuest(tKsTable t, const char* name) {
  std::string rec = Guest(name, 1);
  const int32_t st = ksRecordUpdate(t, rec.data());
  return st < 0 ? st : 0;
}

// The unique check keeps the journal's key values in memory between writes:
// another station's appends, changes and deletions, and a rollback (its or
// ours) after which other records take the same journal places, must all
// reach it.
TEST_F(ApiTest, TheUniqueCheckFollowsOtherStationsAndRollbacks) {
  tKsTable t = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenAnnAndBob(Path("U"), t));
  auto add = [&t](const char* name) { return AddGuest(t, name); };
  ASSERT_EQ(add("Cid"), 0);  // record 3

  const std::string root = dir_.path();
  ChildProcess child([root](ChildProcess& self) {
    SetKsThreadContext(nullptr);  // the forked copy of the parent's context is not ours
    ApiContext ks(root, "CHILD");
    tKsTable c = nullptr;
    if (ks.status() != 0 || ksTableOpen(root + "/U", "RK", "WK", kShared, c) != 0) return 10;
    self.AwaitRelease();
    tHandleAr tables{c};
    tKsTrans trans = nullptr;
    std::string dan = Guest("Dan", 1);
    std::string eve = Guest("Eve", 1);
    std::string cid2 = Guest("Cid2", 1, "", "", 3);
    if (ksStartTransaction(tables, trans) != 0 || ksRecordUpdate(c, dan.data()) < kJournalBit ||
        ksFinishTransaction(trans, false) != 0 || ksRecordUpdate(c, eve.data()) < kJournalBit ||
        ksRecordUpdate(c, cid2.data()) < kJournalBit || ksRecordDelete(c, 1) != 0) {
      return 11;
    }
    self.Ready();
    self.AwaitRelease();
    std::string gus = Guest("Gus", 1);
    if (ksRecordUpdate(c, gus.data()) < kJournalBit) return 12;
    self.Ready();
    return ksTableClose(c) == 0 ? 0 : 13;
  });
  child.Release();
  ASSERT_TRUE(child.WaitReady());
  struct Case {
    const char* name;
    int32_t status;
  };
  for (const Case& c : {Case{"Dan", 0}, Case{"Eve", -25}, Case{"Cid2", -25}, Case{"Cid", 0},
                        Case{"Ann", 0}, Case{"Bob", -25}}) {
    EXPECT_EQ(add(c.name), c.status) << c.name << " after the other station's writes";
  }

  // Our rolled-back add leaves its journal place to the other station's.
  tHandleAr tables{t};
  tKsTrans trans = nullptr;
  ASSERT_EQ(ksStartTransaction(tables, trans), 0);
  ASSERT_EQ(add("Fay"), 0);
  ASSERT_EQ(ksFinishTransaction(trans, false), 0);
  child.Release();
  ASSERT_TRUE(child.WaitReady());
  EXPECT_EQ(add("Gus"), -25);
  EXPECT_EQ(add("Fay"), 0);
  EXPECT_EQ(child.Join(), 0);
  ASSERT_EQ(ksTableClose(t), 0);
}

// The unique check keeps its index stream (reference array, last key
// block) between writes while the table is open here: another station
// cannot rebuild the table meanwhile, and once it has (the table closed
// here) the check finds the values of the rebuilt index.
TEST_F(ApiTest, TheUniqueCheckFollowsAnIndexAnotherStationRebuilt) {
  tKsTable t = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenAnnAndBob(Path("V"), t));
  auto add = [&t](const char* name) { return AddGuest(t, name); };
  ASSERT_EQ(add("Cid"), 0);
  ASSERT_EQ(add("Bob"), -25);
  const std::string root = dir_.path();
  auto rebuild = [root](bool expectRefused) {
    ChildProcess station([root, expectRefused] {
      SetKsThreadContext(nullptr);  // the forked copy of the parent's context is not ours
      ApiContext ks(root, "MAINT");
      if (ks.status() != 0) return 10;
      const int32_t st = ksUpdateTable(root + "/V", "RK", "WK", 0);
      return (st < 0) == expectRefused ? 0 : 11;
    });
    return station.Join();
  };
  EXPECT_EQ(rebuild(true), 0) << "a rebuild while the table is open here";
  EXPECT_EQ(add("Bob"), -25);
  EXPECT_EQ(add("Dan"), 0);
  ASSERT_EQ(ksTableClose(t), 0);
  ASSERT_EQ(rebuild(false), 0);
  ASSERT_EQ(ksTableOpen(Path("V"), "RK", "WK", kShared, t), 0);
  // Cid and Dan are in the rebuilt index now, no longer in the journal.
  for (const char* name : {"Cid", "Dan", "Ann"}) EXPECT_EQ(add(name), -25) << name;
  EXPECT_EQ(add("Eve"), 0);
  ASSERT_EQ(ksTableClose(t), 0);
}

// Journal bytes that contradict the head reach the unique check of a table
// opened after they were written (the check reads them itself) as -80, a
// journal records file cut short after the open as a failed read.
TEST_F(ApiTest, TheUniqueCheckRefusesADamagedJournal) {
  struct Case {
    const char* what;
    const char* file;
    long at;  // where `bytes` go; -1: the file is cut to `cut` bytes instead
    std::string bytes;
    long cut;
    int32_t status;
  };
  const Case cases[] = {
      {"an entry of a record beyond the table", "KDN", 38, U24(9), 0, -80},
      {"entries naming each other's images", "KDN", 35, U24(2) + U24(3) + U24(1), 0, -80},
      {"an image of another record", "KDR", 32, U24(3), 0, -80},
      {"records file cut short", "KDR", -1, "", 32 + 73 + 10, -1},
  };
  int i = 0;
  for (const Case& c : cases) {
    const std::string name = "D" + std::to_string(++i);
    tElementArray elems = GuestElements();
    tKsTable t = nullptr;
    ASSERT_EQ(ksTableCreate(Path(name), elems, "DK", "RK", "WK", kShared, t), 0);
    tTabHandle h = TabOf(t);
    WriteIndexedPermanentPart(Path(name), h, {Guest("Ann", 1, "", "", 1)}, 2);
    ASSERT_EQ(ksTableOpen(Path(name), "RK", "WK", kShared, t), 0);
    for (const char* guest : {"Bob", "Cid"}) {
      std::string rec = Guest(guest, 1);
      ASSERT_GT(ksRecordUpdate(t, rec.data()), kJournalBit);
    }
    const std::string file = Path(name + "." + c.file);
    if (c.at >= 0) {
      ASSERT_EQ(ksTableClose(t), 0);
      std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
      out.seekp(c.at);
      out.write(c.bytes.data(), static_cast<std::streamsize>(c.bytes.size()));
      out.close();
      ASSERT_EQ(ksTableOpen(Path(name), "RK", "WK", kShared, t), 0) << c.what;
    } else {
      ASSERT_EQ(ksTableClose(t), 0);
      ASSERT_EQ(ksTableOpen(Path(name), "RK", "WK", kShared, t), 0) << c.what;
      std::filesystem::resize_file(file, static_cast<uintmax_t>(c.cut));
    }
    std::string rec = Guest("Dan", 1);
    EXPECT_EQ(ksRecordUpdate(t, rec.data()), c.status) << c.what;
    ASSERT_EQ(ksTableClose(t), 0);
  }
}

// A unique group key (NAME and SUM) and a unique key on CITY's first three
// characters.
TEST_F(ApiTest, GroupAndSubstringKeysAreUniqueToo) {
  tElementArray elems = {Elem("ID", 0, 4, 0, 8, 3),    Elem("NAME", 0, 20, 0, 0, 0),
                         Elem("SUM", 0, 4, 0, 7, 0),   Elem("CITY", 0, 12, 0, 0, 0),
                         Elem("NOTE", 0, 30, 0, 0, 0), Elem("G", 1, 2, 2, 0, 2),
                         Elem("CITY3", 2, 1, 4, 3, 2)};
  tKsTable t = nullptr;
  ASSERT_EQ(ksTableCreate(Path("G"), elems, "DK", "RK", "WK", kShared, t), 0);
  struct Case {
    std::string rec;
    int32_t status;  // 0: added
  };
  const Case cases[] = {
      {Guest("Ann", 1, "Tver"), 0},       {Guest("Ann", 2, "Omsk"), 0},
      {Guest("Ann", 1, "Kem"), -25},       // the pair NAME, SUM
      {Guest("Bob", 1, "Tverskoy"), -25},  // "Tve"
      {Guest("Bob", 1, "Kem"), 0},
  };
  for (const Case& c : cases) {
    std::string rec = c.rec;
    const int32_t st = ksRecordUpdate(t, rec.data());
    EXPECT_EQ(st < 0 ? st : 0, c.status) << c.rec.substr(7, 3) << c.rec.substr(31, 8);
  }
  ASSERT_EQ(ksTableClose(t), 0);
}

// Two stations add 5,000 records each in transactions of 50 to a table with
// a unique key, and both try one name that only one of them may have.
TEST(KsRecords, TwoStationsAddInTransactions) {
  TempDir dir;
  const std::string root = dir.path();
  constexpr int kEach = 5000;
  constexpr int kPerTransaction = 50;
  {
    ApiContext ks(root);
    tKsTable t = nullptr;
    tElementArray elems = GuestElements();
    ASSERT_EQ(ksTableCreate(root + "/GUESTS", elems, "DKEY", "RK", "WK", kShared, t), 0);
    ASSERT_EQ(ksTableClose(t), 0);
  }
  auto station = [root](int which) {
    return [root, which](ChildProcess& self) {
      ApiContext ks(root, "ST" + std::to_string(which));
      tKsTable t = nullptr;
      if (ks.status() != 0 || ksTableOpen(root + "/GUESTS", "RK", "WK", kShared, t) != 0) return 10;
      self.Ready();
      self.AwaitRelease();
      int duplicates = 0;
      for (int i = 0; i < kEach;) {
        tHandleAr tables{t};
        tKsTrans trans = nullptr;
        int16_t st;
        while ((st = ksStartTransaction(tables, trans)) == -72) os::SleepMs(1);
        if (st != 0) return 11;
        for (int k = 0; k < kPerTransaction; ++k, ++i) {
          std::string rec = Guest("S" + std::to_string(which) + "-" + std::to_string(i), i);
          if (ksRecordUpdate(t, rec.data()) < kJournalBit) return 12;
        }
        if (i == kEach / 2) {
          std::string rec = Guest("Both", which);
          const int32_t st2 = ksRecordUpdate(t, rec.data());
          if (st2 == -25) {
            ++duplicates;
          } else if (st2 < kJournalBit) {
            return 13;
          }
        }
        if (ksFinishTransaction(trans, true) != 0) return 14;
      }
      return ksTableClose(t) == 0 ? 20 + duplicates : 15;
    };
  };
  SetKsThreadContext(nullptr);
  ChildProcess one(station(1));
  ChildProcess two(station(2));
  ASSERT_TRUE(one.WaitReady());
  ASSERT_TRUE(two.WaitReady());
  one.Release();
  two.Release();
  const int a = one.Join(120000);
  const int b = two.Join(120000);
  EXPECT_EQ(a + b, 41) << a << " " << b << ": exactly one station was refused \"Both\"";

  ApiContext ks(root);
  tKsTable t = nullptr;
  ASSERT_EQ(ksTableOpen(root + "/GUESTS", "RK", "WK", kShared, t), 0);
  STATT s;
  ASSERT_EQ(ksTableState(t, s), 0);
  EXPECT_EQ(s.AddCount, 2 * kEach + 1);
  std::set<std::string> names;
  std::set<uint32_t> ids;
  std::string rec(kLength, '\0');
  for (int32_t n = 1; n <= s.AddCount; ++n) {
    ASSERT_EQ(ksReadRecord(nullptr, TabOf(t), n, rec.data()), 0) << n;
    EXPECT_EQ(Number(rec), n);
    names.insert(rec.substr(7, 20));
    ids.insert(Id(rec));
  }
  EXPECT_EQ(names.size(), static_cast<size_t>(2 * kEach + 1));
  EXPECT_EQ(ids.size(), static_cast<size_t>(2 * kEach + 1));
  EXPECT_EQ(ksTableClose(t), 0);
}

}  // namespace
