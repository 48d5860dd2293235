// The downloader's command line, and the program itself run as a real
// process ("/D", "/S", and without a switch on a display of the test's
// own) from a folder of the test's own, with its "params.db" beside it,
// against a local HTTP source.
#include "downloader/start/downloader_start.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <set>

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
  // A database whose update date is 01.02.2019, made the parameters'
  // database folder; its folder.
  std::string UseDatabase() {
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
      WriteStringSettingToDB(db.Connection(), kDatabaseUpdateDateSetting, "01.02.2019 10:00:00");
      dbDir = db.Folder();
      fs::create_hard_link(db.Kst(), dbDir + "/kalo.kst");
    }
    WriteDownloaderParams(Program(), Format("http://127.0.0.1:%d", server_->port()), dbDir,
                          dir_ / "downloads");
    return dbDir;
  }
  std::string DownloadLog() const { return os::Utf8ToCp1251(ReadFile(Work(kDownloadLogFileName))); }
  std::string ProgramLog() const { return os::Utf8ToCp1251(ReadFile(Work("kalo-downloader.log"))); }

  walk::Window StartOnDisplay();
  std::string Shots() const { return dir_ / "shots"; }
  // Copies the pictures into the folder KALO_NOTES_PNG names, if any.
  void KeepShots(const std::vector<std::string>& Pngs);

  TempDir dir_;
  testsupport::ScopedInstallationSettings settings_{dir_.path()};
  std::unique_ptr<TransferServer> server_;
  // The display and the program of the window tests.
  std::unique_ptr<walk::XSession> x_;
  walk::Background program_;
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
  const std::string dbDir = UseDatabase();
  WriteFile(dir_ / "source/01kal.upd", "package");
  WriteFile(dir_ / "source/01kal.ini", "[PARAMETERS]\r\nupdate.date_time=01.03.2019 10:00:00\r\n");
  WriteFile(dir_ / "source/.listing", "01kal.ini\n01kal.upd\n");
  EXPECT_EQ(Run({"/D"}), 0);
  EXPECT_EQ(ReadFile(dir_ / "downloads/01kal.upd"), "package") << DownloadLog() << ProgramLog();
  EXPECT_EQ(ReadGlobalParam(dbDir, kGlobalDownloadedMaxDateTime), "01.03.2019 10:00:00");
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
// The program without a switch on a display of its own; its parameters
// window (an empty id when none came).
walk::Window DownloaderProgram::StartOnDisplay() {
  fs::create_directories(Shots());
  x_ = std::make_unique<walk::XSession>(Shots());
  if (!x_->Started()) {
    ADD_FAILURE() << x_->Failure();
    return {};
  }
  // On a display Qt talks to the session bus, whose library keeps a buffer
  // for the life of the process: the sanitized program's leak checker is
  // told so.
  WriteFile(dir_ / "leaks.supp", "leak:libdbus-1.so\n");
  fs::create_directories(dir_ / "run");
  fs::permissions(dir_ / "run", fs::perms::owner_all);
  const int out = open(Work("output").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  program_ = walk::Background({"env", "-C", dir_ / "work", "DISPLAY=" + x_->Display(),
                               "QT_QPA_PLATFORM=xcb", "XDG_RUNTIME_DIR=" + dir_ / "run",
                               "LSAN_OPTIONS=suppressions=" + dir_ / "leaks.supp", Program()},
                              out);
  close(out);
  const walk::Window window =
      x_->WaitFor([](const walk::Window& w) { return w.name == "Настройка параметров обновления"; },
                  kWindowMs, "no_setup_dialog");
  EXPECT_FALSE(window.id.empty()) << "the windows:\n" << x_->Seen() << ReadFile(Work("output"));
  return window;
}

void DownloaderProgram::KeepShots(const std::vector<std::string>& Pngs) {
  const char* notes = getenv("KALO_NOTES_PNG");
  if (notes == nullptr) return;
  fs::create_directories(notes);
  for (const std::string& png : Pngs)
    fs::copy_file(Shots() + "/" + png, std::string(notes) + "/" + png,
                  fs::copy_options::overwrite_existing);
}

// "Запустить немедленно": the middle of the second panel's button.
constexpr int kRunButtonX = 8 + 300 + 75;
constexpr int kRunButtonY = 70 + 37 + 12;

TEST_F(DownloaderProgram, WithoutASwitchTheParametersWindowRunsACheckAndItsCloseEndsTheProgram) {
  const walk::Window window = StartOnDisplay();
  ASSERT_FALSE(window.id.empty());
  walk::XSession& x = *x_;
  EXPECT_EQ(window.width, 472);
  x.Shot("setup_dialog_process.png");

  x.Keys(window, {});
  x.Click(window, kRunButtonX, kRunButtonY);
  const walk::Window box = x.WaitFor([&](const walk::Window& w) { return w.id != window.id; },
                                     kWindowMs, "no_check_box");
  ASSERT_FALSE(box.id.empty()) << "the windows:\n" << x.Seen() << DownloadLog();
  x.Shot("check_found_nothing.png");
  x.Keys(box, {"Return"});
  EXPECT_NE(DownloadLog().find(_SCheckFinished), std::string::npos) << DownloadLog();
  EXPECT_TRUE(fs::exists(dir_ / "requests.log")) << "the stored source was asked";

  x.Keys(window, {"alt+F4"});
  EXPECT_EQ(program_.WaitEnd(kWindowMs), 0) << "the windows:\n"
                                            << x.Seen() << ReadFile(Work("output"));
  KeepShots({"setup_dialog_process.png", "check_found_nothing.png"});
}

// A check from the window downloads in the download window, which goes when
// the check ends; without the publisher's key the offered installation only
// says that it is off.
TEST_F(DownloaderProgram, ACheckFromTheParametersWindowDownloadsInTheDownloadWindow) {
  UseDatabase();
  std::string package(1 << 20, 'p');
  WriteFile(dir_ / "source/01kal.upd", package);
  WriteFile(dir_ / "source/01kal.upd.slow", "");
  WriteFile(dir_ / "source/01kal.ini", "[PARAMETERS]\r\nupdate.date_time=01.03.2019 10:00:00\r\n");
  WriteFile(dir_ / "source/.listing", "01kal.ini\n01kal.upd\n");
  const walk::Window window = StartOnDisplay();
  ASSERT_FALSE(window.id.empty());
  walk::XSession& x = *x_;
  x.Keys(window, {});
  x.Click(window, kRunButtonX, kRunButtonY);
  // A box not answered yet.
  std::set<std::string> answered{window.id};
  const auto box = [&](const walk::Window& w) {
    return !answered.count(w.id) && w.name != "Загрузка обновлений";
  };
  // The download question; Return is its "Yes".
  const walk::Window question = x.WaitFor(box, kWindowMs, "no_download_question");
  ASSERT_FALSE(question.id.empty()) << "the windows:\n" << x.Seen() << DownloadLog();
  x.Keys(question, {"Return"});
  answered.insert(question.id);
  const walk::Window downloads =
      x.WaitFor([](const walk::Window& w) { return w.name == "Загрузка обновлений"; }, kWindowMs,
                "no_window");
  ASSERT_FALSE(downloads.id.empty()) << "the windows:\n" << x.Seen() << DownloadLog();
  EXPECT_EQ(downloads.width, 601);
  // While the source holds its answer back (1.5 s).
  walk::Sleep(800);
  x.Shot("download_form_process.png");
  // The installation question, then the box that says it is off.
  for (const char* name : {"no_install_question", "no_update_off_box"}) {
    const walk::Window next = x.WaitFor(box, kWindowMs, name);
    ASSERT_FALSE(next.id.empty()) << name << ", the windows:\n" << x.Seen() << DownloadLog();
    x.Keys(next, {"Return"});
    answered.insert(next.id);
  }
  for (int i = 0; i < 100 && DownloadLog().find(_SCheckFinished) == std::string::npos; ++i)
    walk::Sleep(100);
  EXPECT_EQ(ReadFile(dir_ / "downloads/01kal.upd"), package) << DownloadLog();
  EXPECT_NE(DownloadLog().find(_SAutoUpdateOff), std::string::npos) << DownloadLog();
  EXPECT_NE(DownloadLog().find(_SCheckFinished), std::string::npos) << DownloadLog();
  for (const walk::Window& w : x.Windows())
    EXPECT_NE(w.name, "Загрузка обновлений") << "the download window goes with its check";

  x.Keys(window, {"alt+F4"});
  EXPECT_EQ(program_.WaitEnd(kWindowMs), 0) << "the windows:\n"
                                            << x.Seen() << ReadFile(Work("output"));
  KeepShots({"download_form_process.png"});
}

}  // namespace
