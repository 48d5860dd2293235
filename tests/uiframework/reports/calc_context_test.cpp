// The calculation context of a report run: the preamble's helpers, the
// result name, the common functions and their errors, formulas and print
// conditions of fields with their error texts, and the page title.
#include "uiframework/reports/calc_context.h"

#include <gtest/gtest.h>

#include "platform/os/codepage.h"
#include "tests/support/error_text.h"
#include "tests/uiframework/reports/report_fixture.h"
#include "uiframework/reports/rwf_factories.h"

namespace {

using namespace reporttest;

TEST(CalcContext, PreambleHelpersAndResultName) {
  auto r = MakeOwned<tFSCol>();
  r->FileName = "X.rwf";
  tRWFExec exec;
  exec.SetReport(r.get(), false);
  tRWFCalcCtx* ctx = exec.GetCalcCtx();
  struct Case {
    const char* expression;
    std::string value;
  };
  for (const Case& c : std::vector<Case>{
           {"mod(-7, 3)", "-1"},
           {"mod(7, -3)", "1"},
           {"case(0, 'b', 'c')", "c"},
           {"case(1, 'b', 'c')", "b"},
           {"sdiv('1/0', '0')", "0"},
           {"sdiv('6/3', '0')", "2"},
           {"getresultname()", "X.RPT"},
           {"7/2", "3.5"},  // formulas are Python 3: no integer division
           {"__pagetitle__(2)", "Страница   2"},
       }) {
    EXPECT_EQ(ctx->Calc(os::AnsiToOem(c.expression)).ToString(), c.value) << c.expression;
  }
  ctx->Calc("setresultname('Y.RPT')");
  EXPECT_EQ(ctx->Calc("getresultname()").ToString(), "Y.RPT");
  EXPECT_EQ(ctx->ResultName, "Y.RPT");
  // A compiled slot is made once and reused.
  PyObject* compiled = nullptr;
  EXPECT_EQ(ctx->Calc("2*3", &compiled).ToString(), "6");
  PyObject* first = compiled;
  EXPECT_EQ(ctx->Calc("2*3", &compiled).ToString(), "6");
  EXPECT_EQ(compiled, first);
  ReleaseCompiled(compiled);
  EXPECT_THROW(ctx->Calc("param('nothing')"), Exception);
  EXPECT_THROW(ctx->Calc("setresultname(1)"), Exception);
}

TEST(CalcContext, CommonFunctionsDefineThePageTitleAndTheirErrorsArePrefixed) {
  auto r = MakeOwned<tFSCol>();
  r->CommonCode = "def getpagetitle(n):\n  return '- %d -' % n\n";
  {
    tRWFExec exec;
    exec.SetReport(r.get(), false);
    EXPECT_EQ(exec.PageTitle(3), "- 3 -");
  }
  r->CommonCode = "def broken(:\n";
  tRWFExec exec;
  exec.SetReport(r.get(), false);
  const std::string error = ErrorText([&] { exec.GetCalcCtx(); });
  EXPECT_EQ(error.rfind(_SCommonCodeError, 0), 0u) << error;
}

// A line of guests' names with a formula field and a print condition.
std::string RunFormulas(const std::string& formula, uint32_t flags, const std::string& condition) {
  InstallReportFactoryAnswer();
  Hotel hotel;
  auto r = MakeOwned<tFSCol>();
  r->Flags = efNoPaging;
  tFDItem* guests = AddNode(r.get(), hotel, nullptr, "GUESTS");
  tFFStr* line = AddLine(r.get(), vRegStr);
  AddValue(line, guests, "NAME", 8)->ExistDataIf = condition;
  auto* f = new tRFCalc();
  f->StrData = os::AnsiToOem(formula);
  f->VisLen = 4;
  f->VisFlag = flags;
  line->AddField(f);
  return RunReport(hotel, r.get());
}

TEST(CalcContext, FormulasAndConditionsOfFields) {
  struct Case {
    const char* name;
    std::string formula;
    uint32_t flags;
    std::string condition, text;
  };
  for (const Case& c : std::vector<Case>{
           {"zero prints spaces", "0", 0, "", "Ivanov      \r\nPetrova     \r\nSidorov     \r\n"},
           {"zero with fvNull", "0", fvNull, "",
            "Ivanov  0   \r\nPetrova 0   \r\nSidorov 0   \r\n"},
           {"a result is never cut", "'abcdef'", 0, "",
            "Ivanov  abcdef\r\nPetrova abcdef\r\n"
            "Sidorov abcdef\r\n"},
           {"a false condition: no data, no line", "1", 0, "0", ""},
           {"a text condition", "1", 0, "'yes'",
            "Ivanov  1   \r\nPetrova 1   \r\nSidorov 1   \r\n"},
       }) {
    EXPECT_EQ(RunFormulas(c.formula, c.flags, c.condition), c.text) << c.name;
  }
  const std::string formula = ErrorText([] { RunFormulas("1/0", 0, ""); });
  EXPECT_EQ(formula.rfind("Ошибка при вычислении поля №2, в строке №1:\r\n", 0), 0u) << formula;
  const std::string stop = ErrorText([] {
    InstallReportFactoryAnswer();
    Hotel hotel;
    auto r = MakeOwned<tFSCol>();
    auto* e = new tRFException();
    e->StrData = os::AnsiToOem("Нет гостей");
    AddLine(r.get(), vPageHlStr)->AddField(e);
    RunReport(hotel, r.get());
  });
  EXPECT_EQ(stop, "Нет гостей");
  const std::string condition = ErrorText([] { RunFormulas("1", 0, "nothing"); });
  EXPECT_EQ(condition.rfind("Ошибка при вычислении условия печати поля №1, в строке №1:\r\n", 0),
            0u)
      << condition;
}

}  // namespace
