// The parameters window driven through its buttons: the check against a
// local HTTP source, the hourly task in a crontab of the test's own (a
// stand-in crontab program), the uninstaller as a stand-in script of the
// database folder.
#include "downloader/windows/setup_dialog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "app/update/global_install_parameters.h"
#include "app/update/unc_path.h"
#include "core/sys/identity.h"
#include "descriptions/components/component_utils.h"
#include "downloader/check/update_texts.h"
#include "downloader/params/params_utils.h"
#include "downloader/scheduler/downloader_scheduler_utils.h"
#include "platform/os/codepage.h"
#include "platform/rtl/format.h"
#include "platform/widgets/stdctrls.h"
#include "tests/downloader/stand_in_crontab.h"
#include "tests/downloader/transfer_server.h"
#include "tests/support/deadline.h"
#include "tests/support/file_bytes.h"
#include "tests/support/modal_script.h"
#include "tests/support/publisher_key.h"
#include "tests/support/shown_messages.h"
#include "tests/support/temp_dir.h"
#include "tests/support/window_shot.h"
#include "uiframework/shell/app_shutdown.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::WriteFile;

int shutdowns = 0;

class SetupDialog : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { StartWidgets(); }
  SetupDialog() {
    for (const char* folder : {"bin", "db", "start", "source", "downloads"})
      fs::create_directories(dir_ / folder);
    savedStart_ = StartDirectory;
    StartDirectory = dir_ / "start";
    settings_.Write("");
    shutdowns = 0;
    savedShutdown_ = SetForceAppShutdownProc([](TCustomConnection*) { ++shutdowns; });
    form_ = MakeOwned<TSetupDialogForm>(nullptr);
    form_->ProgramFile = dir_ / "bin/kalo-downloader";
    form_->DatabaseDir = dir_ / "db";
    form_->DestinationDir = dir_ / "downloads";
  }
  ~SetupDialog() override {
    form_.reset();
    SetForceAppShutdownProc(savedShutdown_);
    StartDirectory = savedStart_;
  }

  // The source holds one file that is no update.
  std::string Url() {
    WriteFile(dir_ / "source/.listing", "readme.txt\n");
    WriteFile(dir_ / "source/readme.txt", "no updates");
    if (!server_)
      server_ = std::make_unique<TransferServer>(
          std::vector<std::string>{"http", dir_ / "source", dir_ / "requests.log"});
    return Format("http://127.0.0.1:%d", server_->port());
  }
  void Click(const char* Button) {
    As<TButton>(FindComponentByName(form_.get(), Button, true))->Click();
  }
  std::string DownloadLog() const {
    return os::Utf8ToCp1251(ReadFile(dir_ / "start/download.log"));
  }

  TempDir dir_;
  testsupport::ScopedInstallationSettings settings_{dir_.path()};
  std::string savedStart_;
  TForceAppShutdownProc savedShutdown_ = nullptr;
  std::unique_ptr<TransferServer> server_;
  Owned<TSetupDialogForm> form_;
};

TEST_F(SetupDialog, TheWindowShowsItsFourPanelsWithTheirButtons) {
  EXPECT_EQ(form_->Caption(), "Настройка параметров обновления");
  EXPECT_EQ(form_->ClientWidth(), 472);
  EXPECT_EQ(form_->ClientHeight(), 300);
  const struct {
    const char* name;
    const char* caption;
  } buttons[] = {{"ButtonParams", "Указать параметры..."},
                 {"ButtonRun", "Запустить немедленно"},
                 {"ButtonAddTask", "Запустить автопроверку"},
                 {"ButtonUninstall", "Деинсталлировать"}};
  for (const auto& b : buttons) {
    auto* button = As<TButton>(FindComponentByName(form_.get(), b.name, true));
    ASSERT_NE(button, nullptr) << b.name;
    EXPECT_EQ(button->Caption(), b.caption);
  }
  form_->Show();
  WindowShot(form_.get(), "setup_dialog.png");
}

TEST_F(SetupDialog, CheckParametersWarnsOfTheLastMissingParameter) {
  const struct {
    bool url, db, dst;
    const char* warning;
  } cases[] = {
      {true, true, true, nullptr},
      {false, true, true, _SUrlMissing},
      {false, false, true, _SDatabaseDirMissing},
      {true, false, true, _SDatabaseDirMissing},
      {false, false, false, _SDestinationDirMissing},
      {true, true, false, _SDestinationDirMissing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Format("%d%d%d", c.url, c.db, c.dst));
    form_->SourceUrl = c.url ? "http://127.0.0.1:1" : "";
    form_->DatabaseDir = c.db ? dir_ / "db" : "";
    form_->DestinationDir = c.dst ? dir_ / "downloads" : "";
    ShownMessages shown;
    EXPECT_EQ(form_->CheckParameters(), c.warning != nullptr);
    EXPECT_EQ(shown.texts,
              c.warning ? std::vector<std::string>{c.warning} : std::vector<std::string>{});
  }
}

TEST_F(SetupDialog, TheRunButtonChecksTheSourceAndSaysNothingWasFound) {
  form_->SourceUrl = Url();
  {
    // Without a database folder nothing is asked of the source.
    const std::string dbDir = form_->DatabaseDir;
    form_->DatabaseDir = "";
    ShownMessages shown;
    Click("ButtonRun");
    EXPECT_EQ(shown.texts, std::vector<std::string>{_SDatabaseDirMissing});
    EXPECT_FALSE(fs::exists(dir_ / "requests.log"));
    form_->DatabaseDir = dbDir;
  }
  ShownMessages shown;
  Click("ButtonRun");
  EXPECT_EQ(shown.texts, std::vector<std::string>{_SCheckFoundNothing}) << DownloadLog();
  EXPECT_NE(DownloadLog().find(_SCheckFinished), std::string::npos) << DownloadLog();
  EXPECT_EQ(ReadGlobalParam(dir_ / "db", kGlobalUpdaterId),
            ReadLocalParam(form_->ProgramFile, kParamUpdaterId));
}

TEST_F(SetupDialog, TheRunButtonLeavesADatabaseOfAnotherDownloaderAlone) {
  form_->SourceUrl = Url();
  WriteGlobalParam(dir_ / "db", kGlobalUpdaterId, "{00000000-0000-0000-0000-000000000001}");
  WriteGlobalParam(dir_ / "db", kGlobalUpdaterHome, "RECEPTION-2");
  ShownMessages shown;
  Click("ButtonRun");
  EXPECT_EQ(shown.texts,
            std::vector<std::string>{Format(_SDownloaderInstalledElsewhere, "RECEPTION-2")});
  EXPECT_FALSE(fs::exists(dir_ / "requests.log"));
}

TEST_F(SetupDialog, TheTaskButtonChecksAtOnceAndRegistersTheHourlyTask) {
  StandInCrontab crontab(dir_.path());
  form_->SourceUrl = Url();
  ShownMessages shown;
  Click("ButtonAddTask");
  EXPECT_EQ(shown.texts, std::vector<std::string>{_STaskRegistered}) << "no \"found nothing\"";
  EXPECT_NE(DownloadLog().find(_SCheckFinished), std::string::npos) << DownloadLog();
  EXPECT_NE(ReadFile(dir_ / "table").find(form_->ProgramFile), std::string::npos)
      << ReadFile(dir_ / "table");
}

TEST_F(SetupDialog, AMissingUninstallerIsNamedAndNothingIsWritten) {
  const std::string uninstaller = dir_ / "db/EXE/downloader_uninstaller.exe";
  try {
    form_->UninstallDownloader(form_->DatabaseDir);
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), _SUninstallerMissing + uninstaller);
  }
  EXPECT_FALSE(fs::exists(dir_ / (std::string("start/") + kUninstallParamsFile)));
  EXPECT_EQ(shutdowns, 0);
}

TEST_F(SetupDialog, TheUninstallButtonStartsTheUninstallerAndEndsTheProgram) {
  fs::create_directories(dir_ / "db/EXE");
  const std::string uninstaller = dir_ / "db/EXE/downloader_uninstaller.exe";
  WriteFile(uninstaller,
            "#!/bin/sh\npwd > called.tmp\necho \"$@\" >> called.tmp\n"
            "mv called.tmp called\n");
  chmod(uninstaller.c_str(), 0755);
  Click("ButtonUninstall");
  EXPECT_EQ(shutdowns, 1);
  const std::string ini = (fs::canonical(dir_ / "start") / kUninstallParamsFile).string();
  EXPECT_EQ(ReadFile(ini), "[PARAMETERS]\r\ndownloader_dir=" + dir_ / "bin/" + "\r\n");
  const std::string called = dir_ / "start/called";
  for (int i = 0; i < 500 && !fs::exists(called); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(ReadFile(called), fs::canonical(dir_ / "start").string() + "\n/AUTO " + ini + "\n");
}

TEST_F(SetupDialog, TheParametersDialogAcceptsOnlyFilledPathsAndStoresThemTrimmed) {
  form_->SourceUrl = "";
  form_->DatabaseDir = "";
  form_->DestinationDir = "";
  form_->Proxy.UseIEProxy = true;
  WriteProxyParams(form_->ProgramFile, form_->Proxy);
  form_->Proxy.ProxyPassword = "secret";
  const auto edit = [](TCustomForm* f, const char* name) {
    return As<TEdit>(FindComponentByName(f, name, true));
  };
  std::vector<std::string> refused;
  bool stayedOpen = true;
  ShownMessages shown;
  ModalScript script({[&](TCustomForm* dialog) {
    EXPECT_EQ(dialog->Caption(), kDownloadsParamsCaption);
    EXPECT_EQ(edit(dialog, "EditProxyPassword")->PasswordChar(), '*');
    EXPECT_EQ(edit(dialog, "EditProxyPassword")->Text(), "secret");
    auto* ok = As<TButton>(FindComponentByName(dialog, "AcceptButton", true));
    // Each of the three paths is needed; blanks count as empty.
    const std::pair<const char*, const char*> fills[] = {{"EditURL", " http://127.0.0.1:1/ "},
                                                         {"EditDBDir", "  "},
                                                         {"EditDBDir", " /srv/kalo "},
                                                         {"EditDstDir", " /srv/updates\t"}};
    for (const auto& [name, text] : fills) {
      ok->Click();
      refused.push_back(std::to_string(shown.texts.size()));
      stayedOpen = stayedOpen && dialog->ModalResult() == mrNone;
      edit(dialog, name)->SetText(text);
    }
    edit(dialog, "EditProxyAddress")->SetText(" proxy.local ");
    edit(dialog, "EditProxyPort")->SetText("3128");
    edit(dialog, "EditProxyLogin")->SetText("clerk");
    WindowShot(dialog, "params_dialog.png");
    ok->Click();
  }});
  Deadline deadline;
  form_->Show();
  form_->EditParameters();
  ASSERT_FALSE(deadline.Expired());
  EXPECT_EQ(script.Done(), 1u);
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(refused, (std::vector<std::string>{"1", "2", "3", "4"}));
  EXPECT_EQ(shown.texts, std::vector<std::string>(4, _SParamsMissing));
  EXPECT_EQ(form_->SourceUrl, "http://127.0.0.1:1/");
  EXPECT_EQ(form_->DatabaseDir, "/srv/kalo");
  EXPECT_EQ(form_->DestinationDir, "/srv/updates");
  std::string url, db, dst;
  ReadDownloaderParams(form_->ProgramFile, url, db, dst);
  EXPECT_EQ(url, "http://127.0.0.1:1/");
  EXPECT_EQ(db, ExpandUNCFileName("/srv/kalo"));
  EXPECT_EQ(dst, "/srv/updates");
  const ProxyParams proxy = ReadProxyParams(form_->ProgramFile);
  EXPECT_TRUE(proxy.UseIEProxy) << "kept as it was";
  EXPECT_EQ(proxy.ProxyAddress, "proxy.local");
  EXPECT_EQ(proxy.ProxyPort, "3128");
  EXPECT_EQ(proxy.ProxyLogin, "clerk");
  EXPECT_EQ(proxy.ProxyPassword, "secret");
}

TEST_F(SetupDialog, ACancelledParametersDialogChangesNothing) {
  ModalScript script({[](TCustomForm* dialog) {
    As<TEdit>(FindComponentByName(dialog, "EditURL", true))->SetText("http://elsewhere/");
    As<TButton>(FindComponentByName(dialog, "CancelButton", true))->Click();
  }});
  Deadline deadline;
  form_->EditParameters();
  ASSERT_FALSE(deadline.Expired());
  EXPECT_EQ(form_->SourceUrl, "");
  EXPECT_FALSE(fs::exists(dir_ / (std::string("bin/") + kParamsDbFileName)));
}

}  // namespace
