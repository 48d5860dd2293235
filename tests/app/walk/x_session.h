// A display of the test's own for driving the built program as a user does:
// an X server (Xvfb) on a free display with a window manager (openbox), the
// program started as a separate process on it, real X input through
// xdotool, and pictures of the whole screen (xwd, read here into PNG). Every
// wait is bounded; a step that does not see what it waits for fails with
// the windows it saw and a picture of the screen.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/codepage.h"
#include "platform/os/process.h"

namespace walk {

using Clock = std::chrono::steady_clock;

inline void Sleep(int Ms) { std::this_thread::sleep_for(std::chrono::milliseconds(Ms)); }

// What a program printed on its standard output and error, and its exit
// code (-1: killed at the time limit, or it could not start).
struct Output {
  int code = -1;
  std::string text;
};

// Runs Argv to its end, at most TimeoutMs.
inline Output RunFor(const std::vector<std::string>& Argv, int TimeoutMs) {
  Output result;
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return result;
  os::SpawnOptions options;
  options.stdoutFd = out[1];
  options.stderrFd = out[1];
  options.stdinFd = open("/dev/null", O_RDONLY | O_CLOEXEC);
  pid_t pid = 0;
  const int err = os::SpawnProcess(Argv, options, &pid);
  close(out[1]);
  close(options.stdinFd);
  const auto deadline = Clock::now() + std::chrono::milliseconds(TimeoutMs);
  if (err == 0) {
    for (;;) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) break;
      pollfd p{out[0], POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left)) <= 0) break;
      char buffer[4096];
      const ssize_t n = read(out[0], buffer, sizeof buffer);
      if (n <= 0) break;
      result.text.append(buffer, n);
    }
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
      if (Clock::now() >= deadline) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        close(out[0]);
        return result;
      }
      Sleep(10);
    }
    result.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  close(out[0]);
  return result;
}

// A program running in the background until it is stopped or the object
// goes: SIGTERM, then SIGKILL after a second.
class Background {
 public:
  Background() = default;
  Background(const std::vector<std::string>& Argv, int StdoutFd = -1) {
    os::SpawnOptions options;
    options.stdinFd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    options.stdoutFd = StdoutFd;
    if (os::SpawnProcess(Argv, options, &pid_) != 0) pid_ = 0;
    close(options.stdinFd);
  }
  Background(Background&& Other) noexcept : pid_(Other.pid_), code_(Other.code_) { Other.pid_ = 0; }
  Background& operator=(Background&& Other) noexcept {
    Stop();
    pid_ = Other.pid_;
    code_ = Other.code_;
    Other.pid_ = 0;
    return *this;
  }
  ~Background() { Stop(); }

  pid_t pid() const { return pid_; }
  bool Running() {
    if (pid_ == 0) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == 0) return true;
    code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    pid_ = 0;
    return false;
  }
  // Waits at most TimeoutMs for the program's end; its exit code, or -1
  // while it runs.
  int WaitEnd(int TimeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(TimeoutMs);
    while (Running() && Clock::now() < deadline) Sleep(20);
    return Running() ? -1 : code_;
  }
  void Stop() {
    if (!Running()) return;
    kill(pid_, SIGTERM);
    if (WaitEnd(1000) == -1 && pid_ != 0) {
      kill(pid_, SIGKILL);
      int status = 0;
      waitpid(pid_, &status, 0);
      pid_ = 0;
    }
  }

 private:
  pid_t pid_ = 0;
  int code_ = -1;
};

// A window on the display: its X id, name (1251) and place on the screen.
struct Window {
  std::string id;
  std::string name;
  int x = 0, y = 0, width = 0, height = 0;
};

// The contents of an XWD file (as xwd writes the root window of a
// TrueColor display) as a picture, and where the window lies on the
// screen; a null picture when it is not one.
inline QImage ReadXwd(const std::string& Path, int* X = nullptr, int* Y = nullptr) {
  std::ifstream file(Path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  auto card = [&](size_t index) -> uint32_t {
    const size_t at = index * 4;
    if (at + 4 > bytes.size()) return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
  };
  const uint32_t headerSize = card(0), version = card(1), format = card(2);
  const uint32_t width = card(4), height = card(5), byteOrder = card(7);
  const uint32_t bitsPerPixel = card(11), bytesPerLine = card(12);
  const uint32_t red = card(14), green = card(15), blue = card(16), colours = card(19);
  if (version != 7 || format != 2 || (bitsPerPixel != 24 && bitsPerPixel != 32) || width == 0 ||
      height == 0 || width > 10000 || height > 10000)
    return QImage();
  const size_t bytesPerPixel = bitsPerPixel / 8;
  if (X != nullptr) *X = static_cast<int32_t>(card(22));
  if (Y != nullptr) *Y = static_cast<int32_t>(card(23));
  const size_t start = size_t{headerSize} + size_t{colours} * 12;
  if (start + size_t{bytesPerLine} * height > bytes.size()) return QImage();
  auto shift = [](uint32_t mask) {
    int s = 0;
    while (mask != 0 && (mask & 1) == 0) {
      mask >>= 1;
      ++s;
    }
    return s;
  };
  QImage picture(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB32);
  for (uint32_t row = 0; row < height; ++row) {
    const auto* line =
        reinterpret_cast<const unsigned char*>(bytes.data() + start + size_t{row} * bytesPerLine);
    for (uint32_t column = 0; column < width; ++column) {
      const unsigned char* p = line + size_t{column} * bytesPerPixel;
      uint32_t pixel = 0;
      for (size_t b = 0; b < bytesPerPixel; ++b)
        pixel |= uint32_t{p[byteOrder == 0 ? b : bytesPerPixel - 1 - b]} << (8 * b);
      picture.setPixel(static_cast<int>(column), static_cast<int>(row),
                       qRgb((pixel & red) >> shift(red), (pixel & green) >> shift(green),
                            (pixel & blue) >> shift(blue)));
    }
  }
  return picture;
}

class XSession {
 public:
  // Starts the X server and the window manager; Started() tells whether
  // both came up (Failure() says what did not).
  explicit XSession(const std::string& Folder) : folder_(Folder) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    server_ = Background(
        {"Xvfb", "-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp", "-noreset"},
        fds[1]);
    close(fds[1]);
    std::string number;
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (number.find('\n') == std::string::npos && Clock::now() < deadline) {
      pollfd p{fds[0], POLLIN, 0};
      if (poll(&p, 1, 200) <= 0) continue;
      char buffer[64];
      const ssize_t n = read(fds[0], buffer, sizeof buffer);
      if (n <= 0) break;
      number.append(buffer, n);
    }
    close(fds[0]);
    if (number.find('\n') == std::string::npos) {
      failure_ = "the X server gave no display number";
      return;
    }
    display_ = ":" + number.substr(0, number.find('\n'));
    manager_ = Background(Env({"openbox", "--sm-disable"}));
    // The window manager is up once it answers the desktop question.
    while (Clock::now() < deadline) {
      if (Xdo({"get_desktop"}).code == 0) return;
      Sleep(100);
    }
    failure_ = "the window manager did not come up";
  }

  bool Started() const { return failure_.empty() && !display_.empty(); }
  const std::string& Failure() const { return failure_; }
  const std::string& Display() const { return display_; }
  // Where the pictures go.
  const std::string& Folder() const { return folder_; }

  // Argv run through env with this display.
  std::vector<std::string> Env(std::vector<std::string> Argv,
                               const std::vector<std::string>& More = {}) const {
    std::vector<std::string> full{"env", "DISPLAY=" + display_};
    full.insert(full.end(), More.begin(), More.end());
    full.insert(full.end(), Argv.begin(), Argv.end());
    return full;
  }

  // One xdotool command (arguments in 1251, which the process start passes
  // on in UTF-8; xdotool prints UTF-8).
  Output Xdo(std::vector<std::string> Args, int TimeoutMs = 10000) const {
    Args.insert(Args.begin(), "xdotool");
    // xdotool reads its text in the locale's code: a UTF-8 one.
    Output out = RunFor(Env(Args, {"LC_ALL=C.UTF-8"}), TimeoutMs);
    std::string text;
    if (os::TryUtf8ToCp1251(out.text, &text)) out.text = text;
    return out;
  }

  // The visible named windows, in stacking order of xdotool's search.
  std::vector<Window> Windows() const {
    std::vector<Window> found;
    std::istringstream ids(Xdo({"search", "--onlyvisible", "--name", "."}).text);
    std::string id;
    while (std::getline(ids, id)) {
      if (id.empty()) continue;
      Window w;
      w.id = id;
      w.name = Xdo({"getwindowname", id}).text;
      while (!w.name.empty() && (w.name.back() == '\n' || w.name.back() == '\r')) w.name.pop_back();
      std::istringstream shell(Xdo({"getwindowgeometry", "--shell", id}).text);
      std::string line;
      while (std::getline(shell, line)) {
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = line.substr(0, eq);
        const int value = std::atoi(line.c_str() + eq + 1);
        if (key == "X") w.x = value;
        if (key == "Y") w.y = value;
        if (key == "WIDTH") w.width = value;
        if (key == "HEIGHT") w.height = value;
      }
      found.push_back(w);
    }
    return found;
  }

  // The windows as lines "name (w x h at x,y)", for a failure's message.
  std::string Seen() const {
    std::string text;
    for (const Window& w : Windows())
      text += "  \"" + w.name + "\" (" + std::to_string(w.width) + "x" + std::to_string(w.height) +
              " at " + std::to_string(w.x) + "," + std::to_string(w.y) + ")\n";
    return text.empty() ? "  no window\n" : text;
  }

  // A picture of the whole screen saved as Folder/Name; the picture. The
  // screen's own picture leaves the windows of another depth (the
  // program's dialogs) undefined, so each window is read by itself and
  // laid over it, the largest first.
  QImage Shot(const std::string& Name) const {
    QImage picture = Read({"-root"});
    if (picture.isNull()) return picture;
    std::vector<Window> windows = Windows();
    std::stable_sort(windows.begin(), windows.end(), [](const Window& a, const Window& b) {
      return a.width * a.height > b.width * b.height;
    });
    {
      QPainter painter(&picture);
      for (const Window& w : windows) {
        int x = 0, y = 0;
        const QImage own = Read({"-id", w.id}, &x, &y);
        if (!own.isNull()) painter.drawImage(x, y, own);
      }
    }
    picture.save(QString::fromStdString(folder_ + "/" + Name));
    return picture;
  }
  // One window's picture (or the screen's, with "-root").
  QImage Read(const std::vector<std::string>& Which, int* X = nullptr, int* Y = nullptr) const {
    const std::string xwd = folder_ + "/screen.xwd";
    std::vector<std::string> argv{"xwd", "-silent", "-display", display_, "-out", xwd};
    argv.insert(argv.end(), Which.begin(), Which.end());
    RunFor(argv, 20000);
    QImage picture = ReadXwd(xwd, X, Y);
    unlink(xwd.c_str());
    return picture;
  }

  // Waits at most TimeoutMs for a visible window that Match accepts; its
  // description, or an empty id after the time (with Shot "<Name>.png").
  Window WaitFor(const std::function<bool(const Window&)>& Match, int TimeoutMs,
                 const std::string& Name) const {
    const auto deadline = Clock::now() + std::chrono::milliseconds(TimeoutMs);
    do {
      for (const Window& w : Windows())
        if (Match(w)) return w;
      Sleep(200);
    } while (Clock::now() < deadline);
    Shot(Name + ".png");
    return Window();
  }

  // Gives the window the focus and presses the keys (xdotool key names).
  void Keys(const Window& W, const std::vector<std::string>& Keys) const {
    Xdo({"windowactivate", W.id});
    Sleep(150);
    for (const std::string& key : Keys) {
      Xdo({"key", "--clearmodifiers", key});
      Sleep(60);
    }
  }
  // Types Text (1251) into whatever has the focus.
  void Type(const std::string& Text) const { Xdo({"type", "--delay", "30", Text}); }
  // A click of the left button at X, Y of the window.
  void Click(const Window& W, int X, int Y) const {
    Xdo({"mousemove", "--window", W.id, std::to_string(X), std::to_string(Y)});
    Sleep(60);
    Xdo({"click", "1"});
  }

 private:
  std::string folder_;
  std::string display_;
  std::string failure_;
  Background server_;
  Background manager_;
};

}  // namespace walk
