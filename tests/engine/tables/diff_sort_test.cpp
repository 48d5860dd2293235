/*
 * Checks the sorting and thinning of packed item sets against plain C++ models, and the largest
 * key values by field type. The set tests pack entries into a VILE, let the engine sort or press
 * it in place, and read the shortened set back to compare it with a vector built independently.
 * The same entries are run through a file and through memory, so both storage paths must give one
 * answer. The key value test shares none of this: it creates a table, opens it and compares raw
 * bytes.
 */
#include "engine/tables/diff_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <map>
#include <random>
#include <vector>

#include "engine/base/ks_types.h"
#include "engine/spill/vile.h"
#include "engine/tables/table_status.h"
#include "tests/engine/tables/index_fixture.h"
#include "tests/engine/varray/varray_fixture.h"

namespace {

using DiffSortTest = VArrayTest;

// The defaulted equality is what lets EXPECT_EQ compare whole vectors of entries.
struct Entry {
  int32_t num;
  int32_t pos;
  bool operator==(const Entry&) const = default;
};

// A set of the entries (6-byte items), in memory or forced into a file.
VILE Differs(const std::vector<Entry>& entries, bool inFile) {
  VILE v{};
  EXPECT_GE(
      amCreateVile(v, static_cast<int32_t>(entries.size()), 6, inFile ? kVileForceFile : 1, 0), 0);
  std::vector<char> bytes(entries.size() * 6);
  for (size_t i = 0; i < entries.size(); ++i) {
    SetDiffer(bytes.data() + 6 * i, entries[i].num, entries[i].pos);
  }
  EXPECT_GE(amWritePosVile(v, 0, bytes.data(), nullptr, static_cast<int32_t>(bytes.size())), 0);
  return v;
}

// Sizes its buffer from v.Size, which counts bytes and shrinks when a press drops entries, so the
// result holds the survivors only. The seek to 0 is needed because the sort may leave the position
// anywhere.
std::vector<Entry> Read(VILE& v) {
  std::vector<char> bytes(static_cast<size_t>(v.Size));
  amSeekVile(v, 0, 0, nullptr);
  EXPECT_EQ(amReadVile(v, bytes.data(), v.Size, nullptr), v.Size);
  std::vector<Entry> out;
  for (size_t i = 0; i + 6 <= bytes.size(); i += 6) {
    out.push_back({DifferToNum(bytes.data() + i), DifferToPos(bytes.data() + i)});
  }
  return out;
}

// Far larger than the memory share, in a file, and small in memory: each
// comparer sorts as the model does, and the press keeps the last entry of
// each number.
TEST_F(DiffSortTest, SortsAndPressesMatchAModel) {
  std::mt19937 rng(5);
  std::vector<Entry> entries(200000);
  // Numbers start at 1 because the press for changes treats 0 as damage. With 200000 entries over
  // 50000 numbers, a number occurs about four times, which gives the press duplicates to drop.
  for (Entry& e : entries)
    e = {static_cast<int32_t>(rng() % 50000) + 1, static_cast<int32_t>(rng() % 100000)};
  struct Case {
    int16_t flags;
    bool (*less)(const Entry&, const Entry&);
  };
  const Case cases[] = {
      {kDiffByNum | kDiffByPos,
       [](const Entry& a, const Entry& b) {
         return std::tie(a.num, a.pos) < std::tie(b.num, b.pos);
       }},
      {kDiffByPos, [](const Entry& a,
                      const Entry& b) { return std::tie(a.pos, a.num) < std::tie(b.pos, b.num); }},
  };
  const std::vector<Entry> all = entries;
  for (bool inFile : {true, false}) {
    // In memory: what fits the memory share of the small machine.
    entries.assign(all.begin(), all.begin() + (inFile ? all.size() : 20000));
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "flags " << c.flags << (inFile ? " file" : " memory"));
      VILE v = Differs(entries, inFile);
      // Proves that the set landed where this pass wants it; otherwise both passes could exercise
      // the same storage path.
      ASSERT_EQ((v.Flags & kVileInFile) != 0, inFile);
      ASSERT_EQ(amSortDiffVile(v, c.flags), 0);
      std::vector<Entry> want = entries;
      // Both comparers look at number and position, so entries that tie are identical and the
      // unstable std::sort still gives one possible result.
      std::sort(want.begin(), want.end(), c.less);
      EXPECT_EQ(Read(v), want);
      amDeleteVile(v);
    }
    VILE v = Differs(entries, inFile);
    ASSERT_EQ(amSortDiffVile(v, kDiffChangesFlags), 0);
    std::map<int32_t, int32_t> last;
    // A missing number starts at 0 in the map, which is harmless as no position is negative.
    // "Last" therefore means the highest position, not the latest in input order, and the map's
    // ascending keys put the model in number order.
    for (const Entry& e : entries) last[e.num] = std::max(last[e.num], e.pos);
    std::vector<Entry> want;
    for (const auto& [num, pos] : last) want.push_back({num, pos});
    EXPECT_EQ(Read(v), want);
    amDeleteVile(v);
  }
}

TEST_F(DiffSortTest, DeletedNumbersAreSortedOnceEach) {
  VILE v{};
  ASSERT_GE(amCreateVile(v, 6, 3, 1, 0), 0);
  const std::vector<int32_t> numbers = {9, 3, 9, 1, 3, 3};
  std::vector<char> bytes(18);
  for (size_t i = 0; i < numbers.size(); ++i) PosToRecNum(bytes.data() + 3 * i, numbers[i]);
  ASSERT_GE(amWritePosVile(v, 0, bytes.data(), nullptr, 18), 0);
  ASSERT_EQ(amSortDiffVile(v, kDiffDeletedFlags), 0);
  // Items here are bare 3-byte numbers: six of them, 18 bytes, reduce to 1, 3 and 9, which is 9
  // bytes.
  ASSERT_EQ(v.Size, 9);
  amSeekVile(v, 0, 0, nullptr);
  ASSERT_EQ(amReadVile(v, bytes.data(), 9, nullptr), 9);
  EXPECT_EQ(RecNumToPos(bytes.data()), 1);
  EXPECT_EQ(RecNumToPos(bytes.data() + 3), 3);
  EXPECT_EQ(RecNumToPos(bytes.data() + 6), 9);
  amDeleteVile(v);
  // A number 0 is damage; a single entry or none is sorted already.
  VILE zero = Differs({{4, 1}, {0, 2}}, false);
  EXPECT_EQ(amSortDiffVile(zero, kDiffChangesFlags), kKsJournalDamaged);
  amDeleteVile(zero);
  VILE one = Differs({{7, 1}}, false);
  EXPECT_EQ(amSortDiffVile(one, kDiffChangesFlags), 0);
  EXPECT_EQ(Read(one), (std::vector<Entry>{{7, 1}}));
  amDeleteVile(one);
}

TEST_F(DiffSortTest, PressValuesKeepsTheFirstOfEqualEntries) {
  VILE v = Differs({{5, 9}, {2, 1}, {5, 3}, {2, 8}, {7, 0}}, true);
  tCmpMethod byNum;
  // Compares numbers alone, so {5, 9} and {5, 3} count as equal although their positions differ.
  // The values are small, so the subtraction cannot overflow.
  SetCmpMethod(
      byNum, [](void*, const void* a, const void* b) { return DifferToNum(a) - DifferToNum(b); },
      nullptr);
  ASSERT_EQ(amPressValues(v, byNum), 0);
  const std::vector<Entry> got = Read(v);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].num, 2);
  EXPECT_EQ(got[1].num, 5);
  // Number 7 occurs once, so its position is certain; for 2 and 5 only the number is compared.
  EXPECT_EQ(got[2], (Entry{7, 0}));
  amDeleteVile(v);
}

class MaxKeyTest : public IndexTest {};

TEST_F(MaxKeyTest, LargestValueOfEachType) {
  // Fields of every type, a group of two and a substring.
  CreateTable({Elem("T", 0, 3, 0, 0, 1), Elem("B", 0, 2, 0, 1, 0), Elem("U8", 0, 1, 0, 2, 0),
               Elem("I16", 0, 2, 0, 3, 0), Elem("U16", 0, 2, 0, 4, 0), Elem("D", 0, 2, 0, 5, 0),
               Elem("R", 0, 3, 0, 6, 0), Elem("I32", 0, 4, 0, 7, 0), Elem("U32", 0, 4, 0, 8, 0),
               Elem("F", 0, 4, 0, 9, 0), Elem("DB", 0, 8, 0, 10, 0), Elem("DT", 0, 8, 0, 11, 0),
               Elem("G", 1, 2, 4, 0, 1)});
  ASSERT_EQ(Open(kOpenShared), 0);
  const float f = FLT_MAX;
  const double d = DBL_MAX;
  const std::string fBytes(reinterpret_cast<const char*>(&f), 4);
  const std::string dBytes(reinterpret_cast<const char*>(&d), 8);
  // Entry k - 1 belongs to element k, as elements are counted from 1. The group starts at field 4
  // and spans two fields, so its maximum is the two field maxima joined, 4 bytes in all.
  const std::vector<std::string> want = {"\xFF\xFF\xFF", "\xFF\xFF", "\xFF", U16(32767), U16(65535),
                                         U16(65535), U24(16777215), U32(2147483647),
                                         U32(4294967295u), fBytes, dBytes, dBytes,
                                         // The group of I16 and U16.
                                         U16(32767) + U16(65535)};
  for (int32_t k = 1; k <= 13; ++k) {
    QEL q;
    ASSERT_EQ(Table().FetchFieldParm(k, q), 0);
    // The buffer takes the key length from the element itself, so the comparison also catches a
    // wrong length.
    std::string out(static_cast<size_t>(q.Length), '\0');
    amMaxKeyValue(Table(), out.data(), q);
    EXPECT_EQ(out, want[static_cast<size_t>(k - 1)]) << k;
  }
}

}  // namespace
