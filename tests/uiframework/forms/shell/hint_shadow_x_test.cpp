// A hint on a real X server (Xvfb with openbox, which composites nothing):
// its shadow window, whose opacity only a compositing manager honours,
// would be drawn as an opaque black box over the fields beside the hint, so
// the hint comes without one; while a compositing manager owns the screen
// (here a client of the test that takes its selection) it has its shadow.
// The program runs as a child process of this test on that display and
// reports what it made and what the screen shows beside the hint.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWindow>
#include <cstdio>
#include <cstdlib>

#include "platform/widgets/stdctrls.h"
#include "tests/app/walk/x_session.h"
#include "tests/support/temp_dir.h"
#include "uiframework/forms/shell/hint_window.h"

// The X connection of the stand-in below is xcb's, whose names clash with
// none of the visual layer's (Xlib's Screen would).
#include <xcb/xcb.h>

namespace {

class HintShadowChild : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { StartWidgets(); }
};

TEST_F(HintShadowChild, Shows) {
  if (getenv("KALO_HINT_CHILD") == nullptr) GTEST_SKIP() << "run by HintShadow.*";
  TForm form;
  form.SetBounds(100, 100, 400, 200);
  auto* edit = new TEdit(&form);
  edit->SetParent(&form);
  edit->SetBounds(20, 100, 150, 24);
  form.Show();
  // On the screen once the window manager has framed and mapped it: until
  // then the screen beside the hint is the bare (black) root window.
  QElapsedTimer wait;
  wait.start();
  while (!form.Widget()->windowHandle()->isExposed() && wait.elapsed() < 20000)
    QApplication::processEvents();
  ASSERT_TRUE(form.Widget()->windowHandle()->isExposed()) << "the form is not on the screen";
  wait.restart();
  while (wait.elapsed() < 500) QApplication::processEvents();
  ShowHintWindow(edit, "Поле обязательно для заполнения", 60000);
  THintMessageHandler* hint = THintMessageHandler::Find(edit);
  ASSERT_NE(hint, nullptr);
  THintForm* window = hint->HintForm();
  wait.restart();
  while (wait.elapsed() < 1000) QApplication::processEvents();
  // The screen one pixel right of the hint's right edge, half way down.
  const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
  screen.save(QString::fromLocal8Bit(getenv("KALO_HINT_CHILD")));
  const QColor beside =
      screen.pixelColor(window->Left() + window->Width() + 1, window->Top() + window->Height() / 2);
  printf("shadow=%d black=%d\n", window->Shadow() != nullptr ? 1 : 0,
         beside.red() + beside.green() + beside.blue() < 60 ? 1 : 0);
  fflush(stdout);
}

// The screen's compositing manager selection taken by a client of ours,
// as a compositing manager takes it, for as long as this lives.
class CompositorStandIn {
 public:
  explicit CompositorStandIn(const std::string& Display) {
    int screenNumber = 0;
    x_ = xcb_connect(Display.c_str(), &screenNumber);
    if (xcb_connection_has_error(x_) != 0) return;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(x_));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
    window_ = xcb_generate_id(x_);
    xcb_create_window(x_, XCB_COPY_FROM_PARENT, window_, screens.data->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screens.data->root_visual, 0, nullptr);
    const std::string name = "_NET_WM_CM_S" + std::to_string(screenNumber);
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        x_, xcb_intern_atom(x_, 0, static_cast<uint16_t>(name.size()), name.c_str()), nullptr);
    if (atom == nullptr) return;
    xcb_set_selection_owner(x_, window_, atom->atom, XCB_CURRENT_TIME);
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(x_, xcb_get_selection_owner(x_, atom->atom), nullptr);
    owns_ = owner != nullptr && owner->owner == window_;
    free(owner);
    free(atom);
  }
  ~CompositorStandIn() { xcb_disconnect(x_); }
  bool Owns() const { return owns_; }

 private:
  xcb_connection_t* x_ = nullptr;
  xcb_window_t window_ = 0;
  bool owns_ = false;
};

class HintShadow : public ::testing::Test {
 protected:
  // The child's output; its picture of the screen is Png in the test's
  // folder.
  std::string RunChild(walk::XSession& X, const std::string& Png) {
    char self[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return {};
    walk::Output child = walk::RunFor(
        X.Env({self, "--gtest_filter=HintShadowChild.*"},
              {"QT_QPA_PLATFORM=xcb", "KALO_HINT_CHILD=" + dir_ / Png, "LC_ALL=C.UTF-8"}),
        60000);
    EXPECT_EQ(child.code, 0) << child.text;
    EXPECT_NE(child.text.find("[  PASSED  ] 1 test"), std::string::npos) << child.text;
    return child.text;
  }
  TempDir dir_;
};

TEST_F(HintShadow, OnlyWhereACompositingManagerBlendsWindows) {
  walk::XSession x(dir_.path());
  ASSERT_TRUE(x.Started()) << x.Failure();
  const std::string plain = RunChild(x, "plain.png");
  EXPECT_NE(plain.find("shadow=0 black=0"), std::string::npos) << plain;
  CompositorStandIn compositor(x.Display());
  ASSERT_TRUE(compositor.Owns());
  const std::string blended = RunChild(x, "blended.png");
  EXPECT_NE(blended.find("shadow=1"), std::string::npos) << blended;
}

}  // namespace
