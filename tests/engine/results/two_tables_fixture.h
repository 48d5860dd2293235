// The random table T of the search tests and a second table U of its
// layout, written through the journal, with a model of U's records: the
// operands of joins and transfers between two tables.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tests/engine/results/search_fixture.h"

class TwoTablesTest : public RandomTableTest {
 protected:
  void SetUp() override {
    RandomTableTest::SetUp();
    std::vector<ELEMENT> elems = {Elem("NAME", 0, 8, 0, 0, 1), Elem("SUM", 0, 4, 0, 7, 1),
                                  Elem("QTY", 0, 4, 0, 7, 0), Elem("UNO", 0, 4, 0, 7, 2),
                                  Elem("NOTE", 0, 8, 0, 0, 0)};
    ASSERT_EQ(amTableCreate(Path("U"), "DK", "RK", u_, elems.data(), 5, kOpenShared, "WK"), 0);
  }
  void TearDown() override {
    if (u_ != nullptr) {
      EXPECT_EQ(amTableClose(u_), 0);
    }
    RandomTableTest::TearDown();
  }
  int32_t AddU(const SearchRec& r) {
    std::string rec = Bytes(r, 0);
    EXPECT_EQ(WriteRecord(*u_, rec), 0);
    const int32_t n = RecNumToPos(rec.data());
    uModel_[n] = r;
    return n;
  }
  Owned<tReqResult> SetOfU(const std::vector<int32_t>& numbers) {
    Owned<tReqResult> r = LiveRecords(u_);
    tBitBytes bits(ReadBitSet(*r).size());
    for (const int32_t n : numbers) PutBit(bits, n, true);
    SetBitSet(*r, bits);
    return r;
  }
  // The value of an integer element of a model record.
  static int32_t KeyOf(const SearchRec& r, int16_t key) {
    return key == kSum ? r.Sum : key == kQty ? r.Qty : r.Uno;
  }

  tTabHandle u_ = nullptr;
  std::map<int32_t, SearchRec> uModel_;
};
