#include "engine/results/group_results.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "engine/results/join_results.h"
#include "engine/results/results_api.h"
#include "tests/engine/results/search_fixture.h"

namespace {

// The whole source rows of a result.
std::vector<std::string> SourceRows(tReqResult& r) {
  EXPECT_EQ(OpenResultReader(r, nullptr, -1, true), 0);
  const int32_t len = r.SrcItemLen();
  std::string buf(static_cast<size_t>(len) * static_cast<size_t>(r.RecCount()), '\0');
  if (!buf.empty()) {
    EXPECT_EQ(r.Reader()->LReadResults(buf.data(), r.RecCount()), r.RecCount());
  }
  r.CloseReader();
  std::vector<std::string> rows;
  for (size_t at = 0; at < buf.size(); at += static_cast<size_t>(len)) {
    rows.push_back(buf.substr(at, static_cast<size_t>(len)));
  }
  return rows;
}

int32_t I32(const std::string& s, size_t at) {
  return static_cast<int32_t>(DecodeFixed32(s.data() + at));
}
double F64(const std::string& s, size_t at) {
  return std::bit_cast<double>(DecodeFixed64(s.data() + at));
}
std::string Padded(const std::string& name) { return name + std::string(8 - name.size(), ' '); }

class GroupResultsTest : public RandomTableTest {
 protected:
  // What the group row of one NAME holds, computed from the model.
  struct Expected {
    int32_t count = 0;
    int64_t sum = 0;
    int32_t max = INT32_MIN;
    int32_t min = INT32_MAX;
    std::set<int32_t> distinct;
    // Rows of a group follow the distinct column, then the record number.
    std::pair<int32_t, int32_t> firstAt{INT32_MAX, 0};
    std::pair<int32_t, int32_t> lastAt{INT32_MIN, 0};
    int32_t first = 0;
    int32_t last = 0;
  };
  std::map<std::string, Expected> Reference(const std::vector<int32_t>& numbers) {
    std::map<std::string, Expected> out;
    for (const int32_t n : numbers) {
      const SearchRec& r = model_.at(n);
      Expected& e = out[Padded(r.Name)];
      const std::pair<int32_t, int32_t> at{r.Qty, n};
      if (at < e.firstAt) {
        e.firstAt = at;
        e.first = r.Uno;
      }
      if (at > e.lastAt) {
        e.lastAt = at;
        e.last = r.Uno;
      }
      ++e.count;
      e.sum += r.Sum;
      e.max = std::max(e.max, r.Sum);
      e.min = std::min(e.min, r.Sum);
      e.distinct.insert(r.Qty);
    }
    return out;
  }
};

// Every function per NAME over sets in the permanent part and the journal,
// against the model; the rows come in NAME order, the records delivered are
// the set's.
TEST_F(GroupResultsTest, AggregatesPerGroupMatchTheModel) {
  Fill(1500, 400);
  std::vector<int32_t> live = LiveNumbers();
  for (const size_t take : {live.size(), live.size() / 3, size_t{1}}) {
    SCOPED_TRACE(take);
    const std::vector<int32_t> chosen(live.begin(), live.begin() + static_cast<ptrdiff_t>(take));
    Owned<tReqResult> set = SetOf(chosen);
    const tColNum groupBy = ColNum(kName, 0);
    const tFuncNum funcs[] = {{kFnCount, 0},
                              {kFnSum, ColNum(kSum, 0)},
                              {kFnAverage, ColNum(kSum, 0)},
                              {kFnMaximum, ColNum(kSum, 0)},
                              {kFnMinimum, ColNum(kSum, 0)},
                              {kFnCountDistinct, ColNum(kQty, 0)},
                              {kFnFirst, ColNum(kUno, 0)},
                              {kFnLast, ColNum(kUno, 0)},
                              {kFnNone, 0}};
    tReqResult* records = nullptr;
    tReqResult* groups = nullptr;
    ASSERT_EQ(ksGroupBy(set.get(), &groupBy, 0, funcs, 8, tCmpMethod(), tCmpMethod(),
                        tGroupFilter(), tGroupFilter(), &records, &groups),
              0);
    EXPECT_EQ(Numbers(*records), chosen);
    EXPECT_EQ(ksResultsType(groups), kResValues);
    // NAME 8, count 4, sum 4, average 8, max 4, min 4, distinct 4, first 4, last 4.
    EXPECT_EQ(groups->SrcItemLen(), 44);
    EXPECT_EQ(groups->SrcElements()[0].Name, "NAME");
    const auto expected = Reference(chosen);
    const std::vector<std::string> rows = SourceRows(*groups);
    ASSERT_EQ(rows.size(), expected.size());
    auto e = expected.begin();
    for (const std::string& row : rows) {
      SCOPED_TRACE(e->first);
      EXPECT_EQ(row.substr(0, 8), e->first);
      EXPECT_EQ(I32(row, 8), e->second.count);
      EXPECT_EQ(I32(row, 12), static_cast<int32_t>(e->second.sum));
      EXPECT_DOUBLE_EQ(F64(row, 16), static_cast<double>(e->second.sum) / e->second.count);
      EXPECT_EQ(I32(row, 24), e->second.max);
      EXPECT_EQ(I32(row, 28), e->second.min);
      EXPECT_EQ(I32(row, 32), static_cast<int32_t>(e->second.distinct.size()));
      EXPECT_EQ(I32(row, 36), e->second.first);
      EXPECT_EQ(I32(row, 40), e->second.last);
      ++e;
    }
    ksClearResults(records);
    ksClearResults(groups);
  }
}

// A large set grouped on the one indexed field it aggregates is walked in
// the index's order; it gives what the general path gives for the same
// values in an unindexed column (QTY holds SUM's value).
TEST_F(GroupResultsTest, IndexWalkAgreesWithTheRecords) {
  Fill(3000, 300);
  Owned<tReqResult> set = LiveRecords(t_);
  ASSERT_GT(set->RecCount(), 1000);
  // The first three functions alone take the index's ends.
  auto grouped = [&](int16_t field, bool withGroup, int32_t funcHigh = 4) {
    const tColNum groupBy = ColNum(field, 0);
    const tFuncNum funcs[] = {{kFnCount, 0},
                              {kFnMaximum, ColNum(field, 0)},
                              {kFnMinimum, ColNum(field, 0)},
                              {kFnCountDistinct, ColNum(field, 0)},
                              {kFnSum, ColNum(field, 0)}};
    tReqResult* groups = nullptr;
    EXPECT_EQ(ksGroupBy(set.get(), &groupBy, withGroup ? 0 : -1, funcs, funcHigh, tCmpMethod(),
                        tCmpMethod(), tGroupFilter(), tGroupFilter(), nullptr, &groups),
              0);
    std::vector<std::string> rows = SourceRows(*groups);
    ksClearResults(groups);
    return rows;
  };
  for (const bool withGroup : {true, false}) {
    const std::vector<std::string> byIndex = grouped(kSum, withGroup);
    EXPECT_EQ(byIndex, grouped(kQty, withGroup));
    EXPECT_EQ(byIndex.size(), withGroup ? 21u : 1u);
  }
  const std::vector<std::string> ends = grouped(kSum, false, 2);
  EXPECT_EQ(ends, grouped(kQty, false, 2));
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(I32(ends[0], 4), 10);
  EXPECT_EQ(I32(ends[0], 8), -10);
  const std::vector<std::string> one = grouped(kSum, false);
  EXPECT_EQ(I32(one[0], 0), set->RecCount());
  EXPECT_EQ(I32(one[0], 4), 10);
  EXPECT_EQ(I32(one[0], 8), -10);
  EXPECT_EQ(I32(one[0], 12), 21);
}

// The small cases: values 1, 1, 2, 2, 3 count 3 distinct; the average of 1
// and 2 is 1.5; a unique key has as many distinct values as records; an
// empty set gives a zero count and a zero-filled value.
TEST_F(GroupResultsTest, WholeResultValues) {
  int32_t uno = 10;
  for (const int32_t v : {1, 1, 2, 2, 3}) Add({"A", v, v, uno++});
  Owned<tReqResult> all = LiveRecords(t_);
  struct Case {
    int32_t func;
    int16_t field;
    int64_t want;  // int32 results, or a double's bits
  };
  const Case cases[] = {
      {kFnCountDistinct, kSum, 3},
      {kFnCount, kName, 5},
      {kFnSum, kQty, 9},
      {kFnMaximum, kSum, 3},
      {kFnMinimum, kQty, 1},
      {kFnFirst, kUno, 10},
      {kFnLast, kUno, 14},
      {kFnCountDistinct, kUno, 5},
      {kFnAverage, kSum, std::bit_cast<int64_t>(1.8)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.func);
    char buf[8] = {};
    ASSERT_EQ(ksCalcKeyValues(all.get(), ColNum(c.field, 0), c.func, buf), 0);
    const int64_t got = c.func == kFnAverage ? static_cast<int64_t>(DecodeFixed64(buf))
                                             : static_cast<int32_t>(DecodeFixed32(buf));
    EXPECT_EQ(got, c.want);
  }
  Owned<tReqResult> two = SetOf({1, 3});
  char avg[8];
  ASSERT_EQ(ksCalcKeyValues(two.get(), ColNum(kSum, 0), kFnAverage, avg), 0);
  EXPECT_EQ(std::bit_cast<double>(DecodeFixed64(avg)), 1.5);

  Owned<tReqResult> none = SetOf({});
  for (const int32_t func : {kFnCount, kFnCountDistinct, kFnMaximum, kFnFirst}) {
    char buf[8];
    std::memset(buf, 0x55, sizeof buf);
    ASSERT_EQ(ksCalcKeyValues(none.get(), ColNum(kName, 0), func, buf), 0);
    EXPECT_EQ(DecodeFixed32(buf), 0u) << func;
  }
  char name[8];
  std::memset(name, 0x55, sizeof name);
  ASSERT_EQ(ksCalcKeyValues(none.get(), ColNum(kName, 0), kFnMaximum, name), 0);
  EXPECT_EQ(std::string(name, 8), std::string(8, '\0'));
  char sum[4] = {1, 1, 1, 1};
  ASSERT_EQ(ksCalcKeyValues(none.get(), ColNum(kSum, 0), kFnSum, sum), 0);
  EXPECT_EQ(DecodeFixed32(sum), 0u);

  char buf[8];
  EXPECT_EQ(ksCalcKeyValues(all.get(), ColNum(kSum, 0), 9, buf), kKsBadOperand);
  EXPECT_EQ(ksCalcKeyValues(all.get(), ColNum(kSum, 0), 0, buf), kKsBadOperand);
  EXPECT_EQ(ksCalcKeyValues(static_cast<tReqResult*>(nullptr), ColNum(kSum, 0), kFnSum, buf),
            kKsBadOperand);
  EXPECT_EQ(ksCalcKeyValues(all.get(), ColNum(kName, 0), kFnSum, buf), kKsBadGroupFunction);
  EXPECT_EQ(ksCalcKeyValues(all.get(), ColNum(9, 0), kFnMaximum, buf), kKsBadOperand);
}

// Distinct records keep the first record of each value; by count keeps the
// records of the values that occur exactly as often as asked.
TEST_F(GroupResultsTest, DistinctAndDistinctByCount) {
  // SUM: 5 twice, 7 once, 9 three times, 4 twice.
  const int32_t sums[] = {5, 7, 9, 5, 9, 9, 4, 4};
  for (size_t i = 0; i < std::size(sums); ++i) Add({"N", sums[i], 0, static_cast<int32_t>(i)});
  Owned<tReqResult> all = LiveRecords(t_);
  const tColNum bySum = ColNum(kSum, 0);
  tReqResult* out = nullptr;
  ASSERT_EQ(ksDistinctResults(out, all.get(), &bySum, 0), 0);
  EXPECT_EQ(Numbers(*out), (std::vector<int32_t>{1, 2, 3, 7}));
  EXPECT_TRUE(out->SameStruct(*all));
  ksClearResults(out);
  ASSERT_EQ(ksDistinctResultsByCount(out, all.get(), &bySum, 0, 2, 2), 0);
  EXPECT_EQ(Numbers(*out), (std::vector<int32_t>{1, 4, 7, 8}));
  ksClearResults(out);
  ASSERT_EQ(ksDistinctResultsByCount(out, all.get(), &bySum, 0, 3, 100), 0);
  EXPECT_EQ(Numbers(*out), (std::vector<int32_t>{3, 5, 6}));
  ksClearResults(out);

  // Rows of values (the group rows) grouped again: the counts 1, 2, 2, 3
  // as distinct rows of their count column.
  const tFuncNum count{kFnCount, 0};
  tReqResult* groups = nullptr;
  ASSERT_EQ(ksGroupBy(all.get(), &bySum, 0, &count, 0, tCmpMethod(), tCmpMethod(), tGroupFilter(),
                      tGroupFilter(), nullptr, &groups),
            0);
  ASSERT_EQ(groups->RecCount(), 4);
  const tColNum byCount = ColNum(2, -1);
  ASSERT_EQ(ksDistinctResults(out, groups, &byCount, 0), 0);
  EXPECT_EQ(ksResultsType(out), kResValues);
  std::vector<int32_t> counts;
  for (const std::string& row : SourceRows(*out)) counts.push_back(I32(row, 4));
  EXPECT_EQ(counts, (std::vector<int32_t>{1, 2, 3}));
  ksClearResults(out);
  ksClearResults(groups);
}

// Rows of two tables (a join of the table with itself on SUM) grouped by
// the second table's NAME: the groups of two or more rows deliver their
// whole rows.
TEST_F(GroupResultsTest, RowsOfTwoTablesDeliverTheirRows) {
  // SUM 1: records 1, 2 (names A, B); SUM 2: record 3 (A); SUM 3: 4 (C).
  Add({"A", 1, 0, 1});
  Add({"B", 1, 0, 2});
  Add({"A", 2, 0, 3});
  Add({"C", 3, 0, 4});
  Owned<tReqResult> left = LiveRecords(t_);
  Owned<tReqResult> right = LiveRecords(t_);
  tReqResult* pairs = nullptr;
  ASSERT_EQ(ksTablesJoin(&pairs, nullptr, nullptr, left.get(), kSum, right.get(), kSum, 0), 0);
  ASSERT_EQ(pairs->RecCount(), 6);  // (1,1) (1,2) (2,1) (2,2) (3,3) (4,4)
  struct AtLeastTwo {
    int32_t Accept(const void* row) {
      return static_cast<int32_t>(DecodeFixed32(static_cast<const char*>(row) + 8)) >= 2;
    }
  } filter;
  const tColNum byName = ColNum(kName, 1);
  const tFuncNum count{kFnCount, 0};
  tReqResult* records = nullptr;
  tReqResult* groups = nullptr;
  ASSERT_EQ(ksGroupBy(pairs, &byName, 0, &count, 0, tCmpMethod(), tCmpMethod(), tGroupFilter(),
                      tGroupFilter::Bind<&AtLeastTwo::Accept>(&filter), &records, &groups),
            0);
  // Names of the second side: A in (1,1) (2,1) (3,3), B in (1,2) (2,2), C in (4,4).
  std::vector<std::pair<std::string, int32_t>> counts;
  for (const std::string& row : SourceRows(*groups))
    counts.emplace_back(row.substr(0, 8), I32(row, 8));
  EXPECT_EQ(counts,
            (std::vector<std::pair<std::string, int32_t>>{{Padded("A"), 3}, {Padded("B"), 2}}));
  EXPECT_EQ(ksResultsType(records), kResRows);
  EXPECT_EQ(records->RecCount(), 5);
  EXPECT_EQ(records->TableCount(), 2);
  ksClearResults(records);
  ksClearResults(groups);
  ksClearResults(pairs);
}

// Filters: a group filter that rejects every group empties both outputs; a
// record filter sees each record and the end of each group, and a negative
// answer fails the call with the user break.
TEST_F(GroupResultsTest, FiltersRejectAndBreak) {
  for (int32_t i = 1; i <= 6; ++i) Add({"N", i % 2, 0, i});
  Owned<tReqResult> all = LiveRecords(t_);
  struct Filters {
    int32_t Reject(const void*) { return 0; }
    int32_t Record(const void* row) {
      if (row == nullptr) {
        ++ends;
        return 1;
      }
      ++rows;
      return rows == breakAt ? -1 : 1;
    }
    int ends = 0;
    int rows = 0;
    int breakAt = 0;
  } f;
  const tColNum bySum = ColNum(kSum, 0);
  const tFuncNum count{kFnCount, 0};
  tReqResult* records = nullptr;
  tReqResult* groups = nullptr;
  ASSERT_EQ(ksGroupBy(all.get(), &bySum, 0, &count, 0, tCmpMethod(), tCmpMethod(),
                      tGroupFilter::Bind<&Filters::Record>(&f),
                      tGroupFilter::Bind<&Filters::Reject>(&f), &records, &groups),
            0);
  EXPECT_EQ(records->RecCount(), 0);
  EXPECT_EQ(groups->RecCount(), 0);
  EXPECT_EQ(f.rows, 6);
  EXPECT_EQ(f.ends, 2);
  ksClearResults(records);
  ksClearResults(groups);

  f.breakAt = f.rows + 4;
  EXPECT_EQ(ksGroupBy(all.get(), &bySum, 0, &count, 0, tCmpMethod(), tCmpMethod(),
                      tGroupFilter::Bind<&Filters::Record>(&f), tGroupFilter(), &records, &groups),
            kKsIOError);
  EXPECT_EQ(records, nullptr);
  EXPECT_EQ(groups, nullptr);
  tErrorInfo info;
  ksExtError(info);
  EXPECT_EQ(info.Operation, -1);

  // Empty source: empty outputs of the asked shapes.
  Owned<tReqResult> none = SetOf({});
  ASSERT_EQ(ksGroupBy(none.get(), &bySum, 0, &count, 0, tCmpMethod(), tCmpMethod(), tGroupFilter(),
                      tGroupFilter(), &records, &groups),
            0);
  EXPECT_EQ(ksResultsType(records), kResRecordSet);
  EXPECT_EQ(records->RecCount(), 0);
  EXPECT_EQ(groups->RecCount(), 0);
  EXPECT_EQ(groups->SrcItemLen(), 8);
  ksClearResults(records);
  ksClearResults(groups);

  const tColNum bad = ColNum(9, 0);
  EXPECT_EQ(ksGroupBy(all.get(), &bad, 0, &count, 0, tCmpMethod(), tCmpMethod(), tGroupFilter(),
                      tGroupFilter(), &records, &groups),
            kKsBadOperand);
  const tFuncNum unknown{9, ColNum(kSum, 0)};
  EXPECT_EQ(ksGroupBy(all.get(), &bySum, 0, &unknown, 0, tCmpMethod(), tCmpMethod(), tGroupFilter(),
                      tGroupFilter(), &records, &groups),
            kKsBadGroupFunction);
  EXPECT_EQ(ksGroupBy(static_cast<tReqResult*>(nullptr), &bySum, 0, &count, 0, tCmpMethod(),
                      tCmpMethod(), tGroupFilter(), tGroupFilter(), &records, &groups),
            kKsBadOperand);
}

}  // namespace
