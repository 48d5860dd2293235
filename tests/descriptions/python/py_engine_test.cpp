#include "descriptions/python/py_engine.h"

#define PY_SSIZE_T_CLEAN
#include <Python.h>
#include <gtest/gtest.h>

#include <string>

#include "core/exceptions/exceptions.h"

namespace {

const std::string kHeader =
    "Необработанное исключение при выполнении сценария Python. Ниже приводится подробная "
    "информация.\r\n";

class PyEngine : public testing::Test {
 protected:
  void SetUp() override { pyCreateEngine(); }
};

// The entries of sys.path from `from` on.
std::vector<std::string> SearchPathFrom(size_t from) {
  TPEContext context;
  std::vector<std::string> entries;
  const int count = context.EvalStringAsVar("len(__import__('sys').path)").ToInteger();
  for (int i = static_cast<int>(from); i < count; ++i) {
    entries.push_back(context.EvalStringAsStr("__import__('sys').path[" + std::to_string(i) + "]"));
  }
  return entries;
}

TEST_F(PyEngine, SearchPathHoldsEachFolderOnceIgnoringCase) {
  const size_t before = SearchPathFrom(0).size();
  ASSERT_GT(before, 0u);  // the standard library
  pyAddSearchPath("C:\\A;;c:\\a;D:\\B");
  pyAddSearchPath("d:\\b;;Папка;ПАПКА");
  EXPECT_EQ(SearchPathFrom(before), (std::vector<std::string>{"C:\\A", "D:\\B", "Папка"}));

  // The engine's own folders are there once each, and the standard library
  // imports from them.
  const std::vector<std::string> all = SearchPathFrom(0);
  EXPECT_EQ(std::set<std::string>(all.begin(), all.end()).size(), all.size());
  TPEContext context;
  EXPECT_EQ(context.EvalStringAsStr("__import__('textwrap').dedent('  x')"), "x");
}

TEST_F(PyEngine, TheEngineRunsIsolated) {
  TPEContext context;
  EXPECT_EQ(context.EvalStringAsVar("__import__('sys').flags.no_site"), Variant(1));
  EXPECT_EQ(context.EvalStringAsVar("__import__('sys').flags.ignore_environment"), Variant(1));
  EXPECT_EQ(context.EvalStringAsVar("'site' in __import__('sys').modules"), Variant(false));
  pyCreateEngine();  // a second start changes nothing
  EXPECT_TRUE(pyEngineExists());
}

TEST_F(PyEngine, ValuesAndTextCrossTheBorder) {
  TPEContext context(true);
  EXPECT_EQ(context.EvalStringAsVar("1+1"), Variant(2));
  EXPECT_EQ(context.EvalStringAsVar("2**40"), Variant(1LL << 40));
  EXPECT_EQ(context.EvalStringAsVar("0.5"), Variant(0.5));
  EXPECT_TRUE(context.EvalStringAsVar("None").IsNull());
  context.ExecString("Гость = 'Иванов'\r\nДлина = len(Гость)\r\n");
  EXPECT_EQ(context.EvalStringAsStr("Гость + ' Ё'"), "Иванов Ё");
  EXPECT_EQ(context.EvalStringAsVar("Длина"), Variant(6));
  // A character that 1251 cannot hold is refused, not mangled.
  EXPECT_THROW(context.EvalStringAsStr("'\\u4e2d'"), Exception);
  // The context's own dictionaries do not leak into __main__.
  TPEContext other;
  EXPECT_THROW(other.ExecString("Гость"), EPythonError);
}

TEST_F(PyEngine, OnlyDictionariesServeAsVariables) {
  TPEContext context;
  PyObject* list = PyList_New(0);
  for (bool local : {true, false}) {
    try {
      local ? context.SetLocalVars(list) : context.SetGlobalVars(list);
      ADD_FAILURE();
    } catch (const EError& e) {
      EXPECT_EQ(e.Message(), std::string("tPEContext: в свойство ") + (local ? "Local" : "Global") +
                                 "Vars допустимо устанавливать только словарь Python.");
    }
  }
  Py_DECREF(list);
  PyObject* dict = PyDict_New();
  context.SetGlobalVars(dict);
  context.SetLocalVars(dict);
  context.ExecString("x = 7");
  EXPECT_EQ(pyObjectToVariant(PyDict_GetItemString(dict, "x")), Variant(7));
  Py_DECREF(dict);
}

TEST_F(PyEngine, CompiledExpressionsAndDictionaryItems) {
  TPEContext context(true);
  context.ExecString("rate = 1500");
  PyObject* code = context.CompileString("rate * 2");
  EXPECT_EQ(context.Run_CodeAsVar(code), Variant(3000));
  context.ExecString("rate = 10");
  EXPECT_EQ(context.Run_CodeAsVar(code), Variant(20));
  Py_DECREF(code);
  EXPECT_THROW(context.CompileString("x = 1"), EPythonError);  // a statement

  PyObject* dict = context.GlobalVars();
  EXPECT_EQ(pyObjectToVariant(pyDictGetItemString(dict, "rate")), Variant(10));
  EXPECT_EQ(pyDictGetItemString(dict, "absent", true), nullptr);
  try {
    pyDictGetItemString(dict, "absent");
    FAIL();
  } catch (const EError& e) {
    EXPECT_EQ(e.Message(), "Ошибка получения объекта из словаря. Ключ: \"absent\".");
  }
  PyObject* list = PyList_New(0);
  try {
    pyDictSetItemString(list, "key", Py_None);
    FAIL();
  } catch (const EError& e) {
    EXPECT_EQ(e.Message(), "Ошибка добавления объекта в словарь. Ключ: \"key\".");
  }
  Py_DECREF(list);
  EXPECT_EQ(context.EvalStringAsVar("rate"), Variant(10));  // no error left pending

  TStringList lines;
  lines.Add("def double(x):");
  lines.Add("    return x * 2");
  context.ExecStrings(lines);
  lines.Clear();
  lines.Add("double(rate)");
  EXPECT_EQ(context.EvalStringsAsVar(lines), Variant(20));
}

TEST_F(PyEngine, NameErrorReachesUsWithHeaderAndTraceback) {
  TPEContext context;
  try {
    context.ExecString("def f():\n    return missing_name\nf()\n");
    FAIL();
  } catch (const EPythonError& e) {
    EXPECT_EQ(e.PythonClass(), "NameError");
    const std::string head = kHeader + "NameError: name 'missing_name' is not defined\r\n";
    ASSERT_EQ(e.Message().substr(0, head.size()), head);
    EXPECT_EQ(e.Message().substr(head.size()),
              "  File \"<string>\", line 3, in <module>\r\n"
              "  File \"<string>\", line 2, in f");
  }
  // The error was taken: the next run starts clean.
  EXPECT_EQ(context.EvalStringAsVar("3"), Variant(3));
}

TEST_F(PyEngine, ErrorsAreMatchedToTheirClass) {
  struct Case {
    const char* source;
    const char* pythonClass;
    const char* messageStart;
  } cases[] = {
      {"1/0", "ZeroDivisionError", "ZeroDivisionError: division by zero\r\n"},
      {"{}['k']", "KeyError", "KeyError: 'k'\r\n"},
      {"open('/nonexistent/folder/file')", "OSError", "FileNotFoundError: [Errno 2]"},
      {"raise IOError('disk')", "OSError", "OSError: disk\r\n"},
      {"raise StopIteration", "StopIteration", "StopIteration\r\n"},
      {"raise UnicodeDecodeError('utf-8', b'x', 0, 1, 'bad')", "UnicodeDecodeError",
       "UnicodeDecodeError: "},
      {"class Own(BaseException): pass\nraise Own('mine')", "", "Own: mine\r\n"},
      {"raise RuntimeError('Ошибка')", "RuntimeError", "RuntimeError: Ошибка\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    TPEContext context(true);
    try {
      context.ExecString(c.source);
      ADD_FAILURE();
    } catch (const EPythonError& e) {
      EXPECT_EQ(e.PythonClass(), c.pythonClass);
      const std::string start = kHeader + c.messageStart;
      EXPECT_EQ(e.Message().substr(0, start.size()), start);
      EXPECT_NE(e.Message().find("File \"<string>\", line"), std::string::npos);
    }
  }
}

TEST_F(PyEngine, SyntaxErrorsNameLineOffsetAndSource) {
  TPEContext context;
  try {
    context.ExecString("x = 1\ny = (2 +\n");
    FAIL();
  } catch (const EPythonError& e) {
    EXPECT_EQ(e.PythonClass(), "SyntaxError");
    EXPECT_EQ(e.Message(),
              kHeader + "SyntaxError: '(' was never closed (line 2, offset 5): 'y = (2 +'");
  }
}

TEST_F(PyEngine, HostErrorsBecomeRuntimeErrorsOnce) {
  pyRaiseException("Первая", nullptr);
  pyRaiseException("Вторая", nullptr);  // an error is pending: kept as it is
  try {
    pyRaiseError();
    FAIL();
  } catch (const EPythonError& e) {
    EXPECT_EQ(e.PythonClass(), "RuntimeError");
    EXPECT_EQ(e.Message(), kHeader + "RuntimeError: Первая");
  }
  const EError cause("причина");
  pyRaiseException("Текст", &cause);
  EXPECT_THROW(pyRaiseError(), EPythonError);
  EXPECT_THROW(pyRaiseError(), EPythonError);  // nothing pending
}

}  // namespace
