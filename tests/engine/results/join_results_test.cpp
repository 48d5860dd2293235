/*
 * Checks ksTablesJoin over two tables, T on the left and U on the right, against a nested loop
 * over in-memory models of their records. The join's pairs hold record handles, so they are
 * translated back into record numbers through the operands' snapshots before the comparison; 0
 * stands for a missing partner on both sides. One test runs random data through several key
 * pairings and flag values, the other uses hand-computed cases and refused calls. Results come
 * back as raw pointers, which the tests release with ksClearResults, while the operands must live
 * until their pairs have been translated.
 */
#include "engine/results/join_results.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "engine/results/results_api.h"
#include "tests/engine/results/two_tables_fixture.h"

namespace {

using tPairs = std::vector<std::pair<int32_t, int32_t>>;

// Adds to the two-table fixture an expected answer (NestedLoop), a decoder for the real one
// (PairsOf) and a projection of pairs onto one side (Sides). The first two return sorted pairs, so
// they compare directly.
class JoinResultsTest : public TwoTablesTest {
 protected:
  // The pairs of (T number, U number) that a nested loop gives, 0 for a
  // missing partner, sorted.
  tPairs NestedLoop(const std::vector<int32_t>& left, int16_t leftKey,
                    const std::vector<int32_t>& right, int16_t rightKey, int16_t flags) {
    tPairs out;
    // Matches on the right can come from different left records, so they are remembered until the
    // left loop ends; only then is it known which right records stay alone.
    std::map<int32_t, bool> rightMatched;
    for (const int32_t l : left) {
      bool matched = false;
      for (const int32_t r : right) {
        if (KeyOf(model_.at(l), leftKey) == KeyOf(uModel_.at(r), rightKey)) {
          out.emplace_back(l, r);
          matched = true;
          rightMatched[r] = true;
        }
      }
      if (!matched && (flags & kJoinKeepLeft) != 0) out.emplace_back(l, 0);
    }
    for (const int32_t r : right) {
      if (!rightMatched[r] && (flags & kJoinKeepRight) != 0) out.emplace_back(0, r);
    }
    std::sort(out.begin(), out.end());
    return out;
  }
  // The pair result's rows as (T number, U number), sorted; handles turned
  // into numbers through the snapshots of `left` and `right`.
  tPairs PairsOf(tReqResult& pairs, tReqResult& left, tReqResult& right) {
    // Maps every modelled record, not just those in the operands, so a record wrongly joined from
    // outside an operand shows up as a readable extra pair.
    std::map<uint32_t, int32_t> leftNumbers;
    std::map<uint32_t, int32_t> rightNumbers;
    for (const auto& [n, rec] : model_) leftNumbers[left.Photo()->Locate(n)] = n;
    for (const auto& [n, rec] : uModel_) rightNumbers[right.Photo()->Locate(n)] = n;
    // Set after the loops so that handle 0 means "no partner", whatever the loops stored under it.
    leftNumbers[0] = 0;
    rightNumbers[0] = 0;
    EXPECT_EQ(pairs.SrcItemLen(), 8);
    EXPECT_EQ(OpenResultReader(pairs, nullptr, -1, true), 0);
    // Each row is two 4-byte handles, hence the 8-byte item length checked above and two array
    // elements per row.
    std::vector<uint32_t> raw(static_cast<size_t>(pairs.RecCount()) * 2);
    if (!raw.empty()) {
      EXPECT_EQ(pairs.Reader()->LReadResults(reinterpret_cast<char*>(raw.data()), pairs.RecCount()),
                pairs.RecCount());
    }
    pairs.CloseReader();
    // With this flag set the right handle comes first in each row; without the swap below, handles
    // would be looked up in the wrong table's map.
    const bool exchanged = (pairs.Flags() & kResExchanged) != 0;
    tPairs out;
    for (size_t i = 0; i < raw.size(); i += 2) {
      const uint32_t l = exchanged ? raw[i + 1] : raw[i];
      const uint32_t r = exchanged ? raw[i] : raw[i + 1];
      // A handle unknown to the snapshot makes at() throw, rather than being quietly taken for 0.
      out.emplace_back(leftNumbers.at(l), rightNumbers.at(r));
    }
    // Row order is not tested, but duplicates are kept, so a pair reported twice still fails.
    std::sort(out.begin(), out.end());
    return out;
  }
  // For {(1, 0), (2, 1), (2, 2)} the left side gives {1, 2} and the right side {1, 2}: zeros are
  // dropped and repeats collapse. Sorting must come first, since std::unique removes only adjacent
  // equals.
  static std::vector<int32_t> Sides(const tPairs& pairs, bool left) {
    std::vector<int32_t> out;
    for (const auto& [l, r] : pairs) {
      const int32_t n = left ? l : r;
      if (n != 0) out.push_back(n);
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
  }
};

// Every outer variant, with the left key unique, the right key unique, and
// neither (each side the smaller once), against a nested loop; the
// per-side results hold the records of their side that occur in the pairs.
TEST_F(JoinResultsTest, EveryVariantMatchesANestedLoop) {
  Fill(600, 200);
  for (int32_t i = 0; i < 150; ++i) {
    const auto v = static_cast<int32_t>(rng_() % 30) - 15;
    AddU({"U", v, v, static_cast<int32_t>(rng_() % 900)});
  }
  std::vector<int32_t> live = LiveNumbers();
  std::vector<int32_t> uLive;
  for (const auto& [n, rec] : uModel_) {
    // Leaves part of U out of the right operand, so a join that reads the whole table instead of
    // the given set gives pairs too many.
    if (n % 4 != 0) uLive.push_back(n);
  }
  const std::vector<int32_t> fewLeft(live.begin(), live.begin() + 40);
  struct Case {
    int16_t leftKey;
    int16_t rightKey;
    bool fewLeft;
  };
  const Case cases[] = {
      {kSum, kSum, false}, {kSum, kQty, true},  {kUno, kUno, false},
      {kQty, kUno, true},  {kUno, kSum, false},
  };
  for (const Case& c : cases) {
    const std::vector<int32_t>& leftNumbers = c.fewLeft ? fewLeft : live;
    // Runs through the combinations of the two keep bits, from neither (inner join) to both (full
    // outer join).
    for (int16_t flags = 0; flags < 4; ++flags) {
      SCOPED_TRACE(testing::Message()
                   << c.leftKey << "/" << c.rightKey << " few " << c.fewLeft << " flags " << flags);
      Owned<tReqResult> left = SetOf(leftNumbers);
      Owned<tReqResult> right = SetOfU(uLive);
      tReqResult* pairs = nullptr;
      tReqResult* leftOut = nullptr;
      tReqResult* rightOut = nullptr;
      ASSERT_EQ(ksTablesJoin(&pairs, &leftOut, &rightOut, left.get(), c.leftKey, right.get(),
                             c.rightKey, flags),
                0);
      EXPECT_EQ(ksResultsType(pairs), kResRows);
      EXPECT_EQ(pairs->OrderTable(), kNoOrderTable);
      const tPairs want = NestedLoop(leftNumbers, c.leftKey, uLive, c.rightKey, flags);
      EXPECT_EQ(PairsOf(*pairs, *left, *right), want);
      // Kept records without a partner count too: with kJoinKeepLeft the left result must equal
      // the whole left operand.
      EXPECT_EQ(Numbers(*leftOut), Sides(want, true));
      EXPECT_EQ(Numbers(*rightOut), Sides(want, false));
      for (tReqResult* r : {pairs, leftOut, rightOut}) ksClearResults(r);
    }
  }
}

// The small cases: {1, 2, 2} with {2, 2, 3} gives four pairs of key 2;
// {1, 2} left outer {2} gives (1, 0) and (2, 2); an empty right side with
// the left kept pairs every left record with 0.
TEST_F(JoinResultsTest, SmallJoinsAndRefusals) {
  for (const int32_t v : {1, 2, 2}) Add({"T", v, v, v});
  for (const int32_t v : {2, 2, 3}) AddU({"U", v, v, v});
  Owned<tReqResult> left = SetOf({1, 2, 3});
  Owned<tReqResult> right = SetOfU({1, 2, 3});
  tReqResult* pairs = nullptr;
  ASSERT_EQ(ksTablesJoin(&pairs, nullptr, nullptr, left.get(), kSum, right.get(), kSum, 0), 0);
  // These are record numbers, not key values: T records 2 and 3 and U records 1 and 2 all hold the
  // value 2.
  EXPECT_EQ(PairsOf(*pairs, *left, *right), (tPairs{{2, 1}, {2, 2}, {3, 1}, {3, 2}}));
  ksClearResults(pairs);

  Owned<tReqResult> oneTwo = SetOf({1, 2});
  Owned<tReqResult> two = SetOfU({1});
  ASSERT_EQ(
      ksTablesJoin(&pairs, nullptr, nullptr, oneTwo.get(), kSum, two.get(), kSum, kJoinKeepLeft),
      0);
  EXPECT_EQ(PairsOf(*pairs, *oneTwo, *two), (tPairs{{1, 0}, {2, 1}}));
  ksClearResults(pairs);

  Owned<tReqResult> none = SetOfU({});
  tReqResult* rightOut = nullptr;
  ASSERT_EQ(
      ksTablesJoin(&pairs, nullptr, &rightOut, left.get(), kSum, none.get(), kSum, kJoinKeepLeft),
      0);
  EXPECT_EQ(PairsOf(*pairs, *left, *none), (tPairs{{1, 0}, {2, 0}, {3, 0}}));
  // A requested side result is delivered even when it is empty, and has to be released like the
  // others.
  EXPECT_EQ(rightOut->RecCount(), 0);
  ksClearResults(pairs);
  ksClearResults(rightOut);
  ASSERT_EQ(
      ksTablesJoin(&pairs, nullptr, nullptr, left.get(), kSum, none.get(), kSum, kJoinKeepRight),
      0);
  // Keeping the right side adds nothing when it has no records, and unmatched left records are
  // dropped.
  EXPECT_EQ(pairs->RecCount(), 0);
  ksClearResults(pairs);

  // A left value above every right one: nothing to pass over to.
  Add({"T", 9, 9, 9});
  Owned<tReqResult> nine = SetOf({4});
  for (int16_t flags = 0; flags < 4; ++flags) {
    tPairs want;
    if ((flags & kJoinKeepLeft) != 0) want.emplace_back(4, 0);
    // Inserted in front because PairsOf sorts by the left number: with both flags the result is
    // (0, 1), (0, 2), (0, 3), (4, 0).
    if ((flags & kJoinKeepRight) != 0) want.insert(want.begin(), {{0, 1}, {0, 2}, {0, 3}});
    ASSERT_EQ(ksTablesJoin(&pairs, nullptr, nullptr, nine.get(), kSum, right.get(), kSum, flags),
              0);
    EXPECT_EQ(PairsOf(*pairs, *nine, *right), want) << flags;
    ksClearResults(pairs);
  }

  EXPECT_EQ(ksTablesJoin(&pairs, nullptr, nullptr, left.get(), kName, right.get(), kSum, 0),
            kKsIncompatibleKeys);
  // The pair result is mandatory, unlike the two side results, which the calls above pass as null.
  EXPECT_EQ(ksTablesJoin(nullptr, nullptr, nullptr, left.get(), kSum, right.get(), kSum, 0),
            kKsBadOperand);
  EXPECT_EQ(ksTablesJoin(&pairs, nullptr, nullptr, left.get(), kSum, left.get(), kSum, 0),
            kKsBadOperand);
  EXPECT_EQ(ksTablesJoin(&pairs, nullptr, nullptr, nullptr, kSum, right.get(), kSum, 0),
            kKsBadOperand);
  EXPECT_EQ(ksTablesJoin(&pairs, nullptr, nullptr, left.get(), 9, right.get(), kSum, 0),
            kKsBadKeyNumber);
  // None of the refused calls may leave a result behind in `pairs`.
  EXPECT_EQ(pairs, nullptr);
}

}  // namespace
