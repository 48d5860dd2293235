// Tests of the terminal console driver on a pseudo-terminal.
#include "lib/console/terminal_driver.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "core/sys/ui_hooks.h"
#include "platform/rtl/exception.h"

namespace {

// Plain literals here hold one byte per Cyrillic letter, while the terminal side speaks UTF-8. The
// cast is needed because char8_t text does not convert to std::string by itself.
std::string U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

// A pseudo-terminal of 20 columns and 5 rows; the driver works on its
// terminal side, the test reads and types on the other.
class Pty {
 public:
  // The terminal side can be opened only after grantpt and unlockpt. O_NOCTTY keeps it from
  // becoming the test's controlling terminal, and the size is set here so that a driver built
  // afterwards finds 20 by 5.
  Pty() {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(master, 0);
    grantpt(master);
    unlockpt(master);
    terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
    EXPECT_GE(terminal, 0);
    winsize ws{};
    ws.ws_col = 20;
    ws.ws_row = 5;
    ioctl(terminal, TIOCSWINSZ, &ws);
  }
  // The tests declare the driver after the Pty, so it is destroyed first, while its descriptor is
  // still open.
  ~Pty() {
    close(terminal);
    close(master);
  }
  // Everything the driver wrote so far.
  std::string Output() {
    std::string out;
    pollfd p{master, POLLIN, 0};
    // Output counts as complete after 100 ms of silence. Reading consumes it, so each call returns
    // just what came since the previous one.
    while (poll(&p, 1, 100) > 0 && (p.revents & POLLIN)) {
      char buf[512];
      const ssize_t n = read(master, buf, sizeof(buf));
      if (n <= 0) break;
      out.append(buf, static_cast<size_t>(n));
    }
    return out;
  }
  // Types `keys` and waits until the terminal side can read them.
  void Type(const std::string& keys) {
    ASSERT_EQ(write(master, keys.data(), keys.size()), ssize_t(keys.size()));
    pollfd p{terminal, POLLIN, 0};
    // Without this wait, a GetEvent straight after the write could find no input yet.
    poll(&p, 1, 10000);
  }

  int master = -1;
  int terminal = -1;
};

TEST(TerminalConsoleTest, StatusLineFitsTheTerminalWidth) {
  Pty pty;
  tTerminalConsole console(pty.terminal, pty.terminal);
  EXPECT_EQ(console.Width(), 20);
  EXPECT_EQ(console.Height(), 5);
  InstallTerminalHooks();
  // Clearing goes back to the first column, overwrites 19 of the 20 columns with blanks and goes
  // back again.
  const std::string blank = "\r" + std::string(19, ' ') + "\r";

  StatusMessage(nullptr, "Загрузка", false);
  EXPECT_EQ(pty.Output(), blank + U8(u8"Загрузка") + std::string(10, ' '));
  // Cut to width - 1.
  StatusMessage(nullptr, std::string(30, 'x'), false);
  EXPECT_EQ(pty.Output(), blank + std::string(19, 'x'));
  // A tab aligns its right part to the right edge.
  StatusMessage(nullptr, "Гость\t50%", false);
  EXPECT_EQ(pty.Output(), blank + U8(u8"Гость ") + std::string(11, ' ') + "50%");
  EnableStatus();
  EXPECT_EQ(pty.Output(), blank);
  RemoveTerminalHooks();
}

TEST(TerminalConsoleTest, KeysBecomeMessages) {
  Pty pty;
  tTerminalConsole console(pty.terminal, pty.terminal);
  tConsoleMessage m;
  EXPECT_FALSE(console.GetEvent(m));
  // Eight bytes make four messages: the two bytes of the Cyrillic letter join into one single-byte
  // character, the three of the arrow sequence into key 0x26, and the carriage return arrives as a
  // key, not as a character.
  pty.Type(std::string("a") + U8(u8"ж") + "\x1b[A\r");
  const struct {
    uint32_t msg;
    uintptr_t wparam;
  } expected[] = {{kWmChar, 'a'},
                  {kWmChar, static_cast<unsigned char>('ж')},
                  {kWmKeyDown, 0x26},
                  {kWmKeyDown, 0x0D}};
  for (const auto& e : expected) {
    ASSERT_TRUE(console.GetEvent(m));
    EXPECT_EQ(m.Msg, e.msg);
    EXPECT_EQ(m.WParam, e.wparam);
  }
  EXPECT_FALSE(console.GetEvent(m));
  // A pending application message comes first.
  console.SetAppPending({kWmTimer, 0, 0, 0});
  pty.Type("q");
  ASSERT_TRUE(console.GetEvent(m));
  EXPECT_EQ(m.Msg, kWmTimer);
  // The key typed earlier was not lost behind the timer message; it is still there to be read.
  EXPECT_EQ(console.KeyPressed(), 'q');
}

int asked = 0;
int answer = 0;

TEST(TerminalConsoleTest, InterruptKeyAndTerminationStopTheProgram) {
  Pty pty;
  tTerminalConsole console(pty.terminal, pty.terminal);
  InstallTerminalHooks();
  fMessageBoxSt = [](const std::string&, int flags) {
    ++asked;
    EXPECT_EQ(flags, 768);
    return answer;
  };
  tConsoleMessage m;
  answer = 13;  // no: the work goes on, the key is used up
  pty.Type("\x03x");
  // The refused interrupt yields no message, so this call returns false and the x typed behind it
  // comes with the next one.
  EXPECT_FALSE(console.GetEvent(m));
  EXPECT_EQ(asked, 1);
  ASSERT_TRUE(console.GetEvent(m));
  EXPECT_EQ(m.WParam, 'x');
  answer = 12;
  pty.Type("\x03");
  try {
    console.GetEvent(m);
    FAIL();
  } catch (const EAbort& e) {
    EXPECT_EQ(e.Message(), "Программа прервана пользователем");
  }
  // raise returns only after the signal has been handled. The handler does not throw; the
  // exception comes from the next GetEvent.
  raise(SIGTERM);
  try {
    console.GetEvent(m);
    FAIL();
  } catch (const EAbort& e) {
    EXPECT_EQ(e.Message(), "Программа прервана системой");
  }
  fMessageBoxSt = nullptr;
  RemoveTerminalHooks();
  // The stop request is spent once reported: this call neither throws nor finds a message.
  EXPECT_FALSE(console.GetEvent(m));
}

TEST(TerminalConsoleTest, CellsAndCursorAsAnsiSequences) {
  Pty pty;
  tTerminalConsole console(pty.terminal, pty.terminal);
  const tConsoleCell cells[] = {{'A', 0x1F}, {'\xA0', 0x1F}, {'B', 0x07}};  // 0xA0: 866 "а"
  console.WriteLine(2, 1, cells, 3);
  // Columns and rows count from 0 here but from 1 in the sequence, so (2, 1) becomes row 2, column
  // 3. The attribute's low half is the text colour and its high half the background: 0x1F gives
  // 97;44. Colours are sent again only when the attribute changes, and reset at the end.
  EXPECT_EQ(pty.Output(), std::string("\x1b[2;3H\x1b[97;44mA") + U8(u8"а") + "\x1b[37;40mB\x1b[0m");
  console.SetCursor(4, 0, 0);
  EXPECT_EQ(pty.Output(), "\x1b[1;5H\x1b[?25h");
  // A shape of 0x2000 hides the cursor, which is then parked in the top left corner whatever
  // position was given.
  console.SetCursor(4, 0, 0x2000);
  EXPECT_EQ(pty.Output(), "\x1b[?25l\x1b[1;1H");
}

}  // namespace
