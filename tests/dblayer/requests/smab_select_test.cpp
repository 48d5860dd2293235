#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>

#include "dblayer/requests/mdbapi_sets.h"
#include "dblayer/requests/smab.h"
#include "tests/dblayer/requests/result_fixture.h"

namespace {

using Set = std::set<int32_t>;
using dbtest::NumberRow;

class SelectTest : public dbtest::NumbersFixture {};

int32_t KeepOdd(void*, const void* value) {
  return DecodeFixed32(static_cast<const char*>(value)) % 2 == 1 ? 1 : 0;
}
// Keeps records whose two group values are equal modulo 7.
bool SameMod7(void*, tIARecord* record) {
  const auto a = static_cast<int32_t>(DecodeFixed32(record->GetFieldAddr(1)));
  const auto b = static_cast<int32_t>(DecodeFixed32(record->GetFieldAddr(2)));
  return a % 7 == b % 7;
}

TEST_F(SelectTest, EveryKindAgreesWithABruteForceFilter) {
  Start();
  Fill(100000, 42, 500);
  std::map<int32_t, int> occurs;
  int32_t minGroup = 1 << 30, maxGroup = -1;
  for (const NumberRow& r : Rows) {
    ++occurs[r.Group];
    minGroup = std::min(minGroup, r.Group);
    maxGroup = std::max(maxGroup, r.Group);
  }
  const int32_t a = 120, b = 180, two = 2, lots = 1 << 30, zero = 0, one = 200, fewer = 199;
  const int32_t most = std::max_element(occurs.begin(), occurs.end(), [](auto& x, auto& y) {
                         return x.second < y.second;
                       })->second;
  const int32_t entryLo = most - 20, entryHi = most;
  struct Case {
    const char* name;
    RequestType type;
    const void* v1;
    const void* v2;
    std::function<bool(const NumberRow&)> want;
    bool distinct = false;
    bool grouped = false;
  };
  auto in = [](int32_t x, int32_t lo, int32_t hi) { return lo <= x && x <= hi; };
  const Case cases[] = {
      {"equal", slEqual, &a, nullptr, [&](auto& r) { return r.Group == a; }},
      {"between excludes", slBetween, &a, &b, [&](auto& r) { return a < r.Group && r.Group < b; }},
      {"in range includes", slInRange, &a, &b, [&](auto& r) { return in(r.Group, a, b); }},
      {"not in range", slNotInRange, &a, &b, [&](auto& r) { return !in(r.Group, a, b); }},
      {"greater", slGreat, &b, nullptr, [&](auto& r) { return r.Group > b; }},
      {"less or equal", slLessEqual, &a, nullptr, [&](auto& r) { return r.Group <= a; }},
      {"not equal", slNotEqual, &a, nullptr, [&](auto& r) { return r.Group != a; }},
      {"minimum", slMin, nullptr, nullptr, [&](auto& r) { return r.Group == minGroup; }},
      {"maximum", slMax, nullptr, nullptr, [&](auto& r) { return r.Group == maxGroup; }},
      {"entry in list", slEntryInList, &entryLo, &entryHi,
       [&](auto& r) { return in(occurs[r.Group], entryLo, entryHi); }},
      {"entry in list from 0", slEntryInList, &zero, &lots, [](auto&) { return true; }},
      {"entry in list, upper below lower", slEntryInList, &one, &fewer,
       [](auto&) { return false; }},
      {"not entry in list", slNotEntryInList, &two, &entryHi,
       [&](auto& r) { return !in(occurs[r.Group], 2, entryHi); }},
      {"not entry in list, upper below lower", slNotEntryInList, &one, &fewer,
       [](auto&) { return true; }},
      {"user filter", slUserRequest, reinterpret_cast<const void*>(&KeepOdd), nullptr,
       [](auto& r) { return r.Group % 2 == 1; }},
      {"distinct", slDistinct, nullptr, nullptr, nullptr, true},
      {"group user filter", slUserRequest, reinterpret_cast<const void*>(&SameMod7), nullptr,
       [](auto& r) { return r.Group % 7 == r.Group2 % 7; }, false, true},
  };
  const auto all = Where([](auto&) { return true; });
  for (const Case& c : cases) {
    for (lOperation op : {opAnd, opOr, opNewAnd}) {
      SCOPED_TRACE(testing::Message() << c.name << ", op " << static_cast<int>(op));
      // The receiver: the records of ГРУП2 up to 250.
      tMAB* r = Range(dbtest::fGroup2, 0, 250);
      const Set before = Numbers(*r);
      // Counts of a list entry are taken among the records an AND keeps.
      occurs.clear();
      for (int32_t n : (op & 3) == opAnd ? before : all) ++occurs[Rows[n - 1].Group];
      trMAB* got = nullptr;
      try {
        if (c.grouped) {
          const int16_t fields[] = {dbtest::fGroup, dbtest::fGroup2};
          got = r->gSelect(op, c.type, 2, fields, c.v1, c.v2);
        } else {
          got = r->Select(op, c.type, dbtest::fGroup, c.v1, c.v2);
        }
      } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
      }
      ASSERT_NE(got, nullptr);
      const Set result = Numbers(*got);
      if (c.distinct) {
        // One record of each value among the records it was taken from.
        const Set& from = (op & 3) == opAnd ? before : all;
        std::set<int32_t> values, seen;
        for (int32_t n : from) values.insert(Rows[n - 1].Group);
        Set picked;
        std::set_difference(result.begin(), result.end(), before.begin(), before.end(),
                            std::inserter(picked, picked.end()));
        if ((op & 3) == opAnd) picked = result;
        for (int32_t n : picked) EXPECT_TRUE(seen.insert(Rows[n - 1].Group).second);
        if ((op & 3) == opAnd) EXPECT_EQ(seen, values);
      } else {
        const Set found = Where(c.want);
        Set want;
        if ((op & 3) == opAnd) {
          std::set_intersection(before.begin(), before.end(), found.begin(), found.end(),
                                std::inserter(want, want.end()));
        } else {
          std::set_union(before.begin(), before.end(), found.begin(), found.end(),
                         std::inserter(want, want.end()));
        }
        EXPECT_EQ(result, want);
      }
      if (op >= opNewNot) {
        EXPECT_NE(got, r);
        EXPECT_EQ(Numbers(*r), before);
        delete got;
      } else {
        EXPECT_EQ(got, r);
      }
      delete r;
    }
  }
}

TEST_F(SelectTest, ApiCountsEmptiesAndRefusesAggregatesWithoutType) {
  Start();
  Fill(300, 4);
  tMAB set(nullptr, Table(), handler_);
  EXPECT_EQ(mdbapi::ItemNum(&set), 300);
  mdbapi::MakeEmpty(&set);
  ASSERT_NE(set.Result(), nullptr) << "an empty result, not all records";
  EXPECT_EQ(mdbapi::ItemNum(&set), 0);

  EXPECT_EQ(mdbapi::FieldFunType(indASCII, fAverage), indDouble);
  EXPECT_EQ(mdbapi::FieldFunType(indASCII, fSumma), indNone);
  EXPECT_EQ(mdbapi::FieldFunType(indReal, fSumma), indExtended);
  EXPECT_EQ(mdbapi::FieldFunType(indReal, fAverage), indDouble);
  EXPECT_EQ(mdbapi::FieldFunType(indDate, fMaximum), indDate);
  EXPECT_EQ(mdbapi::FieldFunType(indLongInt, fFunNone), indNone);
  tMAB all(nullptr, Table(), handler_);
  char buffer[10];
  try {
    mdbapi::FieldFun(&all, dbtest::fInt, fFunNone, buffer);
    FAIL();
  } catch (const EError&) {
    FAIL() << "the refusal is no application error";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(),
                 "Неверные параметры: \"FieldFun\", таблица \"ЧИСЛА\", поле 7, функция 0.");
  }
  EXPECT_THROW(mdbapi::FieldFun(nullptr, 1, fCount, buffer), EDBException);
  mdbapi::FieldFun(&all, dbtest::fInt, fCount, buffer);
  EXPECT_EQ(DecodeFixed32(buffer), 300u);
}

}  // namespace
