// Keys typed at full speed right after a click or after a window opens: the
// events wait in the queue behind the click (or the opening) with no pause,
// as the window system hands them over, and each must reach the field the
// user meant.
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>
#include <QWindow>
#include <string>

#include "platform/widgets/qt_text.h"
#include "platform/widgets/stdctrls.h"
#include "tests/support/window_shot.h"
#include "widgets_fixture.h"

namespace {

// Queues the keys of Text (code page 1251) to the window that has the
// keyboard, as the window system does; Qt gives each to the focus widget
// of the moment it is handled.
void QueueKeys(QWindow* Window, const std::string& Text) {
  for (QChar c : ToQString(Text)) {
    QCoreApplication::postEvent(Window, new QKeyEvent(QEvent::KeyPress, 0, Qt::NoModifier, c));
    QCoreApplication::postEvent(Window, new QKeyEvent(QEvent::KeyRelease, 0, Qt::NoModifier, c));
  }
}

// Queues a left click at the middle of Target to Window (the window that
// has the mouse: an open pop-up takes every click).
void QueueClick(QWindow* Window, QWidget* Target) {
  const QPointF global = Target->mapToGlobal(QPointF(Target->rect().center()));
  const QPointF local = Window->mapFromGlobal(global);
  QCoreApplication::postEvent(
      Window, new QMouseEvent(QEvent::MouseButtonPress, local, global, Qt::LeftButton,
                              Qt::LeftButton, Qt::NoModifier));
  QCoreApplication::postEvent(
      Window, new QMouseEvent(QEvent::MouseButtonRelease, local, global, Qt::LeftButton,
                              Qt::NoButton, Qt::NoModifier));
}

void Settle() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

class FocusRoutingTest : public WidgetsTest {
 protected:
  // A card with the surname and the name, the surname focused.
  void OpenCard() {
    card.SetCaption("Карточка лица");
    card.SetBounds(100, 100, 320, 120);
    surname = new TEdit(&card);
    surname->SetParent(&card);
    surname->SetBounds(100, 20, 200, 24);
    name = new TEdit(&card);
    name->SetParent(&card);
    name->SetBounds(100, 60, 200, 24);
    card.Show();
    card.Widget()->activateWindow();
    Settle();
    surname->SetFocus();
    Settle();
    ASSERT_EQ(QApplication::focusWidget(), surname->Widget());
  }

  TForm card;
  TEdit* surname = nullptr;
  TEdit* name = nullptr;
};

}  // namespace

// A completion list is open under the surname; the clerk clicks into the
// name and types at once. The click closes the list, and the name gets the
// keys, not the surname that had the keyboard before the list opened.
TEST_F(FocusRoutingTest, KeysRightAfterAClickThatClosesAPopUpReachTheClickedField) {
  OpenCard();
  QueueKeys(card.Widget()->windowHandle(), "МУСТЕРМАНН");
  Settle();
  QWidget list(nullptr, Qt::Popup);
  list.setGeometry(QRect(surname->Widget()->mapToGlobal(QPoint(0, 24)), QSize(200, 20)));
  list.move(surname->Widget()->mapToGlobal(QPoint(210, 0)));  // beside: the name stays clear
  list.show();
  Settle();
  ASSERT_EQ(QApplication::activePopupWidget(), &list);

  QueueClick(list.windowHandle(), name->Widget());
  QueueKeys(card.Widget()->windowHandle(), "ЭРИКА");
  Settle();
  EXPECT_FALSE(list.isVisible());
  EXPECT_EQ(surname->Text(), "МУСТЕРМАНН");
  EXPECT_EQ(name->Text(), "ЭРИКА");
  EXPECT_EQ(QApplication::focusWidget(), name->Widget());
  WindowShot(&card, "card_after_fast_typing.png");
}

// A dialog opened from the card takes the keyboard as it appears: keys
// queued right behind its opening go to its first field.
TEST_F(FocusRoutingTest, ADialogTakesTheKeyboardAsItOpens) {
  OpenCard();
  TForm login;
  login.SetCaption("Вход в программу");
  login.SetBounds(200, 200, 300, 100);
  auto* user = new TEdit(&login);
  user->SetParent(&login);
  user->SetBounds(90, 20, 180, 24);
  QWidget* focused = nullptr;
  QWidget* active = nullptr;
  QTimer::singleShot(0, [&] {
    // The window the keys go to is the one the desktop calls active.
    QWindow* keyboard = QGuiApplication::focusWindow();
    QueueKeys(keyboard != nullptr ? keyboard : card.Widget()->windowHandle(), "АДМИН");
    QTimer::singleShot(0, [&] {
      Settle();
      focused = QApplication::focusWidget();
      active = QApplication::activeWindow();
      WindowShot(&login, "login_after_fast_typing.png");
      login.SetModalResult(mrCancel);
    });
  });
  login.ShowModal();
  EXPECT_EQ(active, login.Widget());
  EXPECT_EQ(focused, user->Widget());
  EXPECT_EQ(user->Text(), "АДМИН");
  EXPECT_EQ(surname->Text(), "");
}
