// The text-console driver for a terminal: cells of the console (a code page
// 866 character and a colour attribute) are drawn with ANSI sequences,
// keyboard input is read in raw mode through termios and handed on as
// window-style messages, and the status line is the terminal's current line.
#pragma once

#include <cstdint>
#include <string>

#include "lib/console/console.h"

class tTerminalConsole : public tConsole {
  KALO_CLASS(tTerminalConsole, tConsole)
 public:
  // Works on the terminal of `inFd` / `outFd`; the size comes from the
  // terminal, else 80 x 25. Input is switched to raw mode while the console
  // lives. The newest console is the current one.
  tTerminalConsole(int inFd, int outFd);
  ~tTerminalConsole() override;
  tTerminalConsole(const tTerminalConsole&) = delete;
  tTerminalConsole& operator=(const tTerminalConsole&) = delete;

  static tTerminalConsole* Current();

  int Width() const { return width_; }
  int Height() const { return height_; }
  // Asks the terminal for a new size.
  void Resize(int width, int height);
  // Moves the cursor; bit 0x2000 of `shape` hides it.
  void SetCursor(int x, int y, uint16_t shape);
  // Writes `n` cells at (x, y).
  void WriteLine(int x, int y, const tConsoleCell* cells, int n);
  // Plain text (code page 1251) at the cursor; the second adds CR LF.
  void WriteConsoleStr(const std::string& text);
  void WriteConsoleStrLn(const std::string& text);

  // The next message: a pending application message first, else one made
  // from waiting keyboard input (characters as 258, other keys as 256 with
  // the virtual key); false when there is none. After a hang-up or
  // termination signal it raises EAbort "Программа прервана системой"; the
  // interrupt key asks whether to stop (one question at a time) and on yes
  // raises EAbort "Программа прервана пользователем".
  bool GetEvent(tConsoleMessage& message);
  // The character of a waiting key press (code page 1251), 0 when none.
  char KeyPressed();

  // The status line: the current line blanked, then the message; a tab
  // splits it into a left part and a part aligned to the right edge.
  void StatusMessage(const std::string& text);
  void EnableStatus();

 private:
  void Out(const std::string& bytes);
  // Reads what the terminal has waiting into the input buffer.
  void Poll();

  int in_;
  int out_;
  int width_ = 80;
  int height_ = 25;
  bool restoreMode_ = false;
  bool asking_ = false;
  unsigned char savedMode_[64] = {};
  std::string input_;
  tTerminalConsole* previous_;
};

// The core's status-line and key hooks pointed at the current terminal
// console, and the hang-up and termination signals turned into a request to
// stop; and back.
void InstallTerminalHooks();
void RemoveTerminalHooks();
