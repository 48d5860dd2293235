// The built program walked as a user walks it, on a display of the test's
// own with a window manager, driven only by X input: `kalo --demo-database`
// makes the demo in a fresh data folder and `kalo <file>` opens it, as
// `make run` does; the login dialog comes up by itself, the clerk types the
// login and password, the boxes that follow are read and answered, the
// main window shows the hotel in its caption, and closing it asks once and
// ends the program. Pictures of each step are
// kept in the test's folder (and in KALO_KEEP_PNG when set).
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/demo_database.h"
#include "platform/os/process_info.h"
#include "tests/app/walk/x_session.h"
#include "tests/support/temp_dir.h"

namespace {

using walk::Window;

std::string KaloPath() {
  return (std::filesystem::path(os::ProgramPath()).parent_path().parent_path() / "kalo").string();
}

constexpr char kLoginCaption[] = "Ввод пароля";
// Generous for a sanitized build on a loaded machine; a hang still ends.
constexpr int kStartMs = 90000;
constexpr int kStepMs = 45000;

class KaloWalk : public ::testing::Test {
 protected:
  void SetUp() override {
    mkdir((home_ / "run").c_str(), 0700);
    // On a display Qt talks to the session bus, whose library keeps a
    // buffer for the life of the process: the sanitized program's leak
    // checker is told so.
    std::ofstream(home_ / "leaks.supp") << "leak:libdbus-1.so\n";
    environment_ = {"HOME=" + home_.path(), "XDG_DATA_HOME=" + home_ / "data",
                    "XDG_RUNTIME_DIR=" + home_ / "run", "QT_QPA_PLATFORM=xcb",
                    "LSAN_OPTIONS=suppressions=" + home_ / "leaks.supp"};
  }
  void TearDown() override {
    if (const char* keep = getenv("KALO_KEEP_PNG")) {
      for (const auto& entry : std::filesystem::directory_iterator(out_.path()))
        if (entry.path().extension() == ".png")
          std::filesystem::copy_file(entry.path(),
                                     std::filesystem::path(keep) / entry.path().filename(),
                                     std::filesystem::copy_options::overwrite_existing);
    }
  }

  // The program with the display and the fresh data folder, its output
  // into "kalo-<n>.log" of the test's folder.
  walk::Background Start(walk::XSession& X, const std::vector<std::string>& Args) {
    const std::string log = out_ / ("kalo-" + std::to_string(++starts_) + ".log");
    const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    std::vector<std::string> argv{KaloPath()};
    argv.insert(argv.end(), Args.begin(), Args.end());
    walk::Background program(X.Env(argv, environment_), fd);
    close(fd);
    return program;
  }

  TempDir home_;
  TempDir out_;
  std::vector<std::string> environment_;
  int starts_ = 0;
};

TEST_F(KaloWalk, TheClerkLogsInOnAFreshDataFolderWorksAndClosesTheProgram) {
  walk::XSession x(out_.path());
  ASSERT_TRUE(x.Started()) << x.Failure();

  // The demo, as `make run` makes it.
  const walk::Output demo =
      walk::RunFor(x.Env({KaloPath(), "--demo-database"}, environment_), kStartMs);
  ASSERT_EQ(demo.code, 0) << demo.text;
  std::string kst = demo.text.substr(0, demo.text.find('\n'));
  ASSERT_EQ(kst, home_ / "data/kalo/demo/" + kDemoKstName) << demo.text;

  // The login dialog comes up by itself over the main window.
  walk::Background program = Start(x, {kst});
  const Window login = x.WaitFor([](const Window& w) { return w.name == kLoginCaption; }, kStartMs,
                                 "no_login_dialog");
  ASSERT_FALSE(login.id.empty()) << "no login dialog; the windows:\n" << x.Seen();
  Window main;
  for (const Window& w : x.Windows())
    if (w.id != login.id && w.name.rfind(KALO_PROJECT_NAME, 0) == 0) main = w;
  ASSERT_FALSE(main.id.empty()) << "no main window behind the login; the windows:\n" << x.Seen();
  x.Shot("login_dialog.png");

  // The login box is the upper edit, right of its label.
  x.Keys(login, {});
  x.Click(login, login.width * 2 / 3, login.height / 5);
  x.Type(kDefaultDemoClerkLogin);
  x.Keys(login, {"Tab"});
  x.Type(kDefaultDemoClerkPassword);
  x.Keys(login, {"Return"});

  // Every window that comes up after the login is read, pictured and
  // answered with Enter, until the main window names the hotel and stays
  // alone for a moment.
  std::vector<std::string> boxes;
  const auto deadline = walk::Clock::now() + std::chrono::milliseconds(kStepMs);
  int quiet = 0;
  std::string caption;
  while (walk::Clock::now() < deadline && quiet < 8) {
    ASSERT_TRUE(program.Running()) << "the program ended; the boxes:\n"
                                   << ::testing::PrintToString(boxes);
    bool other = false;
    for (const Window& w : x.Windows()) {
      if (w.id == main.id) {
        caption = w.name;
        continue;
      }
      other = true;
      boxes.push_back(w.name);
      x.Shot("after_login_" + std::to_string(boxes.size()) + ".png");
      x.Keys(w, {"Return"});
      walk::Sleep(300);
      break;
    }
    quiet = !other && caption.find(kDemoCompanyName) != std::string::npos ? quiet + 1 : 0;
    walk::Sleep(250);
  }
  ASSERT_EQ(quiet, 8) << "the main window did not settle; its caption \"" << caption
                      << "\", the windows:\n"
                      << x.Seen() << "the boxes: " << ::testing::PrintToString(boxes);
  const QImage window = x.Shot("main_window.png");
  ASSERT_FALSE(window.isNull());
  EXPECT_GT(main.width, 500);
  EXPECT_GT(main.height, 300);
  // No login refusal and no start failure among what came up.
  for (const std::string& box : boxes) {
    EXPECT_EQ(box.find(kLoginCaption), std::string::npos) << "the login came again";
  }
  // The greeting and the demo's unsent registrations, nothing more.
  EXPECT_EQ(boxes.size(), 2u) << ::testing::PrintToString(boxes);

  // The end of the day: the window's close asks once, Enter answers Yes,
  // and the program ends by itself.
  x.Keys(main, {"alt+F4"});
  const Window question =
      x.WaitFor([&](const Window& w) { return w.id != main.id && w.name == KALO_PROJECT_NAME; },
                kStepMs, "no_close_question");
  ASSERT_FALSE(question.id.empty()) << "no close question; the windows:\n" << x.Seen();
  x.Shot("close_question.png");
  x.Keys(question, {"Return"});
  EXPECT_EQ(program.WaitEnd(kStepMs), 0) << "the windows:\n" << x.Seen();
}

}  // namespace
