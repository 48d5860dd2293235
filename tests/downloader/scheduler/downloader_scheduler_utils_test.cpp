// The hourly task in a crontab of the test's own: a stand-in crontab program
// (the setting KALO_CRONTAB) keeps the table in a file of the test's folder,
// so the machine's real table is never read or written.
#include "downloader/scheduler/downloader_scheduler_utils.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <regex>

#include "platform/os/codepage.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/format.h"
#include "tests/downloader/stand_in_crontab.h"
#include "tests/support/file_bytes.h"
#include "tests/support/shown_messages.h"
#include "tests/support/temp_dir.h"

namespace {

using testsupport::ReadFile;
using testsupport::WriteFile;

class DownloaderTask : public ::testing::Test {
 protected:
  std::string Table() const { return ReadFile(dir_ / "table"); }
  std::string Program() const { return dir_ / "bin/kalo-downloader"; }

  TempDir dir_;
  StandInCrontab crontab_{dir_.path()};
};

TEST_F(DownloaderTask, RegisteringAddsOneEntryAndKeepsEveryOtherLine) {
  const std::string others =
      "# the user's own\nMAILTO=\"\"\n*/5 * * * * /usr/bin/backup --quiet\n\n";
  WriteFile(dir_ / "table", others);
  ShownMessages shown;
  RegisterDownloaderTask(Program());
  RegisterDownloaderTask(Program());
  const std::string table = Table();
  ASSERT_EQ(table.compare(0, others.size(), others), 0) << table;
  const std::regex entry(
      os::Cp1251ToUtf8(
          "# kalo-task: KaloUpdateDownloader - автоматическое скачивание обновлений\n") +
      "([0-9]|[1-5][0-9]) \\* \\* \\* \\* cd '" + dir_ / "bin/" + "' && '" + Program() + "' /D\n");
  EXPECT_TRUE(std::regex_match(table.substr(others.size()), entry)) << table;
  EXPECT_EQ(shown.texts, (std::vector<std::string>{std::string(_STaskRegistered),
                                                   std::string(_STaskRegistered)}));
}

TEST_F(DownloaderTask, AnEmptyTableAndOneWithoutAFinalNewlineTakeTheEntry) {
  for (const std::string& before : {std::string(), std::string("@reboot /bin/true")}) {
    if (before.empty())
      std::remove((dir_ / "table").c_str());
    else
      WriteFile(dir_ / "table", before);
    ShownMessages shown;
    RegisterDownloaderTask(Program());
    const std::string table = Table();
    EXPECT_EQ(table.compare(0, before.size(), before), 0) << table;
    EXPECT_EQ(table.find("# kalo-task: "), before.empty() ? 0 : before.size() + 1) << table;
    DeleteDownloaderTask(kDownloaderTaskName);
    EXPECT_EQ(Table(), before.empty() ? "" : before + "\n") << "the last line gains its newline";
  }
}

TEST_F(DownloaderTask, TheOldPerUserTaskIsRemovedAndNamesAreSanitized) {
  EXPECT_EQ(SanitizeTaskName("a\"b*c/d:e<f>g?h\\i|j"), "a_b_c_d_e_f_g_h_i_j");
  const std::string old = "# kalo-task: " + os::Cp1251ToUtf8(SanitizeTaskName(OldUserTaskName())) +
                          "\n0 * * * * '/old/kalo-downloader' /D\n";
  WriteFile(dir_ / "table", "1 2 * * * /bin/true\n" + old);
  ShownMessages shown;
  RegisterDownloaderTask(Program());
  EXPECT_EQ(Table().find("/old/"), std::string::npos) << Table();
  EXPECT_EQ(Table().rfind("1 2 * * * /bin/true\n", 0), 0u);
  EXPECT_EQ(shown.texts.size(), 1u) << "the old task is ours, not a foreign one";
}

TEST_F(DownloaderTask, AnotherEntryStartingAProgramOfTheSameNameIsReported) {
  struct Case {
    std::string line;
    std::string named;
  } cases[] = {
      {"# kalo-task: Старая задача\n15 * * * * \"/opt/old/KALO-DOWNLOADER\" /D\n", "Старая задача"},
      {"0 * * * * cd /opt && ./kalo-downloader /D\n", "0 * * * * cd /opt && ./kalo-downloader /D"},
  };
  for (const Case& c : cases) {
    WriteFile(dir_ / "table", os::Cp1251ToUtf8(c.line));
    ShownMessages shown;
    RegisterDownloaderTask(Program());
    ASSERT_EQ(shown.texts.size(), 2u) << c.line;
    EXPECT_EQ(shown.texts[1], Format(_SForeignTaskFound, c.named.c_str()));
  }
  WriteFile(dir_ / "table", "0 * * * * /usr/bin/kalo-downloader-helper /D\n");
  ShownMessages shown;
  EXPECT_FALSE(WarnForeignTask(Program()));
  EXPECT_TRUE(shown.texts.empty());
}

TEST_F(DownloaderTask, AMissingSchedulerIsReportedAndAFailingOneRaises) {
  setenv("KALO_CRONTAB", (dir_ / "no-such-crontab").c_str(), 1);
  ShownMessages shown;
  try {
    RegisterDownloaderTask(Program());
    ADD_FAILURE() << "registered without a scheduler";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), _SSchedulerMissing);
  }
  WriteFile(dir_ / "failing", "#!/bin/sh\nexit 3\n");
  chmod((dir_ / "failing").c_str(), 0755);
  setenv("KALO_CRONTAB", (dir_ / "failing").c_str(), 1);
  EXPECT_THROW(RegisterDownloaderTask(Program()), Exception);
  EXPECT_TRUE(shown.texts.empty()) << "no success reported";
}

}  // namespace
