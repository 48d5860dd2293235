// The built program walked as a user walks it, on a display of the test's
// own with a window manager, driven only by X input: `kalo --demo-database`
// makes the demo in a fresh data folder and `kalo <file>` opens it, as
// `make run` does; the login dialog comes up by itself, the clerk types the
// login and password, the boxes that follow are read and answered, the
// main window shows the hotel in its caption; the clerk opens the list of
// registrations from the tool bar, registers a foreign guest of the demo
// (an existing person and passport, chosen in the card) and sees the new
// row in the list and the tool bar's count go up; closing the window asks
// once and ends the program; then a second station, a program with a data
// folder of its own, opens the same database, where the administrator gives
// it a station name of its own in "Параметры работы с БД" (reached through
// the menu), and started again under that name it shows the new
// registration in its tool bar and list. What the screen shows is read
// back from its pictures by the OCR engine the program uses. Pictures of
// each step are
// kept in the test's folder (and in KALO_KEEP_PNG when set).
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/demo_database.h"
#include "ocr/tess_dll.h"
#include "ocr/tesseract_ocr.h"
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

// Places in the program's windows, from the window's own origin: the tool
// bar lies under the main window's menu bar where its layout puts its
// controls, the card's fields where the card's layout puts them.
struct Spot {
  int x, y;
};
constexpr int kMenuBarHeight = 24;
constexpr Spot kAddRegistryButton{87, kMenuBarHeight + 32};
constexpr Spot kRegistryAllLabel{185, kMenuBarHeight + 32};
// The tool bar's first group, where the registrations' counts are.
constexpr int kToolBarInputWidth = 340, kToolBarHeight = 118;
constexpr char kNewRegistryCard[] = "Регистрации ИГ: добавление";
constexpr Spot kCardRoom{333, 83};
constexpr Spot kCardPersonSearch{141, 123};
constexpr Spot kCardDocumentSearch{190, 184};
constexpr Spot kCardMigrationSeries{73, 268};
constexpr Spot kCardMigrationNumber{177, 268};
// "Сохранить" stands at the card's bottom right corner, wherever the card's
// size puts it: this far from the right and the bottom edge.
constexpr Spot kCardSaveFromCorner{36, 12};
constexpr char kDocumentChooser[] = "Документы";

// The text the OCR engine reads in Area of Picture, drawn three times as
// large (the engine reads screen type better so), saved as Png; one line of
// words a line.
std::string Read(const QImage& Picture, const QRect& Area, const std::string& Png) {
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
std::string ReadWindow(const walk::XSession& X, const Window& W, const QRect& Area,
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
  walk::Background Start(walk::XSession& X, const std::vector<std::string>& Args,
                         const std::vector<std::string>& Environment) {
    const std::string log = out_ / ("kalo-" + std::to_string(++starts_) + ".log");
    const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    std::vector<std::string> argv{KaloPath()};
    argv.insert(argv.end(), Args.begin(), Args.end());
    walk::Background program(X.Env(argv, Environment), fd);
    close(fd);
    return program;
  }

  // Waits for the login dialog over the main window, logs in as Login, and
  // reads, pictures (Prefix + "after_login_<n>.png") and answers with Enter
  // every window that comes up, until the main window names the hotel and
  // stays alone for a moment; the main window and the boxes' names.
  void LogIn(walk::XSession& x, walk::Background& program, const std::string& Prefix,
             const char* Login, const char* Password, Window* Main,
             std::vector<std::string>* Boxes) {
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
        x.Shot(Prefix + "after_login_" + std::to_string(boxes.size()) + ".png");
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
    // No login refusal among what came up.
    for (const std::string& box : boxes)
      EXPECT_EQ(box.find(kLoginCaption), std::string::npos) << "the login came again";
  }

  // Alt+F4 on the main window: the close question comes once, Enter
  // answers Yes and the program ends by itself with 0.
  void Close(walk::XSession& x, const Window& main, walk::Background& program,
             const std::string& Prefix) {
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
constexpr char kRegistryListTab[] = "Регистрации ИГ\n";

std::string WaitForText(const walk::XSession& X, const Window& W, const QRect& Area,
                        const std::string& Text, const std::string& Png,
                        const std::string& Also = "") {
  const auto deadline = walk::Clock::now() + std::chrono::milliseconds(kStepMs);
  std::string text;
  do {
    text = ReadWindow(X, W, Area, Png);
    if (text.find(Text) != std::string::npos && text.find(Also) != std::string::npos) return text;
    walk::Sleep(300);
  } while (walk::Clock::now() < deadline);
  return text;
}

// The share of the screen's pixels inside Area, but outside Except, that
// are black or nearly so.
double DarkShare(const QImage& Screen, const QRect& Area, const QRect& Except) {
  int dark = 0, all = 0;
  const QRect inside = Area.intersected(Screen.rect());
  for (int y = inside.top(); y <= inside.bottom(); y += 2)
    for (int x = inside.left(); x <= inside.right(); x += 2) {
      if (Except.contains(x, y)) continue;
      ++all;
      if (qGray(Screen.pixel(x, y)) < 24) ++dark;
    }
  return all == 0 ? 1.0 : static_cast<double>(dark) / all;
}

// Text (1251) with the Cyrillic letters that look like Latin ones written
// as those: the engine, reading both alphabets, takes either.
std::string LatinLookalikes(std::string Text) {
  static const std::string cyrillic = "АВЕКМНОРСТХаеорсух", latin = "ABEKMHOPCTXaeopcyx";
  for (char& c : Text)
    if (const size_t at = cyrillic.find(c); at != std::string::npos) c = latin[at];
  return Text;
}

// Where Text stands in Area of the window, in the window's own pixels, as
// the OCR engine reads the area in Mode (drawn three times as large and
// saved as Png); empty when it is not read there.
QRect FindText(const walk::XSession& X, const Window& W, const QRect& Area, const std::string& Text,
               const std::string& Png, int Mode = PSM_SINGLE_LINE) {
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
QRect StatusBar(const Window& Main) {
  constexpr int kStatusBarHeight = 26;
  return QRect(0, Main.height - kStatusBarHeight, Main.width / 2, kStatusBarHeight);
}

// Until only Main is left of the program's windows (Pending, a card or a
// dialog, closed), at most kStepMs: each other box that comes up is left
// DrawnMs to draw, pictured on the screen (Prefix + "<n>.png"; Check gets
// it), read and answered with Enter. Whether only Main is left; the boxes
// as "name: text".
bool AnswerUntilClosed(
    const walk::XSession& x, const Window& Main, const Window& Pending, const std::string& Prefix,
    int DrawnMs, std::vector<std::string>* Boxes,
    const std::function<void(const Window&, const QImage&, const std::string&)>& Check = {}) {
  const auto deadline = walk::Clock::now() + std::chrono::milliseconds(kStepMs);
  while (walk::Clock::now() < deadline) {
    bool alone = true;
    for (const Window& w : x.Windows()) {
      if (w.id == Main.id) continue;
      alone = false;
      if (w.id == Pending.id) continue;
      walk::Sleep(DrawnMs);
      const std::string png = Prefix + std::to_string(Boxes->size() + 1) + ".png";
      const QImage screen = x.Shot(png);
      if (Check) Check(w, screen, png);
      Boxes->push_back(w.name + ": " +
                       ReadWindow(x, w, QRect(0, 0, w.width, w.height), "text_" + png));
      x.Keys(w, {"Return"});
      walk::Sleep(500);
      break;
    }
    if (alone) return true;
    walk::Sleep(250);
  }
  return false;
}

// The engine's mode for scattered text (a dialog's labels and boxes), past
// the modes the binding names.
constexpr int kSparseText = 11;

// The second station's own name, as its administrator gives it.
constexpr char kSecondStation[] = "DESK2";
constexpr char kDbOptionsCaption[] = "Параметры работы с БД";

// As the administrator of the main window Main: "Сервис > Конфигурация >
// Параметры работы с БД..." through the menu bar (a click on "Сервис",
// then the items' underlined letters), Name typed over the station name
// (in the box that shows the current one), Enter for OK; the boxes
// that follow are pictured ("station2_options_box_<n>.png") and answered,
// and the restart is the one they ask for.
void NameTheStation(walk::XSession& x, const Window& Main, const std::string& Name) {
  const QRect service =
      FindText(x, Main, QRect(0, 0, Main.width, kMenuBarHeight), "Сервис", "station2_menu_bar.png");
  ASSERT_FALSE(service.isEmpty()) << "no \"Сервис\" on the menu bar";
  x.Click(Main, service.center().x(), service.center().y());
  walk::Sleep(500);
  x.Shot("station2_service_menu.png");
  x.Press({"Cyrillic_ka"});
  walk::Sleep(400);
  x.Shot("station2_configuration_menu.png");
  x.Press({"Cyrillic_be"});
  const Window options = x.WaitFor([](const Window& w) { return w.name == kDbOptionsCaption; },
                                   kStepMs, "station2_no_options");
  ASSERT_FALSE(options.id.empty()) << "no options dialog; the windows:\n" << x.Seen();
  x.Shot("station2_options.png");
  // The box that shows the name the station runs under.
  const QRect shown = FindText(x, options, QRect(0, 0, options.width, options.height / 4), "USER",
                               "station2_name.png", kSparseText);
  ASSERT_FALSE(shown.isEmpty()) << "no station name USER in the dialog";
  x.Click(options, shown.center().x(), shown.center().y());
  x.Keys(options, {"ctrl+a"});
  x.Type(Name);
  walk::Sleep(200);
  x.Shot("station2_options_named.png");
  x.Keys(options, {"Return"});
  std::vector<std::string> boxes;
  const bool alone = AnswerUntilClosed(x, Main, options, "station2_options_box_", 300, &boxes);
  ASSERT_TRUE(alone) << "the options stay open; the windows:\n"
                     << x.Seen() << "the boxes: " << ::testing::PrintToString(boxes);
  ASSERT_EQ(boxes.size(), 1u) << ::testing::PrintToString(boxes);
  EXPECT_NE(boxes[0].find("перезапуска"), std::string::npos) << boxes[0];
}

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
  walk::Background program = Start(x, {kst}, environment_);
  Window main;
  std::vector<std::string> boxes;
  LogIn(x, program, "", kDefaultDemoClerkLogin, kDefaultDemoClerkPassword, &main, &boxes);
  if (HasFatalFailure()) return;
  const QImage window = x.Shot("main_window.png");
  ASSERT_FALSE(window.isNull());
  EXPECT_GT(main.width, 500);
  EXPECT_GT(main.height, 300);
  // The greeting and the demo's unsent registrations, nothing more.
  EXPECT_EQ(boxes.size(), 2u) << ::testing::PrintToString(boxes);

  // The tool bar counts the demo's three registrations of foreign guests.
  const QRect toolBar(0, kMenuBarHeight, kToolBarInputWidth, kToolBarHeight);
  const QRect desk(0, kMenuBarHeight + kToolBarHeight, main.width,
                   main.height - kMenuBarHeight - kToolBarHeight);
  const std::string countsBefore = ReadWindow(x, main, toolBar, "toolbar_before.png");
  EXPECT_NE(countsBefore.find("Все (3)"), std::string::npos) << countsBefore;

  // The count opens the list of registrations on a desktop of its own.
  x.Click(main, kRegistryAllLabel.x, kRegistryAllLabel.y);
  // The list's tab carries its caption; the waiting registrations' tab
  // before it begins with the same words.
  const std::string list =
      WaitForText(x, main, desk, kRegistryListTab, "registry_list.png", "из 3");
  ASSERT_NE(list.find(kRegistryListTab), std::string::npos) << list << "\nthe windows:\n"
                                                            << x.Seen();
  EXPECT_NE(list.find("из 3"), std::string::npos) << list;

  // The tool bar's button opens the new registration's card.
  x.Click(main, kAddRegistryButton.x, kAddRegistryButton.y);
  const Window card = x.WaitFor([](const Window& w) { return w.name == kNewRegistryCard; }, kStepMs,
                                "no_registry_card");
  ASSERT_FALSE(card.id.empty()) << "no card; the windows:\n" << x.Seen();
  x.Shot("registry_card_new.png");
  // The guest: the demo's German guest, found by his name and taken from
  // the list under the field.
  x.Click(card, kCardPersonSearch.x, kCardPersonSearch.y);
  x.Type("Шмидт");
  walk::Sleep(800);
  x.Keys(card, {"Down", "Return"});
  walk::Sleep(500);
  // His passport, chosen from his documents.
  x.Click(card, kCardDocumentSearch.x, kCardDocumentSearch.y);
  x.Keys(card, {"Down"});
  const Window documents = x.WaitFor([](const Window& w) { return w.name == kDocumentChooser; },
                                     kStepMs, "no_document_chooser");
  ASSERT_FALSE(documents.id.empty()) << "no documents to choose; the windows:\n" << x.Seen();
  x.Shot("registry_card_documents.png");
  x.Keys(documents, {"Return"});
  walk::Sleep(500);
  // The room and the migration card.
  x.Click(card, kCardRoom.x, kCardRoom.y);
  x.Type("310");
  x.Click(card, kCardMigrationSeries.x, kCardMigrationSeries.y);
  x.Type("4617");
  x.Click(card, kCardMigrationNumber.x, kCardMigrationNumber.y);
  x.Type("7654322");
  walk::Sleep(300);
  x.Shot("registry_card_filled.png");
  // The card's size as it stands now, after it was fitted to its content.
  const Window filled = x.WaitFor([](const Window& w) { return w.name == kNewRegistryCard; },
                                  kStepMs, "no_registry_card_filled");
  x.Click(card, filled.width - kCardSaveFromCorner.x, filled.height - kCardSaveFromCorner.y);
  // The card closes; every box on the way is pictured and answered.
  std::vector<std::string> saving;
  const bool closed = AnswerUntilClosed(
      x, main, card, "saving_", 1500, &saving,
      [&](const Window& w, const QImage& screen, const std::string& png) {
        // The card stays drawn behind the box (its fields,
        // not a black window), and so does the box itself.
        const QRect cardArea(card.x, card.y, card.width, card.height);
        const QRect boxArea(w.x, w.y, w.width, w.height);
        EXPECT_LT(DarkShare(screen, cardArea.adjusted(8, 8, -8, -8), boxArea), 0.2) << png;
        EXPECT_LT(DarkShare(screen, boxArea.adjusted(4, 4, -4, -4), QRect()), 0.2) << png;
      });
  ASSERT_TRUE(closed) << "the card stays open; the windows:\n"
                      << x.Seen() << "the boxes: " << ::testing::PrintToString(saving);

  // The list opens again on the new row, the fourth of four, and the tool
  // bar counts four.
  const std::string listAfter =
      WaitForText(x, main, desk, "Запись 4 из 4", "registry_list_after.png");
  EXPECT_NE(listAfter.find("Запись 4 из 4"), std::string::npos) << listAfter;
  const std::string countsAfter = WaitForText(x, main, toolBar, "Все (4)", "toolbar_after.png");
  EXPECT_NE(countsAfter.find("Все (4)"), std::string::npos) << countsAfter;

  // The end of the day: the window's close asks once, Enter answers Yes,
  // and the program ends by itself.
  Close(x, main, program, "");
  if (HasFatalFailure()) return;

  // Another station: a second program with a data folder of its own opens
  // the same database under the default station name, and the demo's
  // administrator names it through the menu's database options.
  std::vector<std::string> second = environment_;
  for (std::string& variable : second)
    if (variable.rfind("XDG_DATA_HOME=", 0) == 0) variable = "XDG_DATA_HOME=" + home_ / "data2";
  {
    walk::Background admin = Start(x, {kst}, second);
    Window adminMain;
    std::vector<std::string> adminBoxes;
    LogIn(x, admin, "station2_", kDefaultDemoLogin, kDefaultDemoPassword, &adminMain, &adminBoxes);
    if (HasFatalFailure()) return;
    EXPECT_NE(
        ReadWindow(x, adminMain, StatusBar(adminMain), "station2_status.png").find("Станция: USER"),
        std::string::npos);
    NameTheStation(x, adminMain, kSecondStation);
    if (HasFatalFailure()) return;
    Close(x, adminMain, admin, "station2_");
    if (HasFatalFailure()) return;
  }
  std::ifstream file(home_ / "data2/kalo/kalo.cnf", std::ios::binary);
  const std::string settings((std::istreambuf_iterator<char>(file)),
                             std::istreambuf_iterator<char>());
  EXPECT_NE(settings.find(kSecondStation), std::string::npos) << "the name is in its settings";

  // Started again, the station works under its new name (the opening
  // refuses a name that STATIONS lacks), and its tool bar and list show
  // the new registration.
  walk::Background other = Start(x, {kst}, second);
  Window otherMain;
  std::vector<std::string> otherBoxes;
  LogIn(x, other, "desk2_", kDefaultDemoClerkLogin, kDefaultDemoClerkPassword, &otherMain,
        &otherBoxes);
  if (HasFatalFailure()) return;
  x.Shot("desk2_main_window.png");
  const std::string status = ReadWindow(x, otherMain, StatusBar(otherMain), "desk2_status.png");
  EXPECT_NE(status.find(std::string("Станция: ") + kSecondStation), std::string::npos) << status;
  const std::string otherCounts =
      WaitForText(x, otherMain, toolBar, "Все (4)", "desk2_toolbar.png");
  EXPECT_NE(otherCounts.find("Все (4)"), std::string::npos) << otherCounts;
  x.Click(otherMain, kRegistryAllLabel.x, kRegistryAllLabel.y);
  const std::string otherList =
      WaitForText(x, otherMain, desk, kRegistryListTab, "desk2_registry_list.png", "из 4");
  EXPECT_NE(otherList.find(kRegistryListTab), std::string::npos) << otherList;
  EXPECT_NE(otherList.find("из 4"), std::string::npos) << otherList;
  Close(x, otherMain, other, "desk2_");
}

}  // namespace
