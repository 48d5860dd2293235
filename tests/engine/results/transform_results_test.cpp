#include "engine/results/transform_results.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <vector>

#include "engine/results/filter_rec_ds.h"
#include "engine/results/join_results.h"
#include "engine/results/results_api.h"
#include "tests/engine/results/two_tables_fixture.h"

namespace {

class TransformResultsTest : public TwoTablesTest {};

// SUM refers to UNO: a record is kept when its SUM equals the UNO of a
// record of the set, each UNO taking at most one record of its SUM value.
TEST_F(TransformResultsTest, RecordsForTwoKeysMatchTheModel) {
  Fill(700, 300);
  const std::vector<int32_t> live = LiveNumbers();
  for (const size_t take : {live.size(), size_t{60}}) {
    SCOPED_TRACE(take);
    const std::vector<int32_t> chosen(live.begin(), live.begin() + static_cast<ptrdiff_t>(take));
    Owned<tReqResult> set = SetOf(chosen);
    tReqResult* out = nullptr;
    ASSERT_EQ(ksRecordsForTwoKeys(out, set.get(), kSum, kUno), 0);
    std::map<int32_t, int32_t> sums;  // value: records of that SUM
    std::map<int32_t, int32_t> unos;  // value: records of that UNO
    for (const int32_t n : chosen) {
      ++sums[model_.at(n).Sum];
      ++unos[model_.at(n).Uno];
    }
    std::map<int32_t, int32_t> kept;
    for (const int32_t n : Numbers(*out)) ++kept[model_.at(n).Sum];
    int32_t want = 0;
    for (const auto& [v, count] : sums) {
      const int32_t expect = std::min(count, unos.count(v) != 0 ? unos[v] : 0);
      want += expect;
      EXPECT_EQ(kept.count(v) != 0 ? kept[v] : 0, expect) << v;
    }
    EXPECT_EQ(out->RecCount(), want);
    EXPECT_TRUE(out->SameStruct(*set));
    ksClearResults(out);
  }
}

// Two records of SUM 5 and one UNO of 5: only the first of them in SUM's
// order (the lower number in the index) stays. The same key twice, or an
// empty set, copies the set; other key shapes refuse.
TEST_F(TransformResultsTest, RecordsForTwoKeysSmallCasesAndRefusals) {
  Permanent({{"A", 5, 0, 1}, {"B", 5, 0, 2}, {"C", 9, 0, 5}});
  Owned<tReqResult> set = SetOf({1, 2, 3});
  tReqResult* out = nullptr;
  ASSERT_EQ(ksRecordsForTwoKeys(out, set.get(), kSum, kUno), 0);
  EXPECT_EQ(Numbers(*out), (std::vector<int32_t>{1}));
  ksClearResults(out);
  ASSERT_EQ(ksRecordsForTwoKeys(out, set.get(), kSum, kSum), 0);
  EXPECT_EQ(Numbers(*out), (std::vector<int32_t>{1, 2, 3}));
  ksClearResults(out);
  Owned<tReqResult> none = SetOf({});
  ASSERT_EQ(ksRecordsForTwoKeys(out, none.get(), kSum, kUno), 0);
  EXPECT_EQ(out->RecCount(), 0);
  ksClearResults(out);

  tReqResult* pairs = nullptr;
  ASSERT_EQ(ksTablesJoin(&pairs, nullptr, nullptr, set.get(), kSum, none.get(), kSum, 0), 0);
  EXPECT_EQ(ksRecordsForTwoKeys(out, set.get(), kName, kSum), kKsBadOperand);
  EXPECT_EQ(ksRecordsForTwoKeys(out, set.get(), kSum, 6), kKsBadOperand);
  EXPECT_EQ(ksRecordsForTwoKeys(out, nullptr, kSum, kUno), kKsBadOperand);
  EXPECT_EQ(ksRecordsForTwoKeys(out, pairs, kSum, kUno), kKsBadOperandKind);
  EXPECT_EQ(out, nullptr);
  ksClearResults(pairs);
}

// The shapes: record numbers make a set, one handle column a list (one
// entry per row, repeats kept), several handle columns rows of tables,
// other columns rows of values.
TEST_F(TransformResultsTest, ShapesOfTransformedResults) {
  for (const int32_t v : {1, 2, 2}) Add({"T" + std::to_string(v), v, v * 10, v});
  for (const int32_t v : {2, 2, 3}) AddU({"U", v, v, v});
  Owned<tReqResult> left = LiveRecords(t_);
  Owned<tReqResult> right = LiveRecords(u_);
  tReqResult* pairs = nullptr;
  ASSERT_EQ(ksTablesJoin(&pairs, nullptr, nullptr, left.get(), kSum, right.get(), kSum, 0), 0);
  ASSERT_EQ(pairs->RecCount(), 4);
  ASSERT_EQ(pairs->MainTable(), t_);

  tReqResult* out = nullptr;
  const tColNum uHandle = ColNum(kAddrField, 1);
  ASSERT_EQ(ksTransformResult(pairs, &uHandle, 0, out), 0);
  EXPECT_EQ(ksResultsType(out), kResList);
  EXPECT_EQ(out->MainTable(), u_);
  EXPECT_EQ(out->RecCount(), 4);
  std::vector<int32_t> numbers = Numbers(*out);
  std::sort(numbers.begin(), numbers.end());
  EXPECT_EQ(numbers, (std::vector<int32_t>{1, 1, 2, 2}));
  ksClearResults(out);

  const tColNum tNumber = ColNum(kRecNumField, 0);
  ASSERT_EQ(ksTransformResult(pairs, &tNumber, 0, out), 0);
  EXPECT_EQ(ksResultsType(out), kResRecordSet);
  EXPECT_EQ(Numbers(*out), (std::vector<int32_t>{2, 3}));
  EXPECT_EQ(out->Photo(), left->Photo());
  ksClearResults(out);

  const tColNum both[] = {ColNum(kAddrField, 1), ColNum(kAddrField, 0)};
  ASSERT_EQ(ksTransformResult(pairs, both, 1, out), 0);
  EXPECT_EQ(ksResultsType(out), kResRows);
  EXPECT_EQ(out->Tables(), (std::vector<tTabHandle>{u_, t_}));
  EXPECT_EQ(out->RecCount(), 4);
  ksClearResults(out);

  const tColNum values[] = {ColNum(kName, 0), ColNum(kQty, 0)};
  ASSERT_EQ(ksTransformResult(pairs, values, 1, out), 0);
  EXPECT_EQ(ksResultsType(out), kResValues);
  ASSERT_EQ(out->SrcElements().size(), 2u);
  EXPECT_EQ(out->SrcElements()[0].Name, "NAME");
  EXPECT_EQ(out->SrcElements()[1].Length, 4);
  const tColNum qty = ColNum(2, -1);
  ASSERT_EQ(OpenResultReader(*out, &qty, 0, true), 0);
  std::vector<int32_t> qtys(4);
  EXPECT_EQ(out->Reader()->ReadResults(reinterpret_cast<char*>(qtys.data()), 4), 4);
  std::sort(qtys.begin(), qtys.end());
  EXPECT_EQ(qtys, (std::vector<int32_t>{20, 20, 20, 20}));
  ksClearResults(out);

  // An outer pair without a partner (handle 0) adds no record.
  tReqResult* outer = nullptr;
  ASSERT_EQ(ksTablesJoin(&outer, nullptr, nullptr, left.get(), kSum, right.get(), kSum,
                         kJoinKeepLeft | kJoinKeepRight),
            0);
  ASSERT_EQ(outer->RecCount(), 6);
  const tColNum uNumber = ColNum(kRecNumField, 1);
  ASSERT_EQ(ksTransformResult(outer, &uNumber, 0, out), 0);
  EXPECT_EQ(Numbers(*out), (std::vector<int32_t>{1, 2, 3}));
  ksClearResults(out);
  ksClearResults(outer);

  EXPECT_EQ(ksTransformResult(static_cast<tReqResult*>(nullptr), &tNumber, 0, out), kKsBadOperand);
  EXPECT_EQ(ksTransformResult(pairs, &tNumber, INT32_MAX, out), kKsBadOperand);
  const tColNum missing = ColNum(kName, 5);
  EXPECT_EQ(ksTransformResult(pairs, &missing, 0, out), kKsBadOperand);
  EXPECT_EQ(out, nullptr);
  ksClearResults(pairs);
}

}  // namespace
