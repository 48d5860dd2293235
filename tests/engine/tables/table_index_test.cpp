/*
 * Builds small and large tables with known entries, opens them, and compares what the index
 * reports with values worked out independently: layout arithmetic, std::lower_bound and
 * std::upper_bound on the same keys, or the entry list itself. Build writes the table's parts
 * first and opens it afterwards, so the engine reads its definitions from the files. Searches then
 * follow one path: a tIndexDS takes its mode and filters, LabelSeek fixes the range First to Last,
 * and StartScan with Cur and GetNext delivers it. The damage cases alter the associator's bytes
 * before opening and expect a status or an exception instead of a result.
 */
#include "engine/tables/table_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <tuple>
#include <vector>

#include "engine/base/exceptions.h"
#include "engine/tables/index_ds.h"
#include "engine/tables/table_status.h"
#include "engine/varray/varray.h"
#include "platform/rtl/coding.h"
#include "tests/engine/tables/index_fixture.h"

namespace {

// K: signed 32-bit key; T: text of 6, key.
std::vector<ELEMENT> KeyElements() { return {Elem("K", 0, 4, 0, 7, 1), Elem("T", 0, 6, 0, 0, 1)}; }

// Entries of `keys` (any order) sorted by key then number; record numbers
// are drawn at random.
std::vector<IndexEntry> Int32Entries(const std::vector<int32_t>& keys, uint32_t seed) {
  // Sorting happens on the signed integers, before Int32Key turns them into bytes, so negative
  // keys come before positive ones. The numbers are a permutation of 1..n, hence unique, which
  // gives equal keys one definite order. A fixed seed makes the same entries on each run with the
  // same library.
  std::vector<uint32_t> numbers(keys.size());
  for (size_t i = 0; i < numbers.size(); ++i) numbers[i] = static_cast<uint32_t>(i + 1);
  std::shuffle(numbers.begin(), numbers.end(), std::mt19937(seed));
  std::vector<std::pair<int32_t, uint32_t>> pairs;
  for (size_t i = 0; i < keys.size(); ++i) pairs.emplace_back(keys[i], numbers[i]);
  std::sort(pairs.begin(), pairs.end());
  std::vector<IndexEntry> out;
  out.reserve(pairs.size());
  for (const auto& [k, n] : pairs) out.push_back({Int32Key(k), n});
  return out;
}

// Zero padding makes text order agree with numeric order, so the list is already sorted as built.
// Numbers run against the keys: with n = 3, "000000" gets 3 and "000002" gets 1. n may be at most
// 1,000,000, since a seventh digit would make the unsigned 6 - key.size() wrap round.
std::vector<IndexEntry> TextEntries(int32_t n) {
  std::vector<IndexEntry> out;
  for (int32_t i = 0; i < n; ++i) {
    std::string key = std::to_string(i);
    key.insert(0, 6 - key.size(), '0');
    out.push_back({key, static_cast<uint32_t>(n - i)});
  }
  return out;
}

// The record numbers a scan delivers (layout kIdxNum32).
std::vector<uint32_t> Scan(tIndexDS& ds) {
  // The caller must have done a LabelSeek on `ds`, since StartScan only walks the range found
  // there. A null from Cur or GetNext ends the loop, so an empty range gives an empty vector.
  std::vector<uint32_t> out;
  ds.StartScan();
  for (const void* p = ds.Cur(); p != nullptr; p = ds.GetNext()) {
    out.push_back(DecodeFixed32(static_cast<const char*>(p)));
  }
  return out;
}

// Adds a two-element table to the fixture, so that the place and page byte of a second index are
// exercised along with the first.
class TableIndexTest : public IndexTest {
 protected:
  // A table whose element 1 holds `entries`, and element 2 TextEntries(N).
  void Build(const std::vector<IndexEntry>& entries) {
    CreateTable(KeyElements());
    // The entry count serves as the record count for both blocks, so the two indexes agree in
    // size.
    const auto n = static_cast<int32_t>(entries.size());
    PutParts(n, {IndexBlock(entries, 4, PageByte(1)), IndexBlock(TextEntries(n), 6, PageByte(2))});
    // A failed ASSERT leaves only this helper; the calling test goes on running, with no usable
    // table behind Index().
    ASSERT_EQ(Open(), 0);
  }
  // Dereferences without a check, so the table must be open and the element indexed. After
  // DropIndexes the pointer is null, and the test there asks Table().Index(2) directly.
  tTableIndex& Index(int32_t element = 1) { return *Table().Index(element); }
};

// Checks the position arithmetic with round numbers. The directory ends at 28 + 4 x 101 = 432, two
// key heads of 12 bytes bring the first block to 456, and its length of 752 puts the second at
// 1208.
TEST_F(TableIndexTest, SegmentsAndDefinitionsFollowTheLayout) {
  // N = 100: s = 10, S = 10; block 4 x 10 + 7 x 100 + 12.
  std::vector<int32_t> keys(100);
  for (int32_t i = 0; i < 100; ++i) keys[static_cast<size_t>(i)] = i * 3;
  Build(Int32Entries(keys, 1));
  tTableIndex& index = Index();
  EXPECT_EQ(index.SegmentSize(), 10);
  EXPECT_EQ(index.SegmentCount(), 10);
  // Ten segments with one 4-byte key reference each; an index item below is a 4-byte key plus a
  // 3-byte number.
  EXPECT_EQ(index.GetRefSize(), 40);
  EXPECT_EQ(index.GetIndexItemSize(), 7);
  // Directory of 101 entries, two key heads, then the blocks.
  const int32_t first = 28 + 4 * 101 + 24;
  EXPECT_EQ(Table().KeyHeadListPos(), 432);
  EXPECT_EQ(Table().KeyHeadPos(2), 444);
  EXPECT_EQ(index.Def().Pos, first);
  EXPECT_EQ(index.Def().Len, 40 + 700 + 12);
  EXPECT_EQ(Index(2).Def().Pos, first + 752);
  EXPECT_NO_THROW(index.CheckCRC());
  EXPECT_NO_THROW(Index(2).CheckCRC());

  // Laying the blocks out again gives the same definitions, and writing
  // them gives the same bytes.
  Table().AssignIndexesDef();
  EXPECT_EQ(index.Def().Pos, first);
  EXPECT_EQ(Index(2).Def().Pos, first + 752);
  tInxHead def;
  EXPECT_EQ(Table().ReadIndexDef(2, def), 0);
  EXPECT_EQ(def.Pos, first + 752);
  // Elements count from 1, so with two of them both 0 and 3 lie just outside the range.
  EXPECT_EQ(Table().ReadIndexDef(0, def), kKsBadKeyNumber);
  EXPECT_EQ(Table().ReadIndexDef(3, def), kKsBadKeyNumber);
}

TEST_F(TableIndexTest, DefinitionsAreWrittenAsTheKeyHeadList) {
  std::vector<int32_t> keys = {5, 1, 3};
  CreateTable(KeyElements());
  // N = 3: s = 1, S = 3; blocks 4 x 3 + 7 x 3 + 12 and 6 x 3 + 9 x 3 + 12.
  PutParts(3, {IndexBlock(Int32Entries(keys, 2), 4, PageByte(1)),
               IndexBlock(TextEntries(3), 6, PageByte(2))});
  // Reads the file afresh on each call, so the comparisons see what has reached the disk and not
  // the definitions held in memory.
  auto keyHeads = [this] {
    std::ifstream in(Path() + ".KAS", std::ios::binary);
    std::string kas{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return kas.substr(44, 24);
  };
  // Key heads at 32 + 4 x 3 = 44, the blocks from 68.
  const std::string heads = U32(0) + U32(68) + U32(45) + U32(0) + U32(113) + U32(57);
  // Each head is three 32-bit values: a zero, the position and the length. The first block is 12 +
  // 21 + 12 = 45 bytes from 68, so the second starts at 113 with 18 + 27 + 12 = 57 bytes.
  ASSERT_EQ(keyHeads(), heads);
  // Writing needs the associator open for writing.
  ASSERT_EQ(Open(kOpenMaintain), 0);
  // Destroying an index empties its definition but leaves the element readable: ReadIndexDef still
  // answers 0. That differs from DropIndexes at the end, after which it answers kKsNotIndexed.
  EXPECT_EQ(Table().DestroyIndex(1), 0);
  tInxHead def;
  EXPECT_EQ(Table().ReadIndexDef(1, def), 0);
  EXPECT_FALSE(def.HasIndex());
  ASSERT_EQ(Index(2).DropIndex(), 0);
  EXPECT_EQ(keyHeads(), std::string(24, '\0'));
  // Positions must be assigned before they are written, because both heads are zero at this point.
  // Getting the same bytes back shows that the layout depends on counts and key lengths, not on
  // the old heads.
  Table().AssignIndexesDef();
  ASSERT_EQ(Table().WriteIndexesDef(), 0);
  EXPECT_EQ(keyHeads(), heads);
  ASSERT_EQ(Table().DropIndexes(), 0);
  EXPECT_EQ(Table().Index(2), nullptr);
  EXPECT_EQ(Table().ReadIndexDef(1, def), kKsNotIndexed);
}

// A million keys searched in every mode, ascending and descending, give what
// the standard algorithms give on the same keys.
TEST_F(TableIndexTest, MillionKeysMatchTheStandardAlgorithms) {
  // A million draws from 800,001 possible values must repeat some, so runs of equal keys occur
  // besides the one made on purpose.
  constexpr int32_t kCount = 1000000;
  std::mt19937 rng(7);
  std::vector<int32_t> keys(kCount);
  std::uniform_int_distribution<int32_t> value(-400000, 400000);
  for (int32_t& k : keys) k = value(rng);
  // One key repeated over more than three segments of 1,000.
  std::fill(keys.begin(), keys.begin() + 3500, 1234);
  // Must come after the fill, since the entries and the sorted copy have to describe the same
  // keys.
  const std::vector<IndexEntry> entries = Int32Entries(keys, 3);
  Build(entries);
  std::vector<int32_t> sorted = keys;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(Index().SegmentSize(), 1000);

  // Besides the long run, these take the smallest and largest key and one step outside each, where
  // the range touches an end of the index or is empty.
  std::vector<int32_t> probes = {1234, sorted.front(), sorted.back(), sorted.front() - 1,
                                 sorted.back() + 1};
  for (int i = 0; i < 400; ++i) probes.push_back(value(rng));
  std::vector<int32_t> ascending = probes;
  std::sort(ascending.begin(), ascending.end());
  // The probes run once in random order and once ascending on the same tIndexDS, so a result left
  // over from an earlier seek would show up as a wrong bound.
  probes.insert(probes.end(), ascending.begin(), ascending.end());

  for (bool descending : {false, true}) {
    for (int16_t mode : {kLabelEqual, kLabelFrom, kLabelBelow}) {
      tIndexDS ds(Index(), kIdxNum32, descending);
      ds.SetLabelMode(mode);
      for (int32_t probe : probes) {
        const std::string key = Int32Key(probe);
        const bool any = ds.LabelSeek(key.data());
        const auto lo = std::lower_bound(sorted.begin(), sorted.end(), probe) - sorted.begin();
        const auto hi = std::upper_bound(sorted.begin(), sorted.end(), probe) - sorted.begin();
        // Ranges are half open and counted in ascending key order, even for a descending scan. A
        // miss in equal mode still has to report the insertion point, with First equal to Last.
        int64_t first = lo;
        int64_t last = hi;
        if (mode == kLabelFrom) last = kCount;
        if (mode == kLabelBelow) first = 0, last = lo;
        ASSERT_EQ(ds.First(), first) << probe << " mode " << mode;
        ASSERT_EQ(ds.Last(), last) << probe << " mode " << mode;
        ASSERT_EQ(any, first < last);
      }
    }
  }
  // The run of 1234 scanned both ways.
  const auto lo = std::lower_bound(sorted.begin(), sorted.end(), 1234) - sorted.begin();
  std::vector<uint32_t> want;
  // The random part of the keys may hold 1234 too, so those are counted and added to the 3,500.
  for (int64_t i = lo; i < lo + 3500 + std::count(keys.begin() + 3500, keys.end(), 1234); ++i) {
    want.push_back(entries[static_cast<size_t>(i)].number);
  }
  const std::string key = Int32Key(1234);
  // No mode is set on either scan, so the default has to select the run of equal keys for `want`
  // to match.
  tIndexDS up(Index(), kIdxNum32, false);
  ASSERT_TRUE(up.LabelSeek(key.data()));
  EXPECT_EQ(Scan(up), want);
  tIndexDS down(Index(), kIdxNum32, true);
  ASSERT_TRUE(down.LabelSeek(key.data()));
  // Descending order is the exact reverse of the list, so record numbers within the run of equal
  // keys come out falling as well.
  std::reverse(want.begin(), want.end());
  EXPECT_EQ(Scan(down), want);
}

// Long text keys, few values: every run of equal keys crosses many read
// blocks and segments, and each seek still finds the whole run.
TEST_F(TableIndexTest, RunsOfLongTextKeysSpanningBlocksAreFoundWhole) {
  constexpr size_t kKey = 128;
  constexpr int32_t kCount = 40000;
  const std::vector<std::string> names = {"Ivanov", "Petrov",  "Sidorov", "Smirnov", "Popov",
                                          "Orlov",  "Zaitsev", "Sokolov", "Volkov",  "Lebedev"};
  // Keys are compared over the full 128 bytes, and the probes are passed as bare pointers, so they
  // need the full width too. `s` must not be longer than kKey, or the unsigned subtraction wraps.
  auto padded = [&](const std::string& s) { return s + std::string(kKey - s.size(), ' '); };
  std::vector<std::string> keys;
  for (int32_t i = 0; i < kCount; ++i) keys.push_back(padded(names[static_cast<size_t>(i) % 10]));
  std::vector<uint32_t> numbers(kCount);
  for (int32_t i = 0; i < kCount; ++i)
    numbers[static_cast<size_t>(i)] = static_cast<uint32_t>(i + 1);
  std::shuffle(numbers.begin(), numbers.end(), std::mt19937(11));
  std::vector<IndexEntry> entries;
  for (int32_t i = 0; i < kCount; ++i) {
    entries.push_back({keys[static_cast<size_t>(i)], numbers[static_cast<size_t>(i)]});
  }
  // Number breaks the tie between equal names, the same order Int32Entries produces.
  std::sort(entries.begin(), entries.end(), [](const IndexEntry& a, const IndexEntry& b) {
    return std::tie(a.key, a.number) < std::tie(b.key, b.number);
  });
  CreateTable({Elem("NAME", 0, kKey, 0, 0, 1)});
  PutParts(kCount, {IndexBlock(entries, kKey, PageByte(1))});
  ASSERT_EQ(Open(), 0);
  tTableIndex& index = *Table().Index(1);
  // What makes the case: a segment holds more keys than one read block.
  ASSERT_LT(index.GetKeyReader()->BlockItems(), index.SegmentSize());

  std::vector<std::string> sorted = keys;
  std::sort(sorted.begin(), sorted.end());
  std::vector<std::string> probes;
  for (const std::string& name : names) {
    probes.push_back(padded(name));
    probes.push_back(padded(name + "a"));  // between two values
  }
  // Sorts before each of the names, giving an empty range below it; "Zaitseva" does the same at
  // the other end for kLabelFrom.
  probes.push_back(padded("A"));
  for (bool descending : {false, true}) {
    for (int16_t mode : {kLabelEqual, kLabelFrom, kLabelBelow, kLabelUpTo}) {
      tIndexDS ds(index, kIdxNum32, descending);
      ds.SetLabelMode(mode);
      for (const std::string& probe : probes) {
        const bool any = ds.LabelSeek(probe.data());
        const auto lo = std::lower_bound(sorted.begin(), sorted.end(), probe) - sorted.begin();
        const auto hi = std::upper_bound(sorted.begin(), sorted.end(), probe) - sorted.begin();
        // Each name fills 4,000 places. "Orlov" is third in order, so equal gives 8000 to 12000,
        // from gives 8000 to 40000, below gives 0 to 8000 and up to gives 0 to 12000.
        int64_t first = mode == kLabelEqual || mode == kLabelFrom ? lo : 0;
        int64_t last = mode == kLabelEqual || mode == kLabelUpTo ? hi : kCount;
        if (mode == kLabelBelow) last = lo;
        ASSERT_EQ(ds.First(), first) << probe << " mode " << mode;
        ASSERT_EQ(ds.Last(), last) << probe << " mode " << mode;
        ASSERT_EQ(any, first < last);
      }
    }
  }
}

// Once the fences around a bound are known, a seek reads only the keys
// between them: runs of equal keys of every length up to past two fences,
// every value and the gaps between them, in every mode, find the same
// bounds as the first seeks over whole segments.
TEST_F(TableIndexTest, SeeksBetweenKnownFencesFindWhatWholeSegmentsGive) {
  constexpr int32_t kCount = 20000;
  std::vector<int32_t> keys;
  for (int32_t value = 0; static_cast<int32_t>(keys.size()) < kCount; ++value) {
    // The product is reduced first, so runs are 1 to 150 long: 1, 38, 75, 112, 149, 36 and so on.
    // As 37 and 150 share no factor, 150 successive values give each length once. The last run may
    // be cut short by kCount.
    const int32_t run = 1 + value * 37 % 150;
    for (int32_t i = 0; i < run && static_cast<int32_t>(keys.size()) < kCount; ++i)
      keys.push_back(3 * value);
  }
  Build(Int32Entries(keys, 8));
  const std::vector<int32_t> probes = [&] {
    std::vector<int32_t> p;
    // Stored keys are multiples of 3, so stepping by one tries both gaps between neighbours, plus
    // two values beyond each end.
    for (int32_t v = -2; v <= keys.back() + 2; ++v) p.push_back(v);
    std::shuffle(p.begin(), p.end(), std::mt19937(5));
    return p;
  }();
  // Twice: the first round notes the fences, the second seeks by them.
  for (int round = 0; round < 2; ++round) {
    for (int16_t mode : {kLabelEqual, kLabelFrom, kLabelBelow, kLabelUpTo}) {
      // Made anew for each mode and round, so what the first round learnt has to be kept outside
      // the tIndexDS to help the second.
      tIndexDS ds(Index(), kIdxNum32, false);
      ds.SetLabelMode(mode);
      for (int32_t probe : probes) {
        const std::string key = Int32Key(probe);
        ds.LabelSeek(key.data());
        const auto lo = std::lower_bound(keys.begin(), keys.end(), probe) - keys.begin();
        const auto hi = std::upper_bound(keys.begin(), keys.end(), probe) - keys.begin();
        const int64_t first = mode == kLabelEqual || mode == kLabelFrom ? lo : 0;
        const int64_t last = mode == kLabelEqual || mode == kLabelUpTo ? hi
                             : mode == kLabelBelow                     ? lo
                                                                       : kCount;
        ASSERT_EQ(ds.First(), first) << probe << " mode " << mode << " round " << round;
        ASSERT_EQ(ds.Last(), last) << probe << " mode " << mode << " round " << round;
      }
    }
  }
}

TEST_F(TableIndexTest, ScansDeliverTheItemLayoutBothWays) {
  std::vector<int32_t> keys(1000);
  // Each key occurs twice, so the order of numbers within equal keys is checked in both
  // directions.
  for (int32_t i = 0; i < 1000; ++i) keys[static_cast<size_t>(i)] = i / 2;
  const std::vector<IndexEntry> entries = Int32Entries(keys, 4);
  Build(entries);
  for (bool descending : {false, true}) {
    // The parts follow one another without padding: key at 0, 3-byte number at 4, 32-bit number at
    // 7, together 11 bytes.
    tIndexDS ds(Index(), kIdxKey | kIdxNum3 | kIdxNum32, descending);
    EXPECT_EQ(ds.ItemSize(), 11);
    // A null label selects the whole index.
    ASSERT_TRUE(ds.LabelSeek(nullptr));
    ds.StartScan();
    size_t seen = 0;
    for (const void* p = ds.Cur(); p != nullptr; p = ds.GetNext(), ++seen) {
      const auto* item = static_cast<const char*>(p);
      const IndexEntry& e = entries[descending ? entries.size() - 1 - seen : seen];
      ASSERT_EQ(std::string(item, 4), e.key);
      ASSERT_EQ(DecodeFixed24(item + 4), e.number);
      ASSERT_EQ(DecodeFixed32(item + 7), e.number);
    }
    EXPECT_EQ(seen, entries.size());
  }
  // Texts are deciphered with their own page byte.
  tIndexDS text(Index(2), kIdxKey, false);
  text.SetLabelMode(kLabelFrom);
  ASSERT_TRUE(text.LabelSeek("000998"));
  text.StartScan();
  EXPECT_EQ(std::string(static_cast<const char*>(text.Cur()), 6), "000998");
  EXPECT_EQ(std::string(static_cast<const char*>(text.GetNext()), 6), "000999");
  EXPECT_EQ(text.GetNext(), nullptr);
}

// Filters mark what passes; both must pass.
void EvenKeys(void*, const char* items, int32_t count, int32_t size, uint32_t* bits) {
  // Bit i stands for item i, 32 to a word: item 37 is bit 5 of bits[1]. The filter only sets bits,
  // and an item whose bit stays clear is left out of the scan.
  for (int32_t i = 0; i < count; ++i) {
    if (DecodeFixed32(items + i * size) % 2 == 0) bits[i / 32] |= 1u << (i % 32);
  }
}
void SmallNumbers(void*, const char* items, int32_t count, int32_t size, uint32_t* bits) {
  // Here the items are the 3-byte record numbers, not the keys, hence the different decoding;
  // `size` is the distance between items.
  for (int32_t i = 0; i < count; ++i) {
    if (DecodeFixed24(items + i * size) <= 5000) bits[i / 32] |= 1u << (i % 32);
  }
}

TEST_F(TableIndexTest, FiltersPassOnlyMarkedEntries) {
  std::vector<int32_t> keys(10000);
  for (int32_t i = 0; i < 10000; ++i) keys[static_cast<size_t>(i)] = i;
  const std::vector<IndexEntry> entries = Int32Entries(keys, 5);
  Build(entries);
  for (bool descending : {false, true}) {
    tIndexDS ds(Index(), kIdxNum32, descending);
    // Both filters are set before the seek and the scan. `want` applies the same two conditions to
    // the entries one by one, so it does not depend on how the scan groups items into blocks.
    ds.SetKeyFilter(tIdxFilter::FromFunction<&EvenKeys>());
    ds.SetNumFilter(tIdxFilter::FromFunction<&SmallNumbers>());
    ASSERT_TRUE(ds.LabelSeek(nullptr));
    std::vector<uint32_t> want;
    for (const IndexEntry& e : entries) {
      if (DecodeFixed32(e.key.data()) % 2 == 0 && e.number <= 5000) want.push_back(e.number);
    }
    if (descending) std::reverse(want.begin(), want.end());
    EXPECT_EQ(Scan(ds), want);
  }
}

TEST_F(TableIndexTest, AnEmptyIndexEndsEverySeek) {
  Build({});
  // Even without entries the index counts one segment, so code dividing work by segments cannot
  // take zero segments as the sign of an empty index.
  EXPECT_EQ(Index().SegmentCount(), 1);
  for (int16_t mode : {kLabelEqual, kLabelFrom, kLabelBelow}) {
    tIndexDS ds(Index(), kIdxNum32, false);
    ds.SetLabelMode(mode);
    const std::string key = Int32Key(0);
    EXPECT_FALSE(ds.LabelSeek(key.data()));
    EXPECT_FALSE(ds.LabelSeek(nullptr));
    // Starting a scan after a failed seek is allowed and ends at once, with Cur already null.
    ds.StartScan();
    EXPECT_EQ(ds.Cur(), nullptr);
  }
}

// The check sums find a flipped byte in each part, and swapped keys; a
// search across swapped keys fails with -15.
TEST_F(TableIndexTest, CheckSumsAndOrderFindDamage) {
  std::vector<int32_t> keys(10000);
  for (int32_t i = 0; i < 10000; ++i) keys[static_cast<size_t>(i)] = 2 * i;
  const std::vector<IndexEntry> entries = Int32Entries(keys, 6);
  CreateTable(KeyElements());
  const std::string good = IndexBlock(entries, 4, PageByte(1));
  const std::string text = IndexBlock(TextEntries(10000), 6, PageByte(2));
  // s = S = 100: references 400 bytes, keys 40,000, numbers 30,000.
  struct Case {
    const char* name;
    size_t at;
  };
  // The offsets fall in the four parts in turn: references before 400, keys before 40,400, numbers
  // before 70,400, then the 12 bytes of check sums.
  for (const Case& c : {Case{"reference", 17}, Case{"key", 400 + 2345}, Case{"number", 40400 + 7},
                        Case{"check sum", 70400 + 5}}) {
    SCOPED_TRACE(c.name);
    std::string bad = good;
    bad[c.at] = static_cast<char>(bad[c.at] ^ 0x10);
    PutParts(10000, {bad, text});
    // The open succeeds with damaged index data; only the explicit CheckCRC reads through it and
    // throws.
    ASSERT_EQ(Open(), 0);
    try {
      Index().CheckCRC();
      ADD_FAILURE() << "no damage found";
    } catch (const EKSCException& e) {
      EXPECT_EQ(e.Status(), kKsAssocDamaged);
    }
    ASSERT_EQ(amTableClose(handle_), 0);
  }
  // Keys 2 x 5000 and 2 x 5001 swapped.
  std::string swapped = good;
  // Skips the references and 5,000 keys, reaching the one stored for 2 x 5000 = 10000. Whole keys
  // are exchanged, so each value is still valid and only the order is wrong.
  const size_t at = 400 + 5000 * 4;
  std::swap_ranges(swapped.begin() + static_cast<ptrdiff_t>(at),
                   swapped.begin() + static_cast<ptrdiff_t>(at + 4),
                   swapped.begin() + static_cast<ptrdiff_t>(at + 4));
  PutParts(10000, {swapped, text});
  ASSERT_EQ(Open(), 0);
  EXPECT_THROW(Index().CheckCRC(), EKSCException);
  for (int32_t probe : {10000, 10002, 10001}) {
    tIndexDS ds(Index(), kIdxNum32, false);
    const std::string key = Int32Key(probe);
    EXPECT_FALSE(ds.LabelSeek(key.data()));
    // LabelSeek answers false for a broken order as it does for a missing key; Result is what
    // tells the two apart.
    EXPECT_EQ(ds.Result(), kKsSortOrderBroken) << probe;
  }
  // Searches away from them still work.
  tIndexDS ds(Index(), kIdxNum32, false);
  const std::string key = Int32Key(20);
  EXPECT_TRUE(ds.LabelSeek(key.data()));
}

// A damaged key head fails the open with -10 naming the associator.
TEST_F(TableIndexTest, DamagedDefinitionsFailTheOpen) {
  std::vector<int32_t> keys = {1, 2, 3, 4};
  CreateTable(KeyElements());
  const std::string block = IndexBlock(Int32Entries(keys, 8), 4, PageByte(1));
  struct Case {
    const char* name;
    size_t at;
    std::string bytes;
  };
  // Key heads at 32 + 16 = 48.
  for (const Case& c : {Case{"reserved", 48, U32(1)}, Case{"short length", 56, U32(40)},
                        Case{"beyond the file", 52, U32(100000)}}) {
    SCOPED_TRACE(c.name);
    std::string kas = Associator(4, {block, ""});
    kas.replace(c.at, c.bytes.size(), c.bytes);
    PutParts(4, {block, ""});
    // The stream is a temporary, closed at the end of this statement, so the bytes are in the file
    // before Open reads it. PutParts has to run first, as it would overwrite the damaged
    // associator.
    std::ofstream(Path() + ".KAS", std::ios::binary) << kas;
    EXPECT_EQ(Open(), kKsAssocDamaged);
    EXPECT_EQ(handle_, nullptr);
    EXPECT_NE(tm_.Error().ErrorName.find("T.KAS"), std::string::npos);
  }
  // Cut inside the index data.
  PutParts(4, {block, ""});
  std::string kas = Associator(4, {block, ""});
  // The key heads are intact this time; it is the file that ends before the data they describe.
  std::ofstream(Path() + ".KAS", std::ios::binary) << kas.substr(0, kas.size() - 5);
  EXPECT_EQ(Open(), kKsAssocDamaged);
}

}  // namespace
