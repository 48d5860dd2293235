#include "engine/results/sort_results.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "engine/results/results_api.h"
#include "tests/engine/results/search_fixture.h"

namespace {

struct SortKey {
  int16_t field;
  bool ascending;
};

class SortResultsTest : public RandomTableTest {
 protected:
  static int CompareField(const SearchRec& a, const SearchRec& b, int16_t field) {
    switch (field) {
      case kName: {
        const std::string x = a.Name + std::string(8 - a.Name.size(), ' ');
        const std::string y = b.Name + std::string(8 - b.Name.size(), ' ');
        return std::memcmp(x.data(), y.data(), 8);
      }
      case kSum:
        return (a.Sum > b.Sum) - (a.Sum < b.Sum);
      case kQty:
        return (a.Qty > b.Qty) - (a.Qty < b.Qty);
      default:
        return (a.Uno > b.Uno) - (a.Uno < b.Uno);
    }
  }
  // `numbers` ordered by `keys` on the model, ties by record handle.
  std::vector<int32_t> Reference(std::vector<int32_t> numbers, const std::vector<SortKey>& keys,
                                 tTablePhoto& photo) {
    std::stable_sort(numbers.begin(), numbers.end(), [&](int32_t x, int32_t y) {
      for (const SortKey& k : keys) {
        const int c = CompareField(model_.at(x), model_.at(y), k.field);
        if (c != 0) return k.ascending ? c < 0 : c > 0;
      }
      return static_cast<uint32_t>(photo.Locate(x)) < static_cast<uint32_t>(photo.Locate(y));
    });
    return numbers;
  }
  static std::vector<tColNum> Columns(const std::vector<SortKey>& keys) {
    std::vector<tColNum> cols;
    for (const SortKey& k : keys) {
      cols.push_back(ColNum(static_cast<int16_t>(k.ascending ? k.field : -k.field), 0));
    }
    return cols;
  }
};

// Sets of 300 and 301 records of a table whose records lie in the
// permanent part and in the journal, sorted by one and by several columns
// in both directions, come out as the reference sort orders them.
TEST_F(SortResultsTest, SetsOf300And301MatchTheReferenceSort) {
  Fill(2000, 600);
  const std::vector<std::vector<SortKey>> specs = {
      {{kName, true}},
      {{kName, false}},
      {{kSum, true}},
      {{kSum, false}},
      {{kQty, true}, {kName, false}},
      {{kUno, true}, {kQty, false}},
      {},
  };
  std::vector<int32_t> live = LiveNumbers();
  std::shuffle(live.begin(), live.end(), rng_);
  for (const size_t size : {size_t{300}, size_t{301}}) {
    std::vector<int32_t> chosen(live.begin(), live.begin() + static_cast<ptrdiff_t>(size));
    std::sort(chosen.begin(), chosen.end());
    Owned<tReqResult> set = SetOf(chosen);
    for (size_t s = 0; s < specs.size(); ++s) {
      SCOPED_TRACE(testing::Message() << size << " records, spec " << s);
      const std::vector<tColNum> cols = Columns(specs[s]);
      tReqResult* sorted = nullptr;
      ASSERT_EQ(
          ksSortResults(sorted, set.get(), cols.data(), static_cast<int32_t>(cols.size()) - 1), 0);
      EXPECT_EQ(ksResultsType(sorted), kResList);
      EXPECT_EQ(sorted->RecCount(), static_cast<int32_t>(size));
      EXPECT_EQ(Numbers(*sorted), Reference(chosen, specs[s], *set->Photo()));
      // A sorted list sorts again to the same order.
      tReqResult* again = nullptr;
      ASSERT_EQ(ksSortResults(again, sorted, cols.data(), static_cast<int32_t>(cols.size()) - 1),
                0);
      EXPECT_EQ(Numbers(*again), Numbers(*sorted));
      ksClearResults(again);
      ksClearResults(sorted);
    }
  }
}

// A set of more than 300 records that is more than a tenth of its table,
// sorted by one key, comes in the index's order; a set of 300 is sorted
// from the records. The index here is built from other values than the
// records hold (SUM i in the index, -i in the records), so the order tells
// the paths apart.
TEST_F(SortResultsTest, IndexOrderFrom301Records) {
  std::vector<std::string> indexed;
  std::vector<std::string> stored;
  for (int32_t i = 1; i <= 1000; ++i) {
    indexed.push_back(Bytes({"N", i, i, i}, i));
    stored.push_back(Bytes({"N", -i, i, i}, i));
  }
  std::vector<uint32_t> offsets;
  ASSERT_EQ(PutPermanentPart(Path("T"), t_, stored, IndexBlocks(t_, indexed, {kSum}), offsets), 0);
  ASSERT_EQ(amTableOpen(Path("T"), "RK", "WK", t_, kOpenShared), 0);
  auto upTo = [](int32_t n, bool ascending) {
    std::vector<int32_t> v;
    for (int32_t i = 1; i <= n; ++i) v.push_back(i);
    if (!ascending) std::reverse(v.begin(), v.end());
    return v;
  };
  for (const int32_t size : {300, 301}) {
    Owned<tReqResult> set = SetOf(upTo(size, true));
    for (const bool ascending : {true, false}) {
      SCOPED_TRACE(testing::Message() << size << (ascending ? " ascending" : " descending"));
      const tColNum col = ColNum(static_cast<int16_t>(ascending ? kSum : -kSum), 0);
      tReqResult* sorted = nullptr;
      ASSERT_EQ(ksSortResults(sorted, set.get(), &col, 0), 0);
      // By the index's values for 301, by the records' for 300.
      EXPECT_EQ(Numbers(*sorted), upTo(size, ascending == (size == 301)));
      ksClearResults(sorted);
    }
  }
}

// Rows of two tables become ordered rows (reported as kind 5); a caller's
// compare decides alone, with the record handles breaking ties.
TEST_F(SortResultsTest, RowsOfTwoTablesAndCallersCompare) {
  for (int32_t i = 1; i <= 6; ++i) Add({"N" + std::to_string(i), i % 3, 6 - i, i});
  tTabHandle u = nullptr;
  std::vector<ELEMENT> elems = {Elem("NAME", 0, 8, 0, 0, 1), Elem("SUM", 0, 4, 0, 7, 1),
                                Elem("QTY", 0, 4, 0, 7, 0), Elem("UNO", 0, 4, 0, 7, 2)};
  ASSERT_EQ(amTableCreate(Path("U"), "DK", "RK", u, elems.data(), 4, kOpenShared, "WK"), 0);
  Owned<tReqResult> rows =
      RowsOf(kResRows, {t_, u}, {{3, 0}, {1, 0}, {6, 0}, {2, 0}, {5, 0}, {4, 0}});

  // SUM descending: sums 1 0 2 2 1 0 for records 1..6.
  const tColNum bySum = ColNum(-kSum, 0);
  tReqResult* sorted = nullptr;
  ASSERT_EQ(ksSortResults(sorted, rows.get(), &bySum, 0), 0);
  EXPECT_EQ(ksResultsType(sorted), kResSortedRows);
  EXPECT_EQ(sorted->TableCount(), 2);
  EXPECT_EQ(Numbers(*sorted), (std::vector<int32_t>{2, 5, 1, 4, 3, 6}));
  ksClearResults(sorted);

  // QTY (6 - n) compared by the caller, ascending: records 6 down to 1.
  struct ByInt {
    int Compare(const void* a, const void* b) {
      int32_t x = 0;
      int32_t y = 0;
      std::memcpy(&x, a, 4);
      std::memcpy(&y, b, 4);
      ++calls;
      return (x > y) - (x < y);
    }
    int calls = 0;
  } byInt;
  const tColNum byQty = ColNum(kQty, 0);
  Owned<tReqResult> set = SetOf({1, 2, 3, 4, 5, 6});
  ASSERT_EQ(
      ksSortResultsByUser(sorted, set.get(), &byQty, 0, tCmpMethod::Bind<&ByInt::Compare>(&byInt)),
      0);
  EXPECT_GT(byInt.calls, 0);
  EXPECT_EQ(Numbers(*sorted), (std::vector<int32_t>{6, 5, 4, 3, 2, 1}));
  ksClearResults(sorted);
  rows.reset();
  EXPECT_EQ(amTableClose(u), 0);
}

// Keys shorter than four bytes (a signed 16-bit number, a byte) make sort
// forms shorter than the eight bytes the sort compares at once: the order
// is the keys' all the same, in both directions, with ties by handle.
TEST_F(SortResultsTest, ShortKeysSortByValueThenHandle) {
  std::vector<ELEMENT> elems = {Elem("N", 0, 2, 0, 3, 0), Elem("B", 0, 1, 0, 2, 0)};
  tTabHandle w = nullptr;
  ASSERT_EQ(amTableCreate(Path("W"), "DK", "RK", w, elems.data(),
                          static_cast<int32_t>(elems.size()), kOpenShared, "WK"),
            0);
  const std::vector<std::pair<int16_t, uint8_t>> values = {
      {5, 'b'}, {-3, 'a'},  {0, 'c'},  {5, 'a'},   {32767, 'b'}, {-32767, 'a'}, {-1, 'c'},
      {0, 'a'}, {100, 'b'}, {-3, 'b'}, {256, 'a'}, {-256, 'c'},  {1, 0xFF},     {5, 'b'}};
  for (const auto& [n, b] : values) {
    std::string rec = U24(0) + U16(static_cast<uint16_t>(n)) + static_cast<char>(b);
    ASSERT_EQ(WriteRecord(*w, rec), 0);
  }
  Owned<tReqResult> all = LiveRecords(w);
  const auto n = [&](int32_t i) { return values[static_cast<size_t>(i - 1)].first; };
  const auto b = [&](int32_t i) { return values[static_cast<size_t>(i - 1)].second; };
  struct Case {
    std::vector<tColNum> cols;
    std::function<bool(int32_t, int32_t)> before;
  };
  const Case cases[] = {
      {{ColNum(1, 0)}, [&](int32_t x, int32_t y) { return n(x) < n(y); }},
      {{ColNum(-1, 0)}, [&](int32_t x, int32_t y) { return n(x) > n(y); }},
      {{ColNum(2, 0), ColNum(-1, 0)},
       [&](int32_t x, int32_t y) { return b(x) != b(y) ? b(x) < b(y) : n(x) > n(y); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cols.size() == 1 ? "by the number" : "by the byte, then the number");
    std::vector<int32_t> expected;
    for (int32_t i = 1; i <= static_cast<int32_t>(values.size()); ++i) expected.push_back(i);
    // Journal images are handled in the order they were written.
    std::stable_sort(expected.begin(), expected.end(), c.before);
    tReqResult* sorted = nullptr;
    ASSERT_EQ(
        ksSortResults(sorted, all.get(), c.cols.data(), static_cast<int32_t>(c.cols.size()) - 1),
        0);
    EXPECT_EQ(Numbers(*sorted), expected);
    ksClearResults(sorted);
  }
  all.reset();
  EXPECT_EQ(amTableClose(w), 0);
}

// Rows of values keep their kind and are compared on the value columns
// given; rows equal there keep the order of their whole rows.
TEST_F(SortResultsTest, RowsOfValues) {
  Owned<tReqResult> values = MakeOwned<tReqResult>();
  values->SetKind(kResValues);
  values->AddSrcElement(7, 4, "N");
  values->AddSrcElement(0, 3, "T");
  tVArray* data = nullptr;
  ASSERT_EQ(ksCreateVArray(data, 7, 0), 0);
  const std::vector<std::pair<int32_t, std::string>> rows = {
      {2, "bbb"}, {-5, "aaa"}, {2, "aaa"}, {9, "ccc"}, {-5, "zzz"}};
  for (const auto& [n, t] : rows) {
    const std::string row = U32(static_cast<uint32_t>(n)) + t;
    ASSERT_EQ(ksWriteVArray(data, row.data(), 1), 0);
  }
  values->Assign(*data);
  ksClearVArray(data);
  auto texts = [](tReqResult& r) {
    std::string all(static_cast<size_t>(r.DataLength()), '\0');
    r.Contents()->Seek(0, soFromBeginning);
    r.Contents()->ReadBuffer(all.data(), r.DataLength());
    std::vector<std::string> out;
    for (size_t at = 0; at < all.size(); at += 7) out.push_back(all.substr(at + 4, 3));
    return out;
  };
  const tColNum byNumberDown = ColNum(-1, -1);
  tReqResult* sorted = nullptr;
  ASSERT_EQ(ksSortResults(sorted, values.get(), &byNumberDown, 0), 0);
  EXPECT_EQ(ksResultsType(sorted), kResValues);
  EXPECT_EQ(texts(*sorted), (std::vector<std::string>{"ccc", "aaa", "bbb", "aaa", "zzz"}));
  ksClearResults(sorted);
  const tColNum byText = ColNum(2, -1);
  ASSERT_EQ(ksSortResults(sorted, values.get(), &byText, 0), 0);
  EXPECT_EQ(texts(*sorted), (std::vector<std::string>{"aaa", "aaa", "bbb", "ccc", "zzz"}));
  ksClearResults(sorted);
}

TEST_F(SortResultsTest, EventAndRefusals) {
  Add({"A", 1, 1, 1});
  std::vector<std::vector<int32_t>> seen;
  struct Listener {
    void On(tEventNotify& e) {
      if (e.Id == kEvSortResults)
        columns->push_back(static_cast<tInfo_SortResults*>(e.Data)->Columns);
    }
    std::vector<std::vector<int32_t>>* columns;
  } listener{&seen};
  KsThreadContext()->UserInfo().SetParam(tOnEventNotify::Bind<&Listener::On>(&listener));
  const tColNum cols[] = {ColNum(-kName, 0), ColNum(9, 0)};
  tReqResult* out = reinterpret_cast<tReqResult*>(&seen);
  EXPECT_EQ(ksSortResults(out, nullptr, cols, 0), kKsBadOperand);
  EXPECT_EQ(out, nullptr);
  Owned<tReqResult> set = SetOf({1});
  EXPECT_EQ(ksSortResults(out, set.get(), cols, 1), kKsBadOperand);
  EXPECT_EQ(out, nullptr);
  KsThreadContext()->UserInfo().SetParam(tOnEventNotify());
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1], (std::vector<int32_t>{static_cast<int32_t>(cols[0]), 9}));
}

}  // namespace
