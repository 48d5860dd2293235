// The formula help list, the call text of an entry and the import block of
// a report's common code.
#include "uiframework/reports/rwf_help.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "core/bus/bus.h"
#include "descriptions/python/py_engine.h"
#include "platform/os/codepage.h"
#include "tests/support/error_text.h"
#include "tests/support/temp_dir.h"

namespace {

std::vector<std::string> Entries(const tHelpCollection& List) {
  std::vector<std::string> out;
  for (int i = 0; i < List.Count(); ++i) out.push_back(List.Entry(i));
  return out;
}

TEST(RwfHelp, BuiltInEntriesInOrder) {
  std::unique_ptr<tHelpCollection> list(CreateHelpRWF());
  const std::vector<std::string> expected = {
      "+          | сложение|+",
      "-          | вычитание|-",
      "*          | умножение|*",
      "/          | деление|/",
      "abs()      | модуль|abs()",
      "min(,)     | минимум|min(,)",
      "max(,)     | максимум|max(,)",
      "round()    | округление|round()",
      "sdiv(\"\",\"\") | вычисление с проверкой|sdiv(\"\",\"\")",
      "int()      | целая часть|int()",
      "==         | равно|==",
      "<          | меньше|<",
      ">          | больше|>",
      "<>         | не равно|<>",
      "<=         | меньше или равно|<=",
      ">=         | больше или равно|>=",
      "and        | и|and",
      "not        | не|not",
      "or         | или|or",
      "mod(,)     | остаток от деления|mod(,)",
      "case(,,)   | выбор|case(,,)",
      "nodevalue(n, f) | возвращает значение поля f из узла отчета n|nodevalue(\"\",\"\")",
      "bindata_as_file(n) | возвращает путь к файлу с сохраненными бинарными данными из узла "
      "отчета n|bindata_as_file(\"\")",
  };
  EXPECT_EQ(Entries(*list), expected);
}

// A handler of the creation event appends after the built-in entries.
struct Appender {
  void hnd(TComEvent& Event) {
    static_cast<TEvent_CreateHelpRWF*>(Event.Data)->List->Append("f() | своя|f()|mymod");
  }
};

TEST(RwfHelp, HandlersAppendAndPythonModulesPublishEntries) {
  Appender appender;
  const TComEventHandler handler = TComEventHandler::Bind<&Appender::hnd>(&appender);
  InstallAppEventHandler(kEvCreateHelpRWF, handler);
  std::unique_ptr<tHelpCollection> list(CreateHelpRWF());
  RemoveAppEventHandler(kEvCreateHelpRWF, handler);
  ASSERT_EQ(list->Count(), 24);
  EXPECT_EQ(list->Entry(23), "f() | своя|f()|mymod");

  TempDir dir;
  // Two and five parts are skipped, blank lines too; four parts kept as is.
  std::ofstream(dir / "helpmod.py")
      << "rwfhelp = 'a|b\\n  \\n one | two | three | helpmod \\n1|2|3|4|5\\nx|y|z'\n";
  std::ofstream(dir / "brokenmod.py") << "raise ValueError('no')\n";
  pyCreateEngine();
  pyAddSearchPath(dir.path());
  tHelpCollection loaded;
  LoadHelpInfo(&loaded, "helpmod");
  LoadHelpInfo(&loaded, "brokenmod");
  LoadHelpInfo(&loaded, "no_such_module_here");
  EXPECT_EQ(Entries(loaded), (std::vector<std::string>{" one | two | three | helpmod ", "x|y|z"}));
  EXPECT_EQ(ErrorText([] { LoadHelpInfo(nullptr, "helpmod"); }),
            "LoadHelpInfo: Не задан объект списка справочных функций.");
}

TEST(RwfHelp, TemplateOfCall) {
  EXPECT_EQ(ExtractTemplateOfCall("f | d |  calc(1)  | mymod "), "mymod.calc(1)");
  EXPECT_EQ(ExtractTemplateOfCall("f | d |  calc(1)  "), "calc(1)");
  EXPECT_EQ(ExtractTemplateOfCall("f | d |  calc(1)  |  "), "calc(1)");
}

TEST(RwfHelp, ImportHeaderBytes) {
  const std::string& header = ImportBlockHeader();
  EXPECT_EQ(header.size(), 207u);
  EXPECT_EQ(header, os::AnsiToOem("# Этот блок сформирован автоматически для обеспечения "
                                  "работоспособности\r\n# функций Python, использованных в "
                                  "формулах отчёта. Его изменение может\r\n# привести к "
                                  "невозможности вызова этих функций.\r\n# <IMPORT>\r\n"));
  // "# Э" in 866: 0x9D is Э; "ё" of "отчёта" is 0xF1.
  EXPECT_EQ(header.substr(0, 3), std::string("# \x9D"));
  EXPECT_NE(header.find("\xE7\xF1\xE2"), std::string::npos);  // "чёт"
  EXPECT_EQ(std::string(kImportBlockEnd).size(), 13u);
}

TEST(RwfHelp, InsertModuleName) {
  const std::string& h = ImportBlockHeader();
  const std::string end = kImportBlockEnd;
  std::string code;
  InsertModuleName(code, "f|d|t|");  // no module: unchanged
  EXPECT_EQ(code, "");
  InsertModuleName(code, "f|d|t| mod1 ");
  EXPECT_EQ(code, h + "import mod1\r\n" + end);
  InsertModuleName(code, "g|d|t|mod1");
  EXPECT_EQ(code, h + "import mod1\r\n" + end);
  InsertModuleName(code, "g|d|t|mod2");
  EXPECT_EQ(code, h + "import mod1\r\nimport mod2\r\n" + end);

  // A block in the middle moves to the beginning; a longer module name of
  // the same beginning already counts as importing the shorter one.
  std::string middle = "x = 1\r\n" + h + "import mymodule_ext\r\n" + end + "y = 2\r\n";
  InsertModuleName(middle, "f|d|t|mymodule");
  EXPECT_EQ(middle, h + "import mymodule_ext\r\n" + end + "x = 1\r\ny = 2\r\n");
  // A header without its end line is no block: a new one goes in front.
  std::string open = h + "import a\r\n";
  InsertModuleName(open, "f|d|t|b");
  EXPECT_EQ(open, h + "import b\r\n" + end + h + "import a\r\n");
}

}  // namespace
