// The console emulated in a window: cells painted off screen, input handed
// on as messages, closing asked of the front end, settings kept.
#include "lib/console/window/console_window.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QSystemTrayIcon>
#include <string>
#include <vector>

#include "core/sys/ui_hooks.h"
#include "platform/os/codepage.h"
#include "platform/widgets/qt_text.h"
#include "tests/support/temp_dir.h"

namespace {

class ConsoleWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { StartWidgets(); }
  static tConsoleFormParam Param(int columns, int rows) {
    tConsoleFormParam p;
    SetSafeFormParam(p);
    p.ScreenWidth = columns;
    p.ScreenHeight = rows;
    return p;
  }
};

// Cells of one attribute from text in code page 866.
std::vector<tConsoleCell> Cells(const std::string& oem, uint8_t attr) {
  std::vector<tConsoleCell> cells;
  for (char c : oem) cells.push_back({c, attr});
  return cells;
}

void Write(tDriversConsole& console, int x, int y, const std::string& oem, uint8_t attr) {
  const std::vector<tConsoleCell> cells = Cells(oem, attr);
  console.WriteLine(x, y, cells.data(), static_cast<int>(cells.size()));
}

bool Inked(const QImage& image, const QRect& area, QRgb background) {
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (image.pixel(x, y) != background) return true;
  return false;
}

// A framed window of Cyrillic text in colours, rendered off screen into the
// test's folder: cells take their palette colours, glyphs ink their cells,
// box-drawing characters of code page 866 are drawn.
TEST_F(ConsoleWindowTest, CellsRenderInTheirColoursToAPicture) {
  tDriversConsole console(Param(30, 8));
  const std::string top = "\xC9" + std::string(20, '\xCD') + "\xBB";
  const std::string side = "\xBA" + std::string(20, ' ') + "\xBA";
  const std::string bottom = "\xC8" + std::string(20, '\xCD') + "\xBC";
  Write(console, 1, 1, top, 0x1F);  // white on blue
  for (int y = 2; y <= 4; ++y) Write(console, 1, y, side, 0x1F);
  Write(console, 1, 5, bottom, 0x1F);
  Write(console, 3, 3, os::AnsiToOem("Гостиница \"Кало\""), 0x1E);  // yellow on blue
  Write(console, 0, 7, os::AnsiToOem("F1 Помощь"), 0x30);           // black on cyan
  console.SetCursor(20, 7, 0);
  console.Form()->Show();
  QCoreApplication::processEvents();

  QImage image = console.Form()->Screen()->Widget()->grab().toImage();
  ASSERT_EQ(image.size(), QSize(300, 144));
  TempDir dir;
  ASSERT_TRUE(image.save(QString::fromStdString(dir / "console.png")));

  const int w = 10, h = 18;
  auto cell = [&](int x, int y) { return QRect(x * w, y * h, w, h); };
  EXPECT_EQ(image.pixel(cell(0, 0).topLeft()), qRgb(0, 0, 0));            // attribute 7's black
  EXPECT_EQ(image.pixel(cell(10, 2).topLeft()), qRgb(0x30, 0x30, 0xB0));  // blue inside
  EXPECT_EQ(image.pixel(cell(29, 7).topLeft()), qRgb(0, 0, 0));
  EXPECT_EQ(image.pixel(cell(0, 7).topLeft()), qRgb(0x30, 0xB0, 0xB0));  // cyan status
  EXPECT_TRUE(Inked(image, cell(3, 3), qRgb(0x30, 0x30, 0xB0)));         // "Г"
  EXPECT_FALSE(Inked(image, cell(10, 2), qRgb(0x30, 0x30, 0xB0)));       // a blank
  EXPECT_TRUE(Inked(image, cell(1, 1), qRgb(0x30, 0x30, 0xB0)));         // a corner
  // The double line runs through its cell: ink near both edges.
  const QRect line = cell(5, 1);
  EXPECT_TRUE(Inked(image, QRect(line.left(), line.top(), 2, h), qRgb(0x30, 0x30, 0xB0)));
  EXPECT_TRUE(Inked(image, QRect(line.right() - 1, line.top(), 2, h), qRgb(0x30, 0x30, 0xB0)));
  // The cursor is a bar at the foot of its blank cell.
  EXPECT_TRUE(Inked(image, QRect(20 * w, 8 * h - 2, w, 2), qRgb(0, 0, 0)));
  EXPECT_FALSE(Inked(image, QRect(20 * w, 7 * h, w, h / 2), qRgb(0, 0, 0)));

  // Writing what is there changes no cell; a row is cut at its end.
  const std::vector<tConsoleCell> same = Cells(top, 0x1F);
  EXPECT_EQ(console.Form()->Screen()->WriteCells(1, 1, same.data(), 22), 0);
  const std::vector<tConsoleCell> wide = Cells(std::string(40, 'x'), 7);
  EXPECT_EQ(console.Form()->Screen()->WriteCells(25, 0, wide.data(), 40), 5);
  EXPECT_EQ(console.Form()->Screen()->WriteCells(0, 8, wide.data(), 40), 0);  // below the grid
}

// Plain text goes at the cursor, wraps at the row's end and scrolls.
TEST_F(ConsoleWindowTest, PlainTextWrapsAndScrolls) {
  tDriversConsole console(Param(4, 2));
  console.WriteConsoleStrLn("Да");
  console.WriteConsoleStr("Нет!!");
  tConsoleScreen* screen = console.Form()->Screen();
  std::string rows;
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) rows += screen->Cell(x, y).Char;
  EXPECT_EQ(rows, os::AnsiToOem("Нет!!   "));
}

// Keys and mouse clicks reach the front end as messages in order; with
// nothing waiting, idle ticks come.
TEST_F(ConsoleWindowTest, InputBecomesMessages) {
  tDriversConsole console(Param(20, 5));
  console.Form()->Show();
  QWidget* screen = console.Form()->Screen()->Widget();
  QKeyEvent press(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
  QCoreApplication::sendEvent(screen, &press);
  QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
  QCoreApplication::sendEvent(screen, &letter);
  QMouseEvent click(QEvent::MouseButtonPress, QPointF(35, 40), QPointF(35, 40), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(screen, &click);

  std::vector<std::pair<uint32_t, uintptr_t>> got;
  tConsoleMessage m;
  for (int i = 0; i < 20 && got.size() < 4; ++i) {
    if (console.GetEvent(m) && m.Msg != kWmTimer) got.emplace_back(m.Msg, m.WParam);
  }
  ASSERT_GE(got.size(), 4u);
  EXPECT_EQ(got[0], std::make_pair(kWmKeyDown, uintptr_t{0x71}));  // F2
  EXPECT_EQ(got[1].first, kWmKeyDown);
  EXPECT_EQ(got[2], std::make_pair(kWmChar, uintptr_t{'a'}));
  EXPECT_EQ(got[3].first, kWmLButtonDown);
  EXPECT_EQ(m.LParam, 3 + 65536 * 2);  // the cell under (35, 40)

  InstallWindowConsoleHooks();
  QCoreApplication::sendEvent(screen, &letter);
  EXPECT_EQ(fKeyPressed(), 'a');
  RemoveWindowConsoleHooks();
}

// A front end that answers close requests with `answer`.
struct CloseAnswer : TObject {
  explicit CloseAnswer(tDriversConsole& console) {
    console.OnEvent = tConsoleNotifyEvent::Bind<&CloseAnswer::OnEvent>(this);
  }
  void OnEvent(tConsoleMessage& m) {
    if (m.Msg == kWmClose) m.Result = answer;
  }
  intptr_t answer = 0;
};

// The console's next message after its idle ticks.
tConsoleMessage NextMessage(tDriversConsole& console) {
  tConsoleMessage m;
  for (int i = 0; i < 1000; ++i) {
    if (console.GetEvent(m) && m.Msg != kWmTimer) return m;
  }
  return m;
}

// Closing the window asks the front end; only its yes closes it.
TEST_F(ConsoleWindowTest, ClosingAsksTheFrontEnd) {
  tDriversConsole console(Param(20, 5));
  console.Form()->Show();
  CloseAnswer front(console);
  for (intptr_t a : {0, 1}) {
    front.answer = a;
    console.Form()->Close();
    EXPECT_EQ(NextMessage(console).Msg, kWmClose);
    EXPECT_EQ(console.Form()->Visible(), a == 0);
  }
}

// A console of stored settings has their grid; its settings give them back.
TEST_F(ConsoleWindowTest, SettingsMakeTheGridAndComeBack) {
  tConsoleFormParam stored = Param(100, 30);
  stored.ScreenTop = -7;
  tDriversConsole console(stored);
  const tConsoleFormParam now = console.FormParam();
  EXPECT_EQ(now.ScreenWidth, 100);
  EXPECT_EQ(now.ScreenHeight, 30);
  EXPECT_EQ(now.FontWidth, 10);
  EXPECT_EQ(now.FontHeight, 18);
  console.Resize(40, 10);
  EXPECT_EQ(console.Form()->ClientWidth(), 400);
  EXPECT_EQ(console.FormParam().ScreenHeight, 10);
}

// A hidden run calls the program and writes the window's settings back.
TEST_F(ConsoleWindowTest, AHiddenRunCallsTheProgramAndKeepsTheSettings) {
  TempDir dir;
  const std::string ini = dir / "kalo.ini";
  tConsoleFormParam stored = Param(40, 12);
  ASSERT_EQ(WriteFormParam(ini, stored), 0);
  bool ran = false;
  AppRun(
      true,
      [&] {
        ran = true;
        ASSERT_NE(tDriversConsole::Current(), nullptr);
        EXPECT_FALSE(tDriversConsole::Current()->Form()->Visible());
        tDriversConsole::Current()->Resize(50, 10);
      },
      ini);
  EXPECT_TRUE(ran);
  EXPECT_EQ(tDriversConsole::Current(), nullptr);
  const tConsoleFormParam saved = ReadFormParam(ini);
  EXPECT_EQ(saved.ScreenWidth, 50);
  EXPECT_EQ(saved.ScreenHeight, 10);
}

// The tray's icon of a hidden console: its tool tip, its menu, a click that
// shows the window and hides it again, and a close that the front end
// decides. The menu is drawn into the test's folder for a look.
TEST_F(ConsoleWindowTest, TheTrayIconShowsAndHidesTheWindowAndItsCloseAsksTheFrontEnd) {
  tDriversConsole console(Param(20, 5));
  console.Form()->SetCaption("Касса");
  tConsoleTrayIcon tray(console.Form());
  EXPECT_EQ(tray.Icon()->toolTip(), ToQString("Касса"));
  EXPECT_FALSE(tray.Icon()->icon().isNull());
  EXPECT_EQ(tray.Icon()->contextMenu(), tray.Menu());
  const auto texts = [&] {
    emit tray.Menu()->aboutToShow();
    std::vector<QString> shown;
    for (QAction* a : tray.Menu()->actions())
      shown.push_back(a->isSeparator() ? QString("-") : a->text());
    return shown;
  };
  EXPECT_EQ(texts(), (std::vector<QString>{ToQString("Показать окно"), "-", ToQString("Закрыть")}));
  EXPECT_FALSE(console.Form()->Visible());

  struct Click {
    QSystemTrayIcon::ActivationReason reason;
    bool shown;
  };
  for (const Click& click :
       {Click{QSystemTrayIcon::Trigger, true}, Click{QSystemTrayIcon::Context, true},
        Click{QSystemTrayIcon::DoubleClick, false}, Click{QSystemTrayIcon::Trigger, true}}) {
    emit tray.Icon()->activated(click.reason);
    EXPECT_EQ(console.Form()->Visible(), click.shown) << click.reason;
  }
  EXPECT_EQ(texts(), (std::vector<QString>{ToQString("Скрыть окно"), "-", ToQString("Закрыть")}));
  TempDir dir;
  ASSERT_TRUE(tray.Menu()->grab().save(QString::fromStdString(dir / "tray_menu.png")));
  tray.Menu()->actions()[0]->trigger();
  EXPECT_FALSE(console.Form()->Visible());

  CloseAnswer front(console);
  for (intptr_t a : {0, 1}) {
    front.answer = a;
    tray.Menu()->actions()[2]->trigger();
    EXPECT_EQ(NextMessage(console).Msg, kWmClose);
    EXPECT_EQ(console.Form()->Closed(), a == 1);
  }
}

// Without a caption the tool tip is the application's title.
TEST_F(ConsoleWindowTest, TheTrayIconOfAWindowWithoutACaptionNamesTheApplication) {
  tDriversConsole console(Param(20, 5));
  const std::string title = Application()->Title();
  Application()->SetTitle("Учёт");
  {
    tConsoleTrayIcon tray(console.Form());
    EXPECT_EQ(tray.Icon()->toolTip(), ToQString("Учёт"));
  }
  Application()->SetTitle(title);
}

}  // namespace
