// The system report of the service menu over an engine database: the report
// written by the program itself started again (the built "kalo"), moved into
// "DATA_SYSTEM" and announced; a second run of the same minute replacing the
// first; an owner id with path parts still naming a file inside the folder; a
// folder that cannot be made; a cancel in the progress window ending a
// stand-in that would run for long, its temporary file deleted. The command
// line is logged; the progress window is drawn for a look.
#include "app/menus/system_info_menu.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <QTimer>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/sys/identity.h"
#include "core/sys/paths.h"
#include "dbui/settings/ks_settings.h"
#include "guestdomain/common/program_settings.h"
#include "platform/os/host.h"
#include "platform/os/process_info.h"
#include "platform/os/wall_clock.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/format.h"
#include "platform/widgets/stdctrls.h"
#include "tests/app/menus/menus_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/log_capture.h"
#include "tests/support/shown_messages.h"
#include "tests/support/window_shot.h"
#include "uiframework/forms/shell/progress_forms.h"

namespace {

namespace fs = std::filesystem;

// The program as it is built beside the tests.
std::string BuiltProgram() {
  return (fs::path(os::ProgramPath()).parent_path().parent_path() / "kalo").string();
}

class SystemInfoMenu : public MenusTest {
 protected:
  void SetUp() override {
    MenusTest::SetUp();
    savedStart_ = StartDirectory;
    StartDirectory = start_.path();
    WriteStringSettingToDB(db_.Connection(), kOwnerIdKey, "OWN-1");
    SystemReportProgram = BuiltProgram();
    menu_ = new TSystemInfoMenu(form_.get());
    LogIn(0);
  }
  void TearDown() override {
    SystemReportProgram.clear();
    StartDirectory = savedStart_;
    MenusTest::TearDown();
  }
  std::string Folder() const { return start_ / "DATA_SYSTEM"; }
  // The files of the report folder.
  std::vector<fs::path> Reports() const {
    std::vector<fs::path> files;
    if (fs::exists(Folder()))
      for (const auto& entry : fs::directory_iterator(Folder())) files.push_back(entry.path());
    return files;
  }
  std::string Temp(const std::string& Report) const {
    return AddBackSlash(GetLocalDir("TEMP")) + fs::path(Report).filename().string();
  }

  TempDir start_;
  std::string savedStart_;
  TSystemInfoMenu* menu_ = nullptr;
  // 15 March 2026, 09:30 UTC: both runs of a test fall in one minute.
  os::ManualWallClock clock_{int64_t{1773567000} * 1000000000};
  os::ScopedWallClock scopedClock_{&clock_};
};

TEST_F(SystemInfoMenu, TheProgramWritesTheReportAndASecondRunReplacesIt) {
  EXPECT_EQ(menu_->ReportFolder(), AddBackSlash(Folder()));
  EXPECT_TRUE(menu_->DoActionUpdate(kSystemInfoAction));
  LogCapture log;
  ShownMessages boxes;
  ASSERT_TRUE(menu_->DoActionExecute(kSystemInfoAction));
  EXPECT_EQ(boxes.texts,
            std::vector<std::string>{Format(_SSystemInfoDone, menu_->ReportFolder().c_str())});
  ASSERT_EQ(Reports().size(), 1u);
  const fs::path report = Reports()[0];
  EXPECT_EQ(report.string(), SystemReportFileName(menu_->ReportFolder(), "OWN-1", os::HostName()));
  const std::string text = testsupport::ReadFile(report.string());
  for (const char* part : {"[", "Qt: ", "MemTotal"})
    EXPECT_NE(text.find(part), std::string::npos) << part;
  EXPECT_FALSE(fs::exists(Temp(report.string())));
  EXPECT_EQ(log.Count(Format(_SSystemInfoCommandLine,
                             ("\"" + BuiltProgram() + "\" " + kSystemReportArgument + " \"" +
                              Temp(report.string()) + "\" \"" + start_.path() + "\"")
                                 .c_str())),
            1);
  EXPECT_EQ(log.Count("Сбор сведений о системе: Выполняется"), 1);

  // The same minute: the same name, the earlier report replaced.
  testsupport::WriteFile(report.string(), "earlier");
  boxes.texts.clear();
  menu_->DoActionExecute(kSystemInfoAction);
  ASSERT_EQ(Reports().size(), 1u);
  EXPECT_NE(testsupport::ReadFile(report.string()), "earlier");
  EXPECT_EQ(boxes.texts.size(), 1u);

  Send(kEvUserLoggedOut, db_.Connection());
  EXPECT_FALSE(menu_->DoActionUpdate(kSystemInfoAction));
}

// The owner id and the computer name are a database's setting and the
// system's: only their letters, digits, "_" and "-" name the file.
TEST_F(SystemInfoMenu, AnOwnerIdWithPathPartsStillNamesAFileInTheFolder) {
  EXPECT_EQ(SystemReportNamePart("../x/y"), "xy");
  EXPECT_EQ(SystemReportNamePart("Гостиница-1_a.b\\c"), "Гостиница-1_abc");
  WriteStringSettingToDB(db_.Connection(), kOwnerIdKey, "../x/y");
  ShownMessages boxes;
  menu_->DoActionExecute(kSystemInfoAction);
  ASSERT_EQ(Reports().size(), 1u);
  EXPECT_EQ(Reports()[0].parent_path().string(), Folder());
  EXPECT_EQ(Reports()[0].filename().string(), FormatDateTime("yyyymmddhhnn", Now()) + "_xy_" +
                                                  SystemReportNamePart(os::HostName()) + ".txt");
  EXPECT_FALSE(fs::exists(start_ / "x"));
}

TEST_F(SystemInfoMenu, AFolderThatCannotBeMadeIsNamedAndNothingRuns) {
  testsupport::WriteFile(Folder(), "a file where the folder belongs");
  SystemReportProgram = start_ / "never-started";
  ShownMessages boxes;
  LogCapture log;
  menu_->DoActionExecute(kSystemInfoAction);
  EXPECT_EQ(boxes.texts, std::vector<std::string>{
                             Format(_SSystemInfoFolderFailed, menu_->ReportFolder().c_str())});
  EXPECT_EQ(log.Count("Командная строка"), 0);
}

TEST_F(SystemInfoMenu, AProgramThatCannotStartIsNamed) {
  SystemReportProgram = start_ / "missing program";
  ShownMessages boxes;
  menu_->DoActionExecute(kSystemInfoAction);
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_EQ(boxes.texts[0].rfind("Не удаётся запустить сбор сведений о системе. Команда:\r\n\"", 0),
            0u)
      << boxes.texts[0];
  EXPECT_TRUE(Reports().empty());
}

// A stand-in that writes its pid into the temporary file and then waits
// for long: the cancel of the progress window ends it, its temporary file
// goes, nothing is reported but the log line.
TEST_F(SystemInfoMenu, ACancelEndsTheCollectorAndDeletesItsTemporaryFile) {
  const std::string script = start_ / "slow-collector";
  testsupport::WriteFile(script, "#!/bin/sh\necho $$ > \"$2\"\nexec sleep 60\n");
  fs::permissions(script, fs::perms::owner_all);
  SystemReportProgram = script;
  ShownMessages boxes;
  LogCapture log;
  const std::string temp =
      Temp(SystemReportFileName(menu_->ReportFolder(), "OWN-1", os::HostName()));
  std::string pid;
  bool shot = false;
  // Pressed once the collector has written its file.
  QTimer press;
  QObject::connect(&press, &QTimer::timeout, [&] {
    if (testsupport::ReadFile(temp).empty()) return;
    pid = testsupport::ReadFile(temp);
    for (int i = 0; i < Screen()->FormCount(); ++i) {
      if (auto* window = As<TFormProgress>(Screen()->Forms(i))) {
        if (!shot) WindowShot(window, "system_report_progress.png");
        shot = true;
        As<TButton>(window->Button_Cancel)->Click();
      }
    }
  });
  press.start(50);
  menu_->DoActionExecute(kSystemInfoAction);
  press.stop();
  EXPECT_TRUE(shot) << "the progress window was up";
  ASSERT_FALSE(pid.empty());
  EXPECT_NE(::kill(std::stoi(pid), 0), 0) << "the collector is gone";
  EXPECT_FALSE(fs::exists(temp));
  EXPECT_TRUE(Reports().empty());
  EXPECT_TRUE(boxes.texts.empty());
  EXPECT_EQ(log.Count(_SSystemInfoCancelled), 1);
}

}  // namespace
