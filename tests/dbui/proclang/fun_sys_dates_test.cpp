// System functions on dates, periods and times, and the module's date
// format in the data segment.
#include <gtest/gtest.h>

#include <functional>

#include "core/dates/date_format.h"
#include "core/dates/period.h"
#include "core/dates/sdate.h"
#include "dbui/proclang/fun_sys.h"
#include "tests/dbui/proclang/module_asm.h"

using namespace proclang_test;

TEST(FunSysDatesTest, EmptyDateFormatBecomesTheDefaultFirst) {
  TestMachine m;
  Asm a;
  a.Word(DMYtoDate(5, 3, 2024)).Call(11).End();
  ASSERT_EQ(m.RunCode(a), 0);
  EXPECT_EQ(m.TopStr(), "05/03/24");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(m.DataAt(512, 9)), 9),
            "\x08"
            "dd/mm/yy");

  TestMachine n;
  n.SetVarStr(kDateFormatOffset, "dd.mm.yyyy");
  Asm b;
  b.Str("17.11.2025").Call(10).End();
  ASSERT_EQ(n.RunCode(b), 0);
  EXPECT_EQ(n.Top<uint16_t>(), DMYtoDate(17, 11, 2025));

  // A data segment too small for the format area is refused, not overrun.
  TestMachine small(256);
  EXPECT_EQ(small.RunCode(a), 24);
}

TEST(FunSysDatesTest, CallsAsTable) {
  const uint16_t date = DMYtoDate(29, 2, 2024);
  const uint16_t period = YMDToPeriod(1, 2, 3);
  struct Case {
    const char* name;
    std::function<void(Asm&)> code;
    std::function<void(TestMachine&)> check;
  } cases[] = {
      {"time to minute", [](Asm& a) { a.Long(3725).Call(163); },
       [](TestMachine& m) { EXPECT_EQ(m.Top<uint8_t>(), 2); }},
      {"time to hour", [](Asm& a) { a.Long(86399).Call(162); },
       [](TestMachine& m) { EXPECT_EQ(m.Top<uint8_t>(), 23); }},
      {"time to second", [](Asm& a) { a.Long(3725).Call(164); },
       [](TestMachine& m) { EXPECT_EQ(m.Top<uint8_t>(), 5); }},
      {"hms to time", [](Asm& a) { a.Byte(1).Byte(2).Byte(5).Call(161); },
       [](TestMachine& m) { EXPECT_EQ(m.Top<int32_t>(), 3725); }},
      {"time to text", [](Asm& a) { a.Str("hh:mm:ss").Long(3725).Call(165); },
       [](TestMachine& m) { EXPECT_EQ(m.TopStr(), TimeToTimeString("hh:mm:ss", 3725)); }},
      {"text to time", [](Asm& a) { a.Str("hh:mm:ss").Str("01:02:05").Call(166); },
       [](TestMachine& m) { EXPECT_EQ(m.Top<int32_t>(), 3725); }},
      {"ymd to date", [](Asm& a) { a.Word(2024).Word(2).Word(29).Call(130); },
       [date](TestMachine& m) { EXPECT_EQ(m.Top<uint16_t>(), date); }},
      {"day, month, year",
       [date](Asm& a) { a.Word(date).Call(128).Word(date).Call(26).Word(date).Call(129); },
       [](TestMachine& m) {
         EXPECT_EQ(m.StackDepth(), 6u);
         EXPECT_EQ(std::string(reinterpret_cast<char*>(m.PeekRaw(6)), 6),
                   std::string("\x1D\x00\x02\x00\xE8\x07", 6));
       }},
      {"day of week", [date](Asm& a) { a.Word(date).Call(90); },
       [date](TestMachine& m) { EXPECT_EQ(m.Top<uint16_t>(), SDayOfWeek(date)); }},
      {"period parts",
       [period](Asm& a) { a.Word(period).Call(123).Word(period).Call(121).Word(period).Call(122); },
       [](TestMachine& m) {
         EXPECT_EQ(std::string(reinterpret_cast<char*>(m.PeekRaw(6)), 6),
                   std::string("\x01\x00\x02\x00\x03\x00", 6));
       }},
      {"ymd to period", [](Asm& a) { a.Word(1).Word(2).Word(3).Call(127); },
       [period](TestMachine& m) { EXPECT_EQ(m.Top<uint16_t>(), period); }},
      {"inc date and calc period", [date, period](Asm& a) { a.Word(date).Word(period).Call(124); },
       [date, period](TestMachine& m) {
         EXPECT_EQ(m.Top<uint16_t>(), AddPeriodToDate(date, period));
       }},
      {"calc period", [date](Asm& a) { a.Word(date).Word(date + 40).Call(120); },
       [date](TestMachine& m) { EXPECT_EQ(m.Top<uint16_t>(), CalcPeriod(date, date + 40)); }},
      {"period text round trip", [period](Asm& a) { a.Word(period).Call(125).Call(126); },
       [period](TestMachine& m) { EXPECT_EQ(m.Top<uint16_t>(), period); }},
      {"today", [](Asm& a) { a.Call(8); },
       [](TestMachine& m) { EXPECT_NEAR(m.Top<uint16_t>(), Today(), 1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestMachine m;
    Asm a;
    c.code(a);
    a.End();
    ASSERT_EQ(m.RunCode(a), 0);
    c.check(m);
  }
}

TEST(FunSysDatesTest, LongDateAndTodayInTheFormat) {
  TestMachine m;
  m.SetVarStr(kDateFormatOffset, "dd.mm.yyyy");
  Asm a;
  a.Word(DMYtoDate(5, 3, 2024)).Call(83).Call(9).End();
  ASSERT_EQ(m.RunCode(a), 0);
  EXPECT_EQ(m.TopStr(), TodayString("dd.mm.yyyy"));
  m.PopStr();
  EXPECT_NE(m.TopStr().find("2024"), std::string::npos) << m.TopStr();
}
