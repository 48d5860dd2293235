// Totals objects over a run of records: which module routines run when,
// the record count, and group keys compared against the value areas.
#include <gtest/gtest.h>

#include "dbui/proclang/fun_sys.h"
#include "tests/dbui/proclang/module_asm.h"

using namespace proclang_test;

namespace {
enum Fn : uint16_t {
  kSetValue = 104,
  kAccum = 105,
  kFinish = 106,
  kNumCall = 107,
  kInit = 108,
  kCompare = 109
};
constexpr uint16_t kTotals = 600;  // the handle
constexpr uint16_t kRecord = 610;  // record number 0 .. 9
constexpr uint16_t kKey = 612;     // the group key: record / 4
constexpr uint16_t kRuns = 700;    // one counter byte per routine a1, a3, a4, a6, a7
constexpr uint16_t kChanges = 710;
constexpr uint16_t kCountSeen = 712;
}  // namespace

TEST(FunSysTotalsTest, AccumulateAndFinishOverTenRecords) {
  Asm a;
  a.JumpTo(kJump, "main");
  a.Label("a1").Op(kIncByte, kRuns).End();
  a.Label("a3").Op(kIncByte, kRuns + 1).End();
  a.Label("a4").Op(kIncByte, kRuns + 2).End();
  a.Label("a6").Op(kIncByte, kRuns + 3).End();
  // a7 compares the group key with area 1 and counts the changes.
  a.Label("a7").Op(kIncByte, kRuns + 4).Op(kLoad, kKey, 1).Word(1).Call(kCompare);
  a.JumpTo(kJumpFalse, "same").Op(kIncByte, kChanges).Label("same").End();
  a.Label("main");
  a.Addr("a1").Word(1).Addr("a3").Addr("a4").Word(0x1000 + 2).Addr("a6").Addr("a7").Call(kInit);
  a.Op(kStore, kTotals, 4);
  a.Label("loop");
  a.Op(kLoad, kRecord, 1).Op(kConv, kVtByte, kVtLongInt).Long(4).Op(kFun, 7, kVtLongInt);
  a.Op(kConv, kVtLongInt, kVtByte).Op(kStore, kKey, 1);
  a.Op(kLoad, kTotals, 4).Call(kAccum);
  a.Op(kIncByte, kRecord).Op(kLoad, kRecord, 1).Op(kConv, kVtByte, kVtLongInt).Long(10);
  a.Op(kComp, 0x10, kVtLongInt).JumpTo(kJumpTrue, "loop");
  a.Op(kLoad, kTotals, 4).Call(kNumCall).Op(kStore, kCountSeen, 2);
  a.Op(kLoad, kTotals, 4).Call(kFinish).Op(kLoad, kTotals, 4).Call(kNumCall).End();
  TestMachine m;
  ASSERT_EQ(m.RunCode(a), 0);
  // a1, a4, a7 per record; a3 on the first record and at the finish; a6 once.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(m.DataAt(kRuns, 5)), 5),
            std::string("\x0A\x02\x0A\x01\x0A", 5));
  EXPECT_EQ(*m.DataAt(kChanges, 1), 2);  // keys 0 0 0 0 1 1 1 1 2 2 against a zeroed area
  EXPECT_EQ(*reinterpret_cast<uint16_t*>(m.DataAt(kCountSeen, 2)), 10);
  EXPECT_EQ(m.Top<uint16_t>(), 0);
  EXPECT_EQ(m.CurrentTotals(), 0u);
}

TEST(FunSysTotalsTest, AreasAndTheirBounds) {
  TestMachine m;
  Asm a;
  a.Word(0)
      .Word(2)
      .Word(0)
      .Word(0)
      .Word(0x1000 + 3)
      .Word(0)
      .Word(0)
      .Call(kInit)
      .Op(kStore, kTotals, 4);
  a.Long(0x4241).Op(kStore, 620, 4).Long(0x454443).Op(kStore, 630, 4);
  a.Op(kLoad, kTotals, 4).Var(620, kVtWord).Var(630, kVtLongInt).Call(kSetValue).End();
  ASSERT_EQ(m.RunCode(a), 0);
  // Area 2 compared (three bytes) outside a run: there is no current object.
  Asm outside;
  outside.Byte(1).Byte(2).Byte(3).Word(0x1003).Call(kCompare).End();
  EXPECT_EQ(m.RunCode(outside), 4);

  // Sizes below the area-2 mark are refused.
  TestMachine n;
  Asm bad;
  bad.Word(0).Word(2).Word(0).Word(0).Word(3).Word(0).Word(0).Call(kInit).End();
  EXPECT_EQ(n.RunCode(bad), 4);
}
