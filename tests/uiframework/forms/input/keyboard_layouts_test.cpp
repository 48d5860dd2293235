// The keyboard layout switches on a real X server (Xvfb) with the desktop's
// layout list set by setxkbmap: the program runs as a child process of this
// test on that display, switches, and reports the X keyboard's locked group
// as a separate X client sees it, and what it logged.
#include "uiframework/forms/input/keyboard_layouts.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/os/codepage.h"
#include "tests/app/walk/x_session.h"
#include "tests/support/temp_dir.h"

// The X headers last (their macros clash with Qt's names). Xlib's type
// Screen hides the visual layer's Screen(), so this file names only the
// visual layer's start (platform/widgets/forms.h).
#include <X11/XKBlib.h>

void StartWidgets();

namespace {

// The locked group of the X keyboard, read over a connection of its own.
int LockedGroup() {
  Display* x = XOpenDisplay(nullptr);
  if (x == nullptr) return -1;
  XkbStateRec state{};
  const int group = XkbGetState(x, XkbUseCoreKbd, &state) == Success ? state.locked_group : -1;
  XCloseDisplay(x);
  return group;
}

// The child's part: runs only when the test below starts this program on
// its display.
class KeyboardLayoutsChild : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { StartWidgets(); }
};

TEST_F(KeyboardLayoutsChild, Switches) {
  if (getenv("KALO_KEYBOARD_CHILD") == nullptr) GTEST_SKIP() << "run by KeyboardLayouts.*";
  std::string layouts;
  for (const std::string& layout : KeyboardGroupLayouts()) layouts += layout + ";";
  printf("layouts=%s\n", layouts.c_str());
  SwitchToRussianLayout();
  printf("ru->%d\n", LockedGroup());
  SwitchToRussianLayout();
  SwitchToEnglishLayout();
  printf("us->%d\n", LockedGroup());
  fflush(stdout);
}

// How often Text stands in Output.
int Count(const std::string& Output, const std::string& Text) {
  int n = 0;
  for (size_t at = Output.find(Text); at != std::string::npos; at = Output.find(Text, at + 1)) ++n;
  return n;
}

class KeyboardLayouts : public ::testing::Test {
 protected:
  // This program's child run on the display with the layouts List and the
  // window system Platform: what it printed (its log in UTF-8 among it).
  std::string RunChild(walk::XSession& X, const std::string& List, const std::string& Platform) {
    walk::Output set = walk::RunFor(X.Env({"setxkbmap", "-layout", List}), 20000);
    EXPECT_EQ(set.code, 0) << set.text;
    char self[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return {};
    walk::Output child = walk::RunFor(
        X.Env({self, "--gtest_filter=KeyboardLayoutsChild.*"},
              {"QT_QPA_PLATFORM=" + Platform, "KALO_KEYBOARD_CHILD=1", "LC_ALL=C.UTF-8"}),
        60000);
    EXPECT_EQ(child.code, 0) << child.text;
    std::string text;
    if (!os::TryUtf8ToCp1251(child.text, &text)) text = child.text;
    EXPECT_EQ(Count(text, "[  PASSED  ] 1 test"), 1) << child.text;
    return text;
  }
  TempDir dir_;
};

TEST_F(KeyboardLayouts, TheXKeyboardGroupFollowsTheSwitches) {
  walk::XSession x(dir_.path());
  ASSERT_TRUE(x.Started()) << x.Failure();
  const std::string both = RunChild(x, "us,ru", "xcb");
  EXPECT_EQ(Count(both, "layouts=us;ru;"), 1) << both;
  EXPECT_EQ(Count(both, "ru->1"), 1) << both;
  EXPECT_EQ(Count(both, "us->0"), 1) << both;
  EXPECT_EQ(Count(both, "Раскладка клавиатуры"), 0) << both;
  // The Russian group first: the English switch finds its group too.
  const std::string ruFirst = RunChild(x, "ru,us", "xcb");
  EXPECT_EQ(Count(ruFirst, "ru->0"), 1) << ruFirst;
  EXPECT_EQ(Count(ruFirst, "us->1"), 1) << ruFirst;
}

TEST_F(KeyboardLayouts, WithoutARussianGroupOrWithoutXTheKeyboardStaysAndTheLogSaysSoOnce) {
  walk::XSession x(dir_.path());
  ASSERT_TRUE(x.Started()) << x.Failure();
  const std::string usOnly = RunChild(x, "us", "xcb");
  EXPECT_EQ(Count(usOnly, "ru->0"), 1) << usOnly;
  EXPECT_EQ(Count(usOnly,
                  "Раскладка клавиатуры не переключается: среди раскладок \"us\" нет раскладки "
                  "\"ru\" (русская)."),
            1)
      << usOnly;
  // A window system that gives no X connection: nothing changes.
  const std::string offscreen = RunChild(x, "de,us", "offscreen");
  EXPECT_EQ(Count(offscreen, "layouts=\n"), 1) << offscreen;
  EXPECT_EQ(Count(offscreen, "ru->0"), 1) << offscreen;
  EXPECT_EQ(Count(offscreen,
                  "Раскладка клавиатуры не переключается: оконная система \"offscreen\" не даёт "
                  "программам её менять."),
            1)
      << offscreen;
}

}  // namespace
