// The terminal console driver (terminal_driver.h).
#include "lib/console/terminal_driver.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/sys/message_box.h"
#include "core/sys/ui_hooks.h"
#include "platform/os/codepage.h"
#include "platform/rtl/exception.h"

namespace {

// The header keeps the saved mode as 64 raw bytes, filled and read with memcpy; a larger termios
// would overrun them.
static_assert(sizeof(termios) <= 64, "saved terminal mode");

tTerminalConsole* current = nullptr;

// Set by a signal that ends the session (hang-up, termination).
volatile sig_atomic_t terminationRequested = 0;
struct sigaction previousTerm, previousHup;

// A signal handler may do very little, so this only sets the flag; GetEvent turns it into an
// exception. The flag stays set until RemoveTerminalHooks, so later GetEvent calls raise again.
void OnTermination(int) { terminationRequested = 1; }

// The terminal's interrupt key (Ctrl+C) arrives as this byte in raw mode.
constexpr unsigned char kBreakKey = 0x03;
constexpr int kAskYesNo = 768;

// ANSI colour numbers of the 16 text colours (text order: blue is bit 0,
// ANSI: red is bit 0).
int AnsiColour(int c) {
  // Swaps bits 0 and 2 and keeps green in place: blue 1 becomes 4 and gives 34, bright blue 9
  // gives 94, red 4 becomes 1 and gives 31.
  const int rgb = ((c & 1) << 2) | (c & 2) | ((c & 4) >> 2);
  return c & 8 ? 90 + rgb : 30 + rgb;
}

std::string Utf8Of866(char c) { return os::Cp1251ToUtf8(os::OemToAnsi(std::string(1, c))); }

// Virtual keys of the escape sequences a terminal sends.
struct EscapeKey {
  const char* seq;
  uint16_t vk;
};
constexpr EscapeKey kEscapeKeys[] = {
    {"\x1b[A", 0x26}, {"\x1b[B", 0x28},  {"\x1b[C", 0x27},  {"\x1b[D", 0x25},  {"\x1b[H", 0x24},
    {"\x1b[F", 0x23}, {"\x1b[2~", 0x2D}, {"\x1b[3~", 0x2E}, {"\x1b[5~", 0x21}, {"\x1b[6~", 0x22},
    {"\x1bOP", 0x70}, {"\x1bOQ", 0x71},  {"\x1bOR", 0x72},  {"\x1bOS", 0x73},
};

}  // namespace

tTerminalConsole::tTerminalConsole(int inFd, int outFd)
    : in_(inFd), out_(outFd), previous_(current) {
  winsize ws{};
  if (ioctl(out_, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    width_ = ws.ws_col;
    height_ = ws.ws_row;
  }
  termios mode{};
  if (tcgetattr(in_, &mode) == 0) {
    std::memcpy(savedMode_, &mode, sizeof(mode));
    // Without ICANON keys arrive at once instead of by line, and without ISIG Ctrl+C arrives as a
    // byte that GetEvent can ask about.
    mode.c_lflag &= ~(ICANON | ECHO | ISIG);
    // With ICRNL off Enter stays CR, which GetEvent expects; with IXON off Ctrl+S and Ctrl+Q no
    // longer stop and restart the output.
    mode.c_iflag &= ~(IXON | ICRNL);
    mode.c_cc[VMIN] = 0;
    mode.c_cc[VTIME] = 0;
    // Set only when the switch worked, so the destructor never writes back a mode that was not
    // saved.
    restoreMode_ = tcsetattr(in_, TCSANOW, &mode) == 0;
  }
  current = this;
}

tTerminalConsole::~tTerminalConsole() {
  if (restoreMode_) {
    termios mode;
    std::memcpy(&mode, savedMode_, sizeof(mode));
    tcsetattr(in_, TCSANOW, &mode);
  }
  // Consoles form a chain through plain pointers, so they have to be destroyed newest first; an
  // older one that goes early would stay referenced by its successor.
  if (current == this) current = previous_;
}

tTerminalConsole* tTerminalConsole::Current() { return current; }

void tTerminalConsole::Out(const std::string& bytes) {
  for (size_t done = 0; done < bytes.size();) {
    // write may take only part of the bytes, so the loop goes on from `done`; a call interrupted
    // by a signal is repeated.
    const ssize_t n = write(out_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // a terminal that is gone takes no more output
    done += static_cast<size_t>(n);
  }
}

void tTerminalConsole::Resize(int width, int height) {
  if (width <= 0 || height <= 0) return;
  Out("\x1b[8;" + std::to_string(height) + ";" + std::to_string(width) + "t");
  width_ = width;
  height_ = height;
}

void tTerminalConsole::SetCursor(int x, int y, uint16_t shape) {
  if (shape & 0x2000) {
    Out("\x1b[?25l\x1b[1;1H");
    return;
  }
  // The console counts from 0 and the terminal from 1, row first: x 4, y 2 becomes "3;5H".
  Out("\x1b[" + std::to_string(y + 1) + ";" + std::to_string(x + 1) + "H\x1b[?25h");
}

void tTerminalConsole::WriteLine(int x, int y, const tConsoleCell* cells, int n) {
  std::string s = "\x1b[" + std::to_string(y + 1) + ";" + std::to_string(x + 1) + "H";
  // No attribute equals -1, so the first cell always sends its colours; later cells send them only
  // on a change.
  int attr = -1;
  for (int i = 0; i < n; ++i) {
    if (cells[i].Attr != attr) {
      attr = cells[i].Attr;
      // The low four bits are the text colour and the high ones the background, whose codes are 10
      // higher: 0x1F gives "97;44", bright white on blue.
      s += "\x1b[" + std::to_string(AnsiColour(attr & 0x0F)) + ";" +
           std::to_string(AnsiColour(attr >> 4) + 10) + "m";
    }
    s += Utf8Of866(cells[i].Char);
  }
  Out(s + "\x1b[0m");
}

void tTerminalConsole::WriteConsoleStr(const std::string& text) { Out(os::Cp1251ToUtf8(text)); }

void tTerminalConsole::WriteConsoleStrLn(const std::string& text) {
  WriteConsoleStr(text + "\r\n");
}

void tTerminalConsole::Poll() {
  pollfd p{in_, POLLIN, 0};
  // The zero timeout keeps this from waiting; the loop empties what is there, in pieces of 256
  // bytes.
  while (poll(&p, 1, 0) > 0 && (p.revents & POLLIN) != 0) {
    char buf[256];
    const ssize_t n = read(in_, buf, sizeof(buf));
    // At end of input poll may go on reporting readable, so leaving here keeps the loop from
    // spinning.
    if (n <= 0) return;
    input_.append(buf, static_cast<size_t>(n));
  }
}

bool tTerminalConsole::GetEvent(tConsoleMessage& message) {
  GetAppPending(message);
  if (message.Msg != 0) return true;
  if (terminationRequested) throw EAbort("Программа прервана системой");
  Poll();
  if (!input_.empty() && static_cast<unsigned char>(input_[0]) == kBreakKey) {
    // The byte goes before the question is asked; otherwise a nested GetEvent would find it again.
    // While a question is open, further Ctrl+C bytes are swallowed.
    input_.erase(0, 1);
    if (!asking_) {
      asking_ = true;
      const int answer = [&] {
        // Clears the flag even when MessageBox throws, so that a later Ctrl+C can ask again.
        struct Done {
          bool& flag;
          ~Done() { flag = false; }
        } done{asking_};
        return MessageBox(os::AnsiToOem("Вы действительно хотите прервать выполнение программы"),
                          kAskYesNo);
      }();
      if (answer == kMbResultYes) throw EAbort("Программа прервана пользователем");
    }
    return false;
  }
  if (input_.empty()) return false;
  message = tConsoleMessage();
  // The sequences are tried before the single Esc below, since they begin with the same byte. None
  // is the start of another, so their order in the table is free.
  for (const EscapeKey& k : kEscapeKeys) {
    if (input_.starts_with(k.seq)) {
      input_.erase(0, std::strlen(k.seq));
      message.Msg = kWmKeyDown;
      message.WParam = k.vk;
      return true;
    }
  }
  const auto c = static_cast<unsigned char>(input_[0]);
  if (c == 0x1b || c == 0x7F || c == '\r' || c == '\t') {
    input_.erase(0, 1);
    message.Msg = kWmKeyDown;
    // The terminal's DEL byte 0x7F is passed on as the Backspace key 0x08.
    message.WParam = c == 0x7F ? 0x08 : c == '\r' ? 0x0D : c;
    return true;
  }
  // One UTF-8 character, handed on in code page 1251.
  size_t len = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
  // The lead byte gives the length. Bytes D0 9F need two; if only D0 has come, it stays in input_
  // for the next call. Complete, they give 207, the code page 1251 value.
  if (input_.size() < len) return false;  // the rest is on its way
  std::string ansi;
  const bool known = os::TryUtf8ToCp1251(input_.substr(0, len), &ansi) && ansi.size() == 1;
  // Removed even when code page 1251 lacks the character, so it can't block the input behind it.
  input_.erase(0, len);
  if (!known) return false;
  message.Msg = kWmChar;
  message.WParam = static_cast<unsigned char>(ansi[0]);
  return true;
}

char tTerminalConsole::KeyPressed() {
  tConsoleMessage m;
  // Messages other than a character or Esc are taken and dropped on the way.
  while (GetEvent(m)) {
    if (m.Msg == kWmChar) return static_cast<char>(m.WParam);
    if (m.Msg == kWmKeyDown && m.WParam == 0x1b) return 27;
  }
  return 0;
}

void tTerminalConsole::StatusMessage(const std::string& text) {
  // At least 3, so that the unsigned subtractions below can't wrap around.
  const size_t width = static_cast<size_t>(std::max(width_, 3));
  std::string line;
  const size_t tab = text.find('\t');
  if (tab != std::string::npos) {
    const std::string left = text.substr(0, tab) + " ";
    const std::string right = text.substr(tab + 1);
    line = left;
    // Lengths are counted in code page 1251, one byte a column, before the conversion to UTF-8.
    // With width 80, a left part of 10 and a right part of 4, 66 spaces go between.
    if (left.size() + right.size() < width) line.append(width - left.size() - right.size(), ' ');
    line += right;
  } else {
    line = text.substr(0, width - 1);
    if (line.size() < width - 2) line.append(width - 2 - line.size(), ' ');
  }
  // Blanks one column less than the width, so the cursor doesn't run into the next line.
  Out("\r" + std::string(width - 1, ' ') + "\r" + os::Cp1251ToUtf8(line));
}

void tTerminalConsole::EnableStatus() {
  Out("\r" + std::string(static_cast<size_t>(std::max(width_, 3)) - 1, ' ') + "\r");
}

// Has to be paired with RemoveTerminalHooks: a second call in between would save OnTermination
// itself as the previous handler. The hooks look up the current console at each call, so consoles
// may come and go while they are installed.
void InstallTerminalHooks() {
  struct sigaction action {};
  action.sa_handler = OnTermination;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, &previousTerm);
  sigaction(SIGHUP, &action, &previousHup);
  fStatusMessage = [](TObject*, const std::string& text, bool) {
    if (current != nullptr) current->StatusMessage(text);
  };
  fEnableStatus = [](TObject*) {
    if (current != nullptr) current->EnableStatus();
  };
  fKeyPressed = [] { return current != nullptr ? current->KeyPressed() : '\0'; };
}

void RemoveTerminalHooks() {
  sigaction(SIGTERM, &previousTerm, nullptr);
  sigaction(SIGHUP, &previousHup, nullptr);
  terminationRequested = 0;
  fStatusMessage = nullptr;
  fEnableStatus = nullptr;
  fKeyPressed = nullptr;
}
