/*
 * Checks two operations on result sets: keeping the target records whose element value occurs in a
 * source, and finding a key's largest or smallest value within a bound. Target sets lie over T and
 * source sets over U. Expected answers come from the in-memory models of both tables, or from
 * small tables worked out by hand. The random tests write through the fixture, so table and model
 * change together, and build their sets after the writes. Operands are held by Owned, while
 * results handed back through a raw pointer are released with ksClearResults.
 */
#include "engine/results/transfer_results.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "engine/results/filter_rec_ds.h"
#include "engine/results/group_results.h"
#include "engine/results/join_results.h"
#include "engine/results/results_api.h"
#include "tests/engine/results/two_tables_fixture.h"

namespace {

// Computes the expected transfer by plain lookup, without any index: ValuesOfU gathers the
// source's distinct values and Reference filters the target by them. Reference keeps the target's
// order, so its answer can be compared directly with Numbers.
class TransferResultsTest : public TwoTablesTest {
 protected:
  // The target records (of T) whose element value is among `values`.
  std::vector<int32_t> Reference(const std::vector<int32_t>& target, int16_t element,
                                 const std::set<int32_t>& values) {
    std::vector<int32_t> out;
    for (const int32_t n : target) {
      if (values.count(KeyOf(model_.at(n), element)) != 0) out.push_back(n);
    }
    return out;
  }
  // Element 0 stands for the record number itself, which KeyOf cannot supply: it returns UNO for
  // whatever is neither SUM nor QTY.
  std::set<int32_t> ValuesOfU(const std::vector<int32_t>& numbers, int16_t element) {
    std::set<int32_t> out;
    for (const int32_t n : numbers) out.insert(element == 0 ? n : KeyOf(uModel_.at(n), element));
    return out;
  }
};

// Indexed by step % 3 in MinMaxFollowsEveryWrite, so its length must stay in line with that
// divisor.
constexpr int32_t kBounds[] = {-4, 0, 6};

constexpr tTransferStrategy kStrategies[] = {
    tTransferStrategy::kSeekPerValue, tTransferStrategy::kLookUpTargets, tTransferStrategy::kMerge};

// Sources of a key, of a field without index, of record numbers and of
// rows of values, over targets large and small: the three strategies give
// the reference's records.
TEST_F(TransferResultsTest, StrategiesAgreeWithTheReference) {
  Fill(800, 300);
  for (int32_t i = 0; i < 200; ++i) {
    // Gives values from -20 to 19. 200 records share 40 possible values, so the source holds
    // duplicates, and a target record must still come out once.
    const auto v = static_cast<int32_t>(rng_() % 40) - 20;
    AddU({"U", v, v, i});
  }
  const std::vector<int32_t> live = LiveNumbers();
  const std::vector<int32_t> fewTargets(live.begin(), live.begin() + 25);
  std::vector<int32_t> uAll;
  std::vector<int32_t> uFew;
  for (const auto& [n, rec] : uModel_) {
    uAll.push_back(n);
    // Of records numbered 1 to 200 this keeps 23, 46 and so on up to 184, eight in all, for a
    // source far smaller than the table.
    if (n % 23 == 0) uFew.push_back(n);
  }
  struct Case {
    int16_t targetElement;
    int16_t sourceElement;
  };
  // SUM and QTY hold the same values: QTY has no index.
  const Case cases[] = {{kSum, kSum}, {kSum, kQty}, {kQty, kSum}, {kUno, 0}};
  for (const Case& c : cases) {
    for (const std::vector<int32_t>* target : {&live, &fewTargets}) {
      for (const std::vector<int32_t>* source : {&std::as_const(uAll), &std::as_const(uFew)}) {
        SCOPED_TRACE(testing::Message()
                     << c.targetElement << " from " << c.sourceElement << ", " << target->size()
                     << " targets, " << source->size() << " sources");
        Owned<tReqResult> t = SetOf(*target);
        Owned<tReqResult> s = SetOfU(*source);
        const std::vector<int32_t> want =
            Reference(*target, c.targetElement, ValuesOfU(*source, c.sourceElement));
        // The strategy is forced here, whatever the sizes would suggest, so each one also runs on
        // sets it would not normally be chosen for.
        for (const tTransferStrategy strategy : kStrategies) {
          Owned<tReqResult> out =
              TransferRecords(*t, c.targetElement, *s, c.sourceElement, strategy);
          EXPECT_EQ(Numbers(*out), want) << static_cast<int>(strategy);
          EXPECT_TRUE(out->SameStruct(*t));
        }
        // The whole table as the target: the caller may say so, and the
        // journal's changed and deleted records still stay out.
        tReqResult* out = nullptr;
        // The argument order is crossed compared with TransferRecords: the source's element
        // follows the target set, and the target's element follows the source set. Both are plain
        // integers, so swapping them would still compile. The flag is true only when the target is
        // the full live set; for the 25 records it would be a false statement.
        ASSERT_EQ(ksTransferRSet(out, target == &live, t.get(), c.sourceElement, s.get(),
                                 c.targetElement),
                  0);
        EXPECT_EQ(Numbers(*out), want);
        ksClearResults(out);
      }
    }
  }
  // Rows of values: the distinct SUMs of U's few records, as group rows of
  // one column.
  Owned<tReqResult> s = SetOfU(uFew);
  const tColNum bySum = ColNum(kSum, 0);
  tReqResult* values = nullptr;
  // Grouping by SUM alone, with no aggregate columns, leaves one row per distinct value.
  ASSERT_EQ(ksGroupBy(s.get(), &bySum, 0, nullptr, -1, tCmpMethod(), tCmpMethod(), tGroupFilter(),
                      tGroupFilter(), nullptr, &values),
            0);
  Owned<tReqResult> t = SetOf(live);
  const std::vector<int32_t> want = Reference(live, kSum, ValuesOfU(uFew, kSum));
  for (const tTransferStrategy strategy : kStrategies) {
    // For rows of values, element 0 names their single column, not a record number as it does for
    // a set of records.
    EXPECT_EQ(Numbers(*TransferRecords(*t, kSum, *values, 0, strategy)), want);
  }
  tReqResult* out = nullptr;
  // The public call reads the group rows in the same way, with source element 0 and target element
  // SUM.
  ASSERT_EQ(ksTransferRSet(out, true, t.get(), 0, values, kSum), 0);
  EXPECT_EQ(Numbers(*out), want);
  ksClearResults(out);
  ksClearResults(values);
}

// The strategy follows the square roots of the tables' sizes.
TEST_F(TransferResultsTest, StrategyBySize) {
  Fill(400, 0);
  for (int32_t i = 0; i < 100; ++i) AddU({"U", i, i, i});
  std::vector<int32_t> uAll;
  for (const auto& [n, rec] : uModel_) uAll.push_back(n);
  const std::vector<int32_t> live = LiveNumbers();
  // sqrt(100) = 10 source records, sqrt(400) = 20 target records.
  struct Case {
    size_t sources;
    size_t targets;
    tTransferStrategy want;
  };
  // Both limits include the root itself. 10 sources seek per value even with 400 targets; 11 are
  // too many, so the target decides: 20 records are looked up, while 21 or more lead to a merge.
  const Case cases[] = {{10, 400, tTransferStrategy::kSeekPerValue},
                        {11, 400, tTransferStrategy::kMerge},
                        {11, 20, tTransferStrategy::kLookUpTargets},
                        {100, 21, tTransferStrategy::kMerge}};
  for (const Case& c : cases) {
    Owned<tReqResult> s = SetOfU({uAll.begin(), uAll.begin() + static_cast<ptrdiff_t>(c.sources)});
    Owned<tReqResult> t = SetOf({live.begin(), live.begin() + static_cast<ptrdiff_t>(c.targets)});
    EXPECT_EQ(ChooseTransferStrategy(*t, *s), c.want) << c.sources << " " << c.targets;
  }
}

// Three source values of which two occur in the target; an empty source;
// refusals; and no context at all.
TEST_F(TransferResultsTest, SmallTransfersAndRefusals) {
  // Records 1 to 4 of T hold the SUMs 1, 2, 2, 3, and U holds 2, 3, 4. Records 2 and 3 both match
  // the value 2 and record 4 matches 3; record 1 has no partner, and U's 4 finds nothing.
  for (const int32_t v : {1, 2, 2, 3}) Add({"T", v, v, v});
  for (const int32_t v : {2, 3, 4}) AddU({"U", v, v, v});
  Owned<tReqResult> t = LiveRecords(t_);
  Owned<tReqResult> s = LiveRecords(u_);
  tReqResult* out = nullptr;
  ASSERT_EQ(ksTransferRSet(out, false, t.get(), kSum, s.get(), kSum), 0);
  EXPECT_EQ(Numbers(*out), (std::vector<int32_t>{2, 3, 4}));
  ksClearResults(out);
  Owned<tReqResult> none = SetOfU({});
  // An empty source is no error: the call succeeds with an empty record set that still belongs to
  // the target's table.
  ASSERT_EQ(ksTransferRSet(out, false, t.get(), kSum, none.get(), kSum), 0);
  EXPECT_EQ(ksResultsType(out), kResRecordSet);
  EXPECT_EQ(out->RecCount(), 0);
  EXPECT_EQ(out->MainTable(), t_);
  ksClearResults(out);

  // A join result consists of pairs of records, which makes it an operand of the wrong kind on
  // either side.
  tReqResult* pairs = nullptr;
  ASSERT_EQ(ksTablesJoin(&pairs, nullptr, nullptr, t.get(), kSum, s.get(), kSum, 0), 0);
  struct Case {
    tReqResult* target;
    int32_t sourceElement;
    tReqResult* source;
    int32_t targetElement;
    tKsStatus want;
  };
  // The elements run from 1 to 5, so 6 lies just past the last. The final row pairs a text element
  // with an integer one: both numbers are valid, but the values cannot be compared.
  const Case cases[] = {
      {nullptr, kSum, s.get(), kSum, kKsBadOperand},
      {t.get(), kSum, nullptr, kSum, kKsBadOperand},
      {pairs, kSum, s.get(), kSum, kKsBadOperandKind},
      {t.get(), kSum, pairs, kSum, kKsBadOperandKind},
      {t.get(), 6, s.get(), kSum, kKsBadKeyNumber},
      {t.get(), -1, s.get(), kSum, kKsBadKeyNumber},
      {t.get(), kSum, s.get(), 6, kKsBadKeyNumber},
      {t.get(), kName, s.get(), kSum, kKsIncompatibleKeys},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ksTransferRSet(out, false, c.target, c.sourceElement, c.source, c.targetElement),
              c.want);
    // A refusal leaves the output null, so there is nothing to release after each case.
    EXPECT_EQ(out, nullptr);
  }
  ksClearResults(pairs);

  tKsStatus st = 0;
  // The context belongs to a thread, and the new thread has none, so operands that worked above
  // are refused here. Joining before the check makes reading st well defined.
  std::thread([&] { st = ksTransferRSet(out, false, t.get(), kSum, s.get(), kSum); }).join();
  EXPECT_EQ(st, kKsNotInitialized);
}

// Maximum up to 100 over 10, 50, 150 is 50; minimum from 20 is 50; a value
// changed in the journal counts with its new value; random bounds against
// the model in both directions.
TEST_F(TransferResultsTest, MinMaxSearch) {
  Permanent({{"A", 10, 0, 1}, {"B", 150, 0, 2}, {"C", 50, 0, 3}, {"D", 7, 0, 4}});
  // Record 4, with SUM 7, is left out, so the search must respect the set and not just the index.
  Owned<tReqResult> set = SetOf({1, 2, 3});
  const int32_t bound100 = 100;
  const int32_t bound20 = 20;
  int32_t value = -1;
  // The return value is the number of the record found, and the extreme itself goes to value. The
  // bound is an upper limit for a maximum and a lower one for a minimum; null means no limit.
  EXPECT_EQ(ksMinMaxSubSearch(set.get(), kSum, false, &bound100, &value), 3);
  EXPECT_EQ(value, 50);
  EXPECT_EQ(ksMinMaxSubSearch(set.get(), kSum, true, &bound20, &value), 3);
  EXPECT_EQ(value, 50);
  EXPECT_EQ(ksMinMaxSubSearch(set.get(), kSum, false, nullptr, &value), 2);
  EXPECT_EQ(value, 150);
  const int32_t bound5 = 5;
  // Nothing in the set is 5 or less, so the number is 0 and value is overwritten with 0 instead of
  // keeping the earlier 150.
  EXPECT_EQ(ksMinMaxSubSearch(set.get(), kSum, false, &bound5, &value), 0);
  EXPECT_EQ(value, 0);

  Change(3, {"C", 90, 0, 3});
  Owned<tReqResult> changed = SetOf({1, 2, 3});
  EXPECT_EQ(ksMinMaxSubSearch(changed.get(), kSum, false, &bound100, &value), 3);
  EXPECT_EQ(value, 90);
  // Now 150 and 200 both exceed 100, leaving record 1 with 10. An answer of 50 or 90 would mean
  // that a replaced value of record 3 was still counted.
  Change(3, {"C", 200, 0, 3});
  Owned<tReqResult> again = SetOf({1, 2, 3});
  EXPECT_EQ(ksMinMaxSubSearch(again.get(), kSum, false, &bound100, &value), 1);
  EXPECT_EQ(value, 10);

  Owned<tReqResult> none = SetOf({});
  // Reset to a value the search would not leave, so that the 0 below proves it was written.
  value = -1;
  EXPECT_EQ(ksMinMaxSubSearch(none.get(), kSum, true, nullptr, &value), 0);
  EXPECT_EQ(value, 0);

  EXPECT_EQ(ksMinMaxSubSearch(static_cast<tReqResult*>(nullptr), kSum, true, nullptr, &value),
            kKsBadOperandKind);
  // Element 0 is refused here, although a transfer accepts it as a source element. QTY is a valid
  // number too, but has no index to search.
  EXPECT_EQ(ksMinMaxSubSearch(set.get(), 0, true, nullptr, &value), kKsBadKeyNumber);
  EXPECT_EQ(ksMinMaxSubSearch(set.get(), 6, true, nullptr, &value), kKsBadKeyNumber);
  EXPECT_EQ(ksMinMaxSubSearch(set.get(), kQty, true, nullptr, &value), kKsNotAKey);
  EXPECT_EQ(ksMinMaxSubSearch(set.get(), kSum, true, nullptr, nullptr), kKsBadOperand);
}

// A search after every write: each snapshot is built on the one before,
// so the journal's values come from many runs, merged as they grow, with
// records changed and deleted after a run took their earlier values. The
// extremes, with and without bounds, over every live record and over a
// part of them, follow the model at each step.
TEST_F(TransferResultsTest, MinMaxFollowsEveryWrite) {
  Fill(300, 0);
  for (int32_t step = 0; step < 400; ++step) {
    RandomWrite(2, 1);
    std::vector<int32_t> chosen = LiveNumbers();
    // Odd steps search only the first half of the live records, so the index also holds values the
    // search must pass over.
    if (step % 2 == 1) chosen.resize(chosen.size() / 2);
    Owned<tReqResult> set = SetOf(chosen);
    // The cast gives both list entries the same type; a bare nullptr beside a pointer would not
    // let the list's type be deduced.
    for (const int32_t* bound : {static_cast<const int32_t*>(nullptr), &kBounds[step % 3]}) {
      for (const bool minimum : {false, true}) {
        SCOPED_TRACE(testing::Message() << "step " << step << " min " << minimum);
        bool found = false;
        int32_t best = 0;
        for (const int32_t n : chosen) {
          const int32_t v = model_.at(n).Sum;
          // The bound is inclusive: only values strictly beyond it are skipped.
          if (bound != nullptr && (minimum ? v < *bound : v > *bound)) continue;
          if (!found || (minimum ? v < best : v > best)) best = v;
          found = true;
        }
        int32_t value = -1;
        const int32_t number = ksMinMaxSubSearch(set.get(), kSum, minimum, bound, &value);
        // Rules out a negative return before the number is taken for a record.
        ASSERT_GE(number, 0);
        ASSERT_EQ(number != 0, found);
        if (found) {
          ASSERT_EQ(value, best);
          // Several records may share the extreme, so no particular number is expected. It must be
          // a live record of the searched set that holds the best value.
          ASSERT_EQ(model_.count(number), 1u);
          ASSERT_EQ(model_.at(number).Sum, best);
          ASSERT_NE(std::find(chosen.begin(), chosen.end(), number), chosen.end());
        }
      }
    }
  }
}

TEST_F(TransferResultsTest, MinMaxMatchesTheModel) {
  Fill(1200, 500);
  const std::vector<int32_t> live = LiveNumbers();
  // The same table is searched through all its live records and through only 40, where most index
  // entries fall outside the set.
  for (const size_t take : {live.size(), size_t{40}}) {
    const std::vector<int32_t> chosen(live.begin(), live.begin() + static_cast<ptrdiff_t>(take));
    Owned<tReqResult> set = SetOf(chosen);
    // Neighbouring bounds such as 10 and 11 differ by a single value, which would show a limit
    // wrongly treated as exclusive.
    for (const int32_t bound : {-11, -10, -3, 0, 4, 10, 11}) {
      for (const bool minimum : {false, true}) {
        SCOPED_TRACE(testing::Message() << take << " bound " << bound << " min " << minimum);
        bool found = false;
        int32_t best = 0;
        for (const int32_t n : chosen) {
          const int32_t v = model_.at(n).Sum;
          if (minimum ? v < bound : v > bound) continue;
          if (!found || (minimum ? v < best : v > best)) best = v;
          found = true;
        }
        int32_t value = -1;
        const int32_t number = ksMinMaxSubSearch(set.get(), kSum, minimum, &bound, &value);
        ASSERT_GE(number, 0);
        EXPECT_EQ(number != 0, found);
        if (found) {
          EXPECT_EQ(value, best);
          EXPECT_EQ(model_.at(number).Sum, best);
        }
      }
    }
  }
}

}  // namespace
