// The calculation context of a report run: the preamble's helpers, the
// result name, the common functions and their errors, formulas and print
// conditions of fields with their error texts, and the page title.
#include "uiframework/reports/calc_context.h"

#include <gtest/gtest.h>

#include "core/sys/paths.h"
#include "platform/classes/memory_stream.h"
#include "platform/os/codepage.h"
#include "tests/support/error_text.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"
#include "tests/uiframework/reports/report_fixture.h"
#include "uiframework/reports/rwf_factories.h"

namespace {

using namespace reporttest;

// The helpers are called as a report formula would call them. Here mod takes the sign of the
// dividend, so mod(-7, 3) is -1 where Python's own % gives 2. case returns its second argument for
// a true condition and its third for 0. sdiv gets its expressions as texts, which lets it evaluate
// the second one when the first fails. The default result name is the report's file name with the
// extension RPT.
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
    // Formulas are expected in the OEM code page, so source texts are converted before each call.
    EXPECT_EQ(ctx->Calc(os::AnsiToOem(c.expression)).ToString(), c.value) << c.expression;
  }
  {
    // The first expression's error is expected: nothing reaches the log.
    LogCapture log;
    EXPECT_EQ(ctx->Calc("sdiv('1/0', '0')").ToString(), "0");
    EXPECT_TRUE(log.lines().empty());
  }
  // The name is set from inside a formula but kept in the context, where both later formulas and
  // the C++ side read it.
  ctx->Calc("setresultname('Y.RPT')");
  EXPECT_EQ(ctx->Calc("getresultname()").ToString(), "Y.RPT");
  EXPECT_EQ(ctx->ResultName, "Y.RPT");
  // A compiled slot is made once and reused.
  PyObject* compiled = nullptr;
  EXPECT_EQ(ctx->Calc("2*3", &compiled).ToString(), "6");
  // The slot is empty before the first call, which fills it. The pointer is only compared while
  // the slot still holds the object, and the caller has to release it once at the end.
  PyObject* first = compiled;
  EXPECT_EQ(ctx->Calc("2*3", &compiled).ToString(), "6");
  EXPECT_EQ(compiled, first);
  ReleaseCompiled(compiled);
  EXPECT_THROW(ctx->Calc("param('nothing')"), Exception);
  // A result name must be a text; a number raises an error and is not converted.
  EXPECT_THROW(ctx->Calc("setresultname(1)"), Exception);
}

TEST(CalcContext, CommonFunctionsDefineThePageTitleAndTheirErrorsArePrefixed) {
  auto r = MakeOwned<tFSCol>();
  r->CommonCode = "def getpagetitle(n):\n  return '- %d -' % n\n";
  {
    // The inner scope ends this run's context before the common code is replaced. The second part
    // uses a new tRWFExec, so the broken code is compiled afresh.
    tRWFExec exec;
    exec.SetReport(r.get(), false);
    EXPECT_EQ(exec.PageTitle(3), "- 3 -");
  }
  r->CommonCode = "def broken(:\n";
  tRWFExec exec;
  exec.SetReport(r.get(), false);
  // SetReport stays outside the guarded call: the common code is not compiled there but when the
  // context is first asked for, and that is where its error appears.
  const std::string error = ErrorText([&] { exec.GetCalcCtx(); });
  // A search that may only match at position 0 is a test for the beginning of the text. The rest
  // of the message comes from Python and is not fixed here.
  EXPECT_EQ(error.rfind(_SCommonCodeError, 0), 0u) << error;
}

// A line of guests' names with a formula field and a print condition.
std::string RunFormulas(const std::string& formula, uint32_t flags, const std::string& condition) {
  // The line has two fields: the guest's name with a width of 8, which carries the condition, and
  // the formula with a width of 4. Without paging the result is just one line for each guest, so
  // "Ivanov" and 0 give "Ivanov  0   ".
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
  // The formula is the second field of the line, hence number 2 here, while a failing condition
  // below is reported for field 1, the name that carries it.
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
  // An exception field ends the run with its own text as the whole message, without the prefix
  // that names a field and a line.
  EXPECT_EQ(stop, "Нет гостей");
  const std::string condition = ErrorText([] { RunFormulas("1", 0, "nothing"); });
  EXPECT_EQ(condition.rfind("Ошибка при вычислении условия печати поля №1, в строке №1:\r\n", 0),
            0u)
      << condition;
}

// Guests with their photo's extension as stored; each record's binary
// data is its guest's name.
TEST(CalcContext, NodeValuesAndBinaryDataOfTheCurrentRecord) {
  InstallReportFactoryAnswer();
  TempDir dir;
  // The folder for local files is redirected to the temporary directory, so the files made for
  // binary data disappear with the test.
  auto local = ProcToEventHandler(&dir, [](void* d, TComEvent& event) {
    auto* data = static_cast<TEvent_GetLocalDirName*>(event.Data);
    data->Result = static_cast<TempDir*>(d)->path() + "/" + data->DirName;
    event.Handled = true;
  });
  InstallAppEventHandler(kEvGetLocalDirName, local);
  auto bytes = ProcToEventHandler([](void*, TComEvent& event) {
    auto* data = static_cast<tEvent_GetBinDataStream*>(event.Data);
    auto* record = static_cast<tIARecord*>(data->Record);
    std::string name = mdbapi::FieldToStr(record, record->FieldFromName("NAME"));
    // The field is padded with blanks to its full width. They are cut so that the file holds just
    // the name and the comparison below can match.
    name.erase(name.find_last_not_of(' ') + 1);
    if (name != "Sidorov") {
      auto* stream = new TMemoryStream;
      stream->Write(name.data(), static_cast<int32_t>(name.size()));
      data->Result = stream;
    }
    // The request counts as handled for Sidorov as well, although no stream is set. That is how a
    // record without binary data is played, and it leads to the error text in the third line of
    // the result.
    event.Handled = true;
  });
  InstallAppEventHandler(kEvGetBinDataStream, bytes);
  Hotel hotel;
  auto* guestsTable = hotel.db.Table("GUESTS");
  dbtest::EngineDb::Add(guestsTable, {{"ID", 4}, {"ROOM", 201}},
                        {{"NAME", "Orlov"}, {"Расширение", "jpg"}});
  dbtest::EngineDb::Add(guestsTable, {{"ID", 5}, {"ROOM", 201}},
                        {{"NAME", "Popov"}, {"Расширение", "../x"}});
  auto r = MakeOwned<tFSCol>();
  r->Flags = efNoPaging;
  // The function catches the error and returns its text, because an uncaught one would stop the
  // report at the third guest and leave the last two unchecked. Otherwise it returns the name, the
  // file's extension and the file's content.
  r->CommonCode = os::AnsiToOem(
      "def probe(n):\n"
      "  import os\n"
      "  try:\n"
      "    p = bindata_as_file(n)\n"
      "  except Exception as e:\n"
      "    return str(e)\n"
      "  return '%s %s %s' % (nodevalue(n, 'NAME').value, os.path.splitext(p)[1],\n"
      "                       open(p, 'rb').read().decode())\n");
  tFDItem* guests = AddNode(r.get(), hotel, nullptr, "GUESTS");
  guests->Name = os::AnsiToOem("Гости");
  auto* f = new tRFCalc();
  f->StrData = os::AnsiToOem("probe('Гости')");
  AddLine(r.get(), vRegStr)->AddField(f);
  // The one-digit ID closes each line, so it shows which record the text before it belongs to: in
  // "Ivanov  Ivanov1" the 1 is the ID, and the two blanks enclose an empty extension.
  AddValue(r->Line(0), guests, "ID", 1);
  EXPECT_EQ(
      os::OemToAnsi(RunReport(hotel, r.get())),
      "Ivanov  Ivanov1\r\n"
      "Petrova  Petrova2\r\n"
      "tRWFExec.BinDataAsFile: Узел отчета с именем \"Гости\" не содержит бинарных данных.3\r\n"
      "Orlov .jpg Orlov4\r\n"
      "Popov  Popov5\r\n");  // "../x" from the data: no extension
  RemoveAppEventHandler(kEvGetBinDataStream, bytes);
  // The handler holds a pointer to the local directory object and is installed for the whole
  // application, so it must go before the test ends.
  RemoveAppEventHandler(kEvGetLocalDirName, local);
  tRWFExec exec;
  exec.SetReport(r.get(), false);
  struct Case {
    const char* expression;
    std::string error;
  };
  // No run has taken place in this context. The names of nodes and fields are still checked, since
  // the report's structure is enough for that.
  for (const Case& c : std::vector<Case>{
           {"nodevalue('Нет', 'NAME')", "Отсутствует узел отчета с именем \"Нет\"."},
           {"nodevalue('Гости', 'AGE')", "Отсутствует поле \"AGE\" узла отчета \"Гости\"."},
           {"bindata_as_file('Нет')", "Отсутствует узел отчета с именем \"Нет\"."},
           {"nodevalue(1)", "аргумент неверный или не задан."},
       }) {
    const std::string error =
        ErrorText([&] { exec.GetCalcCtx()->Calc(os::AnsiToOem(c.expression)); });
    // The message is searched for inside the error, as other text may stand around it.
    EXPECT_NE(error.find(c.error), std::string::npos) << c.expression << ": " << error;
  }
}

}  // namespace
