#include "dblayer/requests/smab.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "tests/dblayer/requests/result_fixture.h"
#include "tests/dblayer/startup/engine_peer.h"
#include "tests/support/child_process.h"

namespace {

using Set = std::set<int32_t>;

Set Combine(int b, const Set& r, const Set& o, const Set& all) {
  Set out;
  switch (b) {
    case opNot:
      std::set_difference(all.begin(), all.end(), r.begin(), r.end(),
                          std::inserter(out, out.end()));
      break;
    case opAnd:
      std::set_intersection(r.begin(), r.end(), o.begin(), o.end(), std::inserter(out, out.end()));
      break;
    case opOr:
      std::set_union(r.begin(), r.end(), o.begin(), o.end(), std::inserter(out, out.end()));
      break;
    default:
      std::set_symmetric_difference(r.begin(), r.end(), o.begin(), o.end(),
                                    std::inserter(out, out.end()));
  }
  return out;
}

class ResultSetTest : public dbtest::NumbersFixture {};

TEST_F(ResultSetTest, LogicOperationsAgreeWithSetAlgebraAndNewFormsLeaveTheReceiver) {
  Start();
  Fill(3000, 7);
  const Set all = Where([](const dbtest::NumberRow&) { return true; });
  std::mt19937 rnd(11);
  for (int round = 0; round < 4; ++round) {
    const int32_t a = static_cast<int32_t>(rnd() % 60), b = static_cast<int32_t>(rnd() % 60);
    for (int op = opNot; op <= opNewXor; ++op) {
      SCOPED_TRACE(testing::Message() << "round " << round << ", op " << op);
      tMAB* r = Range(dbtest::fGroup, a, a + 30);
      tMAB* o = Range(dbtest::fGroup2, b, b + 25);
      const Set before = Numbers(*r), operand = Numbers(*o);
      trMAB* got = r->LogicOper(static_cast<lOperation>(op), o);
      EXPECT_EQ(Numbers(*got), Combine(op & 3, before, operand, all));
      EXPECT_EQ(Numbers(*o), operand) << "the operand is never changed";
      if (op >= opNewNot) {
        ASSERT_NE(got, r);
        EXPECT_EQ(Numbers(*r), before);
        EXPECT_EQ(got->Master(), r->Master());
        EXPECT_EQ(got->Table(), r->Table());
        EXPECT_EQ(got->Mask(), taMAB::kMask);
        delete got;
      } else {
        EXPECT_EQ(got, r);
      }
      delete r;
      delete o;
    }
  }
}

TEST_F(ResultSetTest, ASetWithoutResultStandsForAllRecords) {
  Start();
  Fill(500, 3);
  const int32_t count = static_cast<int32_t>(Rows.size());
  const Set range = Where([](const dbtest::NumberRow& r) { return r.Group <= 40; });

  tMAB none(nullptr, Table(), handler_);
  EXPECT_EQ(none.ItemNum(), count);

  tMAB notNone(nullptr, Table(), handler_);
  notNone.LogicOper(opNot, nullptr);
  ASSERT_NE(notNone.Result(), nullptr) << "NOT of all records is an empty result";
  EXPECT_EQ(notNone.ItemNum(), 0);

  tMAB xorNone(nullptr, Table(), handler_);
  xorNone.LogicOper(opXor, &none);
  ASSERT_NE(xorNone.Result(), nullptr);
  EXPECT_EQ(xorNone.ItemNum(), 0);

  tMAB* orInPlace = Range(dbtest::fGroup, 0, 40);
  EXPECT_EQ(orInPlace->LogicOper(opOr, &none), orInPlace);
  EXPECT_EQ(Numbers(*orInPlace), range) << "an in-place OR with no result changes nothing";
  trMAB* orNew = orInPlace->LogicOper(opNewOr, &none);
  ASSERT_NE(orNew, orInPlace);
  EXPECT_EQ(orNew->Result(), nullptr) << "a new OR with all records is all records";
  EXPECT_EQ(orNew->ItemNum(), count);
  delete orNew;

  tMAB andNone(nullptr, Table(), handler_);
  andNone.LogicOper(opAnd, orInPlace);
  EXPECT_EQ(Numbers(andNone), range);
  tMAB xorWithSet(nullptr, Table(), handler_);
  xorWithSet.LogicOper(opXor, orInPlace);
  EXPECT_EQ(Numbers(xorWithSet), Where([](const dbtest::NumberRow& r) { return r.Group > 40; }));
  delete orInPlace;
}

TEST_F(ResultSetTest, AggregatesOverEngineAndClientSums) {
  Start();
  Fill(2500, 5);  // more rows than one read block holds
  long double realSum = 0, extSum = 0, compSum = 0;
  double intSum = 0;
  for (const auto& r : Rows) {
    realSum += r.Real;
    extSum += r.Ext;
    compSum += static_cast<long double>(r.Comp);
    intSum += r.Int;
  }
  const auto n = static_cast<long double>(Rows.size());
  struct Case {
    const char* name;
    bool empty;
    int16_t field;
    FunCalcType fun;
    bool extended;  // read as a 10-byte extended, else a double
    long double want;
  };
  const Case cases[] = {
      {"sum of Extended over no records", true, dbtest::fExt, fSumma, true, 0},
      {"average of Extended over no records", true, dbtest::fExt, fAverage, false, 0},
      {"sum of Real", false, dbtest::fReal, fSumma, true, realSum},
      {"sum of Comp", false, dbtest::fComp, fSumma, true, compSum},
      {"sum of Extended", false, dbtest::fExt, fSumma, true, extSum},
      {"average of Real in the client", false, dbtest::fReal, fAverage, false, realSum / n},
      {"average of Extended in the client", false, dbtest::fExt, fAverage, false, extSum / n},
      {"average of Integer by the engine", false, dbtest::fInt, fAverage, false, intSum / n},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tMAB* set = c.empty ? Range(dbtest::fGroup, -5, -1) : new tMAB(nullptr, Table(), handler_);
    char buffer[10];
    std::memset(buffer, 0x55, sizeof buffer);
    set->FieldFun(c.field, c.fun, buffer);
    if (c.extended) {
      EXPECT_NEAR(static_cast<double>(DecodeLongDouble80(buffer)), static_cast<double>(c.want),
                  1e-6);
    } else {
      EXPECT_NEAR(DecodeDouble(buffer), static_cast<double>(c.want), 1e-9);
    }
    EXPECT_NE(set->Result(), nullptr) << "the set keeps the select-all it was given";
    delete set;
  }
}

TEST_F(ResultSetTest, EngineFailuresRaiseWithTheTablesFile) {
  Start();
  Fill(10, 1);
  tMAB set(nullptr, Table(), handler_);
  char buffer[10];
  try {
    set.FieldFun(dbtest::fInt, fFunNone, buffer);
    FAIL() << "no aggregate is refused";
  } catch (const EKSException& e) {
    EXPECT_NE(e.Code(), 0);
    EXPECT_NE(std::string(e.what()).find(dbtest::kNumbers), std::string::npos) << e.what();
  }
}

TEST_F(ResultSetTest, TransferTakesTheRecordsLinkedToTheOtherSet) {
  Start();
  Fill(800, 9, 40);
  for (int op : {opAnd, opOr, opNewAnd, opNewXor}) {
    SCOPED_TRACE(op);
    tMAB* r = Range(dbtest::fGroup, 0, 25);
    tMAB* o = Range(dbtest::fGroup, 30, 39);
    const Set before = Numbers(*r);
    Set linkedValues;
    for (int32_t n : Numbers(*o)) linkedValues.insert(Rows[n - 1].Group2);
    const Set linked =
        Where([&](const dbtest::NumberRow& x) { return linkedValues.count(x.Group) > 0; });
    const Set all = Where([](const dbtest::NumberRow&) { return true; });
    trMAB* got = r->Transfer(static_cast<lOperation>(op), dbtest::fGroup, dbtest::fGroup2, *o);
    EXPECT_EQ(Numbers(*got), Combine(op & 3, before, linked, all));
    if (got != r) {
      EXPECT_EQ(Numbers(*r), before);
      delete got;
    }
    delete r;
    delete o;
  }
}

TEST_F(ResultSetTest, TouchFollowsAnotherStationsChanges) {
  ChildProcess peer([&](ChildProcess& self) {
    self.AwaitRelease();
    dbtest::EnginePeer other(dir_.path(), "ST2", "");
    tKsTable table = nullptr;
    int16_t st = ksTableOpen(dir_.path() + "/db/" + dbtest::kNumbers, "", "", 1, table);
    if (other.Status != 0 || st != 0) return 100 + (other.Status != 0 ? -other.Status : -st);
    tTableInfo info;
    ksTableInfo(table, info);
    std::vector<char> buf(3 + static_cast<size_t>(info.RecordLength), 0);
    for (int i = 0; i < 10; ++i) {
      std::fill(buf.begin(), buf.end(), 0);
      if (ksRecordUpdate(table, buf.data()) <= 0) return 2;
    }
    if (ksRecordDelete(table, 1) != 0) return 3;
    ksTableClose(table);
    self.Ready(0);
    return 0;
  });
  Start();
  Fill(50, 2);
  tMAB* set = Range(dbtest::fGroup, 0, 99);
  tMAB all(nullptr, Table(), handler_);
  EXPECT_EQ(set->Touch(), 0);
  EXPECT_EQ(all.Touch(), 0) << "all records are always current";
  peer.Release();
  ASSERT_TRUE(peer.WaitReady());
  EXPECT_EQ(peer.Join(), 0);
  EXPECT_EQ(set->ItemNum(), 50) << "nothing refreshes a set on its own";
  EXPECT_EQ(set->Touch(), 1);
  Set want = Where([](const dbtest::NumberRow&) { return true; });
  want.erase(1);
  EXPECT_EQ(Numbers(*set), want) << "the record deleted elsewhere left the set";
  EXPECT_EQ(set->Touch(), 0);
  EXPECT_EQ(all.ItemNum(), 59);
  delete set;
}

}  // namespace
