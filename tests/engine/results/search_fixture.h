// The table of the search, sort and logic tests: NAME (text of 8, key), SUM
// (signed 32-bit, key), QTY (signed 32-bit, no index), UNO (signed 32-bit,
// unique key) and NOTE (text of 8, no index, always NAME's value); a
// permanent part with hand-built indexes of the three keys, journal changes
// on top, and a model of the live records to check results against.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/results/reader.h"
#include "engine/results/result_bits.h"
#include "engine/results/results_api.h"
#include "platform/rtl/coding.h"
#include "tests/engine/api/api_fixture.h"
#include "tests/engine/results/results_fixture.h"

inline constexpr int16_t kName = 1;
inline constexpr int16_t kSum = 2;
inline constexpr int16_t kQty = 3;
inline constexpr int16_t kUno = 4;
inline constexpr int16_t kNote = 5;

struct SearchRec {
  std::string Name;
  int32_t Sum = 0;
  int32_t Qty = 0;
  int32_t Uno = 0;
};

class SearchTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(ks_.status(), 0);
    std::vector<ELEMENT> elems = {Elem("NAME", 0, 8, 0, 0, 1), Elem("SUM", 0, 4, 0, 7, 1),
                                  Elem("QTY", 0, 4, 0, 7, 0), Elem("UNO", 0, 4, 0, 7, 2),
                                  Elem("NOTE", 0, 8, 0, 0, 0)};
    ASSERT_EQ(amTableCreate(Path("T"), "DK", "RK", t_, elems.data(),
                            static_cast<int32_t>(elems.size()), kOpenShared, "WK"),
              0);
  }
  void TearDown() override {
    if (t_ != nullptr) {
      EXPECT_EQ(amTableClose(t_), 0);
    }
  }
  std::string Path(const std::string& name) const { return dir_ / name; }

  static std::string Bytes(const SearchRec& r, int32_t number) {
    const std::string name =
        r.Name.substr(0, 8) + std::string(8 - std::min<size_t>(r.Name.size(), 8), ' ');
    return U24(static_cast<uint32_t>(number)) + name + U32(static_cast<uint32_t>(r.Sum)) +
           U32(static_cast<uint32_t>(r.Qty)) + U32(static_cast<uint32_t>(r.Uno)) + name;
  }
  // A permanent part of `records` (numbers 1..n) with indexes of NAME, SUM
  // and UNO; the table is opened again.
  void Permanent(const std::vector<SearchRec>& records) {
    std::vector<std::string> bytes;
    for (size_t i = 0; i < records.size(); ++i) {
      bytes.push_back(Bytes(records[i], static_cast<int32_t>(i + 1)));
      model_[static_cast<int32_t>(i + 1)] = records[i];
    }
    WriteIndexedPermanentPart(Path("T"), t_, bytes, {kName, kSum, kUno});
    ASSERT_EQ(amTableOpen(Path("T"), "RK", "WK", t_, kOpenShared), 0);
  }
  int32_t Add(const SearchRec& r) {
    std::string rec = Bytes(r, 0);
    EXPECT_EQ(WriteRecord(*t_, rec), 0);
    const int32_t n = RecNumToPos(rec.data());
    model_[n] = r;
    return n;
  }
  void Change(int32_t number, const SearchRec& r) {
    std::string rec = Bytes(r, number);
    ASSERT_EQ(WriteRecord(*t_, rec, tChangeKind::kChange), 0);
    model_[number] = r;
  }
  void Delete(int32_t number) {
    std::string rec = Bytes(SearchRec{}, number);
    ASSERT_EQ(WriteRecord(*t_, rec, tChangeKind::kDelete), 0);
    model_.erase(number);
  }

  // A kind-1 result of `numbers` at the current snapshot.
  Owned<tReqResult> SetOf(const std::vector<int32_t>& numbers) {
    Owned<tReqResult> r = LiveRecords(t_);
    tBitBytes bits(ReadBitSet(*r).size());
    for (const int32_t n : numbers) PutBit(bits, n, true);
    SetBitSet(*r, bits);
    return r;
  }
  // A result of `kind` (a list or rows of several tables) over `tables` at
  // the current snapshot; each row holds, table by table, the handle of a
  // record number of this table (0: none).
  Owned<tReqResult> RowsOf(int32_t kind, const std::vector<tTabHandle>& tables,
                           const std::vector<std::vector<int32_t>>& rows) {
    Owned<tReqResult> r = MakeOwned<tReqResult>();
    r->SetKind(kind);
    for (const tTabHandle t : tables) r->AddTable(t, false, (*t)->Name());
    r->SetPhoto(PhotoOf(t_));
    tVArray* data = nullptr;
    EXPECT_EQ(ksCreateVArray(data, static_cast<int32_t>(4 * tables.size()), 0), 0);
    for (const std::vector<int32_t>& numbers : rows) {
      std::vector<int32_t> handles;
      for (const int32_t n : numbers) handles.push_back(n == 0 ? 0 : r->Photo()->Locate(n));
      EXPECT_EQ(ksWriteVArray(data, handles.data(), 1), 0);
    }
    r->Assign(*data);
    ksClearVArray(data);
    return r;
  }
  // The record numbers of a result's rows, in row order (through a reader
  // of the main table's record number).
  static std::vector<int32_t> Numbers(tReqResult& r) {
    const tColNum col = ColNum(kRecNumField, 0);
    EXPECT_EQ(OpenResultReader(r, &col, 0, true), 0);
    std::vector<int32_t> out(static_cast<size_t>(r.RecCount()));
    if (!out.empty()) {
      EXPECT_EQ(r.Reader()->ReadResults(reinterpret_cast<char*>(out.data()), r.RecCount()),
                r.RecCount());
    }
    r.CloseReader();
    return out;
  }
  // The live records' numbers whose model passes `test`, ascending.
  template <class Test>
  std::vector<int32_t> Where(Test test) const {
    std::vector<int32_t> out;
    for (const auto& [n, rec] : model_) {
      if (test(rec)) out.push_back(n);
    }
    return out;
  }

  TempDir dir_;
  ApiContext ks_{dir_.path()};
  tTabHandle t_ = nullptr;
  std::map<int32_t, SearchRec> model_;
};

// A random table: `permanent` records in the permanent part, then `changes`
// journal changes (adds, changes and deletes in about equal shares). Names
// come from a small alphabet and sums from a small range, so keys repeat;
// QTY holds SUM's value, so the unindexed pair mirrors the indexed one.
class RandomTableTest : public SearchTableTest {
 protected:
  SearchRec RandomRec() {
    static const char* kNames[] = {"Ann", "Bob", "Cid", "Dan", "Eve", "ann", "Bo", ""};
    const auto sum = static_cast<int32_t>(rng_() % 21) - 10;
    return {kNames[rng_() % 8], sum, sum, uno_++};
  }
  void Fill(int32_t permanent, int32_t changes) {
    std::vector<SearchRec> recs;
    for (int32_t i = 0; i < permanent; ++i) recs.push_back(RandomRec());
    Permanent(recs);
    for (int32_t i = 0; i < changes; ++i) RandomWrite(1, 1);
  }
  // One journal change: an add in `adds` shares of adds + 2 (always while
  // fewer than `fewest` records live), else a change or a delete of a
  // random live record.
  void RandomWrite(uint32_t adds, size_t fewest) {
    const uint32_t what = rng_() % (adds + 2);
    if (what < adds || model_.size() < fewest) {
      Add(RandomRec());
      return;
    }
    auto it = model_.begin();
    std::advance(it, rng_() % model_.size());
    if (what == adds) {
      Change(it->first, RandomRec());
    } else {
      Delete(it->first);
    }
  }
  std::vector<int32_t> LiveNumbers() const {
    return Where([](const SearchRec&) { return true; });
  }

  std::mt19937 rng_{20};
  int32_t uno_ = 1;
};
