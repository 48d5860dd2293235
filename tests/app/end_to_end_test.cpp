// The front desk's export as a user runs it: the program started through
// its own entry on a fresh copy of the demo database with the stand-in
// export package beside it, the clerk logs in through the login dialog and
// runs the tool bar's export, which the program's start made available.

// clang-format off
// Python's headers before Qt's, whose "slots" they would clash with.
#include "tests/app/exchange/kalo_export_standin.h"
// clang-format on

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QImage>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "app/demo_database.h"
#include "app/workspace/kalo_tool_bar.h"
#include "dbui/datasets/mdb_connection.h"
#include "dbui/settings/ks_settings.h"
#include "descriptions/components/component_utils.h"
#include "guestdomain/common/program_settings.h"
#include "guestdomain/export/export_territory.h"
#include "guestdomain/forms/export_dates_dialog.h"
#include "platform/classes/actions.h"
#include "platform/os/process.h"
#include "tests/app/kalo_program_run.h"
#include "tests/support/temp_dir.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_text.h"

namespace {

namespace fs = std::filesystem;
using kalotest::MainForm;
using kalotest::ProgramRun;

// The exit code of the program run with the arguments (-1: not started).
int RunTool(const std::vector<std::string>& argv) {
  pid_t pid = 0;
  int code = -1;
  if (os::SpawnProcess(argv, os::SpawnOptions(), &pid) != 0) return -1;
  os::WaitProcess(pid, &code);
  return code;
}

void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  if (!fs::exists(folder)) return names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// The stand-in package's archive in Folder, zipped by the system's Python.
void WriteStandinPackage(const std::string& Folder) {
  fs::create_directories(Folder);
  WriteFile(Folder + "/init.py", exporttest::PackageInit("1.60.0"));
  // The hotel's own registration reports one object, so its archive is made.
  WriteFile(Folder + "/main.py", kalotest::kKaloPackageMain + R"(
_Unregistered = TMainExporter

class TMainExporter(_Unregistered):
    def __init__(self, params):
        params.setdefault('Hotel', 1)
        _Unregistered.__init__(self, params)
)");
  ASSERT_EQ(RunTool({"python3", "-c",
                     "import sys, zipfile\n"
                     "with zipfile.ZipFile(sys.argv[1] + '/ExportTerritory.zip', 'w') as z:\n"
                     "    z.write(sys.argv[1] + '/init.py', 'ExportTerritory/__init__.py')\n"
                     "    z.write(sys.argv[1] + '/main.py', 'ExportTerritory/main.py')\n",
                     Folder}),
            0);
}

class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("XDG_DATA_HOME", home_.path().c_str(), 1);
    global_PythonExportTerritoryProgramDir = home_ / "prog";
  }
  void TearDown() override {
    global_PythonExportTerritoryProgramDir.clear();
    unsetenv("XDG_DATA_HOME");
  }
  std::string DataRoot() const { return home_.path() + "/kalo"; }

  TempDir home_;
};

TEST_F(EndToEnd, TheClerksExportFromTheToolBarNamesTheMissingConfiguration) {
  WriteStandinPackage(home_ / "prog");
  std::string kst;
  {
    ProgramRun make;
    testing::internal::CaptureStdout();
    ASSERT_EQ(make.Start({kDemoDatabaseOption}), 0);
    kst = testing::internal::GetCapturedStdout();
    if (!kst.empty() && kst.back() == '\n') kst.pop_back();
  }

  ProgramRun run;
  bool exportEnabled = false;
  int waits = 0, hotelSends = 0;
  QImage window;
  run.steps = {
      [&] {
        TCustomForm* dialog = kalotest::LoginDialog();
        if (dialog == nullptr) return false;
        As<TEdit>(FindComponentByName(dialog, "Edit_Login", true))->SetText(kDefaultDemoClerkLogin);
        As<TEdit>(FindComponentByName(dialog, "Edit_Password", true))
            ->SetText(kDefaultDemoClerkPassword);
        kalotest::Press(dialog, "AcceptButton");
        return true;
      },
      // Logged in, the tool bar refreshed: the clerk presses "1. Экспорт".
      [&] {
        if (run.logIns == 0 || Screen()->ModalLevel() > 0 || !MainForm()->ToolBar()->Visible())
          return false;
        TAction* action = MainForm()->ToolBar()->ActionOf("Export");
        // Guards a hang, not a speed: the export is reported disabled below.
        if (!action->Enabled() && ++waits < 2000) return false;
        exportEnabled = action->Enabled();
        WriteStringSettingToDB(MainForm()->DBC(), kOwnerIdKey, "OWN");
        if (exportEnabled) action->Execute();
        return true;
      },
      [&] {
        if (Screen()->ModalLevel() > 0) return false;
        Owned<TDataSet> sends(SelectByReqStr(As<TMeridDB_Connection>(MainForm()->DBC()), "PROTOCOL",
                                             GetSelectStr("ТипВыгруз", slEqual, 1)));
        hotelSends = sends->RecordCount();
        MainForm()->SetBounds(0, 0, 1280, 720);
        Application()->ProcessMessages();
        window = MainForm()->Widget()->grab().toImage();
        MainForm()->Close();
        return true;
      },
  };
  EXPECT_EQ(run.Start({kst}), 0);

  std::string boxes;
  for (const std::string& b : run.boxes) boxes += b + "\n";
  std::string dialogs;
  for (const std::string& d : run.dialogs) dialogs += d + "\n";
  EXPECT_EQ(run.failures, std::vector<std::string>{});
  EXPECT_EQ(run.logIns, 1);
  EXPECT_TRUE(exportEnabled) << boxes;
  // Without a company id the hotel registers itself: no period is asked.
  EXPECT_EQ(dialogs.find(kExportDatesCaption), std::string::npos) << dialogs;
  // The demo hotel's configuration lacks the choices the state system needs
  // (its periods have their defaults): the clerk is told which, and nothing
  // is sent.
  ASSERT_GE(run.boxes.size(), 3u);
  EXPECT_EQ(run.boxes[2],
            ("Необходимо заполнить поля проектной конфигурации:\r\nПодразделение МВД\r\n"
             "Организация\r\nОтветственное лицо от организации/Физ. лицо\r\nРежим формирования "
             "посылки\r\nРежим выгрузки"))
      << boxes;
  EXPECT_EQ(hotelSends, 0);
  EXPECT_TRUE(Names(DataRoot() + "/EXP_SAVE").empty());

  ASSERT_FALSE(window.isNull());
  TempDir out;
  std::cout << "main window: " << out / "main_window_after_export.png"
            << "\n";
  EXPECT_TRUE(window.save(QString::fromStdString(out / "main_window_after_export.png")));
}

}  // namespace
