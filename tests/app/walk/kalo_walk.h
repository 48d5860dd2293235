// The harness of the walks: the built program started as its own process
// on a display of the test's own (x_session.h), the login, the boxes
// answered, the close, and the text read back from the screen's pictures by
// the OCR engine the program uses. Places in the program's windows are
// taken from the windows' own origins, where the layouts put them.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <QImage>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/demo_database.h"
#include "ocr/tess_dll.h"
#include "ocr/tesseract_ocr.h"
#include "platform/os/process_info.h"
#include "tests/app/walk/x_session.h"
#include "tests/support/temp_dir.h"

namespace walk {

inline std::string KaloPath() {
  return (std::filesystem::path(os::ProgramPath()).parent_path().parent_path() / "kalo").string();
}

inline constexpr char kLoginCaption[] = "Ввод пароля";
// Generous for a sanitized build on a loaded machine; a hang still ends.
inline constexpr int kStartMs = 90000;
inline constexpr int kStepMs = 45000;

// Places in the program's windows, from the window's own origin: the tool
// bar lies under the main window's menu bar where its layout puts its
// controls, the card's fields where the card's layout puts them.
struct Spot {
  int x, y;
};
inline constexpr int kMenuBarHeight = 24;
inline constexpr Spot kAddRegistryButton{87, kMenuBarHeight + 32};
inline constexpr Spot kRegistryAllLabel{185, kMenuBarHeight + 32};
// The tool bar's first group, where the registrations' counts are.
inline constexpr int kToolBarInputWidth = 340, kToolBarHeight = 118;
inline constexpr char kNewRegistryCard[] = "Регистрации ИГ: добавление";
inline constexpr Spot kCardRoom{333, 83};
inline constexpr Spot kCardPersonSearch{141, 123};
inline constexpr Spot kCardDocumentSearch{190, 184};
inline constexpr Spot kCardMigrationSeries{73, 268};
inline constexpr Spot kCardMigrationNumber{177, 268};
// "Сохранить" stands at the card's bottom right corner, wherever the card's
// size puts it: this far from the right and the bottom edge.
inline constexpr Spot kCardSaveFromCorner{36, 12};
inline constexpr char kDocumentChooser[] = "Документы";

// The text the OCR engine reads in Area of Picture, drawn three times as
// large (the engine reads screen type better so), saved as Png; one line of
// words a line.
inline std::string Read(const QImage& Picture, const QRect& Area, const std::string& Png) {
  const QImage part = Picture.copy(Area).scaled(Area.width() * 3, Area.height() * 3,
                                                Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  part.save(QString::fromStdString(Png));
  try {
    TRecognizer recognizer(Png, "rus+eng");
    return recognizer.GetAllWords();
  } catch (const std::exception& e) {
    return std::string("(no recognition: ") + e.what() + ")";
  }
}

// The text of Area of the window's own picture; the parts read are saved as
// Png in the test's folder.
inline std::string ReadWindow(const XSession& X, const Window& W, const QRect& Area,
                              const std::string& Png) {
  const QImage picture = X.Read(W.id);
  if (picture.isNull()) return "(no picture of the window)";
  return Read(picture, Area, X.Folder() + "/" + Png);
}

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
  Background Start(XSession& X, const std::vector<std::string>& Args,
                   const std::vector<std::string>& Environment) {
    const std::string log = out_ / ("kalo-" + std::to_string(++starts_) + ".log");
    const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    std::vector<std::string> argv{KaloPath()};
    argv.insert(argv.end(), Args.begin(), Args.end());
    Background program(X.Env(argv, Environment), fd);
    close(fd);
    return program;
  }

  // The demo database made in the fresh data folder, as `make run` makes
  // it; its description file.
  std::string MakeDemo(const XSession& x) {
    const Output demo = RunFor(x.Env({KaloPath(), "--demo-database"}, environment_), kStartMs);
    EXPECT_EQ(demo.code, 0) << demo.text;
    const std::string kst = demo.text.substr(0, demo.text.find('\n'));
    EXPECT_EQ(kst, home_ / "data/kalo/demo/" + kDemoKstName) << demo.text;
    return kst;
  }

  // Waits for the login dialog over the main window, logs in as Login, and
  // reads, pictures (Prefix + "after_login_<n>.png") and answers with Enter
  // every window that comes up, until the main window names the hotel and
  // stays alone for a moment; the main window and the boxes' names.
  void LogIn(XSession& x, Background& program, const std::string& Prefix, const char* Login,
             const char* Password, Window* Main, std::vector<std::string>* Boxes) {
    // A box of the program's own in place of the login (a refused opening)
    // ends the wait at once.
    const Window login = x.WaitFor(
        [](const Window& w) { return w.name == kLoginCaption || w.name == KALO_PROJECT_NAME; },
        kStartMs, Prefix + "no_login_dialog");
    ASSERT_FALSE(login.id.empty()) << "no login dialog; the windows:\n" << x.Seen();
    if (login.name != kLoginCaption) {
      x.Shot(Prefix + "box_before_login.png");
      FAIL() << "a box before the login: "
             << ReadWindow(x, login, QRect(0, 0, login.width, login.height),
                           Prefix + "box_before_login_text.png");
    }
    Window& main = *Main;
    for (const Window& w : x.Windows())
      if (w.id != login.id && w.name.rfind(KALO_PROJECT_NAME, 0) == 0) main = w;
    ASSERT_FALSE(main.id.empty()) << "no main window behind the login; the windows:\n" << x.Seen();
    x.Shot(Prefix + "login_dialog.png");

    // The login box is the upper edit, right of its label.
    x.Keys(login, {});
    x.Click(login, login.width * 2 / 3, login.height / 5);
    x.Type(Login);
    x.Keys(login, {"Tab"});
    x.Type(Password);
    x.Keys(login, {"Return"});

    std::vector<std::string>& boxes = *Boxes;
    const auto deadline = Clock::now() + std::chrono::milliseconds(kStepMs);
    int quiet = 0;
    std::string caption;
    while (Clock::now() < deadline && quiet < 8) {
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
        x.Shot(Prefix + "after_login_" + std::to_string(boxes.size()) + ".png");
        x.Keys(w, {"Return"});
        Sleep(300);
        break;
      }
      quiet = !other && caption.find(kDemoCompanyName) != std::string::npos ? quiet + 1 : 0;
      Sleep(250);
    }
    ASSERT_EQ(quiet, 8) << "the main window did not settle; its caption \"" << caption
                        << "\", the windows:\n"
                        << x.Seen() << "the boxes: " << ::testing::PrintToString(boxes);
    // No login refusal among what came up.
    for (const std::string& box : boxes)
      EXPECT_EQ(box.find(kLoginCaption), std::string::npos) << "the login came again";
  }

  // The demo made (MakeDemo; its description file into Kst), the program
  // started on it and the clerk logged in (LogIn, its pictures beginning
  // with Prefix).
  void StartAsTheClerk(XSession& x, const std::string& Prefix, std::string* Kst,
                       Background* Program, Window* Main, std::vector<std::string>* Boxes) {
    *Kst = MakeDemo(x);
    if (HasFailure()) return;
    // The login dialog comes up by itself over the main window.
    *Program = Start(x, {*Kst}, environment_);
    LogIn(x, *Program, Prefix, kDefaultDemoClerkLogin, kDefaultDemoClerkPassword, Main, Boxes);
  }

  // Alt+F4 on the main window: the close question comes once, Enter
  // answers Yes and the program ends by itself with 0.
  void Close(XSession& x, const Window& main, Background& program, const std::string& Prefix) {
    x.Keys(main, {"alt+F4"});
    const Window question =
        x.WaitFor([&](const Window& w) { return w.id != main.id && w.name == KALO_PROJECT_NAME; },
                  kStepMs, Prefix + "no_close_question");
    ASSERT_FALSE(question.id.empty()) << "no close question; the windows:\n" << x.Seen();
    x.Shot(Prefix + "close_question.png");
    x.Keys(question, {"Return"});
    EXPECT_EQ(program.WaitEnd(kStepMs), 0) << "the windows:\n" << x.Seen();
  }

  TempDir home_;
  TempDir out_;
  std::vector<std::string> environment_;
  int starts_ = 0;
};

// Reads Area of the window until its text holds Text and Also, at most
// kStepMs; the last text read.
// The caption of the registrations' list on its tab, as read off the screen.
inline constexpr char kRegistryListTab[] = "Регистрации ИГ\n";

inline std::string WaitForText(const XSession& X, const Window& W, const QRect& Area,
                               const std::string& Text, const std::string& Png,
                               const std::string& Also = "") {
  const auto deadline = Clock::now() + std::chrono::milliseconds(kStepMs);
  std::string text;
  do {
    text = ReadWindow(X, W, Area, Png);
    if (text.find(Text) != std::string::npos && text.find(Also) != std::string::npos) return text;
    Sleep(300);
  } while (Clock::now() < deadline);
  return text;
}

// The engine's mode for scattered text (a dialog's labels and boxes, a
// list's rows), past the modes the binding names.
inline constexpr int kSparseText = 11;

// Text (1251) with the Cyrillic letters that look like Latin ones written
// as those: the engine, reading both alphabets, takes either.
inline std::string LatinLookalikes(std::string Text) {
  static const std::string cyrillic = "АВЕКМНОРСТХаеорсух", latin = "ABEKMHOPCTXaeopcyx";
  for (char& c : Text)
    if (const size_t at = cyrillic.find(c); at != std::string::npos) c = latin[at];
  return Text;
}

// Where Text stands in Area of the window, in the window's own pixels, as
// the OCR engine reads the area in Mode (drawn three times as large and
// saved as Png); empty when it is not read there.
inline QRect FindText(const XSession& X, const Window& W, const QRect& Area,
                      const std::string& Text, const std::string& Png, int Mode = PSM_SINGLE_LINE) {
  const QImage picture = X.Read(W.id);
  if (picture.isNull()) return QRect();
  constexpr int kScale = 3;
  const QImage part = picture.copy(Area)
                          .scaled(Area.width() * kScale, Area.height() * kScale,
                                  Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                          .convertToFormat(QImage::Format_Grayscale8);
  const std::string file = X.Folder() + "/" + Png;
  part.save(QString::fromStdString(file));
  TGrayPicture grey{part.width(), part.height(), 0, {}};
  for (int y = 0; y < part.height(); ++y)
    grey.Pixels.insert(grey.Pixels.end(), part.constScanLine(y),
                       part.constScanLine(y) + part.width());
  std::vector<TOcrSymbol> symbols;
  try {
    TRecognizer recognizer(file, "rus+eng");
    symbols = recognizer.GetPictureSymbols(grey, Mode);
  } catch (const std::exception&) {
    return QRect();
  }
  // The symbols' readings one after another, and the symbol of each byte.
  std::string line;
  std::vector<size_t> owner;
  for (size_t i = 0; i < symbols.size(); ++i) {
    line += symbols[i].Choices.front().first;
    owner.resize(line.size(), i);
  }
  const size_t at = LatinLookalikes(line).find(LatinLookalikes(Text));
  if (at == std::string::npos || Text.empty()) return QRect();
  const TOcrSymbol& first = symbols[owner[at]];
  const TOcrSymbol& last = symbols[owner[at + Text.size() - 1]];
  return QRect(QPoint(Area.left() + first.Left / kScale, Area.top() + first.Top / kScale),
               QPoint(Area.left() + last.Right / kScale, Area.top() + last.Bottom / kScale));
}

// The main window's status bar, whose third panel names the station.
inline QRect StatusBar(const Window& Main) {
  constexpr int kStatusBarHeight = 26;
  return QRect(0, Main.height - kStatusBarHeight, Main.width / 2, kStatusBarHeight);
}

// Until only Main is left of the program's windows (Pending, a card or a
// dialog, closed), at most kStepMs: each other box that comes up is left
// DrawnMs to draw, pictured on the screen (Prefix + "<n>.png"; Check gets
// it), read and answered with Enter. Whether only Main is left; the boxes
// as "name: text".
inline bool AnswerUntilClosed(
    const XSession& x, const Window& Main, const Window& Pending, const std::string& Prefix,
    int DrawnMs, std::vector<std::string>* Boxes,
    const std::function<void(const Window&, const QImage&, const std::string&)>& Check = {}) {
  // Each wait is bounded; reading a box is the walk's time.
  auto deadline = Clock::now() + std::chrono::milliseconds(kStepMs);
  while (Clock::now() < deadline) {
    bool alone = true;
    for (const Window& w : x.Windows()) {
      if (w.id == Main.id) continue;
      alone = false;
      if (w.id == Pending.id) continue;
      Sleep(DrawnMs);
      const std::string png = Prefix + std::to_string(Boxes->size() + 1) + ".png";
      const QImage screen = x.Shot(png);
      if (Check) Check(w, screen, png);
      Boxes->push_back(w.name + ": " +
                       ReadWindow(x, w, QRect(0, 0, w.width, w.height), "text_" + png));
      x.Keys(w, {"Return"});
      Sleep(500);
      deadline = Clock::now() + std::chrono::milliseconds(kStepMs);
      break;
    }
    if (alone && x.Alone(Main.id)) return true;
    Sleep(250);
  }
  return false;
}

}  // namespace walk
