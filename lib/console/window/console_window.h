// The text console emulated in a window: a screen of character cells (a
// code page 866 character and a colour attribute) painted in a form of the
// visual layer, with keyboard and mouse input handed to the front end as
// window-style messages. The terminal driver (lib/console/terminal_driver.h)
// is the other back end of the same console; both keep the cells as
// tConsoleCell and hand on tConsoleMessage.
#pragma once

#include <QString>

class QAction;
class QMenu;
class QSystemTrayIcon;
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "lib/console/console.h"
#include "lib/console/console_form_param.h"
#include "platform/widgets/extctrls.h"
#include "platform/widgets/forms.h"

// The 16 text colours as RGB, indexed by an attribute's nibble.
extern const uint32_t kConsolePalette[16];

// The control that paints the cells; it belongs to its form.
class tConsoleScreen : public TCustomControl {
  KALO_CLASS(tConsoleScreen, TCustomControl)
 public:
  tConsoleScreen(TComponent* AOwner, int Columns, int Rows, const tConsoleFormParam& Param);

  int Columns() const { return columns_; }
  int Rows() const { return rows_; }
  // Drops every cell and starts with blanks in attribute 7.
  void SetSize(int Columns, int Rows);
  const tConsoleCell& Cell(int X, int Y) const { return cells_[Index(X, Y)]; }
  // Puts `n` cells at (x, y), cut at the row's end; only cells that change
  // are marked for repainting. Returns how many changed.
  int WriteCells(int X, int Y, const tConsoleCell* Cells, int N);
  // The cursor's cell; hidden cursors are not drawn.
  void SetCursor(int X, int Y, bool Visible);
  // The pixel size of a cell now: the control's size over the grid, from 3
  // to 36 pixels each way.
  int CellWidth() const;
  int CellHeight() const;
  // The family that paints: the settings' font when installed, else
  // "Terminal", else the desktop's fixed-pitch font.
  const QString& FontFamily() const { return family_; }

 protected:
  void Paint() override;

 private:
  size_t Index(int X, int Y) const {
    return static_cast<size_t>(Y) * static_cast<size_t>(columns_) + static_cast<size_t>(X);
  }
  void InvalidateCell(int X, int Y);

  int columns_ = 0;
  int rows_ = 0;
  std::vector<tConsoleCell> cells_;
  int cursorX_ = 0, cursorY_ = 0;
  bool cursorVisible_ = false;
  QString family_;
  int weight_ = 400;
};

// The console's window. Closing it asks the front end (kWmClose through the
// console's events); the window closes when the answer's Result is not 0.
class tMyForm : public TForm {
  KALO_CLASS(tMyForm, TForm)
 public:
  explicit tMyForm(const tConsoleFormParam& Param);
  tConsoleScreen* Screen() const { return screen_; }
  // Lets the next close through (the front end said yes).
  void AllowClose() { closeAllowed_ = true; }
  // A close went through (the window may have been hidden already).
  bool Closed() const { return closed_; }

  // Where closes and input go; the console sets it.
  std::function<void(const tConsoleMessage&)> Post;

 private:
  void hnd_CloseQuery(TObject* Sender, bool& CanClose);
  void hnd_KeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
  void hnd_KeyPress(TObject* Sender, char& Key);
  void hnd_MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  void hnd_MouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  intptr_t CellOf(int32_t X, int32_t Y) const;

  tConsoleScreen* screen_;
  bool closeAllowed_ = false;
  bool closed_ = false;
  TShiftState shift_ = 0;
};

class tDriversConsole : public tConsole {
  KALO_CLASS(tDriversConsole, tConsole)
 public:
  // Input waiting for the front end beyond this is dropped.
  static constexpr size_t kEventCapacity = 1024;

  // A console of the settings' size in a new form (not shown yet). The
  // newest console is the current one. Needs the visual layer started.
  explicit tDriversConsole(const tConsoleFormParam& Param);
  ~tDriversConsole() override;
  tDriversConsole(const tDriversConsole&) = delete;
  tDriversConsole& operator=(const tDriversConsole&) = delete;

  static tDriversConsole* Current();
  tMyForm* Form() const { return form_.get(); }

  int Width() const { return form_->Screen()->Columns(); }
  int Height() const { return form_->Screen()->Rows(); }
  // A new grid of blanks; the window keeps its cell size and takes the
  // grid's.
  void Resize(int Width, int Height);
  // Moves the cursor; bit 0x2000 of `shape` hides it.
  void SetCursor(int X, int Y, uint16_t Shape);
  // Writes `n` cells at (x, y).
  void WriteLine(int X, int Y, const tConsoleCell* Cells, int N);
  // Plain text (code page 1251) at the cursor in attribute 7, wrapping at
  // the row's end and scrolling at the screen's; the second adds a line end.
  void WriteConsoleStr(const std::string& Text);
  void WriteConsoleStrLn(const std::string& Text);

  // The next message: a pending application message, else the window's own
  // messages are processed and the next input (key down 256 / 260 with Alt,
  // the virtual key in WParam and the shift state in LParam; characters
  // 258 / 262 in code page 1251; mouse 513-518 with the shift state in
  // WParam and the cell in LParam as x + 65536 * y) or close request (16)
  // comes; a close request
  // goes to the front end first, and its Result decides. With nothing
  // waiting, an idle tick (275) every 5 ms; false in between.
  bool GetEvent(tConsoleMessage& Message);
  // The character of a waiting key press (code page 1251), 0 when none.
  char KeyPressed();

  // The window's settings now: size, place and font.
  tConsoleFormParam FormParam() const;

 private:
  void Post(const tConsoleMessage& Message);

  Owned<tMyForm> form_;
  tConsoleFormParam param_;
  std::mutex eventsLock_;
  std::deque<tConsoleMessage> events_;
  int cursorX_ = 0, cursorY_ = 0;
  uint64_t lastTick_ = 0;
  tDriversConsole* previous_;
};

// The icon of a hidden console in the desktop's tray. Its tool tip is the
// window's caption (the application's title when it has none); a click
// shows the window, or hides it while it is shown; its menu holds the same
// command and "Закрыть", which closes the window as its own close does (the
// front end is asked). The icon is the application's, else a console cell
// drawn in the window's colours.
class tConsoleTrayIcon {
 public:
  explicit tConsoleTrayIcon(tMyForm* Form);
  ~tConsoleTrayIcon();
  tConsoleTrayIcon(const tConsoleTrayIcon&) = delete;
  tConsoleTrayIcon& operator=(const tConsoleTrayIcon&) = delete;

  QSystemTrayIcon* Icon() const { return icon_.get(); }
  QMenu* Menu() const { return menu_.get(); }
  // What a click does.
  void ToggleWindow();

 private:
  void UpdateMenu();

  tMyForm* form_;
  std::unique_ptr<QMenu> menu_;
  std::unique_ptr<QSystemTrayIcon> icon_;
  QAction* toggle_ = nullptr;
};

// Runs a program in the console window: the visual layer, a console of the
// settings of `IniFile`, its form shown unless `Hidden`, then `Proc`, then
// the event loop until the form closes; the window's settings are written
// back at the end. A hidden run puts its icon into the desktop's tray
// where there is one, and then goes on until the window is closed (through
// the icon, or after the icon showed it); without a tray it ends after
// `Proc`.
void AppRun(bool Hidden, const std::function<void()>& Proc, const std::string& IniFile);

// The core's key hook pointed at the current window console; and back.
void InstallWindowConsoleHooks();
void RemoveWindowConsoleHooks();
