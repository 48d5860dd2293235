// The console emulated in a window (console_window.h).
#include "lib/console/window/console_window.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFont>
#include <QFontDatabase>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QWidget>
#include <algorithm>

#include "core/sys/ui_hooks.h"
#include "platform/os/codepage.h"
#include "platform/os/ticks.h"
#include "platform/widgets/qt_text.h"

// Black, blue, green, cyan, red, magenta, brown, light grey, then the bright
// eight (the text colours' usual order; their values are the window's own).
const uint32_t kConsolePalette[16] = {
    0x000000, 0x3030B0, 0x30B030, 0x30B0B0, 0xB03030, 0xB030B0, 0xB06060, 0xB0B0B0,
    0x606060, 0x3030FF, 0x30FF30, 0x30FFFF, 0xFF3030, 0xFF30FF, 0xFFFF30, 0xFFFFFF,
};

namespace {

tDriversConsole* current = nullptr;

constexpr int kMinCell = 3;
constexpr int kMaxCell = 36;
constexpr uint16_t kHiddenCursor = 0x2000;
constexpr uint32_t kIdleTickMs = 5;

// The mask lets callers pass a whole attribute for the text colour or its upper half for the
// background: 0x1F draws colour 15 on colour 1.
QColor ColourOf(int index) { return QColor::fromRgb(kConsolePalette[index & 0x0F]); }

// Takes the wanted family, then "Terminal", whichever is installed first, without regard to case;
// failing both, the system's fixed-width font, since the grid needs equal widths.
QString InstalledFamily(const std::string& wanted) {
  const QStringList families = QFontDatabase::families();
  for (const QString& name : {ToQString(wanted), QStringLiteral("Terminal")}) {
    if (!name.isEmpty() && families.contains(name, Qt::CaseInsensitive)) return name;
  }
  return QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
}

}  // namespace

// --- tConsoleScreen -------------------------------------------------------------

tConsoleScreen::tConsoleScreen(TComponent* AOwner, int Columns, int Rows,
                               const tConsoleFormParam& Param)
    : TCustomControl(AOwner), family_(InstalledFamily(Param.FontName)), weight_(Param.FontWeight) {
  // Lets the control take the focus by click and by Tab; without the focus it would get no key
  // events.
  Widget()->setFocusPolicy(Qt::StrongFocus);
  SetSize(Columns, Rows);
}

void tConsoleScreen::SetSize(int Columns, int Rows) {
  // At least one column and row, so the divisions in CellWidth and CellHeight and the clamps in
  // SetCursor stay valid. The old contents are not kept: all cells are reset and the cursor goes
  // to the top left.
  columns_ = std::max(Columns, 1);
  rows_ = std::max(Rows, 1);
  cells_.assign(static_cast<size_t>(columns_) * static_cast<size_t>(rows_), tConsoleCell());
  cursorX_ = cursorY_ = 0;
  Invalidate();
}

// Clips the run to the grid and gives the number of cells that really changed. With X = -2 and N =
// 5 the first two cells are skipped, and Cells[2] lands in column 0.
int tConsoleScreen::WriteCells(int X, int Y, const tConsoleCell* Cells, int N) {
  if (Y < 0 || Y >= rows_ || X >= columns_ || N <= 0) return 0;
  int changed = 0;
  for (int i = std::max(0, -X); i < N && X + i < columns_; ++i) {
    tConsoleCell& cell = cells_[Index(X + i, Y)];
    // An equal cell is not repainted, so rewriting a whole screen costs only its differences.
    if (cell.Char == Cells[i].Char && cell.Attr == Cells[i].Attr) continue;
    cell = Cells[i];
    InvalidateCell(X + i, Y);
    ++changed;
  }
  return changed;
}

void tConsoleScreen::SetCursor(int X, int Y, bool Visible) {
  // Both the old and the new place are repainted, or the old cursor bar would stay on the screen.
  InvalidateCell(cursorX_, cursorY_);
  // WriteConsoleStr may pass a column just past the last one, after filling a row; the bar then
  // stays on the last cell.
  cursorX_ = std::clamp(X, 0, columns_ - 1);
  cursorY_ = std::clamp(Y, 0, rows_ - 1);
  cursorVisible_ = Visible;
  InvalidateCell(cursorX_, cursorY_);
}

int tConsoleScreen::CellWidth() const {
  // The cell follows the window size, rounded down: 805 pixels for 80 columns give 10, and Paint
  // blacks the 5 left over. InvalidateCell, Paint and CellOf use this same size and so agree on
  // where a cell lies.
  return std::clamp(Widget()->width() / columns_, kMinCell, kMaxCell);
}

int tConsoleScreen::CellHeight() const {
  return std::clamp(Widget()->height() / rows_, kMinCell, kMaxCell);
}

void tConsoleScreen::InvalidateCell(int X, int Y) {
  Widget()->update(X * CellWidth(), Y * CellHeight(), CellWidth(), CellHeight());
}

void tConsoleScreen::Paint() {
  QPainter& p = Canvas()->Painter();
  const int w = CellWidth(), h = CellHeight();
  QFont font(family_);
  // Two pixels less than the cell, to leave the glyph some room in its height.
  font.setPixelSize(std::max(h - 2, kMinCell));
  font.setWeight(static_cast<QFont::Weight>(std::clamp(weight_, 1, 1000)));
  font.setStyleHint(QFont::TypeWriter);
  p.setFont(font);
  // Qt clips the painting to the cells that changed (InvalidateCell).
  for (int y = 0; y < rows_; ++y) {
    for (int x = 0; x < columns_; ++x) {
      const tConsoleCell& cell = cells_[Index(x, y)];
      const QRect r(x * w, y * h, w, h);
      p.fillRect(r, ColourOf(cell.Attr >> 4));
      if (cell.Char != ' ' && cell.Char != '\0') {
        p.setPen(ColourOf(cell.Attr));
        const std::u16string glyph = os::Cp866ToUtf16(std::string_view(&cell.Char, 1));
        p.drawText(r, Qt::AlignCenter, QString::fromUtf16(glyph.data(), 1));
      }
    }
  }
  if (cursorVisible_) {
    // The cursor is a bar at the bottom of its cell, in the cell's text colour: 2 pixels for a
    // height of 16, and never less than 1.
    const int bar = std::max(h / 6, 1);
    p.fillRect(cursorX_ * w, (cursorY_ + 1) * h - bar, w, bar,
               ColourOf(cells_[Index(cursorX_, cursorY_)].Attr));
  }
  // Beyond the grid (a window wider than the cells fill).
  p.fillRect(columns_ * w, 0, Widget()->width(), Widget()->height(), Qt::black);
  p.fillRect(0, rows_ * h, Widget()->width(), Widget()->height(), Qt::black);
}

// --- tMyForm --------------------------------------------------------------------

tMyForm::tMyForm(const tConsoleFormParam& Param) : TForm(nullptr) {
  screen_ = new tConsoleScreen(this, Param.ScreenWidth, Param.ScreenHeight, Param);
  screen_->SetParent(this);
  screen_->SetAlign(alClient);
  SetLeft(Param.ScreenLeft);
  SetTop(Param.ScreenTop);
  // The client area is sized so that dividing it by the columns gives the font width back: 80
  // columns of 8 make 640 pixels.
  SetClientWidth(Param.ScreenWidth * Param.FontWidth);
  SetClientHeight(Param.ScreenHeight * Param.FontHeight);
  SetOnCloseQuery(TCloseQueryEvent::Bind<&tMyForm::hnd_CloseQuery>(this));
  screen_->SetOnKeyDown(TKeyEvent::Bind<&tMyForm::hnd_KeyDown>(this));
  screen_->SetOnKeyPress(TKeyPressEvent::Bind<&tMyForm::hnd_KeyPress>(this));
  screen_->SetOnMouseDown(TMouseEvent::Bind<&tMyForm::hnd_MouseDown>(this));
  screen_->SetOnMouseUp(TMouseEvent::Bind<&tMyForm::hnd_MouseUp>(this));
}

// Closing takes two rounds. The first is refused and posts kWmClose; GetEvent hands that to
// DoHandleEvent and, on a nonzero result, calls AllowClose and closes again. The permission is
// used up here, so the next attempt asks anew.
void tMyForm::hnd_CloseQuery(TObject*, bool& CanClose) {
  CanClose = closeAllowed_;
  closeAllowed_ = false;
  if (CanClose) closed_ = true;
  if (!CanClose && Post) Post(tConsoleMessage{kWmClose, 0, 0, 0});
}

void tMyForm::hnd_KeyDown(TObject*, uint16_t& Key, TShiftState Shift) {
  // Kept for hnd_KeyPress, whose event carries no shift state.
  shift_ = Shift;
  if (Post) Post(tConsoleMessage{Shift & ssAlt ? kWmSysKeyDown : kWmKeyDown, Key, Shift, 0});
}

void tMyForm::hnd_KeyPress(TObject*, char& Key) {
  const uint32_t msg = shift_ & ssAlt ? kWmSysChar : kWmChar;
  // The cast keeps codes above 127 positive: byte 0xCF becomes 207.
  if (Post) Post(tConsoleMessage{msg, static_cast<unsigned char>(Key), 0, 0});
}

// Packs the column into the low 16 bits and the row above them. With cells of 8 x 16, the point
// (85, 40) is column 10, row 2, giving 131082. Points outside the grid, such as the black margin,
// count as the nearest edge cell.
intptr_t tMyForm::CellOf(int32_t X, int32_t Y) const {
  const intptr_t x = std::clamp(X / screen_->CellWidth(), 0, screen_->Columns() - 1);
  const intptr_t y = std::clamp(Y / screen_->CellHeight(), 0, screen_->Rows() - 1);
  return x + 65536 * y;
}

void tMyForm::hnd_MouseDown(TObject*, TMouseButton Button, TShiftState Shift, int32_t X,
                            int32_t Y) {
  if (Button == mbMiddle || !Post) return;
  const bool right = Button == mbRight;
  const uint32_t msg = Shift & ssDouble ? (right ? kWmRButtonDblClk : kWmLButtonDblClk)
                                        : (right ? kWmRButtonDown : kWmLButtonDown);
  Post(tConsoleMessage{msg, Shift, CellOf(X, Y), 0});
}

void tMyForm::hnd_MouseUp(TObject*, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  if (Button == mbMiddle || !Post) return;
  Post(tConsoleMessage{Button == mbRight ? kWmRButtonUp : kWmLButtonUp, Shift, CellOf(X, Y), 0});
}

// --- tDriversConsole ------------------------------------------------------------

tDriversConsole::tDriversConsole(const tConsoleFormParam& Param)
    : form_(MakeOwned<tMyForm>(Param)), param_(Param), previous_(current) {
  // The handlers run inside processEvents and reach the queue through this callback, which holds a
  // plain pointer to the console.
  form_->Post = [this](const tConsoleMessage& m) { Post(m); };
  current = this;
}

tDriversConsole::~tDriversConsole() {
  // Cut first, so that an event during the form's destruction can't post to a console that is
  // going away.
  form_->Post = nullptr;
  // As plain pointers link the consoles, the newest has to be destroyed first.
  if (current == this) current = previous_;
}

tDriversConsole* tDriversConsole::Current() { return current; }

void tDriversConsole::Post(const tConsoleMessage& Message) {
  std::lock_guard<std::mutex> guard(eventsLock_);
  // When the queue is full the new message is dropped and the waiting ones stay.
  if (events_.size() < kEventCapacity) events_.push_back(Message);
}

void tDriversConsole::Resize(int Width, int Height) {
  if (Width <= 0 || Height <= 0) return;
  tConsoleScreen* screen = form_->Screen();
  // Read before SetSize, because the cell size depends on the number of columns: 640 pixels are 8
  // a cell at 80 columns but would be 6 at 100.
  const int w = screen->CellWidth(), h = screen->CellHeight();
  screen->SetSize(Width, Height);
  form_->SetClientWidth(Width * w);
  form_->SetClientHeight(Height * h);
  cursorX_ = cursorY_ = 0;
}

void tDriversConsole::SetCursor(int X, int Y, uint16_t Shape) {
  const bool visible = (Shape & kHiddenCursor) == 0;
  // Hiding the cursor also moves the writing position to the top left, so the next WriteConsoleStr
  // starts there and shows the cursor again.
  cursorX_ = visible ? X : 0;
  cursorY_ = visible ? Y : 0;
  form_->Screen()->SetCursor(cursorX_, cursorY_, visible);
}

void tDriversConsole::WriteLine(int X, int Y, const tConsoleCell* Cells, int N) {
  form_->Screen()->WriteCells(X, Y, Cells, N);
}

void tDriversConsole::WriteConsoleStr(const std::string& Text) {
  tConsoleScreen* screen = form_->Screen();
  // Cells hold code page 866, so the text is converted before it is split into characters.
  const std::string oem = os::AnsiToOem(Text);
  auto newLine = [&] {
    cursorX_ = 0;
    if (++cursorY_ < screen->Rows()) return;
    // Scroll up one row.
    cursorY_ = screen->Rows() - 1;
    std::vector<tConsoleCell> row(static_cast<size_t>(screen->Columns()));
    for (int y = 1; y < screen->Rows(); ++y) {
      // Each row is copied out first and then written one higher; WriteCells repaints only what
      // differs.
      for (int x = 0; x < screen->Columns(); ++x) row[static_cast<size_t>(x)] = screen->Cell(x, y);
      screen->WriteCells(0, y - 1, row.data(), screen->Columns());
    }
    std::fill(row.begin(), row.end(), tConsoleCell());
    screen->WriteCells(0, cursorY_, row.data(), screen->Columns());
  };
  for (char c : oem) {
    if (c == '\r') {
      cursorX_ = 0;
    } else if (c == '\n') {
      newLine();
    } else {
      // The wrap waits for the next character. A text that exactly fills the row, followed by CR
      // LF, therefore moves down one line and not two.
      if (cursorX_ >= screen->Columns()) newLine();
      const tConsoleCell cell{c, 7};
      screen->WriteCells(cursorX_++, cursorY_, &cell, 1);
    }
  }
  screen->SetCursor(cursorX_, cursorY_, true);
}

void tDriversConsole::WriteConsoleStrLn(const std::string& Text) { WriteConsoleStr(Text + "\r\n"); }

// Application messages come first, then the window's queue, then a timer message at most every 5
// ms. True can thus mean an idle tick and not only input.
bool tDriversConsole::GetEvent(tConsoleMessage& Message) {
  GetAppPending(Message);
  if (Message.Msg != 0) return true;
  // Runs before the lock is taken: the handlers call Post, which locks the same mutex and would
  // otherwise deadlock.
  QCoreApplication::processEvents();
  {
    std::lock_guard<std::mutex> guard(eventsLock_);
    if (!events_.empty()) {
      Message = events_.front();
      events_.pop_front();
    }
  }
  if (Message.Msg == kWmClose) {
    // Called without the lock, so the handler is free to post messages.
    DoHandleEvent(Message);
    if (Message.Result != 0) {
      form_->AllowClose();
      form_->Close();
    }
    return true;
  }
  if (Message.Msg != 0) return true;
  const uint64_t now = os::TickCount();
  if (now - lastTick_ < kIdleTickMs) return false;
  lastTick_ = now;
  Message = tConsoleMessage{kWmTimer, 0, 0, 0};
  return true;
}

char tDriversConsole::KeyPressed() {
  tConsoleMessage m;
  // A timer message means that nothing else was waiting, so it ends the search. Other messages,
  // such as the key down ahead of a character, are taken and dropped.
  while (GetEvent(m) && m.Msg != kWmTimer) {
    if (m.Msg == kWmChar || m.Msg == kWmSysChar) return static_cast<char>(m.WParam);
  }
  return 0;
}

tConsoleFormParam tDriversConsole::FormParam() const {
  // Starts from the parameters given at creation, so the font name and weight survive; size and
  // place are then read from the live window.
  tConsoleFormParam p = param_;
  const tConsoleScreen* screen = form_->Screen();
  p.ScreenWidth = screen->Columns();
  p.ScreenHeight = screen->Rows();
  p.FontWidth = screen->CellWidth();
  p.FontHeight = screen->CellHeight();
  p.ScreenLeft = form_->Left();
  p.ScreenTop = form_->Top();
  return p;
}

// --- tConsoleTrayIcon -----------------------------------------------------------

namespace {

constexpr char kShowWindow[] = "Показать окно";
constexpr char kHideWindow[] = "Скрыть окно";
constexpr char kCloseWindow[] = "Закрыть";

// A light grey prompt on a black cell with a blue frame, in the palette.
QIcon ConsoleCellIcon() {
  QPixmap picture(16, 16);
  picture.fill(ColourOf(1));
  QPainter p(&picture);
  p.fillRect(1, 1, 14, 14, ColourOf(0));
  p.fillRect(3, 11, 6, 2, ColourOf(7));
  // Painting has to end before the picture is handed to the icon.
  p.end();
  return QIcon(picture);
}

}  // namespace

tConsoleTrayIcon::tConsoleTrayIcon(tMyForm* Form)
    : form_(Form), menu_(std::make_unique<QMenu>()), icon_(std::make_unique<QSystemTrayIcon>()) {
  const QIcon own = QApplication::windowIcon();
  icon_->setIcon(own.isNull() ? ConsoleCellIcon() : own);
  const std::string caption = form_->Caption();
  icon_->setToolTip(ToQString(caption.empty() ? Application()->Title() : caption));
  toggle_ = menu_->addAction(ToQString(kShowWindow), [this] { ToggleWindow(); });
  menu_->addSeparator();
  // Goes through the same close query as the window's own close button, so the program may still
  // refuse.
  menu_->addAction(ToQString(kCloseWindow), [this] { form_->Close(); });
  // The window can also be shown or hidden without ToggleWindow, so the text is brought up to date
  // whenever the menu opens.
  QObject::connect(menu_.get(), &QMenu::aboutToShow, [this] { UpdateMenu(); });
  // The tray icon doesn't take ownership of the menu, which is why menu_ holds it.
  icon_->setContextMenu(menu_.get());
  QObject::connect(
      icon_.get(), &QSystemTrayIcon::activated, [this](QSystemTrayIcon::ActivationReason Reason) {
        if (Reason == QSystemTrayIcon::Trigger || Reason == QSystemTrayIcon::DoubleClick)
          ToggleWindow();
      });
  icon_->show();
}

tConsoleTrayIcon::~tConsoleTrayIcon() { icon_->hide(); }

void tConsoleTrayIcon::ToggleWindow() {
  if (form_->Visible()) {
    form_->Hide();
  } else {
    form_->Show();
    // Show alone may leave the window behind others or without the focus.
    form_->Widget()->raise();
    form_->Widget()->activateWindow();
  }
  UpdateMenu();
}

void tConsoleTrayIcon::UpdateMenu() {
  toggle_->setText(ToQString(form_->Visible() ? kHideWindow : kShowWindow));
}

void AppRun(bool Hidden, const std::function<void()>& Proc, const std::string& IniFile) {
  // Comes first, as the console creates widgets in its constructor.
  StartWidgets();
  tDriversConsole console(ReadFormParam(IniFile));
  // Declared after the console, so it is destroyed before the form it points to.
  std::unique_ptr<tConsoleTrayIcon> tray;
  if (!Hidden)
    console.Form()->Show();
  else if (QSystemTrayIcon::isSystemTrayAvailable())
    tray = std::make_unique<tConsoleTrayIcon>(console.Form());
  Proc();
  const auto running = [&] {
    // With a tray icon a hidden window is still in use, so only a granted close ends the loop.
    // Without one, hiding ends it; a hidden start without a tray therefore finishes as soon as
    // Proc returns.
    return tray != nullptr ? !console.Form()->Closed() : console.Form()->Visible();
  };
  while (running() && !Application()->Terminated()) {
    tConsoleMessage m;
    // Sleeps only when there was nothing to do, so waiting input is handled without delay and an
    // idle window doesn't load the processor.
    if (!console.GetEvent(m)) os::SleepMs(kIdleTickMs);
  }
  // Written while the console still exists, since the values come from its window; an exception
  // from Proc or the loop skips this.
  WriteFormParam(IniFile, console.FormParam());
}

void InstallWindowConsoleHooks() {
  fKeyPressed = [] { return current != nullptr ? current->KeyPressed() : '\0'; };
}

void RemoveWindowConsoleHooks() { fKeyPressed = nullptr; }
