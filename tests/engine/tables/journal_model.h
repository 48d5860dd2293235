// A change journal written by hand for the snapshot tests: change entries
// after a 32-byte head, with the model (std::map and std::set) of what each
// prefix of the journal means, and the arrays read back.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/ks_types.h"
#include "engine/io/am_files.h"
#include "engine/io/db_file.h"
#include "engine/tables/diff_arrays.h"
#include "tests/engine/varray/varray_fixture.h"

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

inline tJournalSpan Span(const Journal::Moment* base, const Journal::Moment& m) {
  tJournalSpan s;
  s.FirstEntry = base != nullptr ? base->entries : 0;
  s.EndEntry = m.entries;
  s.Total = m.total;
  s.Images = m.images;
  s.NewImages = m.images - (base != nullptr ? base->images : 0);
  s.NewDeleted = m.deleted - (base != nullptr ? base->deleted : 0);
  return s;
}

inline std::vector<int32_t> Numbers(VILE& v) {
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

// `ops` random adds, changes and deletes over a permanent part of `n`
// records (nothing changes a deleted record); the moment after every
// `every` operations is kept.
inline std::vector<Journal::Moment> RandomJournal(Journal& j, int32_t n, int ops, int every,
                                                  uint32_t seed) {
  j.n = n;
  j.now.total = n;
  std::mt19937 rng(seed);
  std::vector<Journal::Moment> moments;
  for (int i = 1; i <= ops; ++i) {
    const int32_t r = static_cast<int32_t>(rng() % static_cast<uint32_t>(j.now.total)) + 1;
    const uint32_t op = rng() % 10;
    if (op < 4 || j.now.gone.count(r) != 0) {
      j.Add();
    } else if (op < 8) {
      j.Change(r);
    } else {
      j.Delete(r);
    }
    if (i % every == 0) moments.push_back(j.now);
  }
  return moments;
}

class JournalTest : public VArrayTest {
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
