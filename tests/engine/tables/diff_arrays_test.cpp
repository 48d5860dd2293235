#include "engine/tables/diff_arrays.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "engine/base/ks_types.h"
#include "engine/io/am_files.h"
#include "engine/io/db_file.h"
#include "engine/tables/table_status.h"
#include "tests/engine/varray/varray_fixture.h"

namespace {

// A journal written by hand: change entries after a 32-byte head, and the
// model of what each prefix means.
struct Journal {
  int32_t n = 0;  // records of the permanent part
  std::vector<std::pair<int32_t, int32_t>> entries;
  // The state after the first k entries.
  struct Moment {
    int32_t entries = 0;
    int32_t total = 0;
    int32_t images = 0;
    int32_t deleted = 0;
    std::map<int32_t, int32_t> latest;  // changed and added records
    std::set<int32_t> gone;
  };
  Moment now;

  void Add() { Change(++now.total); }
  void Delete(int32_t r) {
    entries.push_back({r, 0});
    ++now.deleted;
    now.latest.erase(r);
    now.gone.insert(r);
    now.entries = static_cast<int32_t>(entries.size());
  }
  void Change(int32_t r) {
    entries.push_back({r, ++now.images});
    now.latest[r] = now.images;
    now.entries = static_cast<int32_t>(entries.size());
  }
  std::string Bytes() const {
    std::string out(32, '\0');
    for (const auto& [r, p] : entries) {
      char e[6];
      SetDiffer(e, r, p);
      out.append(e, 6);
    }
    return out;
  }
};

tJournalSpan Span(const Journal::Moment* base, const Journal::Moment& m) {
  tJournalSpan s;
  s.FirstEntry = base != nullptr ? base->entries : 0;
  s.EndEntry = m.entries;
  s.Total = m.total;
  s.Images = m.images;
  s.NewImages = m.images - (base != nullptr ? base->images : 0);
  s.NewDeleted = m.deleted - (base != nullptr ? base->deleted : 0);
  return s;
}

std::vector<int32_t> Numbers(VILE& v) {
  std::vector<char> bytes(static_cast<size_t>(v.Size));
  if (v.Size > 0) {
    EXPECT_GE(amOpenVile(v, 0, 1), 0);
    amSeekVile(v, 0, 0, nullptr);
    EXPECT_EQ(amReadVile(v, bytes.data(), v.Size, nullptr), v.Size);
  }
  std::vector<int32_t> out;
  for (size_t i = 0; i < bytes.size(); i += static_cast<size_t>(v.ItemSize)) {
    out.push_back(RecNumToPos(bytes.data() + i));
    if (v.ItemSize == 6) out.push_back(DifferToPos(bytes.data() + i));
  }
  return out;
}

class DiffArraysTest : public VArrayTest {
 protected:
  tDBFile* Write(const Journal& j) {
    std::ofstream(dir_ / "T.KDN", std::ios::binary) << j.Bytes();
    tDBFile* f = nullptr;
    EXPECT_EQ(amOpen(dir_ / "T.KDN", kDBOpenShared, f), 0);
    return f;
  }
  void ExpectModel(tDiffArrays& a, const Journal::Moment& m) {
    std::vector<int32_t> deleted(m.gone.begin(), m.gone.end());
    std::vector<int32_t> changes;
    for (const auto& [r, p] : m.latest) changes.insert(changes.end(), {r, p});
    EXPECT_EQ(Numbers(a.Deleted), deleted);
    EXPECT_EQ(Numbers(a.Changes), changes);
  }
};

// 50,000 random adds, changes and deletes; the arrays of ten moments, each
// built on the one before, equal the model of that moment, and so do
// lookups.
TEST_F(DiffArraysTest, SnapshotsOfRandomChangesMatchAModel) {
  Journal j;
  j.n = 1000;
  j.now.total = j.n;
  std::mt19937 rng(9);
  std::vector<Journal::Moment> moments;
  for (int i = 1; i <= 50000; ++i) {
    const int32_t r = static_cast<int32_t>(rng() % static_cast<uint32_t>(j.now.total)) + 1;
    const uint32_t op = rng() % 10;
    if (op < 4 || j.now.gone.count(r) != 0) {
      j.Add();
    } else if (op < 8) {
      j.Change(r);
    } else {
      j.Delete(r);
    }
    if (i % 5000 == 0) moments.push_back(j.now);
  }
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
