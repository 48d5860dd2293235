#include "engine/results/photo_results.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/base/exceptions.h"
#include "engine/results/results_api.h"
#include "engine/results/search_data.h"
#include "engine/tables/table_status.h"
#include "platform/rtl/coding.h"
#include "tests/support/child_process.h"
#include "tests/engine/api/api_fixture.h"
#include "tests/engine/results/results_fixture.h"

namespace {

class PhotoResultsTest : public SampleTableTest {
 protected:
  void Add(const std::string& name, int32_t sum) { Write(0, name, sum, tChangeKind::kAdd); }
  void Change(int32_t number, const std::string& name, int32_t sum) {
    Write(number, name, sum, tChangeKind::kChange);
  }
  void Delete(int32_t number) { Write(number, "", 0, tChangeKind::kDelete); }
  // The record numbers of a kind-1 result, from its bit set.
  static std::vector<int32_t> Members(tReqResult& r) {
    std::vector<int32_t> out;
    std::string bits(static_cast<size_t>(r.DataLength()), '\0');
    r.Contents()->Seek(0, soFromBeginning);
    r.Contents()->ReadBuffer(bits.data(), r.DataLength());
    for (int32_t n = 0; n < r.DataLength() * 8; ++n) {
      if ((static_cast<uint8_t>(bits[static_cast<size_t>(n / 8)]) >> (n % 8)) & 1) out.push_back(n);
    }
    return out;
  }
  // ksRecordByUniq with a text value; handle := the version found.
  int32_t ByName(const std::string& name, int32_t& handle, tReqResult* source = nullptr) {
    handle = -1;
    return ksRecordByUniq(source, t_, 2, name.c_str(), &handle);
  }
  int32_t VersionOf(int32_t number) {
    int32_t handle = 0;
    EXPECT_EQ(PhotoOf(t_)->Find(number, handle), 0);
    return handle;
  }

};

// Live sets hold 1..L without the journal's deletions, as of their
// snapshot; snapshot results hold a snapshot and no record.
TEST_F(PhotoResultsTest, LiveRecordsAndSnapshotResults) {
  tReqResult* photo = nullptr;
  ASSERT_EQ(ksMakePhoto(photo, t_), 0);
  EXPECT_EQ(ksResultsType(photo), 1);
  EXPECT_EQ(ksResultsRecCount(photo), 0);
  EXPECT_EQ(ksResultsRecCount(static_cast<tReqResult*>(nullptr)), kKsBadOperand);
  EXPECT_EQ(LiveRecordSet(t_, photo)->RecCount(), 0);

  for (int32_t i = 1; i <= 10; ++i) Add("N" + std::to_string(i), i);
  Delete(3);
  tReqResult* before = nullptr;
  ASSERT_EQ(ksMakePhoto(before, t_), 0);
  EXPECT_EQ(before->PhotoTotal(), 10);
  Delete(9);
  Add("N11", 11);

  Owned<tReqResult> then = LiveRecordSet(t_, before);
  EXPECT_EQ(then->Photo(), before->Photo());
  EXPECT_EQ(then->RecCount(), 9);
  EXPECT_EQ(Members(*then), (std::vector<int32_t>{1, 2, 4, 5, 6, 7, 8, 9, 10}));
  Owned<tReqResult> now = LiveRecordSet(t_, static_cast<const tReqResult*>(nullptr));
  EXPECT_EQ(now->RecCount(), 9);
  EXPECT_EQ(Members(*now), (std::vector<int32_t>{1, 2, 4, 5, 6, 7, 8, 10, 11}));

  // A snapshot of another table is refused.
  tTabHandle u = nullptr;
  ASSERT_EQ(CreateSample(Path("U"), u), 0);
  EXPECT_THROW(LiveRecordSet(u, before), EKSCException);
  EXPECT_EQ(ksRecordByUniq(before, u, 2, "N1", nullptr), kKsOtherTable);
  EXPECT_EQ(amTableClose(u), 0);
  ksClearResults(photo);
  ksClearResults(before);
  EXPECT_EQ(before, nullptr);
}

// A group photo is all or nothing.
TEST_F(PhotoResultsTest, GroupPhotoIsAllOrNothing) {
  tTabHandle u = nullptr;
  ASSERT_EQ(CreateSample(Path("U"), u), 0);
  Add("Ann", 1);
  tReqResult* results[3] = {};
  tTabHandle tables[3] = {t_, u, nullptr};
  EXPECT_EQ(ksMakeGroupPhoto(nullptr, tables, 2), kKsBadOperand);
  EXPECT_EQ(ksMakeGroupPhoto(results, nullptr, 2), kKsBadOperand);
  ASSERT_EQ(ksMakeGroupPhoto(results, tables, 2), 0);
  ASSERT_NE(results[0], nullptr);
  ASSERT_NE(results[1], nullptr);
  EXPECT_EQ(results[0]->PhotoTotal(), 1);
  EXPECT_EQ(&results[1]->Photo()->Table(), *u);
  for (tReqResult*& r : results) ksClearResults(r);

  results[0] = results[1] = results[2] = reinterpret_cast<tReqResult*>(&tables);
  EXPECT_EQ(ksMakeGroupPhoto(results, tables, 3), kKsBadHandle);
  for (tReqResult* r : results) EXPECT_EQ(r, nullptr);
  EXPECT_EQ(amTableClose(u), 0);
}

// Records by a key's value, with the journal deciding over older versions;
// by record number; and the refusals.
TEST_F(PhotoResultsTest, RecordByUniqThroughTheJournal) {
  for (const char* name : {"Ann", "Bob", "Cid"}) Add(name, 7);
  tReqResult* before = nullptr;
  ASSERT_EQ(ksMakePhoto(before, t_), 0);
  Change(2, "Bea", 8);
  Delete(3);

  int32_t handle = 0;
  EXPECT_EQ(ByName("Bob", handle), 0);
  EXPECT_EQ(ByName("Bea", handle), 2);
  EXPECT_EQ(handle, VersionOf(2));
  EXPECT_EQ(handle, 4 | kJournalHandle);
  EXPECT_EQ(ByName("Ann", handle), 1);
  EXPECT_EQ(handle, 1 | kJournalHandle);
  EXPECT_EQ(ByName("Cid", handle), 0);
  // As of the earlier snapshot.
  EXPECT_EQ(ByName("Bob", handle, before), 2);
  EXPECT_EQ(handle, 2 | kJournalHandle);
  EXPECT_EQ(ByName("Cid", handle, before), 3);

  // The group of NAME and SUM; SUM alone has no index and is scanned.
  const std::string group = SampleRecord("Bea", 8).substr(7, 24);
  EXPECT_EQ(ksRecordByUniq(nullptr, t_, 4, group.data(), &handle), 2);
  const std::string seven = U32(7);
  handle = -1;
  EXPECT_EQ(ksRecordByUniq(nullptr, t_, 3, seven.data(), &handle), 1);
  EXPECT_EQ(handle, 1 | kJournalHandle);
  EXPECT_EQ(ksRecordByUniq(before, t_, 3, seven.data(), nullptr), 1);
  const std::string eight = U32(8);
  EXPECT_EQ(ksRecordByUniq(nullptr, t_, 3, eight.data(), nullptr), 2);

  // By number.
  struct Case {
    int32_t number;
    tReqResult* source;
    int32_t result;
    int32_t handle;
  };
  for (const Case& c :
       {Case{2, nullptr, 2, 4 | kJournalHandle}, Case{2, before, 2, 2 | kJournalHandle},
        Case{3, nullptr, kKsRecordsDeleted, -1}, Case{3, before, 3, 3 | kJournalHandle},
        Case{4, nullptr, kKsBadRecordNumber, -1}, Case{0, nullptr, kKsBadRecordNumber, -1}}) {
    SCOPED_TRACE(c.number);
    const std::string n = U32(static_cast<uint32_t>(c.number));
    handle = -1;
    EXPECT_EQ(ksRecordByUniq(c.source, t_, 0, n.data(), &handle), c.result);
    EXPECT_EQ(handle, c.handle);
  }
  EXPECT_EQ(ksRecordByUniq(nullptr, tTabHandle(), 2, "Ann", nullptr), kKsBadHandle);
  EXPECT_EQ(ksRecordByUniq(nullptr, t_, 6, "Ann", nullptr), kKsBadOperand);
  EXPECT_EQ(ksRecordByUniq(nullptr, t_, 2, nullptr, nullptr), kKsNoKeyValue);
  ksClearResults(before);
}

// Through the index of the permanent part: entries whose record the
// journal changed or deleted do not count; the journal's versions do.
TEST_F(PhotoResultsTest, RecordByUniqThroughTheIndex) {
  std::vector<std::string> records;
  for (const char* name : {"Ann", "Bob", "Cid", "Dan", "Bob"}) {
    records.push_back(SampleRecord(name, 1, 0));
    PosToRecNum(records.back().data(), static_cast<int32_t>(records.size()));
  }
  WriteIndexedPermanentPart(Path("T"), t_, records, 2);
  ASSERT_EQ(amTableOpen(Path("T"), "RK", "WK", t_, kOpenShared), 0);
  ASSERT_NE((*t_)->Index(2), nullptr);
  ASSERT_NE((*t_)->State() & kTabIndexed, 0u);
  Change(2, "Zed", 1);
  Delete(3);
  Add("Bob", 2);  // 6

  int32_t handle = 0;
  struct Case {
    const char* name;
    int32_t result;
    int32_t handle;
  };
  for (const Case& c :
       {Case{"Ann", 1, 1}, Case{"Bob", 5, 5}, Case{"Cid", 0, -1},
        Case{"Zed", 2, 1 | kJournalHandle}, Case{"Dan", 4, 4}, Case{"Eve", 0, -1}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ByName(c.name, handle), c.result);
    EXPECT_EQ(handle, c.handle);
  }
  Delete(5);
  EXPECT_EQ(ByName("Bob", handle), 6);
  EXPECT_EQ(handle, 2 | kJournalHandle);
}

// The journal's values kept with the snapshot's runs give what a walk of
// every record gives: after each of many adds, changes and deletes (names
// repeat, so the smallest live number must win), for the fresh snapshot
// and for an older one that shares its first runs.
TEST_F(PhotoResultsTest, RecordByUniqOverManyJournalChanges) {
  const std::vector<std::string> pool = {"Ann", "Bob", "Cid", "Dan", "Eve", "Fay", "Gus"};
  std::vector<std::string> model = {""};  // by record number; "" deleted
  auto smallest = [](const std::vector<std::string>& m, const std::string& name) {
    for (size_t n = 1; n < m.size(); ++n)
      if (m[n] == name) return static_cast<int32_t>(n);
    return 0;
  };
  auto live = [&](std::mt19937& rng) {
    std::vector<int32_t> numbers;
    for (size_t n = 1; n < model.size(); ++n)
      if (!model[n].empty()) numbers.push_back(static_cast<int32_t>(n));
    return numbers.empty() ? 0 : numbers[rng() % numbers.size()];
  };
  auto expectAll = [&](const std::vector<std::string>& m, tReqResult* source) {
    for (const std::string& name : pool) {
      SCOPED_TRACE(name);
      int32_t handle = 0;
      const int32_t n = ByName(name, handle, source);
      ASSERT_EQ(n, smallest(m, name));
      if (n != 0 && source == nullptr) {
        EXPECT_EQ(handle, VersionOf(n));
      }
    }
  };
  std::mt19937 rng(7);
  tReqResult* middle = nullptr;
  std::vector<std::string> middleModel;
  for (int step = 0; step < 300; ++step) {
    SCOPED_TRACE(step);
    const std::string& name = pool[rng() % pool.size()];
    const int32_t target = live(rng);
    const uint32_t op = rng() % 4;
    if (op == 0 && target != 0) {
      Delete(target);
      model[static_cast<size_t>(target)].clear();
    } else if (op == 1 && target != 0) {
      Change(target, name, step);
      model[static_cast<size_t>(target)] = name;
    } else {
      Add(name, step);
      model.push_back(name);
    }
    expectAll(model, nullptr);
    if (step == 150) {
      ASSERT_EQ(ksMakePhoto(middle, t_), 0);
      middleModel = model;
    }
  }
  expectAll(middleModel, middle);
  ksClearResults(middle);
}

// Another process's writes reach a snapshot made after them, while the
// values this process kept for its earlier runs stay right for them.
TEST_F(PhotoResultsTest, RecordByUniqSeesAnotherProcesssWrites) {
  for (const char* name : {"Ann", "Bob", "Cid"}) Add(name, 1);
  int32_t handle = 0;
  ASSERT_EQ(ByName("Bob", handle), 2);
  tReqResult* before = nullptr;
  ASSERT_EQ(ksMakePhoto(before, t_), 0);
  const std::string root = dir_.path();
  const std::string path = Path("T");
  ChildProcess writer([root, path] {
    SetKsThreadContext(nullptr);  // the forked copy of the parent's context is not ours
    ApiContext ks(root, "CHILD");
    if (ks.status() != 0) return 10;
    tTabHandle h = nullptr;
    if (amTableOpen(path, "RK", "WK", h, kOpenShared) != 0) return 11;
    std::string bea = SampleRecord("Bea", 2);
    PosToRecNum(bea.data(), 2);
    std::string bob = SampleRecord("Bob", 2);
    std::string cid = SampleRecord("Cid", 2);
    PosToRecNum(cid.data(), 3);
    if (WriteRecord(*h, bea, tChangeKind::kChange) != 0) return 12;
    if (WriteRecord(*h, bob) != 0) return 13;  // 4
    if (WriteRecord(*h, cid, tChangeKind::kDelete) != 0) return 14;
    return amTableClose(h) == 0 ? 0 : 15;
  });
  ASSERT_EQ(writer.Join(), 0);
  struct Case {
    const char* name;
    tReqResult* source;
    int32_t result;
  };
  for (const Case& c : {Case{"Bob", nullptr, 4}, Case{"Bea", nullptr, 2}, Case{"Cid", nullptr, 0},
                        Case{"Ann", nullptr, 1}, Case{"Bob", before, 2}, Case{"Cid", before, 3},
                        Case{"Bea", before, 0}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ByName(c.name, handle, c.source), c.result);
  }
  ksClearResults(before);
}

}  // namespace
