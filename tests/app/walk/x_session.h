// A display of the test's own for driving the built program as a user does:
// an X server (Xvfb) on a free display with a window manager (openbox), the
// program started as a separate process on it, real X input through
// xdotool, and pictures of the whole screen read from the server. Every
// wait is bounded; a step that does not see what it waits for fails with
// the windows it saw and a picture of the screen.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QImage>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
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

// The pixels the X server holds for Drawable of Display (its root window
// when 0), as a picture, and where it lies on the screen. The picture is
// taken with one GetImage request: xwd's own reader composes the screen
// from each window's visual and colour map and returns Qt's windows black
// wherever another window overlaps them. A null picture when the server
// cannot be reached or keeps pixels other than 32 bits of true colour.
inline QImage GrabX(const std::string& Display, uint32_t Drawable, int* X = nullptr,
                    int* Y = nullptr) {
  int screenNumber = 0;
  xcb_connection_t* connection = xcb_connect(Display.c_str(), &screenNumber);
  QImage picture;
  if (xcb_connection_has_error(connection) != 0) {
    xcb_disconnect(connection);
    return picture;
  }
  const xcb_setup_t* setup = xcb_get_setup(connection);
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
  for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
  const xcb_window_t root = screens.data->root;
  const xcb_drawable_t drawable = Drawable != 0 ? Drawable : root;
  xcb_get_geometry_reply_t* geometry =
      xcb_get_geometry_reply(connection, xcb_get_geometry(connection, drawable), nullptr);
  xcb_translate_coordinates_reply_t* place = xcb_translate_coordinates_reply(
      connection, xcb_translate_coordinates(connection, drawable, root, 0, 0), nullptr);
  int bitsPerPixel = 0;
  if (geometry != nullptr) {
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem > 0; xcb_format_next(&f))
      if (f.data->depth == geometry->depth) bitsPerPixel = f.data->bits_per_pixel;
  }
  if (geometry != nullptr && place != nullptr && geometry->depth >= 24 && bitsPerPixel == 32 &&
      setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST) {
    const int width = geometry->width, height = geometry->height;
    xcb_get_image_reply_t* image =
        xcb_get_image_reply(connection,
                            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, 0, 0,
                                          geometry->width, geometry->height, ~0u),
                            nullptr);
    if (image != nullptr && xcb_get_image_data_length(image) >= width * height * 4) {
      // Rows of 32-bit pixels, blue in the lowest byte: Qt's RGB32.
      QImage rows(xcb_get_image_data(image), width, height, width * 4, QImage::Format_RGB32);
      picture = rows.copy();
      if (X != nullptr) *X = place->dst_x;
      if (Y != nullptr) *Y = place->dst_y;
    }
    free(image);
  }
  free(place);
  free(geometry);
  xcb_disconnect(connection);
  return picture;
}

// Gives the Cyrillic letters (lower case, and upper case with Shift) keys
// of their own on the server of Display, on key codes that carry nothing or
// only the multimedia keys, before any program starts there. Without them
// xdotool binds each letter it types to a spare key code for that one
// press and takes it back, and a program that has not caught up with the
// changed map reads the press as another letter or none (the first letter
// of a word typed after a key press was seen lost or read as "U"). The
// keys change in one request: each change of the map makes every client,
// the window manager too, read the map and grab its keys again, which took
// the window manager seconds for a request a letter. Whether every letter
// got a key.
inline bool BindCyrillicKeys(const std::string& Display) {
  int screenNumber = 0;
  xcb_connection_t* connection = xcb_connect(Display.c_str(), &screenNumber);
  bool bound = false;
  if (xcb_connection_has_error(connection) == 0) {
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const int low = setup->min_keycode, high = setup->max_keycode;
    xcb_get_keyboard_mapping_reply_t* map = xcb_get_keyboard_mapping_reply(
        connection, xcb_get_keyboard_mapping(connection, low, high - low + 1), nullptr);
    if (map != nullptr && map->keysyms_per_keycode >= 2) {
      // The letters' keysyms: 0x6c0-0x6df lower case, 0x6e0-0x6ff upper,
      // then ё and Ё.
      std::vector<std::pair<uint32_t, uint32_t>> letters;
      for (uint32_t i = 0; i < 32; ++i) letters.emplace_back(0x6c0 + i, 0x6e0 + i);
      letters.emplace_back(0x6a3, 0x6b3);
      const int per = map->keysyms_per_keycode;
      const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(map);
      // The map from the lowest code given a letter up to the highest:
      // the others in between as they were.
      std::vector<xcb_keysym_t> changed(keysyms + 0, keysyms + (high - low + 1) * per);
      size_t next = 0;
      int first = high + 1;
      for (int code = high; code >= low && next < letters.size(); --code) {
        xcb_keysym_t* row = &changed[(code - low) * per];
        bool spare = true;
        for (int j = 0; j < per; ++j)
          if (row[j] != 0 && (row[j] < 0x1008FF00 || row[j] > 0x1008FFFF)) spare = false;
        if (!spare) continue;
        std::fill(row, row + per, 0);
        row[0] = letters[next].first;
        row[1] = letters[next].second;
        first = code;
        ++next;
      }
      bound = next == letters.size();
      if (next > 0)
        xcb_change_keyboard_mapping(connection, static_cast<uint8_t>(high - first + 1),
                                    static_cast<xcb_keycode_t>(first), static_cast<uint8_t>(per),
                                    &changed[(first - low) * per]);
    }
    free(map);
    // A round trip: the new map is the server's before anyone types.
    free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
  }
  xcb_disconnect(connection);
  return bound;
}

// Whether the window manager of Display takes a new window in hand within
// TimeoutMs: a small window is mapped and the manager puts it into a frame
// of its own. It handles what comes to it in order, so everything before
// (the key map's change, which it answers by grabbing its keys again) is
// done by then; a program started earlier would have its windows mapped
// late, its first pictures showing the bare screen where they are meant to
// be.
inline bool ManagerTakesWindows(const std::string& Display, int TimeoutMs) {
  int screenNumber = 0;
  xcb_connection_t* connection = xcb_connect(Display.c_str(), &screenNumber);
  bool taken = false;
  if (xcb_connection_has_error(connection) == 0) {
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
    const xcb_window_t probe = xcb_generate_id(connection);
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, probe, screens.data->root, 0, 0, 8, 8, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screens.data->root_visual, XCB_CW_EVENT_MASK,
                      &mask);
    xcb_map_window(connection, probe);
    xcb_flush(connection);
    const auto deadline = Clock::now() + std::chrono::milliseconds(TimeoutMs);
    while (!taken && Clock::now() < deadline) {
      xcb_generic_event_t* event = xcb_poll_for_event(connection);
      if (event == nullptr) {
        if (xcb_connection_has_error(connection) != 0) break;
        pollfd p{xcb_get_file_descriptor(connection), POLLIN, 0};
        poll(&p, 1, 50);
        continue;
      }
      if ((event->response_type & 0x7f) == XCB_REPARENT_NOTIFY)
        taken = reinterpret_cast<xcb_reparent_notify_event_t*>(event)->window == probe;
      free(event);
    }
    xcb_destroy_window(connection, probe);
    xcb_flush(connection);
  }
  xcb_disconnect(connection);
  return taken;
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
      if (Xdo({"get_desktop"}).code == 0) {
        if (!BindCyrillicKeys(display_))
          failure_ = "the Cyrillic letters got no keys";
        else if (!ManagerTakesWindows(display_, 30000))
          failure_ = "the window manager took no window after the key map's change";
        return;
      }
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

  // The visible named windows, in stacking order of xdotool's search: their
  // names, then their places, from one run of xdotool. A window that goes
  // while it is asked about spoils that run, which is made again.
  std::vector<Window> Windows() const {
    for (int attempt = 0;; ++attempt) {
      const Output out = Xdo({"search", "--onlyvisible", "--name", ".", "getwindowname", "%@",
                              "getwindowgeometry", "--shell", "%@"});
      std::vector<std::string> lines;
      std::istringstream text(out.text);
      for (std::string line; std::getline(text, line);) {
        while (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
      }
      // Each window's place is six lines from "WINDOW=" on.
      size_t count = 0;
      for (const std::string& line : lines) count += line.rfind("WINDOW=", 0) == 0 ? 1 : 0;
      std::vector<Window> found(count);
      bool whole = lines.size() == count * 7 && (count > 0 || out.code == 0);
      for (size_t i = 0; whole && i < count; ++i) {
        Window& w = found[i];
        w.name = lines[i];
        for (size_t k = count + i * 6; k < count + i * 6 + 6; ++k) {
          const size_t eq = lines[k].find('=');
          if (eq == std::string::npos) continue;
          const std::string key = lines[k].substr(0, eq), value = lines[k].substr(eq + 1);
          if (key == "WINDOW") w.id = value;
          if (key == "X") w.x = std::atoi(value.c_str());
          if (key == "Y") w.y = std::atoi(value.c_str());
          if (key == "WIDTH") w.width = std::atoi(value.c_str());
          if (key == "HEIGHT") w.height = std::atoi(value.c_str());
        }
        whole = !w.id.empty();
      }
      if (whole || attempt == 5) return whole ? found : std::vector<Window>();
      Sleep(50);
    }
  }

  // Whether Id is the only visible named window, seen so twice running (a
  // reading while windows come and go may miss some).
  bool Alone(const std::string& Id) const {
    for (int i = 0; i < 2; ++i) {
      const std::vector<Window> windows = Windows();
      if (windows.size() != 1 || windows[0].id != Id) return false;
      if (i == 0) Sleep(150);
    }
    return true;
  }

  // The windows as lines "name (w x h at x,y)", for a failure's message.
  std::string Seen() const {
    std::string text;
    for (const Window& w : Windows())
      text += "  \"" + w.name + "\" (" + std::to_string(w.width) + "x" + std::to_string(w.height) +
              " at " + std::to_string(w.x) + "," + std::to_string(w.y) + ")\n";
    return text.empty() ? "  no window\n" : text;
  }

  // A picture of the whole screen, as it is shown, saved as Folder/Name;
  // the picture.
  QImage Shot(const std::string& Name) const {
    const QImage picture = GrabX(display_, 0);
    if (!picture.isNull()) picture.save(QString::fromStdString(folder_ + "/" + Name));
    return picture;
  }
  // One window's own picture (the screen's with an empty Id), and where
  // the window lies on the screen.
  QImage Read(const std::string& Id = "", int* X = nullptr, int* Y = nullptr) const {
    return GrabX(display_, Id.empty() ? 0 : static_cast<uint32_t>(std::stoul(Id)), X, Y);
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

  // Asks the window manager to close the window, as its close button does
  // (the desktop's close request; the manager sends the window its
  // WM_DELETE_WINDOW); whether the server took the request.
  bool CloseByManager(const Window& W) const {
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(display_.c_str(), &screenNumber);
    bool sent = false;
    if (xcb_connection_has_error(connection) == 0) {
      xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
      for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
      static const char kClose[] = "_NET_CLOSE_WINDOW";
      xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
          connection, xcb_intern_atom(connection, 0, sizeof kClose - 1, kClose), nullptr);
      if (atom != nullptr) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = static_cast<xcb_window_t>(std::stoul(W.id));
        event.type = atom->atom;
        event.data.data32[0] = XCB_CURRENT_TIME;
        event.data.data32[1] = 2;  // from a pager or the like, as a user's request
        xcb_send_event(connection, 0, screens.data->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
        // A round trip before the connection goes: the server drops
        // requests it has not yet read from a connection that closes (one
        // close in a few hundred was lost so).
        xcb_get_input_focus_reply_t* done =
            xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
        sent = done != nullptr;
        free(done);
        free(atom);
      }
    }
    xcb_disconnect(connection);
    return sent;
  }

  // Gives the window the focus and presses the keys (xdotool key names).
  void Keys(const Window& W, const std::vector<std::string>& Keys) const {
    Xdo({"windowactivate", W.id});
    Sleep(150);
    Press(Keys);
  }
  // Presses the keys into whatever has the focus (an open menu, which
  // holds the keyboard while it is up).
  void Press(const std::vector<std::string>& Keys) const {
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
