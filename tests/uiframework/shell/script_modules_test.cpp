// The script modules as scripts see them: message boxes, streams, progress
// cancels, date texts and call errors, and the interpreter's output in the
// program log.
#include "uiframework/shell/script_modules.h"

#define PY_SSIZE_T_CLEAN
#include <Python.h>
#include <gtest/gtest.h>

#include "core/bus/bus.h"
#include "core/dates/sdate.h"
#include "core/sys/message_box.h"
#include "core/sys/ui_hooks.h"
#include "descriptions/python/py_engine.h"
#include "lib/progress/progress.h"
#include "lib/progress/progress_events.h"
#include "platform/classes/memory_stream.h"
#include "platform/os/codepage.h"
#include "tests/support/error_text.h"
#include "tests/support/log_capture.h"

namespace {

struct Box {
  std::string text;
  int flags = 0;
  int answer = kMbResultYes;
};
Box box;

int AnswerBox(const std::string& text, int flags) {
  box.text = text;
  box.flags = flags;
  return box.answer;
}

class ScriptModulesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterScriptModules();
    pyCreateEngine();
    previous_ = fMessageBoxSt;
    fMessageBoxSt = &AnswerBox;
    PyObject* globals = PyDict_New();
    PyDict_SetItemString(globals, "__builtins__", PyEval_GetBuiltins());
    context_.SetGlobalVars(globals);
    context_.SetLocalVars(globals);
    Py_DECREF(globals);
    context_.ExecString("import MeridApp, MeridSys, MeridStream\n");
  }
  void TearDown() override { fMessageBoxSt = previous_; }
  // Binds a new reference to Name.
  void Bind(const char* name, PyObject* object) {
    PyDict_SetItemString(context_.GlobalVars(), name, object);
    Py_DECREF(object);
  }
  // Runs Source, then gives repr(r).
  std::string Run(const std::string& source) {
    context_.ExecString(source);
    return context_.EvalStringAsStr("repr(r)");
  }

  TPEContext context_;
  TMessageBoxProc previous_ = nullptr;
};

TEST_F(ScriptModulesTest, ScriptsReachBoxesStreamsProgressAndDates) {
  TMemoryStream stream;
  stream.Write("0123456789", 10);
  Bind("s", CreatePyStream(&stream, false));
  tProgress progress;
  progress.SetAskBeforeCancel(false);
  // The display says the user pressed Cancel, and cancelling is allowed.
  InstallEventHandler(&progress, kEvProgressUpdate, ProcToEventHandler([](void*, TComEvent& e) {
    static_cast<tEvent_ProgressUpdate*>(e.Data)->Cancelled = true;
  }));
  InstallEventHandler(&progress, kEvProgressSwitch2, ProcToEventHandler([](void*, TComEvent& e) {
    static_cast<tEvent_ProgressSwitch*>(e.Data)->Value = true;
  }));
  Bind("p", CreatePyProgress(&progress, false));
  EXPECT_EQ(GetProgressInstance(PyDict_GetItemString(context_.GlobalVars(), "p")), &progress);
  const int date = DMYtoDate(5, 3, 2024);
  struct Case {
    const char* name;
    std::string source, repr;
  };
  for (const Case& c : std::vector<Case>{
           {"yes/no box", "r = MeridApp.MessageDlg('Выйти?\\nСейчас', '?yn')", "'Yes'"},
           {"read past the end", "s.Seek(4)\nr = s.Read(100)", "b'456789'"},
           {"read all", "s.Reset()\nr = s.Read()", "b'0123456789'"},
           {"seek moves", "s.Seek(7)\nr = (s.Position, s.Size, s.Mode)", "(7, 10, 0)"},
           {"read-only position",
            "try:\n  s.Position = 3\nexcept MeridStream.PyStreamException as e:\n  r = str(e)",
            "'Попытка установки свойства \"только для чтения\" (Position).'"},
           {"cancel while setting a text",
            "try:\n  p.Text = 'Шаг'\n  r = 'went on'\n"
            "except MeridApp.ProgressInterrupt:\n  r = 'interrupted'",
            "'interrupted'"},
           {"a date with a format",
            "r = MeridSys.DateToDateString('dd-mm-yyyy', " + std::to_string(date) + ")",
            "'05-03-2024'"},
           {"date parts", "r = MeridSys.DateToDMY(MeridSys.DMYToDate(5, 3, 2024))", "(5, 3, 2024)"},
           {"a time", "r = MeridSys.TimeToTimeString(MeridSys.HMSToTime(7, 5, 9))", "'07:05:09'"},
           {"path styles", "r = (MeridSys.PathStyle('a/b'), MeridSys.pstl_RelFromDir)", "(3, 3)"},
       }) {
    EXPECT_EQ(Run(c.source), c.repr) << c.name;
  }
  EXPECT_EQ(box.flags, kMbKindConfirmation | kMbYesNo);
  EXPECT_EQ(os::OemToAnsi(box.text), "Выйти?\rСейчас");
  box.answer = kMbResultNo;
  EXPECT_EQ(Run("r = MeridApp.MessageDlg('x', '?yn')"), "'No'");
  const std::string error = ErrorText([&] { Run("r = MeridSys.DateToDateString('x')"); });
  EXPECT_NE(error.find("MeridSys.DateToDateString: Неверный формат вызова. Ожидалось (str, int) "
                       "или (int)."),
            std::string::npos)
      << error;
  // The script objects go before the stream and the progress they watch.
  PyDict_Clear(context_.GlobalVars());
}

TEST_F(ScriptModulesTest, PrintedTextAndTracesGoToTheLog) {
  LogCapture log;
  RedirectPythonOutput();
  context_.ExecString(
      "print('Гость', 5)\n"
      "import traceback\n"
      "try:\n"
      "  1/0\n"
      "except ZeroDivisionError:\n"
      "  traceback.print_exc()\n");
  EXPECT_EQ(log.Count("Гость 5"), 1);
  EXPECT_EQ(log.Count("ZeroDivisionError: division by zero"), 1);
  EXPECT_EQ(log.Count("Traceback"), 1);
}

}  // namespace
