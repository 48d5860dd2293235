/*
 * Checks set algebra on search results: AND, OR, XOR and AND-NOT of two operands, the same with
 * operands of different snapshots, and the complement of one. The fixture fills a table with
 * twenty records and deletes number 7. Each test builds operands by record number, runs an
 * operation and reads the result back as numbers or raw handles. The output pointer doubles as
 * input: null asks for a new result, while an operand's own pointer asks for the work to be done
 * in place. Results the calls create are cleared by hand, and operands belong to their owners.
 */
#include "engine/results/logic_results.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/results/results_api.h"
#include "tests/engine/results/search_fixture.h"

namespace {

class LogicResultsTest : public SearchTableTest {
 protected:
  void SetUp() override {
    SearchTableTest::SetUp();
    // Record 7 lies inside both operand ranges used below, 1..10 and 5..15, so a deleted number
    // sits in their overlap.
    for (int32_t i = 1; i <= 20; ++i) Add({"N" + std::to_string(i), i, i, i});
    Delete(7);
  }
  // A list of `numbers` in the given order.
  Owned<tReqResult> ListOf(const std::vector<int32_t>& numbers) {
    std::vector<std::vector<int32_t>> rows;
    for (const int32_t n : numbers) rows.push_back({n});
    return RowsOf(kResList, {t_}, rows);
  }
  static std::vector<int32_t> Sorted(std::vector<int32_t> v) {
    std::sort(v.begin(), v.end());
    return v;
  }
};

// Both ends are included and the deleted 7 is left out: Range(5, 10) gives 5, 6, 8, 9, 10.
std::vector<int32_t> Range(int32_t from, int32_t to) {
  std::vector<int32_t> v;
  for (int32_t i = from; i <= to; ++i) {
    if (i != 7) v.push_back(i);
  }
  return v;
}

// The expected numbers must be ascending, because most checks compare them without sorting.
struct OpCase {
  int32_t op;
  std::vector<int32_t> expected;  // a = 1..10, b = 5..15 (7 deleted)
};
const std::vector<OpCase>& OpCases() {
  static const std::vector<OpCase> cases = {
      {kLogicAnd, Range(5, 10)},
      {kLogicOr, Range(1, 15)},
      {kLogicXor, {1, 2, 3, 4, 11, 12, 13, 14, 15}},
      {kLogicAndNot, {1, 2, 3, 4}},
  };
  return cases;
}

// Every operation on bit sets into a new result and in place into either
// operand: AND-NOT is a minus b whichever operand receives it, and the
// other operand stays as it was.
TEST_F(LogicResultsTest, BitSetsNewAndInPlace) {
  for (const OpCase& c : OpCases()) {
    SCOPED_TRACE(c.op);
    // Target 0 asks for a new result, 1 writes into a and 2 into b. The operands are rebuilt each
    // round because an in-place run overwrites one of them.
    for (int target = 0; target < 3; ++target) {
      Owned<tReqResult> a = SetOf(Range(1, 10));
      Owned<tReqResult> b = SetOf(Range(5, 15));
      tReqResult* out = target == 0 ? nullptr : target == 1 ? a.get() : b.get();
      ASSERT_EQ(ksLogicResults(out, a.get(), b.get(), c.op), 0);
      EXPECT_EQ(Numbers(*out), c.expected);
      EXPECT_EQ(out->RecCount(), static_cast<int32_t>(c.expected.size()));
      // Compares addresses, so the result must share the operands' snapshot state, not merely have
      // an equal one.
      EXPECT_EQ(&out->Photo()->State(), &a->Photo()->State());
      if (target == 0) {
        EXPECT_EQ(Numbers(*a), Range(1, 10));
        EXPECT_EQ(Numbers(*b), Range(5, 15));
        // Only the new result is cleared here; in place, out is the object that a or b already
        // owns.
        ksClearResults(out);
      } else {
        EXPECT_EQ(Numbers(target == 1 ? *b : *a), target == 1 ? Range(5, 15) : Range(1, 10));
      }
    }
  }
  // A set with itself as another object of the same snapshot.
  Owned<tReqResult> a = SetOf(Range(2, 9));
  // A second object is needed because passing the same pointer twice is refused.
  Owned<tReqResult> same = SetOf(Range(2, 9));
  tReqResult* out = nullptr;
  ASSERT_EQ(ksLogicResults(out, a.get(), same.get(), kLogicAnd), 0);
  EXPECT_EQ(Numbers(*out), Range(2, 9));
  ksClearResults(out);
}

// Row lists are combined as sets of rows whatever order they come in.
TEST_F(LogicResultsTest, RowListsAsSets) {
  std::vector<int32_t> left = Range(1, 10);
  std::vector<int32_t> right = Range(5, 15);
  std::reverse(right.begin(), right.end());
  // The left list becomes 5, 6, 8, 9, 10, 1, 2, 3, 4 and the right one runs down from 15, so
  // neither operand arrives sorted.
  std::rotate(left.begin(), left.begin() + 4, left.end());
  for (const OpCase& c : OpCases()) {
    SCOPED_TRACE(c.op);
    Owned<tReqResult> a = ListOf(left);
    Owned<tReqResult> b = ListOf(right);
    tReqResult* out = nullptr;
    ASSERT_EQ(ksLogicResults(out, a.get(), b.get(), c.op), 0);
    EXPECT_EQ(ksResultsType(out), kResList);
    // A new list must come out ascending; the in-place result below is sorted before comparing, so
    // its order is left open.
    EXPECT_EQ(Numbers(*out), c.expected);
    ksClearResults(out);
    out = b.get();
    ASSERT_EQ(ksLogicResults(out, a.get(), b.get(), c.op), 0);
    EXPECT_EQ(Sorted(Numbers(*b)), c.expected);
    EXPECT_EQ(Numbers(*a), left);
  }
}

// Rows of several tables are compared whole: rows that share the first
// table's record but not the second's are different rows.
TEST_F(LogicResultsTest, RowsOfTwoTablesComparedWhole) {
  // Reads the raw handles, two per row, so it fits only results over two tables.
  auto pairsOf = [](tReqResult& r) {
    std::vector<int32_t> handles(static_cast<size_t>(r.RecCount()) * 2);
    r.Contents()->Seek(0, soFromBeginning);
    r.Contents()->ReadBuffer(handles.data(), r.DataLength());
    return handles;
  };
  // Only the row (1, 2) is in both. AND-NOT must keep (1, 1), which a comparison of the first
  // column alone would drop.
  Owned<tReqResult> a = RowsOf(kResRows, {t_, t_}, {{2, 1}, {1, 2}, {1, 1}});
  Owned<tReqResult> b = RowsOf(kResRows, {t_, t_}, {{3, 3}, {1, 2}});
  tReqResult* out = nullptr;
  ASSERT_EQ(ksLogicResults(out, a.get(), b.get(), kLogicAnd), 0);
  // Rows are given as record numbers but stored as handles, so the expected values go through the
  // snapshot too.
  const int32_t h1 = a->Photo()->Locate(1);
  const int32_t h2 = a->Photo()->Locate(2);
  EXPECT_EQ(pairsOf(*out), (std::vector<int32_t>{h1, h2}));
  ksClearResults(out);
  ASSERT_EQ(ksLogicResults(out, a.get(), b.get(), kLogicAndNot), 0);
  EXPECT_EQ(pairsOf(*out), (std::vector<int32_t>{h1, h1, h2, h1}));
  ksClearResults(out);
}

TEST_F(LogicResultsTest, Refusals) {
  Owned<tReqResult> a = SetOf({1, 2});
  Owned<tReqResult> b = SetOf({2, 3});
  Owned<tReqResult> other = SetOf({4});
  Owned<tReqResult> list = ListOf({1, 2});
  tReqResult* out = nullptr;
  EXPECT_EQ(ksLogicResults(out, nullptr, b.get(), kLogicOr), kKsBadOperand);
  EXPECT_EQ(ksLogicResults(out, a.get(), a.get(), kLogicOr), kKsBadOperand);
  EXPECT_EQ(ksLogicResults(out, a.get(), b.get(), 0), kKsBadOperand);
  EXPECT_EQ(ksLogicResults(out, a.get(), b.get(), 5), kKsBadOperand);
  // A target that is neither null nor one of the operands is refused.
  out = other.get();
  EXPECT_EQ(ksLogicResults(out, a.get(), b.get(), kLogicOr), kKsBadOperand);
  out = nullptr;
  EXPECT_EQ(ksLogicResults(out, a.get(), list.get(), kLogicOr), kKsBadOperandType);
  // The added record makes the next set belong to a newer snapshot, which the plain call does not
  // reconcile.
  Add({"Late", 1, 1, 99});
  Owned<tReqResult> later = SetOf({2, 3});
  EXPECT_EQ(ksLogicResults(out, a.get(), later.get(), kLogicOr), kKsOperandOutdated);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(Numbers(*a), (std::vector<int32_t>{1, 2}));
}

// Operands of different snapshots: the older is brought to the newer
// snapshot first, whichever side it stands on.
TEST_F(LogicResultsTest, SyncedOperands) {
  Owned<tReqResult> older = SetOf({1, 2, 3});
  Owned<tReqResult> olderList = ListOf({1, 2});
  Delete(2);
  const int32_t added = Add({"Late", 1, 1, 99});
  Owned<tReqResult> newer = SetOf({1, added});
  Owned<tReqResult> newerList = ListOf({1});
  // Starts as a non-null pointer to something that is no result: this call must set out without
  // reading it as a target.
  tReqResult* out = reinterpret_cast<tReqResult*>(&older);
  ASSERT_EQ(ksLogicSyncResults(out, older.get(), newer.get(), kLogicOr), 0);
  // Brought forward, the older set loses the deleted 2 and becomes 1, 3; joined with 1 and the
  // added record it gives three.
  EXPECT_EQ(Numbers(*out), (std::vector<int32_t>{1, 3, added}));
  EXPECT_EQ(&out->Photo()->State(), &newer->Photo()->State());
  ksClearResults(out);
  ASSERT_EQ(ksLogicSyncResults(out, newer.get(), older.get(), kLogicAndNot), 0);
  EXPECT_EQ(Numbers(*out), (std::vector<int32_t>{added}));
  ksClearResults(out);
  Owned<tReqResult> same = SetOf({3});
  ASSERT_EQ(ksLogicSyncResults(out, newer.get(), same.get(), kLogicXor), 0);
  EXPECT_EQ(Numbers(*out), (std::vector<int32_t>{1, 3, added}));
  ksClearResults(out);
  // The older operand still holds 2, so bringing it forward must not alter the caller's object.
  EXPECT_EQ(Numbers(*older), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(ksLogicSyncResults(out, olderList.get(), newerList.get(), kLogicOr), kKsBadOperandType);
  EXPECT_EQ(ksLogicSyncResults(out, nullptr, newer.get(), kLogicOr), kKsBadOperand);
  EXPECT_EQ(out, nullptr);
}

// The complement within the snapshot's live records, new or in place.
TEST_F(LogicResultsTest, NotResults) {
  Owned<tReqResult> empty = SetOf({});
  tReqResult* out = nullptr;
  ASSERT_EQ(ksNotResults(out, empty.get()), 0);
  EXPECT_EQ(Numbers(*out), Range(1, 20));
  tReqResult* back = out;
  // Complementing the full set in place empties it, and the pointer must stay the same.
  ASSERT_EQ(ksNotResults(back, out), 0);
  EXPECT_EQ(back, out);
  EXPECT_EQ(out->RecCount(), 0);
  ksClearResults(out);

  Owned<tReqResult> some = SetOf({1, 3, 20});
  Add({"Late", 1, 1, 99});  // not in the snapshot
  out = nullptr;
  ASSERT_EQ(ksNotResults(out, some.get()), 0);
  EXPECT_EQ(out->Photo(), some->Photo());
  // Of the 19 live records 16 remain; the late one is absent because the complement stays within
  // the operand's own snapshot.
  std::vector<int32_t> rest = Range(1, 20);
  std::erase_if(rest, [](int32_t n) { return n == 1 || n == 3 || n == 20; });
  EXPECT_EQ(Numbers(*out), rest);
  ksClearResults(out);

  Owned<tReqResult> list = ListOf({1});
  out = some.get();
  EXPECT_EQ(ksNotResults(out, nullptr), kKsBadOperand);
  out = empty.get();
  // The target may be only null or the operand itself.
  EXPECT_EQ(ksNotResults(out, some.get()), kKsBadOperand);
  out = nullptr;
  EXPECT_EQ(ksNotResults(out, list.get()), kKsBadOperandType);
}

}  // namespace
