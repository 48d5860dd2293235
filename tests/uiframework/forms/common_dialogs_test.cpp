/*
 * Runs the modal password and line number dialogs with nobody at the keyboard. Such a call returns
 * only when its dialog is answered, so a DialogUser must exist before it: its timer ticks inside
 * the dialog's event loop and plays the next step. Message boxes go to NoteMessage, which keeps
 * the text in gShown and answers OK at once, so the error about a wrong password does not wait for
 * a user either. The fixture puts that hook in before a test and restores the former one
 * afterwards.
 */
#include "uiframework/forms/common_dialogs.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "core/sys/message_box.h"
#include "descriptions/components/component_utils.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/stdctrls.h"
#include "tests/support/temp_dir.h"

namespace {

std::vector<std::string> gShown;

int NoteMessage(const std::string& text, int kind, int) {
  EXPECT_EQ(kind, kMbKindError);
  gShown.push_back(text);
  return kMbResultOk;
}

// Plays the user of modal dialogs: each time a dialog is up and not yet
// answered, the next step runs on it. A deadline closes whatever is up, so
// that a dialog nobody answers fails the test instead of hanging it.
class DialogUser {
 public:
  using Step = std::function<void(TCustomForm* dialog)>;
  explicit DialogUser(std::vector<Step> steps) : steps_(std::move(steps)) {
    QObject::connect(&tick_, &QTimer::timeout, [this] { Tick(); });
    tick_.start(5);
    deadline_.setSingleShot(true);
    QObject::connect(&deadline_, &QTimer::timeout, [this] {
      timedOut = true;
      if (TCustomForm* form = Screen()->FocusedForm()) form->SetModalResult(mrCancel);
    });
    deadline_.start(5000);
  }
  bool timedOut = false;
  size_t Done() const { return next_; }

 private:
  void Tick() {
    TCustomForm* form = Screen()->FocusedForm();
    // A dialog that has its answer may still be the focused form at the next tick; without the
    // look at ModalResult the following step would be spent on it.
    if (form == nullptr || !form->Modal() || form->ModalResult() != mrNone) return;
    // The index moves on before the step is called, so Done() counts the steps started. When they
    // run out, an unanswered dialog is left to the deadline.
    if (next_ < steps_.size()) steps_[next_++](form);
  }
  std::vector<Step> steps_;
  size_t next_ = 0;
  // The slots hold a bare this. Declared last, the timers are destroyed first, so no tick can
  // reach steps that are already gone.
  QTimer tick_, deadline_;
};

template <class T>
T* Part(TCustomForm* form, const char* name) {
  return As<T>(FindComponentByName(form, name, true));
}

// Types a text into the password box and presses a button.
DialogUser::Step Answer(const std::string& text, const char* button) {
  return [text, button](TCustomForm* dialog) {
    Part<TEdit>(dialog, "Pswd")->SetText(text);
    Part<TButton>(dialog, button)->Click();
  };
}

class CommonDialogsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { StartWidgets(); }
  void SetUp() override {
    saved_ = MessageBoxWindowProc;
    MessageBoxWindowProc = &NoteMessage;
    gShown.clear();
  }
  void TearDown() override { MessageBoxWindowProc = saved_; }
  TMessageBoxWindowProc saved_ = nullptr;
};

TEST_F(CommonDialogsTest, ThePasswordIsAskedAgainUntilItIsRightOrCancelled) {
  TempDir dir;
  {
    DialogUser user({[&](TCustomForm* dialog) {
                       // A look at the dialog as it first comes up.
                       QCoreApplication::processEvents();
                       dialog->Widget()->grab().save(QString::fromStdString(dir / "password.png"));
                       Answer("qwerty", "AcceptButton")(dialog);
                     },
                     Answer("12345", "AcceptButton"), Answer("секрет", "AcceptButton")});
    EXPECT_TRUE(InputPassWord("секрет", "Пароль таблицы", "Таблица защищена паролем.", "Пароль"));
    EXPECT_FALSE(user.timedOut);
    EXPECT_EQ(user.Done(), 3u);
  }
  const std::string error = "Пароль введен неверно";
  EXPECT_EQ(gShown, (std::vector<std::string>{error, error}));

  gShown.clear();
  // The first user ended with its block; two alive at once would both play on the same dialog.
  // Here the wrong password leaves one message and the cancel adds none.
  DialogUser user({Answer("qwerty", "AcceptButton"),
                   [](TCustomForm* dialog) { Part<TButton>(dialog, "CancelButton")->Click(); }});
  EXPECT_FALSE(InputPassWord("секрет", "Пароль таблицы", "Пароль"));
  EXPECT_FALSE(user.timedOut);
  EXPECT_EQ(gShown.size(), 1u);
}

TEST_F(CommonDialogsTest, TheLineNumberTakesDigitsOnly) {
  TempDir dir;
  auto type = [](TCustomForm* dialog, const char* keys) {
    TEdit* line = Part<TEdit>(dialog, "Line");
    for (const char* k = keys; *k != 0; ++k) {
      // The key code is 0 and the character travels as the event's text, as typing would deliver
      // it to the edit.
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(*k)));
      QCoreApplication::sendEvent(line->Widget(), &press);
    }
  };
  {
    DialogUser user({[&](TCustomForm* dialog) {
      QCoreApplication::processEvents();
      dialog->Widget()->grab().save(QString::fromStdString(dir / "line_number.png"));
      EXPECT_EQ(Part<TEdit>(dialog, "Line")->Text(), "1");
      type(dialog, "2a-5");
      Part<TButton>(dialog, "Button1")->Click();
    }});
    // The line opens with "1"; of the typed "2a-5" the letter and the minus are dropped, the 2 and
    // the 5 are appended, which reads 125.
    EXPECT_EQ(EnterLineNumber(), 125);
    EXPECT_FALSE(user.timedOut);
  }
  {
    DialogUser user({[](TCustomForm* dialog) {
      Part<TEdit>(dialog, "Line")->SetText("");
      Part<TButton>(dialog, "Button1")->Click();
    }});
    EXPECT_EQ(EnterLineNumber(), 1);
  }
  DialogUser user({[](TCustomForm* dialog) { Part<TButton>(dialog, "Button2")->Click(); }});
  // A cancelled dialog is told by an exception, so no line number has to stand for "none".
  EXPECT_THROW(EnterLineNumber(), EAbort);
}

}  // namespace
