#include "engine/results/key_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <random>
#include <vector>

#include "engine/ks.h"
#include "engine/results/empty_results.h"
#include "engine/results/logic_results.h"
#include "engine/results/record_filter.h"
#include "engine/results/results_api.h"
#include "engine/results/search_data.h"
#include "engine/results/sort_results.h"
#include "engine/tables/table_status.h"
#include "platform/os/codepage.h"
#include "tests/engine/results/search_fixture.h"

namespace {

struct Cond {
  int16_t kind;
  int32_t a;
  int32_t b;
};

// Whether `x` satisfies condition `kind` with A and B, `c(x, v)` comparing.
template <class Cmp>
bool Holds(int16_t kind, Cmp c) {
  const int ca = c(0);
  const int cb = c(1);
  switch (kind) {
    case 1:
      return ca > 0 && cb < 0;
    case 2:
      return ca == 0;
    case 3:
      return ca > 0;
    case 4:
    case 12:
      return ca >= 0;
    case 5:
      return ca >= 0 && cb <= 0;
    case 6:
      return ca < 0;
    case 7:
    case 10:
      return ca <= 0;
    case 8:
      return !(ca > 0 && cb < 0);
    case 9:
      return ca != 0;
    default:
      return !(ca >= 0 && cb <= 0);
  }
}

std::string Padded(const std::string& s) { return s + std::string(8 - s.size(), ' '); }

// A caller's filter of 3-byte record numbers: those divisible by *divisor.
int32_t EvenNumber(void* divisor, const void* v) {
  return RecNumToPos(v) % *static_cast<int32_t*>(divisor) == 0 ? 1 : 0;
}

class KeySearchTest : public RandomTableTest {
 protected:
  std::vector<int32_t> Search(int16_t element, int16_t kind, const void* a, const void* b,
                              tReqResult* source = nullptr, bool whole = false) {
    tReqResult* out = nullptr;
    const tKsStatus st = ksSearch(source, out, t_, element, kind, a, b, whole);
    EXPECT_EQ(st, 0);
    if (out == nullptr) return {};
    EXPECT_EQ(ksResultsType(out), kResRecordSet);
    std::vector<int32_t> numbers = Numbers(*out);
    EXPECT_EQ(out->RecCount(), static_cast<int32_t>(numbers.size()));
    ksClearResults(out);
    return numbers;
  }
  // The live records whose SUM satisfies `c`, by the model.
  std::vector<int32_t> SumsHolding(const Cond& c) const {
    return Where([&](const SearchRec& r) {
      return Holds(c.kind, [&](int v) {
        const int32_t w = v == 0 ? c.a : c.b;
        return (r.Sum > w) - (r.Sum < w);
      });
    });
  }
  static std::vector<int32_t> Within(const std::vector<int32_t>& all,
                                     const std::vector<int32_t>& source) {
    std::vector<int32_t> out;
    std::set_intersection(all.begin(), all.end(), source.begin(), source.end(),
                          std::back_inserter(out));
    return out;
  }
};

std::vector<Cond> Conditions(const std::vector<int32_t>& values) {
  std::vector<Cond> out;
  for (int16_t kind = 1; kind <= 12; ++kind) {
    for (const int32_t a : values) {
      for (const int32_t b : values) out.push_back({kind, a, b});
    }
  }
  return out;
}

// For every condition on a table with a permanent part and journal changes,
// the index path (NAME, SUM), the scan path (NOTE and QTY, which hold the
// same values without index) and a brute-force filter of the model give
// the same records; so do searches within a large source (index, then the
// source's records) and within a small one (scanned).
TEST_F(KeySearchTest, IndexScanAndBruteForceAgree) {
  Fill(1500, 500);
  std::vector<int32_t> live = LiveNumbers();
  std::shuffle(live.begin(), live.end(), rng_);
  std::vector<int32_t> large(live.begin(), live.begin() + 700);
  std::vector<int32_t> small(live.begin(), live.begin() + 1);
  std::sort(large.begin(), large.end());
  std::sort(small.begin(), small.end());
  Owned<tReqResult> largeSet = SetOf(large);
  Owned<tReqResult> smallSet = SetOf(small);

  for (const Cond& c : Conditions({-11, -3, 0, 4, 10})) {
    SCOPED_TRACE(testing::Message() << "SUM kind " << c.kind << " " << c.a << " " << c.b);
    const std::vector<int32_t> expected = SumsHolding(c);
    EXPECT_EQ(Search(kSum, c.kind, &c.a, &c.b), expected);
    EXPECT_EQ(Search(kQty, c.kind, &c.a, &c.b), expected);
    EXPECT_EQ(Search(kSum, c.kind, &c.a, &c.b, largeSet.get()), Within(expected, large));
    EXPECT_EQ(Search(kSum, c.kind, &c.a, &c.b, smallSet.get()), Within(expected, small));
  }
  const std::vector<std::string> names = {"", "Bo", "Bob", "ann", "Eve", "Zz"};
  for (int16_t kind = 1; kind <= 12; ++kind) {
    for (const std::string& a : names) {
      for (const std::string& b : names) {
        SCOPED_TRACE(testing::Message() << "NAME kind " << kind << " '" << a << "' '" << b << "'");
        const std::vector<int32_t> expected = Where([&](const SearchRec& r) {
          return Holds(kind, [&](int v) {
            const int c = std::memcmp(Padded(r.Name).data(), Padded(v == 0 ? a : b).data(), 8);
            return (c > 0) - (c < 0);
          });
        });
        EXPECT_EQ(Search(kName, kind, a.c_str(), b.c_str()), expected);
        EXPECT_EQ(Search(kNote, kind, a.c_str(), b.c_str()), expected);
        EXPECT_EQ(Search(kName, kind, a.c_str(), b.c_str(), largeSet.get()),
                  Within(expected, large));
      }
    }
  }
  // The caller's filter (code 15): every index entry tested, or every
  // record scanned.
  struct Even {
    static int32_t Test(void* divisor, const void* v) {
      int32_t x = 0;
      std::memcpy(&x, v, 4);
      return x % *static_cast<int32_t*>(divisor) == 0 ? 1 : 0;
    }
  };
  int32_t divisor = 2;
  tFilterMethod even;
  FilterMethod(&Even::Test, &divisor, even);
  const void* routine = reinterpret_cast<const void*>(&Even::Test);
  const tColNum sumCol = ColNum(kSum, 0);
  tReqResult* out15 = nullptr;
  const std::vector<int32_t> evenSums = Where([](const SearchRec& r) { return r.Sum % 2 == 0; });
  EXPECT_EQ(Search(kSum, 15, routine, &divisor), evenSums);
  EXPECT_EQ(Search(kQty, 15, routine, &divisor), evenSums);
  EXPECT_EQ(Search(kSum, 15, routine, &divisor, largeSet.get()), Within(evenSums, large));
  EXPECT_EQ(ksSearch(nullptr, out15, t_, kSum, 15, routine, &divisor, false), 0);
  EXPECT_EQ(Numbers(*out15), Numbers(*FilterRows(*LiveRecords(t_), &sumCol, 0, even)));
  ksClearResults(out15);
  // On the record number the filter sees the 3-byte number.
  std::vector<int32_t> evenLive = LiveNumbers();
  std::erase_if(evenLive, [](int32_t n) { return n % 2 != 0; });
  EXPECT_EQ(Search(0, 15, reinterpret_cast<const void*>(&EvenNumber), &divisor), evenLive);

  // Within a small source of a large table the source's records are
  // scanned (the filter sees each once); within a large one the index is
  // searched (the filter sees every index entry).
  struct Counter {
    static int32_t Test(void* calls, const void*) {
      ++*static_cast<int32_t*>(calls);
      return 1;
    }
  };
  const void* counter = reinterpret_cast<const void*>(&Counter::Test);
  int32_t calls = 0;
  EXPECT_EQ(Search(kSum, 15, counter, &calls, smallSet.get()), small);
  EXPECT_EQ(calls, 1);
  calls = 0;
  EXPECT_EQ(Search(kSum, 15, counter, &calls, largeSet.get()), large);
  EXPECT_GE(calls, 1500);

  // Patterns: the index's prefix range and the scan agree.
  for (const char* mask : {"B*", "Bo", "*n", "?o*", "*", "an*", "A*"}) {
    for (const int16_t kind : {13, 14}) {
      SCOPED_TRACE(testing::Message() << "mask " << mask << " kind " << kind);
      const std::vector<int32_t> byIndex = Search(kName, kind, mask, nullptr);
      EXPECT_EQ(Search(kNote, kind, mask, nullptr), byIndex);
      EXPECT_EQ(Search(kName, kind, mask, nullptr, largeSet.get()), Within(byIndex, large));
    }
  }
}

// A table written and searched in turns, without a permanent part and with
// one: each snapshot is built on the one before, so a record's value comes
// from the newest of many runs (changed and deleted records left older
// values in older runs, and the index stale ones). Keys, a field without
// index and patterns, over the table and within a source, follow the model.
class JournalRunsSearchTest : public KeySearchTest, public testing::WithParamInterface<int32_t> {};

TEST_P(JournalRunsSearchTest, EachSearchAfterAWriteFollowsTheModel) {
  if (GetParam() > 0) Fill(GetParam(), 0);
  for (int32_t step = 1; step <= 240; ++step) {
    RandomWrite(1, 5);
    if (step % 8 != 0) continue;
    std::vector<int32_t> half = LiveNumbers();
    std::erase_if(half, [](int32_t n) { return n % 2 == 0; });
    Owned<tReqResult> source = SetOf(half);
    for (const Cond& c : Conditions({-3, 4})) {
      SCOPED_TRACE(testing::Message()
                   << "step " << step << " SUM kind " << c.kind << " " << c.a << " " << c.b);
      const std::vector<int32_t> expected = SumsHolding(c);
      ASSERT_EQ(Search(kSum, c.kind, &c.a, &c.b), expected);
      ASSERT_EQ(Search(kQty, c.kind, &c.a, &c.b), expected);
      ASSERT_EQ(Search(kSum, c.kind, &c.a, &c.b, source.get()), Within(expected, half));
      ASSERT_EQ(Search(kSum, c.kind, &c.a, &c.b, source.get(), true), expected);
    }
    for (const char* name : {"Bob", "ann", ""}) {
      const std::vector<int32_t> expected =
          Where([&](const SearchRec& r) { return Padded(r.Name) == Padded(name); });
      ASSERT_EQ(Search(kName, 2, name, nullptr), expected) << step << " " << name;
      ASSERT_EQ(Search(kNote, 2, name, nullptr, source.get()), Within(expected, half));
    }
    const std::vector<int32_t> bees =
        Where([](const SearchRec& r) { return !r.Name.empty() && r.Name[0] == 'B'; });
    ASSERT_EQ(Search(kName, 13, "B*", nullptr), bees) << step;
  }
}

// Equalities and prefixes without regard to case seek each run's sorted
// keys instead of testing each record: after every few writes they still
// find what the model holds, over the table and within a source, with the
// index and without.
TEST_P(JournalRunsSearchTest, SoughtRunKeysFollowTheModel) {
  if (GetParam() > 0) Fill(GetParam(), 0);
  const auto lower = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  for (int32_t step = 1; step <= 160; ++step) {
    RandomWrite(1, 5);
    if (step % 8 != 0) continue;
    std::vector<int32_t> half = LiveNumbers();
    std::erase_if(half, [](int32_t n) { return n % 3 == 0; });
    Owned<tReqResult> source = SetOf(half);
    for (const char* prefix : {"b", "AN", "bO", "z"}) {
      SCOPED_TRACE(testing::Message() << "step " << step << " prefix " << prefix);
      const std::vector<int32_t> expected =
          Where([&](const SearchRec& r) { return lower(r.Name).starts_with(lower(prefix)); });
      const std::string mask = std::string(prefix) + "*";
      ASSERT_EQ(Search(kName, 14, mask.c_str(), nullptr), expected);
      ASSERT_EQ(Search(kNote, 14, mask.c_str(), nullptr), expected);
      ASSERT_EQ(Search(kName, 14, mask.c_str(), nullptr, source.get()), Within(expected, half));
    }
    for (const char* name : {"Bob", "ann"}) {
      const std::vector<int32_t> expected =
          Where([&](const SearchRec& r) { return Padded(r.Name) == Padded(name); });
      ASSERT_EQ(Search(kName, 2, name, nullptr, source.get()), Within(expected, half)) << name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(PermanentRecords, JournalRunsSearchTest, testing::Values(0, 300));

// The record number: ranges over the snapshot's live records, within a
// source and over the whole table.
TEST_F(KeySearchTest, RecordNumbers) {
  for (int32_t i = 1; i <= 15; ++i) Add({"N", i, i, i});
  Delete(12);
  const std::vector<int32_t> all = LiveNumbers();
  auto range = [&](int32_t lo, int32_t hi) {  // [lo, hi]
    return Where([&](const SearchRec& r) { return r.Sum >= lo && r.Sum <= hi; });
  };
  struct Case {
    int16_t kind;
    int32_t a;
    int32_t b;
    std::vector<int32_t> expected;
  };
  const int32_t ten = 10;
  const std::vector<Case> cases = {
      {3, ten, 0, range(11, 15)},
      {1, 3, 6, range(4, 5)},
      {2, 4, 0, range(4, 4)},
      {9, 4, 0,
       Within(all,
              [&] {
                auto v = all;
                std::erase(v, 4);
                return v;
              }())},
      {5, 14, 40, range(14, 15)},
      {6, 3, 0, range(1, 2)},
      {7, 3, 0, range(1, 3)},
      {8, 2, 14, {1, 2, 14, 15}},
      {11, 2, 14, {1, 15}},
      {4, 20, 0, {}},
      {8, 9, 9, all},
      {1, 9, 9, {}},
      {2, 12, 0, {}},
      {2, 16, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " " << c.a << " " << c.b);
    EXPECT_EQ(Search(0, c.kind, &c.a, &c.b), c.expected);
  }
  Owned<tReqResult> source = SetOf({2, 5, 11, 13});
  const int32_t four = 4;
  EXPECT_EQ(Search(0, 3, &four, nullptr, source.get()), (std::vector<int32_t>{5, 11, 13}));
  EXPECT_EQ(Search(0, 3, &four, nullptr, source.get(), true), range(5, 15));
  // A negated condition whose range is empty keeps every record of the
  // source, and only those.
  const int32_t beyond = 100;
  EXPECT_EQ(Search(0, 9, &beyond, nullptr, source.get()), (std::vector<int32_t>{2, 5, 11, 13}));
  EXPECT_EQ(Search(0, 9, &beyond, nullptr), all);
  // One record by its number over the whole table, at the source's snapshot.
  const int32_t five = 5;
  const int32_t seven = 7;
  EXPECT_EQ(Search(0, 2, &five, nullptr, source.get(), true), std::vector<int32_t>{5});
  Change(7, {"M", 7, 7, 7});
  EXPECT_EQ(Search(0, 2, &seven, nullptr), std::vector<int32_t>{7}) << "changed in the journal";
  tReqResult* out = nullptr;
  EXPECT_EQ(ksSearch(nullptr, out, t_, 0, 13, "1*", nullptr, false), kKsNotCharKey);
  EXPECT_EQ(out, nullptr);
}

// A record that the journal changed is found by its new value only; the
// journal's deletions are not found; a snapshot keeps the values of its
// moment.
TEST_F(KeySearchTest, JournalVersionsDecide) {
  Permanent({{"Ann", 1, 1, 1}, {"Bob", 2, 2, 2}, {"Cid", 3, 3, 3}});
  tReqResult* before = nullptr;
  ASSERT_EQ(ksMakePhoto(before, t_), 0);
  Change(1, {"Zed", 1, 1, 1});
  Change(3, {"Ann", 3, 3, 3});
  Delete(2);
  EXPECT_EQ(Search(kName, 2, "Ann", nullptr), (std::vector<int32_t>{3}));
  EXPECT_EQ(Search(kName, 2, "Bob", nullptr), (std::vector<int32_t>{}));
  EXPECT_EQ(Search(kName, 9, "Ann", nullptr), (std::vector<int32_t>{1}));
  EXPECT_EQ(Search(kName, 2, "Ann", nullptr, before, true), (std::vector<int32_t>{1}));
  EXPECT_EQ(Search(kName, 2, "Bob", nullptr, before, true), (std::vector<int32_t>{2}));
  ksClearResults(before);
}

// A pattern without regard to case finds every spelling of its prefix
// through the index (Cyrillic in the engine's OEM code page and Latin, Ё and
// ё, capitals and small letters in any mix, a record the journal changed
// into a match) exactly as a scan of the field without index does. A mask
// shorter than the field matches the field's beginning.
TEST_F(KeySearchTest, CaseInsensitivePatternsFindEverySpellingThroughTheIndex) {
  const auto oem = [](const char* text) { return os::AnsiToOem(text); };
  Permanent({{oem("Ёлка"), 1, 1, 1},
             {oem("ёлка"), 2, 2, 2},
             {oem("ЁЛКА"), 3, 3, 3},
             {oem("Елка"), 4, 4, 4},
             {"Name", 5, 5, 5},
             {"NAME", 6, 6, 6},
             {"name", 7, 7, 7},
             {"nAmE 2", 8, 8, 8},
             {"Nab", 9, 9, 9},
             {oem("Ель"), 10, 10, 10},
             {"Zed", 11, 11, 11}});
  Change(11, {oem("ЁлКа"), 11, 11, 11});
  Add({"NaMeLy", 12, 12, 12});
  const struct {
    const char* mask;
    std::vector<int32_t> found;
  } cases[] = {
      {"ёл*", {1, 2, 3, 11}},
      {"ЁЛКА", {1, 2, 3, 11}},
      {"ел*", {4, 10}},
      {"е*", {4, 10}},
      {"na*", {5, 6, 7, 8, 9, 12}},
      {"NAME", {5, 6, 7, 8, 12}},
      {"nam*", {5, 6, 7, 8, 12}},
      {"name ?", {5, 6, 7, 8}},
      {"N?M*", {5, 6, 7, 8, 12}},
      {"nab*", {9}},
      {"nac*", {}},
      {"*ка*", {1, 2, 3, 4, 11}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mask);
    EXPECT_EQ(Search(kName, 14, oem(c.mask).c_str(), nullptr), c.found);
    EXPECT_EQ(Search(kNote, 14, oem(c.mask).c_str(), nullptr), c.found);
  }
  // With regard to case only the spelling given.
  EXPECT_EQ(Search(kName, 13, "Na*", nullptr), (std::vector<int32_t>{5, 9, 12}));
}

// A prefix without regard to case ("ёл*") takes the index entries of its
// spellings untested, so the journal alone must take out the records it
// changed away from the prefix or deleted, and a source still narrows the
// result; the index and the scan agree.
TEST_F(KeySearchTest, AnUntestedPrefixRangeStillHearsTheJournal) {
  const auto oem = [](const char* text) { return os::AnsiToOem(text); };
  Permanent({{oem("Ёлка"), 1, 1, 1},
             {oem("ёлочка"), 2, 2, 2},
             {oem("ЕЛЬ"), 3, 3, 3},
             {oem("ёЛ"), 4, 4, 4},
             {"Yolka", 5, 5, 5}});
  Change(1, {oem("Сосна"), 1, 1, 1});
  Delete(2);
  Change(5, {oem("ЁлКа"), 5, 5, 5});
  for (const int16_t element : {kName, kNote}) {
    SCOPED_TRACE(element);
    EXPECT_EQ(Search(element, 14, oem("ёл*").c_str(), nullptr), (std::vector<int32_t>{4, 5}));
    EXPECT_EQ(Search(element, 14, oem("Ёлк*").c_str(), nullptr), (std::vector<int32_t>{5}));
    EXPECT_EQ(Search(element, 14, oem("ел*").c_str(), nullptr), (std::vector<int32_t>{3}));
  }
  const int32_t four = 4;
  tReqResult* source = nullptr;
  ASSERT_EQ(ksSearch(nullptr, source, t_, 0, 2, &four, nullptr, false), 0);
  EXPECT_EQ(Search(kName, 14, oem("ёл*").c_str(), nullptr, source), (std::vector<int32_t>{4}));
  ksClearResults(source);
}

// A bulk-loaded table whose long text key holds few values: every run of a
// value spans many index read blocks, and equality and range selections
// still find each of its records.
TEST_F(KeySearchTest, LongRunsOfALoadedTextKey) {
  constexpr uint16_t kKey = 128;
  constexpr int32_t kCount = 40000;
  const std::vector<std::string> names = {"Petrov",  "Ivanov", "Sidorov", "Popov", "Pavlov",
                                          "Smirnov", "Orlov",  "Belov",   "Panin", "Zaitsev"};
  auto padded = [&](const std::string& s) { return s + std::string(kKey - s.size(), ' '); };
  std::vector<std::string> values;
  std::mt19937 rng(42);
  for (int32_t i = 0; i < kCount; ++i) values.push_back(padded(names[rng() % names.size()]));

  tTabHandle h = nullptr;
  const std::vector<ELEMENT> elems = {Elem("NAME", 0, kKey, 0, 0, 1)};
  ASSERT_EQ(amTableCreate(Path("L"), "DK", "RK", h, elems.data(), 1, kOpenShared, "WK"), 0);
  ASSERT_EQ(amTableClose(h), 0);
  size_t next = 0;
  auto supply = [&](char* row) -> int32_t {
    if (next == values.size()) return 0;
    std::memcpy(row + 3, values[next++].data(), kKey);
    return 1;
  };
  auto method = tAddFunc::FromFunctionPointer(
      [](void* data, char* row) { return (*static_cast<decltype(supply)*>(data))(row); }, &supply);
  ASSERT_EQ(ksLoadRecords(Path("L"), "RK", "WK", kLoadBuildIndexes, method, 0), 0);
  ASSERT_EQ(amTableOpen(Path("L"), "RK", "WK", h, kOpenShared), 0);

  auto found = [&](int16_t kind, const std::string& a, const std::string& b) {
    tReqResult* out = nullptr;
    EXPECT_EQ(ksSearch(nullptr, out, h, 1, kind, a.data(), b.data(), false), 0);
    const int32_t n = out != nullptr ? out->RecCount() : -1;
    ksClearResults(out);
    return n;
  };
  auto count = [&](auto test) {
    return static_cast<int32_t>(std::count_if(values.begin(), values.end(), test));
  };
  const std::string ivanov = padded("Ivanov");
  const std::string petrov = padded("Petrov");
  for (const std::string& name : names) {
    const std::string key = padded(name);
    EXPECT_EQ(found(2, key, key), count([&](const std::string& v) { return v == key; })) << name;
  }
  // slBetween leaves both bounds out, slInRange takes both in.
  EXPECT_EQ(found(1, ivanov, petrov),
            count([&](const std::string& v) { return ivanov < v && v < petrov; }));
  EXPECT_EQ(found(5, ivanov, petrov),
            count([&](const std::string& v) { return ivanov <= v && v <= petrov; }));
  EXPECT_EQ(amTableClose(h), 0);
}

// An index entry that names a record the table does not have is damage of
// the index, reported as such rather than written past the set.
TEST_F(KeySearchTest, DamagedIndexEntry) {
  std::vector<std::string> records;
  for (int32_t i = 1; i <= 3; ++i) records.push_back(Bytes({"N", i, i, i}, i));
  std::vector<IndexEntry> entries = {{Int32Key(1), 1}, {Int32Key(2), 2}, {Int32Key(3), 70000}};
  std::vector<std::string> blocks(5);
  blocks[kSum - 1] = IndexBlock(entries, 4, PageByteOf("DK", kSum));
  std::vector<uint32_t> offsets;
  ASSERT_EQ(PutPermanentPart(Path("T"), t_, records, blocks, offsets), 0);
  ASSERT_EQ(amTableOpen(Path("T"), "RK", "WK", t_, kOpenShared), 0);
  const int32_t two = 2;
  const int32_t three = 3;
  EXPECT_EQ(Search(kSum, 2, &two, nullptr), (std::vector<int32_t>{2}));
  tReqResult* out = nullptr;
  EXPECT_EQ(ksSearch(nullptr, out, t_, kSum, 2, &three, nullptr, false), kKsAssocDamaged);
  EXPECT_EQ(out, nullptr);
}

TEST_F(KeySearchTest, RefusalsAndEmptySources) {
  Add({"Ann", 1, 1, 1});
  const int32_t one = 1;
  tReqResult* out = nullptr;
  // Each search is announced with its table, source, element and code.
  struct Listener {
    void On(tEventNotify& e) {
      if (e.Id == kEvKeySearch) seen.push_back(*static_cast<tInfo_KeySearch*>(e.Data));
    }
    std::vector<tInfo_KeySearch> seen;
  } listener;
  KsThreadContext()->UserInfo().SetParam(tOnEventNotify::Bind<&Listener::On>(&listener));
  ASSERT_EQ(ksSearch(nullptr, out, t_, kQty, 9, &one, nullptr, false), 0);
  ksClearResults(out);
  KsThreadContext()->UserInfo().SetParam(tOnEventNotify());
  ASSERT_EQ(listener.seen.size(), 1u);
  EXPECT_EQ(listener.seen[0].Table, t_);
  EXPECT_EQ(listener.seen[0].Element, kQty);
  EXPECT_EQ(listener.seen[0].Kind, 9);

  EXPECT_EQ(ksSearch(nullptr, out, nullptr, kSum, 2, &one, nullptr, false), kKsBadHandle);
  EXPECT_EQ(ksSearch(nullptr, out, t_, kSum, 16, &one, nullptr, false), kKsBadCondition);
  EXPECT_EQ(ksSearch(nullptr, out, t_, kSum, 0, &one, nullptr, false), kKsBadCondition);
  EXPECT_EQ(ksSearch(nullptr, out, t_, kSum, 2, nullptr, nullptr, false), kKsNoKeyValue);
  EXPECT_EQ(ksSearch(nullptr, out, t_, kSum, 5, &one, nullptr, false), kKsNoKeyValue);
  EXPECT_EQ(ksSearch(nullptr, out, t_, 6, 2, &one, nullptr, false), kKsBadKeyNumber);
  EXPECT_EQ(ksSearch(nullptr, out, t_, kSum, 13, "1*", nullptr, false), kKsNotCharKey);
  EXPECT_EQ(out, nullptr);

  // An empty source gives an empty set at its snapshot, whatever the
  // condition.
  Owned<tReqResult> empty = SetOf({});
  ASSERT_EQ(ksSearch(empty.get(), out, t_, kSum, 2, &one, nullptr, false), 0);
  EXPECT_EQ(out->RecCount(), 0);
  EXPECT_EQ(&out->Photo()->State(), &empty->Photo()->State());
  ksClearResults(out);

  // A source of another table, a source that is no record set, a table
  // opened without read rights.
  tTabHandle u = nullptr;
  ASSERT_EQ(CreateSample(Path("U"), u), 0);
  EXPECT_EQ(ksSearch(empty.get(), out, u, 2, 2, "Ann", nullptr, false), kKsOtherTable);
  const tColNum byName = ColNum(kName, 0);
  Owned<tReqResult> full = SetOf({1});
  tReqResult* list = nullptr;
  ASSERT_EQ(ksSortResults(list, full.get(), &byName, 0), 0);
  EXPECT_EQ(ksSearch(list, out, t_, kSum, 2, &one, nullptr, false), kKsBadOperandType);
  ksClearResults(list);
  EXPECT_EQ(amTableClose(u), 0);
  empty.reset();
  full.reset();
  ASSERT_EQ(amTableClose(t_), 0);
  ASSERT_EQ(amTableOpen(Path("T"), "RK", "WK", t_, kOpenShared | kOpenWeakWrite), 0);
  EXPECT_EQ(ksSearch(nullptr, out, t_, kSum, 2, &one, nullptr, false), kKsForbidden);
}

// Filters keep the rows their method accepts; a negative answer stops the
// scan with the rows accepted so far.
TEST_F(KeySearchTest, FilterRecords) {
  for (int32_t i = 1; i <= 8; ++i) Add({"N" + std::to_string(i), i, 9 - i, i});
  struct Filter {
    int32_t Test(const void* v) {
      int32_t sum = 0;
      int32_t qty = 0;
      std::memcpy(&sum, v, 4);
      std::memcpy(&qty, static_cast<const char*>(v) + 4, 4);
      if (stopAt != 0 && sum == stopAt) return -1;
      return sum % 2 == 0 && qty > 2 ? 1 : 0;
    }
    int32_t stopAt = 0;
  } f;
  const tFilterMethod method = tFilterMethod::Bind<&Filter::Test>(&f);
  Owned<tReqResult> all = LiveRecords(t_);
  const int32_t fields[] = {kSum, kQty};
  tReqResult* out = nullptr;
  ASSERT_EQ(ksFilterRecords(out, all.get(), fields, 1, method), 0);
  EXPECT_EQ(Numbers(*out), (std::vector<int32_t>{2, 4, 6}));
  ksClearResults(out);
  f.stopAt = 5;
  ASSERT_EQ(ksFilterRecords(out, all.get(), fields, 1, method), 0);
  EXPECT_EQ(Numbers(*out), (std::vector<int32_t>{2, 4}));
  ksClearResults(out);
  f.stopAt = 1;
  ASSERT_EQ(ksFilterRecords(out, all.get(), fields, 1, method), 0);
  EXPECT_EQ(ksResultsType(out), kResRecordSet);
  EXPECT_EQ(out->RecCount(), 0);
  ksClearResults(out);

  // A list keeps its structure and its order.
  f.stopAt = 0;
  const tColNum bySum = ColNum(-kSum, 0);
  tReqResult* list = nullptr;
  ASSERT_EQ(ksSortResults(list, all.get(), &bySum, 0), 0);
  const tColNum cols[] = {ColNum(kSum, 0), ColNum(kQty, 0)};
  ASSERT_EQ(ksFilterRecordsEx(out, list, cols, 1, method), 0);
  EXPECT_EQ(ksResultsType(out), kResList);
  EXPECT_EQ(Numbers(*out), (std::vector<int32_t>{6, 4, 2}));
  ksClearResults(out);
  ksClearResults(list);
  EXPECT_EQ(ksFilterRecords(out, nullptr, fields, 1, method), kKsBadOperand);
}

// Empty results take their kind from their shape and their snapshot from
// the first entry of the photos.
TEST_F(KeySearchTest, EmptyResults) {
  Add({"Ann", 1, 1, 1});
  tTabHandle u = nullptr;
  ASSERT_EQ(CreateSample(Path("U"), u), 0);
  const tTabHandle both[] = {t_, u};
  ELEMENT value = Elem("V", 0, 4, 0, 7, 0);
  tReqResult* none = nullptr;
  tReqResult* out = nullptr;
  struct Case {
    const ELEMENT* elements;
    int32_t elementCount;
    int32_t tables;
    bool oneTable;
    int32_t kind;
  };
  for (const Case& c : {Case{nullptr, 0, 1, true, 1}, Case{nullptr, 0, 1, false, 3},
                        Case{nullptr, 0, 2, true, 2}, Case{&value, 1, 1, false, 4}}) {
    SCOPED_TRACE(c.kind);
    ASSERT_EQ(
        ksCreateEmptyMAB(out, c.elements, c.elementCount, both, c.tables, &none, 1, c.oneTable), 0);
    EXPECT_EQ(ksResultsType(out), c.kind);
    EXPECT_EQ(out->RecCount(), 0);
    EXPECT_EQ(out->TableCount(), c.tables);
    // Only a record set holds 3-byte record numbers; other rows hold 4-byte
    // handles, one a table.
    EXPECT_EQ(out->SrcItemLen(), c.kind == 1 ? 3 : c.kind == 4 ? 4 + 4 : 4 * c.tables);
    EXPECT_EQ(out->PhotoTotal(), 1);
    ksClearResults(out);
  }
  Owned<tReqResult> set = SetOf({1});
  tReqResult* photos[] = {set.get()};
  ASSERT_EQ(ksCreateEmptyMAB(out, nullptr, 0, both, 1, photos, 1, true), 0);
  EXPECT_EQ(&out->Photo()->State(), &set->Photo()->State());
  ksClearResults(out);
  EXPECT_EQ(ksCreateEmptyMAB(out, nullptr, 0, both + 1, 1, photos, 1, true), kKsOtherTable);
  Owned<tReqResult> bare = MakeOwned<tReqResult>();
  photos[0] = bare.get();
  EXPECT_EQ(ksCreateEmptyMAB(out, nullptr, 0, both, 1, photos, 1, true), kKsNoResults);
  EXPECT_EQ(ksCreateEmptyMAB(out, nullptr, 0, both, 0, photos, 0, true), kKsBadOperand);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(amTableClose(u), 0);
}

}  // namespace
