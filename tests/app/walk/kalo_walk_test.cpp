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
#include "tests/app/walk/kalo_walk.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace walk {
namespace {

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

  // The demo, as `make run` makes it, and the clerk at the desk.
  std::string kst;
  walk::Background program;
  Window main;
  std::vector<std::string> boxes;
  StartAsTheClerk(x, "", &kst, &program, &main, &boxes);
  if (HasFailure()) return;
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

// How far After shows Before's rows moved up (0: not at all, or not as a
// whole): the shift at which nearly every pixel of a band of rows matches,
// a text cursor's blink aside.
int ScrolledBy(const QImage& Before, const QImage& After) {
  if (Before.isNull() || After.size() != Before.size()) return 0;
  const int width = Before.width() - 40, first = 60, rows = 200;
  auto match = [&](int shift) {
    int same = 0, all = 0;
    for (int y = first; y < first + rows && y + shift < Before.height(); y += 2)
      for (int x = 0; x < width; x += 3, ++all)
        if (Before.pixel(x, y + shift) == After.pixel(x, y)) ++same;
    return all == 0 ? 0.0 : static_cast<double>(same) / all;
  };
  if (match(0) > 0.97) return 0;
  for (int shift = 1; shift < Before.height() - first - rows; ++shift)
    if (match(shift) > 0.97) return shift;
  return 0;
}

// The close button of the main window while a card is open over it: the
// window manager's close asks, as the program's exit command does, and on
// Yes the card closes through its own close (which asks about its unsaved
// defaults) and the program ends. Qt by itself drops a close request for a
// window behind a modal one. On the way the card, taller than the screen,
// scrolls by the wheel, and its own close button asks as before (answered
// No, the card stays).
TEST_F(KaloWalk, ATallCardScrollsByTheWheelAndTheMainWindowsCloseButtonAsksOverIt) {
  walk::XSession x(out_.path());
  ASSERT_TRUE(x.Started()) << x.Failure();
  std::string kst;
  walk::Background program;
  Window main;
  std::vector<std::string> boxes;
  StartAsTheClerk(x, "", &kst, &program, &main, &boxes);
  if (HasFailure()) return;

  x.Click(main, kAddRegistryButton.x, kAddRegistryButton.y);
  const Window card = x.WaitFor([](const Window& w) { return w.name == kNewRegistryCard; }, kStepMs,
                                "no_registry_card");
  ASSERT_FALSE(card.id.empty()) << "no card; the windows:\n" << x.Seen();
  // The card is taller than this screen: the wheel turned over its left
  // margin scrolls its page up by as much as it moved.
  walk::Sleep(1500);  // drawn
  const QImage top = x.Read(card.id);
  x.Shot("registry_card_top.png");
  x.Xdo({"mousemove", "--window", card.id, "4", std::to_string(card.height / 2)});
  for (int turn = 0; turn < 3; ++turn) x.Xdo({"click", "5"});
  walk::Sleep(800);
  const QImage scrolled = x.Read(card.id);
  x.Shot("registry_card_wheeled.png");
  EXPECT_GT(ScrolledBy(top, scrolled), 0) << "the wheel did not scroll the card";
  // A box of the program's own, neither the main window nor the card.
  const auto box = [&](const Window& w) {
    return w.id != main.id && w.id != card.id && w.name == KALO_PROJECT_NAME;
  };
  ASSERT_TRUE(x.CloseByManager(card));
  const Window own = x.WaitFor(box, kStepMs, "no_card_close_question");
  ASSERT_FALSE(own.id.empty()) << "the card's close asked nothing; the windows:\n" << x.Seen();
  x.Shot("card_close_question.png");
  x.Keys(own, {"Escape"});
  const auto gone = walk::Clock::now() + std::chrono::milliseconds(kStepMs);
  // Only the main window and the card are left.
  const auto cardStays = [&] {
    const std::vector<Window> left = x.Windows();
    return left.size() == 2 && (left[0].id == card.id || left[1].id == card.id);
  };
  while (!cardStays() && walk::Clock::now() < gone) walk::Sleep(250);
  ASSERT_TRUE(cardStays()) << "not the main window and the card; the windows:\n" << x.Seen();
  ASSERT_TRUE(x.CloseByManager(main));
  const Window question = x.WaitFor(box, kStepMs, "no_close_question_over_card");
  ASSERT_FALSE(question.id.empty()) << "no close question; the windows:\n" << x.Seen();
  x.Shot("close_question_over_card.png");
  // Yes; the card's own close asks next (the new card holds the hotel's
  // defaults), answered Yes as well, and the program ends.
  int answered = 0;
  const auto deadline = walk::Clock::now() + std::chrono::milliseconds(kStepMs);
  while (program.Running() && walk::Clock::now() < deadline) {
    for (const Window& w : x.Windows()) {
      if (w.id == main.id || w.id == card.id) continue;
      x.Shot("closing_" + std::to_string(++answered) + ".png");
      x.Keys(w, {"Return"});
      walk::Sleep(500);
      break;
    }
    walk::Sleep(250);
  }
  EXPECT_EQ(program.WaitEnd(1000), 0) << "the windows:\n" << x.Seen();
  EXPECT_EQ(answered, 2);
}

}  // namespace
}  // namespace walk
