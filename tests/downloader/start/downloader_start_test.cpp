// The downloader's command line, and the program itself run as a real
// process ("/D", "/S", and without a switch on a display of the test's
// own) from a folder of the test's own, with its "params.db" beside it,
// against a local HTTP source.
#include "downloader/start/downloader_start.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "app/update/global_install_parameters.h"
#include "app/update/update_analysis.h"
#include "dbui/settings/ks_settings.h"
#include "downloader/check/download_log.h"
#include "downloader/check/update_texts.h"
#include "downloader/params/params_utils.h"
#include "downloader/scheduler/downloader_scheduler_utils.h"
#include "downloader/windows/setup_dialog.h"
#include "kalo_test_paths.h"
#include "platform/os/codepage.h"
#include "platform/os/process.h"
#include "platform/rtl/format.h"
#include "tests/app/walk/x_session.h"
#include "tests/descriptions/schema/kst_test_util.h"
#include "tests/downloader/transfer_server.h"
#include "tests/support/engine_connection.h"
#include "tests/support/file_bytes.h"
#include "tests/support/publisher_key.h"
#include "tests/support/settings_schema.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::WriteFile;

TEST(DownloaderCommandLine, TheFirstSwitchIsFoldedTheSecondTakenExactly) {
  using M = TDownloaderMode;
  struct Case {
    std::vector<std::string> args;
    M mode;
    bool debug;
  } cases[] = {
      {{}, M::kInteractive, false},
      {{"/S"}, M::kRegisterTask, false},
      {{"/s"}, M::kRegisterTask, false},
      {{"/S", "/D"}, M::kRegisterTask, false},
      {{"/d"}, M::kUnattended, false},
      {{"/D", "/debug"}, M::kUnattended, true},
      {{"/D", "/DEBUG"}, M::kUnattended, false},
      {{"/debug"}, M::kInteractive, true},
      {{"/DEBUG"}, M::kInteractive, true},
      {{"/X", "/debug"}, M::kInteractive, false},
  };
  for (const Case& c : cases) {
    const TDownloaderCommand command = ParseDownloaderCommandLine(c.args);
    SCOPED_TRACE(c.args.empty() ? "" : c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
    EXPECT_EQ(command.Mode, c.mode);
    EXPECT_EQ(command.Debug, c.debug);
  }
}

TEST(DownloaderCommandLine, ALoggedExceptionIsOneBoundedLine) {
  EXPECT_EQ(LoggedExceptionText("\x03Ошибка\x03 сети"), "Ошибка сети");
  EXPECT_EQ(LoggedExceptionText(std::string(3000, 'x')).size(), kLoggedExceptionTextLimit);
}

class DownloaderProgram : public ::testing::Test {
 protected:
  DownloaderProgram() {
    for (const char* folder : {"bin", "db", "work", "source", "downloads", "data"})
      fs::create_directories(dir_ / folder);
    // The station's configuration of the program goes to the test's folder.
    setenv("XDG_DATA_HOME", (dir_ / "data").c_str(), 1);
    // The program finds "params.db" beside its own file.
    std::error_code linkFailed;
    fs::create_hard_link(KALO_DOWNLOADER_PROGRAM, Program(), linkFailed);
    if (linkFailed) fs::copy_file(KALO_DOWNLOADER_PROGRAM, Program());
    WriteFile(dir_ / "source/.listing", "readme.txt\n");
    WriteFile(dir_ / "source/readme.txt", "no updates");
    server_ = std::make_unique<TransferServer>(
        std::vector<std::string>{"http", dir_ / "source", dir_ / "requests.log"});
    WriteDownloaderParams(Program(), Format("http://127.0.0.1:%d", server_->port()), DbDir(),
                          dir_ / "downloads");
    // The program inherits the settings that allow its local plain source.
    settings_.Write("");
  }

  ~DownloaderProgram() override { unsetenv("XDG_DATA_HOME"); }

  std::string Program() const { return dir_ / "bin/kalo-downloader"; }
  std::string DbDir() const { return dir_ / "db"; }
  std::string Work(const std::string& name) const { return dir_ / ("work/" + name); }

  // Runs the program in the work folder; its exit code, its error output.
  int Run(const std::vector<std::string>& args, std::string* errors = nullptr) {
    std::vector<std::string> argv{Program()};
    argv.insert(argv.end(), args.begin(), args.end());
    const int err = open(Work("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    os::SpawnOptions options;
    options.workDir = dir_ / "work";
    options.stderrFd = err;
    pid_t pid = -1;
    int code = -1;
    EXPECT_EQ(os::SpawnProcess(argv, options, &pid), 0);
    close(err);
    EXPECT_EQ(os::WaitProcess(pid, &code), 0);
    if (errors != nullptr) *errors = os::Utf8ToCp1251(ReadFile(Work("stderr")));
    return code;
  }
  std::string DownloadLog() const { return os::Utf8ToCp1251(ReadFile(Work(kDownloadLogFileName))); }
  std::string ProgramLog() const { return os::Utf8ToCp1251(ReadFile(Work("kalo-downloader.log"))); }

  TempDir dir_;
  testsupport::ScopedInstallationSettings settings_{dir_.path()};
  std::unique_ptr<TransferServer> server_;
};

TEST_F(DownloaderProgram, AnUnattendedRunChecksTheSourceAndRecordsItInGlobalsDb) {
  EXPECT_EQ(Run({"/d"}), 0);
  const std::string log = DownloadLog();
  for (const char* entry : {_SCheckBegun, _SCycleStart, _SNothingToInstall, _SCheckFinished})
    EXPECT_NE(log.find(entry), std::string::npos) << entry << "\n" << log;
  EXPECT_EQ(log.find(_SListingFound), std::string::npos) << "no debug entries without /debug";
  EXPECT_NE(ReadGlobalParam(DbDir(), kGlobalSuccessCheckDateTime), "");
  EXPECT_EQ(ReadGlobalParam(DbDir(), kGlobalUpdaterId), ReadLocalParam(Program(), kParamUpdaterId));

  EXPECT_EQ(Run({"/D", "/debug"}), 0);
  EXPECT_NE(DownloadLog().find(std::string(_SListingFound) + "readme.txt"), std::string::npos);
}

// The program opens the database to compare the update's date with its own.
TEST_F(DownloaderProgram, AnUnattendedRunDownloadsAnUpdateNewerThanTheDatabase) {
  std::string dbDir;
  {
    // The run opens the database in a process of its own, where the
    // duplicate control's box about a missing dictionary would wait for
    // nobody.
    EngineConnection db(
        dir_ / "station",
        [](TSchemaDef* d) {
          DescribeSettingsTable(d);
          ksttest::AddDuplicateRuleDemoTables(d);
        },
        "ST1");
    WriteStringSettingToDB(db.Connection(), kDatabaseUpdateDateSetting, "01.02.2026 10:00:00");
    dbDir = db.Folder();
    fs::create_hard_link(db.Kst(), dbDir + "/kalo.kst");
  }
  WriteDownloaderParams(Program(), Format("http://127.0.0.1:%d", server_->port()), dbDir,
                        dir_ / "downloads");
  WriteFile(dir_ / "source/01kal.upd", "package");
  WriteFile(dir_ / "source/01kal.ini", "[PARAMETERS]\r\nupdate.date_time=01.03.2026 10:00:00\r\n");
  WriteFile(dir_ / "source/.listing", "01kal.ini\n01kal.upd\n");
  EXPECT_EQ(Run({"/D"}), 0);
  EXPECT_EQ(ReadFile(dir_ / "downloads/01kal.upd"), "package") << DownloadLog() << ProgramLog();
  EXPECT_EQ(ReadGlobalParam(dbDir, kGlobalDownloadedMaxDateTime), "01.03.2026 10:00:00");
}

TEST_F(DownloaderProgram, ADatabaseOfAnotherDownloaderIsLeftAlone) {
  WriteGlobalParam(DbDir(), kGlobalUpdaterId, "{00000000-0000-0000-0000-000000000001}");
  WriteGlobalParam(DbDir(), kGlobalUpdaterHome, "RECEPTION-2");
  EXPECT_EQ(Run({"/D"}), 0);
  EXPECT_FALSE(fs::exists(Work(kDownloadLogFileName)));
  EXPECT_FALSE(fs::exists(dir_ / "requests.log")) << "the source is not contacted";
  EXPECT_NE(ProgramLog().find(Format(_SDownloaderInstalledElsewhere, "RECEPTION-2")),
            std::string::npos)
      << ProgramLog();
}

TEST_F(DownloaderProgram, AnErrorOfTheUnattendedRunGoesToTheProgramLog) {
  // Another check holds the download log.
  TDownloadLog other(Work(kDownloadLogFileName));
  EXPECT_EQ(Run({"/D"}), 0);
  EXPECT_NE(ProgramLog().find(kDownloadLogFileName), std::string::npos) << ProgramLog();
}

TEST_F(DownloaderProgram, TaskRegistrationWithoutASchedulerEndsWithItsError) {
  setenv("KALO_CRONTAB", (dir_ / "no-such-crontab").c_str(), 1);
  std::string errors;
  EXPECT_EQ(Run({"/S", "/D"}, &errors), 0);
  unsetenv("KALO_CRONTAB");
  EXPECT_NE(errors.find(_SSchedulerMissing), std::string::npos) << errors;
  EXPECT_NE(ProgramLog().find(_SSchedulerMissing), std::string::npos);
  EXPECT_FALSE(fs::exists(Work(kDownloadLogFileName))) << "registration only";
}

// Generous for a sanitized build on a loaded machine; a hang still ends.
constexpr int kWindowMs = 60000;

// The window is driven as a user does: the run button checks the stored
// source (so the window has the stored parameters), the box that says
// nothing was found is answered, and closing the window ends the program.
TEST_F(DownloaderProgram, WithoutASwitchTheParametersWindowRunsACheckAndItsCloseEndsTheProgram) {
  const std::string shots = dir_ / "shots";
  fs::create_directories(shots);
  walk::XSession x(shots);
  ASSERT_TRUE(x.Started()) << x.Failure();
  // On a display Qt talks to the session bus, whose library keeps a buffer
  // for the life of the process: the sanitized program's leak checker is
  // told so.
  WriteFile(dir_ / "leaks.supp", "leak:libdbus-1.so\n");
  fs::create_directories(dir_ / "run");
  fs::permissions(dir_ / "run", fs::perms::owner_all);
  const int out = open(Work("output").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  walk::Background program({"env", "-C", dir_ / "work", "DISPLAY=" + x.Display(),
                            "QT_QPA_PLATFORM=xcb", "XDG_RUNTIME_DIR=" + dir_ / "run",
                            "LSAN_OPTIONS=suppressions=" + dir_ / "leaks.supp", Program()},
                           out);
  close(out);
  const auto named = [](const std::string& name) {
    return [name](const walk::Window& w) { return w.name == name; };
  };
  const walk::Window window =
      x.WaitFor(named("Настройка параметров обновления"), kWindowMs, "no_setup_dialog");
  ASSERT_FALSE(window.id.empty()) << "the windows:\n" << x.Seen() << ReadFile(Work("output"));
  EXPECT_EQ(window.width, 472);
  x.Shot("setup_dialog_process.png");

  // "Запустить немедленно": the middle of the second panel's button.
  x.Keys(window, {});
  x.Click(window, 8 + 300 + 75, 70 + 37 + 12);
  const walk::Window box = x.WaitFor([&](const walk::Window& w) { return w.id != window.id; },
                                     kWindowMs, "no_check_box");
  ASSERT_FALSE(box.id.empty()) << "the windows:\n" << x.Seen() << DownloadLog();
  x.Shot("check_found_nothing.png");
  x.Keys(box, {"Return"});
  EXPECT_NE(DownloadLog().find(_SCheckFinished), std::string::npos) << DownloadLog();
  EXPECT_TRUE(fs::exists(dir_ / "requests.log")) << "the stored source was asked";

  x.Keys(window, {"alt+F4"});
  EXPECT_EQ(program.WaitEnd(kWindowMs), 0) << "the windows:\n"
                                           << x.Seen() << ReadFile(Work("output"));
  if (const char* notes = getenv("KALO_NOTES_PNG")) {
    fs::create_directories(notes);
    for (const char* png : {"setup_dialog_process.png", "check_found_nothing.png"})
      fs::copy_file(shots + "/" + png, std::string(notes) + "/" + png,
                    fs::copy_options::overwrite_existing);
  }
}

}  // namespace
