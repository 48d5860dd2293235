#include "engine/tables/diff_arrays.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "engine/base/ks_types.h"
#include "engine/io/am_files.h"
#include "engine/io/db_file.h"
#include "engine/tables/table_status.h"
#include "tests/engine/tables/journal_model.h"
#include "tests/engine/varray/varray_fixture.h"

namespace {

using DiffArraysTest = JournalTest;

// 50,000 random adds, changes and deletes; the arrays of ten moments, each
// built on the one before, equal the model of that moment, and so do
// lookups.
TEST_F(DiffArraysTest, SnapshotsOfRandomChangesMatchAModel) {
  Journal j;
  const std::vector<Journal::Moment> moments = RandomJournal(j, 1000, 50000, 5000, 9);
  std::mt19937 rng(10);
  tDBFile* kdn = Write(j);
  std::vector<tDiffArrays> built(moments.size());
  for (size_t k = 0; k < moments.size(); ++k) {
    SCOPED_TRACE(k);
    const Journal::Moment* base = k > 0 ? &moments[k - 1] : nullptr;
    const int32_t probe = static_cast<int32_t>(rng() % static_cast<uint32_t>(moments[k].total)) + 1;
    int32_t pos = 0;
    const tKsStatus st = BuildDiffArrays(kdn, Span(base, moments[k]),
                                         k > 0 ? &built[k - 1] : nullptr, probe, pos, built[k]);
    const Journal::Moment& m = moments[k];
    if (m.gone.count(probe) != 0) {
      EXPECT_EQ(st, kKsRecordsDeleted);
    } else {
      ASSERT_EQ(st, 0);
      EXPECT_EQ(pos, m.latest.count(probe) != 0 ? m.latest.at(probe) + kDiffImageBit : probe);
    }
    ExpectModel(built[k], m);
    // Lookups in the built arrays.
    for (int32_t r : {1, probe, m.total, *m.gone.begin(), m.latest.rbegin()->first}) {
      int32_t at = 0;
      const tKsStatus found = LookUpDiff(built[k], r, at);
      if (m.gone.count(r) != 0) {
        EXPECT_EQ(found, kKsRecordsDeleted) << r;
      } else {
        EXPECT_EQ(found, 0);
        EXPECT_EQ(at, m.latest.count(r) != 0 ? m.latest.at(r) + kDiffImageBit : r) << r;
      }
    }
  }
  // A moment built from the permanent part alone gives the same arrays.
  tDiffArrays whole;
  int32_t pos = 0;
  ASSERT_EQ(BuildDiffArrays(kdn, Span(nullptr, moments.back()), nullptr, 0, pos, whole), 0);
  ExpectModel(whole, moments.back());
  whole.Free();
  for (tDiffArrays& a : built) a.Free();
  amClose(kdn);
  EXPECT_EQ(TempFiles(), 0);
}

// A busy table's writes one at a time: each snapshot adds one entry to a
// base of many buffers' worth of changes (the runs around the new entry are
// taken over whole), then a deletion among them.
TEST_F(DiffArraysTest, OneEntryAtATimeOnALargeBase) {
  Journal j;
  j.now.total = 40000;
  for (int32_t r = 1; r <= 30000; ++r) j.Change(r * 4 / 3);
  std::vector<Journal::Moment> moments{j.now};
  for (auto step : std::initializer_list<std::function<void()>>{
           [&] { j.Change(20001); },  // inside the base, between two changes
           [&] { j.Change(1); },      // replaces the first
           [&] { j.Add(); },          // after the last
           [&] { j.Change(40000); },  // replaces the last
           [&] { j.Delete(12); }}) {
    step();
    moments.push_back(j.now);
  }
  tDBFile* kdn = Write(j);
  std::vector<tDiffArrays> built(moments.size());
  int32_t pos = 0;
  for (size_t k = 0; k < moments.size(); ++k) {
    SCOPED_TRACE(k);
    const Journal::Moment* base = k > 0 ? &moments[k - 1] : nullptr;
    const tKsStatus st = BuildDiffArrays(kdn, Span(base, moments[k]),
                                         k > 0 ? &built[k - 1] : nullptr, 0, pos, built[k]);
    ASSERT_EQ(st, 0);
    ExpectModel(built[k], moments[k]);
  }
  for (tDiffArrays& a : built) a.Free();
  amClose(kdn);
  EXPECT_EQ(TempFiles(), 0);
}

TEST_F(DiffArraysTest, ChangedThriceThenDeletedIsOnlyDeleted) {
  Journal j;
  j.now.total = 10;
  j.Change(4);
  j.Change(4);
  j.Change(7);
  j.Change(4);
  j.Delete(4);
  tDBFile* kdn = Write(j);
  tDiffArrays a;
  int32_t pos = 0;
  EXPECT_EQ(BuildDiffArrays(kdn, Span(nullptr, j.now), nullptr, 4, pos, a), kKsRecordsDeleted);
  EXPECT_EQ(Numbers(a.Deleted), std::vector<int32_t>{4});
  EXPECT_EQ(Numbers(a.Changes), (std::vector<int32_t>{7, 3}));
  a.Free();
  EXPECT_EQ(BuildDiffArrays(kdn, Span(nullptr, j.now), nullptr, 7, pos, a), 0);
  EXPECT_EQ(pos, 3 + kDiffImageBit);
  a.Free();
  amClose(kdn);
}

// Entries that contradict the counts are journal damage and leave nothing.
TEST_F(DiffArraysTest, ContradictingEntriesAreDamage) {
  Journal j;
  j.now.total = 10;
  j.Change(2);
  j.Delete(3);
  tDBFile* kdn = Write(j);
  struct Case {
    const char* name;
    tJournalSpan span;
  };
  const tJournalSpan good = Span(nullptr, j.now);
  auto with = [&](auto change) {
    tJournalSpan s = good;
    change(s);
    return s;
  };
  for (const Case& c :
       {Case{"number above T", with([](tJournalSpan& s) { s.Total = 2; })},
        Case{"position beyond the images", with([](tJournalSpan& s) { s.Images = 0; })},
        Case{"more images than counted", with([](tJournalSpan& s) { s.NewImages = 0; })},
        Case{"more deletions than counted", with([](tJournalSpan& s) { s.NewDeleted = 0; })}}) {
    SCOPED_TRACE(c.name);
    tDiffArrays a;
    int32_t pos = 0;
    EXPECT_EQ(BuildDiffArrays(kdn, c.span, nullptr, 2, pos, a), kKsJournalDamaged);
    EXPECT_TRUE(a.Empty());
    EXPECT_EQ(pos, 2);
  }
  // A journal shorter than the span.
  tJournalSpan longer = good;
  longer.EndEntry = 3;
  longer.NewImages = 2;
  tDiffArrays a;
  int32_t pos = 0;
  EXPECT_EQ(BuildDiffArrays(kdn, longer, nullptr, 0, pos, a), kKsIOError);
  amClose(kdn);
  EXPECT_EQ(TempFiles(), 0);
}

}  // namespace
