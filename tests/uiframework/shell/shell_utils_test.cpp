// Option strings of file dialogs, program parameters, marker pairs, version
// comparison and the log size limit.
#include "uiframework/shell/shell_utils.h"

#include <gtest/gtest.h>

#include "core/options/options.h"
#include "platform/os/codepage.h"
#include "platform/rtl/logging.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"
#include "uiframework/shell/open_save_dialog.h"
#include "uiframework/shell/program_params.h"
#include "uiframework/shell/versions.h"

namespace {

class ProgramParams : public ::testing::Test {
 protected:
  void SetUp() override { SetProgramParamsFile(dir_ / "kalo.ini"); }
  void TearDown() override { SetProgramParamsFile(""); }
  TempDir dir_;
};

TEST_F(ProgramParams, OptionStringsApplyInOrder) {
  SetParamString("Выгрузка", "/srv/out");
  struct Case {
    const char *options, *title, *ext, *filter, *dir;
  };
  const Case cases[] = {
      {"-t \"Открыть файл\"", "Открыть файл", "", "", ""},
      {"--title=Сохранить", "Сохранить", "", "", ""},
      {"-e .wds -f \"Стол|*.wds\" -d /tmp", "", ".wds", "Стол|*.wds", "/tmp"},
      {"--ext=\".cnf\" --filter=\"Проектная конфигурация|*.cnf\" --dir=\"/home/a b\"", "", ".cnf",
       "Проектная конфигурация|*.cnf", "/home/a b"},
      {"-e .a --ext=.b -e.c", "", ".c", "", ""},
      {"--dir=/x -d /y --dir /z", "", "", "", "/z"},
      {"--dir=parm:Выгрузка", "", "", "", "/srv/out"},
      {"-dparm:Выгрузка -t T", "T", "", "", "/srv/out"},
      {"--dir=\"\" --ext=.x", "", ".x", "", ""},
      {"--dir= --title=\"\"", "", "", "", ""},
  };
  for (const Case& c : cases) {
    TOpenSaveDialog d;
    SetupOpenSaveDialog(d, c.options);
    EXPECT_EQ(d.Title, c.title) << c.options;
    EXPECT_EQ(d.DefaultExt, c.ext) << c.options;
    EXPECT_EQ(d.Filter, c.filter) << c.options;
    EXPECT_EQ(d.InitialDir, c.dir) << c.options;
  }
  EXPECT_EQ(SetupOpenSaveDialog(nullptr, "-t x"), nullptr);
  TOpenSaveDialog d;
  d.InitialDir = "/old";
  SetupOpenSaveDialog(d, "--dir=parm:Нет");
  EXPECT_EQ(d.InitialDir, "");
  EXPECT_THROW(SetupOpenSaveDialog(d, "--other=1"), EGetOptError);
  EXPECT_THROW(SetupOpenSaveDialog(d, "-t"), EGetOptError);
}

TEST_F(ProgramParams, ReadBackAndKeepOthers) {
  EXPECT_EQ(GetParamString("Имя", "нет"), "нет");
  EXPECT_EQ(GetParamInteger("Число", 7), 7);
  SetParamString("Имя", "значение = с пробелами");
  SetParamInteger("Число", -12);
  SetParamFloat("Доля", 0.25);
  SetParamInteger("Число", 40);  // rewritten in place
  EXPECT_EQ(GetParamString("имя", ""), "значение = с пробелами");
  EXPECT_EQ(GetParamInteger("Число", 0), 40);
  EXPECT_DOUBLE_EQ(GetParamFloat("Доля", 0), 0.25);
  EXPECT_EQ(GetParamInteger("Имя", 5), 5);  // no number: the default
}

TEST(ReplaceStrPairs, ReplacesPairByPairOverThePreviousResult) {
  EXPECT_EQ(ReplaceStrPairs("<a> and <b>", {"<a>", "1", "<b>"}), "1 and <b>");
  EXPECT_EQ(ReplaceStrPairs("abc", {"a", "b", "b", "c"}), "ccc");
  EXPECT_EQ(ReplaceStrPairs("aAa", {"a", "x"}), "xAx");
  EXPECT_EQ(ReplaceStrPairs("aaa", {"aa", "a"}), "aa");
  EXPECT_EQ(ReplaceStrPairs("abc", {"", "x"}), "abc");
  EXPECT_EQ(ReplaceStrPairs("abc", {}), "abc");
}

TEST(PrintDefaults, StartValues) {
  EXPECT_TRUE(FileOverridge);
  EXPECT_EQ(DefaultSizePage, 66);
  EXPECT_EQ(DefaultFormFeed, fdAfter);
}

TEST(CompareVersions, Table) {
  struct Case {
    const char *a, *b;
    int want;
  };
  const Case cases[] = {
      {"1.2.3", "1.2.10", -1},
      {"1.2.10", "1.2.3", 1},
      {"2.0", "1.9.9", -1},
      {"1.9.9", "2.0", 1},
      {"1.2.3 beta", "1.2.3", 0},
      {"1.2.3-rc1", "1.2.3", 0},
      {"1.2.4 beta", "1.2.3", 1},
      {"", "", 0},
      {"7", "7", 0},
      {"1.2", "1.2 x", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(CompareVersions(c.a, c.b), c.want) << c.a << " / " << c.b;
  try {
    CompareVersions("1.x", "1.0");
    FAIL();
  } catch (const EError& e) {
    EXPECT_STREQ(e.what(), "Некорректно задана версия: 1.x");
  }
  EXPECT_THROW(CompareVersions("1 beta.2", "1.2"), EError);  // a blank counts only in the last part
}

TEST(CompareVersionList, NoComponentInTheRelation) {
  Owned<TStringList> a(VersionsToList({"signer", "export"}, {"1.2", "3.0.1"}));
  Owned<TStringList> b(VersionsToList({"signer", "export"}, {"1.3", "3.0.1"}));
  EXPECT_FALSE(CompareVersionList(*a, *b, -1));  // signer is older
  EXPECT_TRUE(CompareVersionList(*a, *b, 1));
  Owned<TStringList> one(VersionsToList({"signer"}, {"1.2"}));
  EXPECT_TRUE(CompareVersionList(*one, *a, 1));  // fewer components: below
  EXPECT_FALSE(CompareVersionList(*one, *a, -1));
  EXPECT_FALSE(CompareVersionList(*one, *a, 0));  // the equal signer decides
  EXPECT_THROW(Owned<TStringList>(VersionsToList({"a", "a"}, {"1", "1"})), EStringListError);
}

TEST(LogSizeChecking, UnsetLimitPassesLinesOnAndNeverTrims) {
  LogCapture capture;
  InitLogSizeChecking();
  InitLogSizeChecking();  // once only: the wrapper does not wrap itself
  LogMessage("строка");
  EXPECT_EQ(LogSizeLimit(), 0u);
  DoneLogSizeChecking();
  LogMessage("после");
  EXPECT_EQ(capture.lines(), (std::vector<std::string>{"строка", "после"}));
}

// Started before any log, the watch hands its lines to standard error
// instead of dropping them.
TEST(LogSizeChecking, WithoutAProcedureBeforeItLinesGoToStandardError) {
  const TLoggingProc saved = SetLoggingProc(nullptr);
  InitLogSizeChecking();
  testing::internal::CaptureStderr();
  LogMessage("неверный пароль");
  const std::string err = testing::internal::GetCapturedStderr();
  DoneLogSizeChecking();
  SetLoggingProc(saved);
  EXPECT_EQ(err, os::Cp1251ToUtf8("неверный пароль") + "\n");
}

}  // namespace
