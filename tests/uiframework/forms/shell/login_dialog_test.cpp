/*
 * Drives the login dialog and the new-password dialog the way a user does, and compares what the
 * prompts return, what they warn of and where the focus lands. The prompts block in a modal loop,
 * so a test first queues a step with WhenShown(); the step then runs inside that loop on the
 * focused form and has to click a button to end it. Where a refusal opens the dialog again, the
 * step queues itself for the next opening before it clicks.
 */
#include "uiframework/forms/shell/login_dialog.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "core/sys/message_box.h"
#include "descriptions/components/component_utils.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/stdctrls.h"
#include "tests/support/shown_messages.h"
#include "tests/support/temp_dir.h"
#include "uiframework/forms/shell/password_frames.h"
#include "uiframework/shell/password_prompt.h"

namespace {

TEdit* Edit(TComponent* form, const char* name) {
  return As<TEdit>(FindComponentByName(form, name, true));
}
TButton* Accept(TComponent* form) { return As<TButton>(form->FindComponent("AcceptButton")); }

// Types as the user does: key by key into the focused line edit.
void Type(TEdit* edit, const char* text) {
  // Decoded from UTF-8 first, so a Cyrillic letter is one key and not two bytes. The key code can
  // be 0 because a line edit inserts the text that the event carries.
  for (QChar c : QString::fromUtf8(text)) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(edit->Widget(), &press);
  }
}

// Runs `step` on the dialog that the next ShowModal opens.
void WhenShown(std::function<void(TCustomForm*)> step) {
  // A zero timer fires when an event loop next runs, which is the one of the dialog opened
  // afterwards, so the focused form is looked up then and not now. The step is copied, since the
  // timer outlives this call.
  QTimer::singleShot(0, [step] { step(Screen()->FocusedForm()); });
}

using Warnings = ShownMessages;

class LoginDialog : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { StartWidgets(); }
};

TEST_F(LoginDialog, OkWaitsForBothEditsAndTheTextArrivesInCapitals) {
  Owned<TCustomForm> form(BuildLoginDialog("Логин", "Пароль", "Ввод пароля", "", false));
  TEdit* login = Edit(form.get(), "Edit_Login");
  TEdit* password = Edit(form.get(), "Edit_Password");
  EXPECT_EQ(form->Caption(), "Ввод пароля");
  EXPECT_EQ(login->PasswordChar(), '*') << "the standard dialog masks the login too";
  EXPECT_EQ(password->PasswordChar(), '*');
  EXPECT_FALSE(Accept(form.get())->Enabled());
  login->SetText("petrov");
  // One filled edit is not enough, and emptying either one later disables the button again, as the
  // password shows below.
  EXPECT_FALSE(Accept(form.get())->Enabled());
  password->SetText("x");
  EXPECT_TRUE(Accept(form.get())->Enabled());
  password->SetText("");
  EXPECT_FALSE(Accept(form.get())->Enabled());
  EXPECT_EQ(login->Text(), "PETROV");

  Owned<TCustomForm> shown(BuildLoginDialog("Логин", "Пароль", "Ввод пароля", "", true));
  // The last argument is the one difference from the first dialog: with true the login is
  // readable, which a password character of 0 stands for.
  EXPECT_EQ(Edit(shown.get(), "Edit_Login")->PasswordChar(), 0);

  // The picture of the dialog with a typed login and password.
  login->SetText("administrator");
  password->SetText("secret");
  TempDir dir;
  form->Show();
  const QImage image = form->Widget()->grab().toImage();
  EXPECT_TRUE(image.save(QString::fromStdString(dir / "login_dialog.png")));
  EXPECT_GT(image.width(), 250);
}

// The prompt that the authorization calls: typed text, trimmed and in
// capitals, and Cancel clearing both.
TEST_F(LoginDialog, PromptGivesTrimmedCapitalsOnOkAndNothingOnCancel) {
  ASSERT_EQ(AskUserPasswordExProc, &ShowLoginDialog) << "installed when the library loads";
  for (bool ok : {true, false}) {
    WhenShown([ok](TCustomForm* f) {
      Edit(f, "Edit_Login")->SetFocus();
      // Blanks on both sides and small letters go in, so the result shows the trimming as well as
      // the capitals.
      Type(Edit(f, "Edit_Login"), "  petrov ");
      Type(Edit(f, "Edit_Password"), "sEcret1 ");
      static_cast<QPushButton*>(
          As<TButton>(f->FindComponent(ok ? "AcceptButton" : "CancelButton"))->Widget())
          ->click();
    });
    // Both start with a value, so that Cancel is seen to clear them and not merely to leave them
    // alone.
    std::string login = "old", password = "old";
    EXPECT_EQ(AskUserPasswordEx(login, password, "Логин", "Пароль", "Ввод пароля", "", false), ok);
    EXPECT_EQ(login, ok ? "PETROV" : "");
    EXPECT_EQ(password, ok ? "SECRET1" : "");
  }
}

// A refused new password: a warning, then the dialog again with both new
// edits empty and the new edit focused (the window's focus child: an
// offscreen window is never activated).
TEST_F(LoginDialog, RefusalsClearTheNewEditsAndFocusTheFirst) {
  Warnings warnings;
  struct Pass {
    const char* fresh;
    const char* repeat;
  };
  // One row for each opening of the dialog: five characters where six are needed, the login itself
  // in either case, two that differ, none at all, and at last a pair that is accepted.
  const std::vector<Pass> passes{{"12345", "12345"},
                                 {"petrov", "PETROV"},
                                 {"654321", "654322"},
                                 {"", ""},
                                 {"secret7", "secret7"}};
  static size_t pass;
  static std::vector<std::string> seen;
  pass = 0;
  seen.clear();
  // A named std::function, so that the lambda can queue itself again. It captures by reference,
  // which holds because AskNewPassword returns only after the last step, while these locals are
  // alive.
  std::function<void(TCustomForm*)> step = [&](TCustomForm* f) {
    TEdit* fresh = Edit(f, "NewPswd");
    TEdit* repeat = Edit(f, "RepeatPswd");
    // Noted before the edits are filled, so this is the state in which the dialog opened.
    seen.push_back(fresh->Text() + "|" + repeat->Text() + "|" +
                   (f->Widget()->focusWidget() == fresh->Widget() ? "focused" : "not focused"));
    fresh->SetText(passes[pass].fresh);
    repeat->SetText(passes[pass].repeat);
    ++pass;
    // Queued before the click, because what follows the click, the warning and the next opening,
    // happens inside AskNewPassword, out of this step's reach.
    if (pass < passes.size()) WhenShown(step);
    static_cast<QPushButton*>(Accept(f)->Widget())->click();
  };
  WhenShown(step);
  std::string result;
  EXPECT_TRUE(AskNewPassword(result, "PETROV"));
  EXPECT_EQ(result, "SECRET7");
  // Five openings, all with both edits empty and the first focused, even though the four refused
  // ones had been filled.
  EXPECT_EQ(seen, std::vector<std::string>(passes.size(), "||focused"));
  EXPECT_EQ(warnings.texts,
            (std::vector<std::string>{"Пароль должен содержать не менее 6 символов",
                                      "Пароль не должен совпадать с логином пользователя.",
                                      "Вы ввели разные варианты нового пароля, повторите.",
                                      "Не указан новый пароль."}));

  WhenShown([](TCustomForm* f) {
    static_cast<QPushButton*>(As<TButton>(f->FindComponent("CancelButton"))->Widget())->click();
  });
  // Cancel returns at once with false; no warning and no second opening is waited for.
  EXPECT_FALSE(AskNewPassword(result, "PETROV"));
}

}  // namespace
