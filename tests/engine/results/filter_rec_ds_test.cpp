#include "engine/results/filter_rec_ds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/base/exceptions.h"
#include "engine/base/ks_types.h"
#include "engine/tables/open_mode.h"
#include "platform/rtl/coding.h"
#include "tests/engine/api/api_fixture.h"
#include "tests/engine/results/results_fixture.h"

namespace {

constexpr int16_t kName = 2;
constexpr int32_t kNameLength = 20;
constexpr uint16_t kAll = kFrOutKey | kFrOutRecNum | kFrOutHandle | kFrOutMark;

std::string Padded(const std::string& name) {
  return name + std::string(static_cast<size_t>(kNameLength) - name.size(), ' ');
}

// One row of a single NAME part with every piece.
struct Row {
  std::string Name;
  int32_t Number;
  int32_t Handle;
  int Mark;
};

class FilterRecDSTest : public SampleTableTest {
 protected:
  // A permanent part of `names` (numbered 1.., sums from `sums` or 1)
  // indexed on `element`.
  void Permanent(const std::vector<std::string>& names, int16_t element = kName,
                 const std::vector<int32_t>& sums = {}) {
    std::vector<std::string> records;
    for (const std::string& name : names) {
      const size_t i = records.size();
      records.push_back(SampleRecord(name, i < sums.size() ? sums[i] : 1));
      PosToRecNum(records.back().data(), static_cast<int32_t>(records.size()));
    }
    WriteIndexedPermanentPart(Path("T"), t_, records, element);
    ASSERT_EQ(amTableOpen(Path("T"), "RK", "WK", t_, kOpenShared), 0);
    ASSERT_NE((*t_)->State() & kTabIndexed, 0u);
  }
  void Write(int32_t number, const std::string& name, tChangeKind kind) {
    SampleTableTest::Write(number, name, 2, kind);
  }
  // A kind-1 result of `members` as of now.
  Owned<tReqResult> SetOf(const std::vector<int32_t>& members) {
    Owned<tReqResult> live = LiveRecords(t_);
    auto r = MakeOwned<tReqResult>();
    r->CopyStruct(*live);
    EXPECT_EQ(r->MakeEmpty(), 0);
    std::string bits(static_cast<size_t>(r->DataLength()), '\0');
    for (const int32_t n : members)
      bits[static_cast<size_t>(n / 8)] |= static_cast<char>(1 << (n % 8));
    r->Contents()->Seek(0, soFromBeginning);
    r->Contents()->WriteBuffer(bits.data(), r->DataLength());
    r->SetRecCount(static_cast<int32_t>(members.size()));
    return r;
  }
  static std::vector<Row> Rows(tFilterRecDS& s, const std::string* label) {
    s.LabelSeek(label != nullptr ? label->data() : nullptr);
    std::vector<Row> out;
    for (s.StartScan(); s.Cur() != nullptr; s.GetNext()) {
      const auto* r = static_cast<const char*>(s.Cur());
      out.push_back({std::string(r, kNameLength), RecNumToPos(r + kNameLength),
                     static_cast<int32_t>(DecodeFixed32(r + kNameLength + 3)),
                     static_cast<uint8_t>(r[kNameLength + 7])});
    }
    return out;
  }
};

// Every compare kind, with and without a label, through the indexes and
// through the rows, mixed or separated, against the records' values as of
// the set's snapshot worked out by hand.
TEST_F(FilterRecDSTest, KindsAgainstTheRecordsOfTheSnapshot) {
  Permanent({"Ann", "Bob", "Cid", "Dan", "Bob", "Eve", "Gus", "Hal"});
  Write(2, "Zed", tChangeKind::kChange);  // its index entry "Bob" is stale
  Write(3, "", tChangeKind::kDelete);
  Write(0, "Bob", tChangeKind::kAdd);  // 9
  Write(6, "Ann", tChangeKind::kChange);
  const std::map<int32_t, std::string> names = {{1, "Ann"}, {2, "Zed"}, {4, "Dan"}, {5, "Bob"},
                                                {6, "Ann"}, {7, "Gus"}, {8, "Hal"}, {9, "Bob"}};
  Owned<tReqResult> all = LiveRecords(t_);
  Owned<tReqResult> some = SetOf({1, 2, 5, 7, 9});
  // Later writes are not seen by either set.
  Write(1, "Bob", tChangeKind::kChange);
  Write(0, "Bob", tChangeKind::kAdd);

  struct Case {
    uint16_t kind;
    const char* label;  // nullptr: none
  };
  const Case cases[] = {{kFrEqual, "Bob"},   {kFrEqual, "Cid"},      {kFrEqual, "Ann"},
                        {kFrEqual, nullptr}, {kFrAscending, "Bz"},   {kFrAscending, nullptr},
                        {kFrMinimum, "Eve"}, {kFrDescending, "Gus"}, {kFrDescending, nullptr},
                        {kFrMaximum, "B"},   {kFrMaximum, "Zzz"}};
  for (tReqResult* set : {all.get(), some.get()}) {
    std::set<int32_t> members;
    for (const auto& [n, name] : names) {
      if (set == all.get() || n == 1 || n == 2 || n == 5 || n == 7 || n == 9) members.insert(n);
    }
    for (const Case& c : cases) {
      for (const int32_t flags : {0, kFrReadRows, kFrSeparate, kFrReadRows | kFrSeparate}) {
        SCOPED_TRACE(testing::Message()
                     << "set " << set->RecCount() << " kind " << c.kind << " label "
                     << (c.label ? c.label : "-") << " flags " << flags);
        const std::string label = c.label != nullptr ? Padded(c.label) : "";
        const bool descending = c.kind == kFrDescending || c.kind == kFrMaximum;
        std::set<int32_t> expected;
        for (const int32_t n : members) {
          const int cmp = Padded(names.at(n)).compare(label);
          if (c.label == nullptr || (c.kind == kFrEqual && cmp == 0) || (descending && cmp <= 0) ||
              (!descending && c.kind != kFrEqual && cmp >= 0)) {
            expected.insert(n);
          }
        }
        tFilterRecDS s(*set);
        s.AddKey((*t_)->Detail(kName), c.kind | kAll);
        s.SetFlags(flags);
        const std::vector<Row> rows = Rows(s, c.label != nullptr ? &label : nullptr);
        EXPECT_EQ(s.ReadsRows(), (flags & kFrReadRows) != 0);
        EXPECT_EQ(s.RowLength(), kNameLength + 8);
        std::set<int32_t> got;
        std::vector<std::string> ordered;  // rows that must come in key order
        for (const Row& r : rows) {
          EXPECT_TRUE(got.insert(r.Number).second) << r.Number;
          ASSERT_TRUE(names.count(r.Number)) << r.Number;
          EXPECT_EQ(r.Name, Padded(names.at(r.Number)));
          EXPECT_EQ(r.Handle, set->Photo()->Locate(r.Number));
          // Index rows are exactly the unchanged permanent records.
          EXPECT_EQ(r.Mark, s.ReadsRows() || r.Handle != r.Number ? 1 : 0) << r.Number;
          if ((flags & kFrSeparate) != 0 || r.Mark == 0) ordered.push_back(r.Name);
        }
        EXPECT_EQ(got, expected);
        if (descending) std::reverse(ordered.begin(), ordered.end());
        EXPECT_TRUE(std::is_sorted(ordered.begin(), ordered.end()));
      }
    }
  }
}

// Two parts on one key: the candidates in which either relates come first,
// then each row takes the next entry of every part not yet exhausted.
TEST_F(FilterRecDSTest, PartsAreZippedAfterTheCandidates) {
  Permanent({"Ann", "Bob", "Cid", "Hal"});
  Write(0, "Bob", tChangeKind::kAdd);  // 5
  Write(0, "Kim", tChangeKind::kAdd);  // 6
  Write(0, "Abe", tChangeKind::kAdd);  // 7: relates to neither part
  Owned<tReqResult> all = LiveRecords(t_);
  tFilterRecDS s(*all);
  s.AddKey((*t_)->Detail(kName), kFrEqual | kFrOutRecNum);
  s.AddKey((*t_)->Detail(kName), kFrAscending | kFrOutKey | kFrOutRecNum | kFrOutMark);
  const std::string label = Padded("Bob") + Padded("B");
  ASSERT_TRUE(s.LabelSeek(label.data()));
  ASSERT_EQ(s.RowLength(), 3 + kNameLength + 3 + 1);
  std::vector<std::string> rows;
  for (s.StartScan(); s.Cur() != nullptr; s.GetNext()) {
    const auto* r = static_cast<const char*>(s.Cur());
    rows.push_back(std::to_string(RecNumToPos(r)) + " " + std::string(r + 3, 3) + " " +
                   std::to_string(RecNumToPos(r + 23)) + " " + std::to_string(r[26]));
    if (rows.size() == 4) {
      EXPECT_TRUE(s.Key(0).Exhausted);
      EXPECT_FALSE(s.Key(1).Exhausted);
    }
  }
  // Once part 0 is exhausted its pieces stay as the last entry left them.
  EXPECT_EQ(rows, (std::vector<std::string>{"5 Bob 5 1", "6 Kim 6 1", "2 Bob 2 0", "2 Cid 3 0",
                                            "2 Hal 4 0"}));
  EXPECT_TRUE(s.Key(1).Exhausted);

  EXPECT_FALSE(s.LabelSeek((Padded("Dan") + Padded("Zz")).data()));
  s.StartScan();
  EXPECT_EQ(s.Cur(), nullptr);
}

// Index entries restricted to the set, or not (stale ones included), and
// the strategy the stream takes by itself.
TEST_F(FilterRecDSTest, RestrictionAndStrategy) {
  std::vector<std::string> names(1000, "Row");
  names[1] = names[4] = "Bob";
  Permanent(names);
  Write(2, "Zed", tChangeKind::kChange);
  Owned<tReqResult> one = SetOf({5});  // one in 1000: read through its rows
  Owned<tReqResult> many = SetOf({1, 2, 3});
  const std::string bob = Padded("Bob");
  struct Case {
    tReqResult* set;
    uint16_t mode;
    bool rows;
    std::vector<int32_t> numbers;
  };
  // Restricted, the stale entry of 2 and the entry of 5 outside the set do
  // not count; unrestricted, both come.
  for (const Case& c : {Case{one.get(), 0, true, {5}}, Case{many.get(), 0, false, {}},
                        Case{one.get(), kFrUnrestricted, true, {5}},
                        Case{many.get(), kFrUnrestricted, false, {2, 5}}}) {
    SCOPED_TRACE(testing::Message() << c.set->RecCount() << " " << c.mode);
    tFilterRecDS s(*c.set);
    s.AddKey((*t_)->Detail(kName), kFrEqual | kFrOutRecNum | c.mode);
    s.LabelSeek(bob.data());
    EXPECT_EQ(s.ReadsRows(), c.rows);
    EXPECT_EQ((s.Key(0).Mode & kFrMadeUnrestricted) != 0, !c.rows && c.mode != 0);
    std::vector<int32_t> got;
    for (s.StartScan(); s.Cur() != nullptr; s.GetNext()) got.push_back(RecNumToPos(s.Cur()));
    EXPECT_EQ(got, c.numbers);
  }
}

// A group key (NAME and SUM) is matched on its fields' span, through its
// index and through the journal's images alike.
TEST_F(FilterRecDSTest, GroupKeys) {
  constexpr int16_t kGroup = 4;
  Permanent({"Ann", "Bob", "Bob"}, kGroup, {1, 1, 2});
  SampleTableTest::Write(1, "Bob", 1, tChangeKind::kChange);
  SampleTableTest::Write(2, "Bob", 3, tChangeKind::kChange);
  Owned<tReqResult> all = LiveRecords(t_);
  const std::string label = SampleRecord("Bob", 1).substr(7, 24);
  for (const int32_t flags : {0, kFrReadRows}) {
    tFilterRecDS s(*all);
    s.AddKey((*t_)->Detail(kGroup), kFrEqual | kFrOutRecNum);
    s.SetFlags(flags);
    ASSERT_TRUE(s.LabelSeek(label.data()));
    std::vector<int32_t> got;
    for (s.StartScan(); s.Cur() != nullptr; s.GetNext()) got.push_back(RecNumToPos(s.Cur()));
    EXPECT_EQ(got, std::vector<int32_t>{1}) << flags;
  }
}

TEST_F(FilterRecDSTest, Refusals) {
  Owned<tReqResult> live = LiveRecords(t_);
  auto list = MakeOwned<tReqResult>();
  list->CopyStruct(*live);
  list->SetKind(kResList);
  struct Case {
    tReqResult* set;
    uint16_t mode;
    int16_t key;
    tKsStatus status;
  };
  for (const Case& c : {Case{list.get(), kFrEqual, kName, kKsBadOperandKind},
                        Case{live.get(), 5, kName, kKsBadOperand}}) {
    tFilterRecDS s(*c.set);
    s.AddKey((*t_)->Detail(c.key), c.mode);
    try {
      s.StartScan();
      ADD_FAILURE() << c.status;
    } catch (const EKSCException& e) {
      EXPECT_EQ(e.Status(), c.status);
    }
  }
}

}  // namespace
