/*
 * Opens the program's message boxes and Qt's file dialog and reads the Russian captions from the
 * live widgets. Each dialog blocks its caller, so a callback is handed to Answer beforehand; it
 * notes the captions and closes the dialog. The checks follow once the call has returned.
 */
#include "platform/widgets/russian_texts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <vector>

#include "core/sys/message_box.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/qt_text.h"
#include "tests/support/dialog_answer.h"
#include "tests/support/window_shot.h"
#include "widgets_fixture.h"

namespace {

std::string Text(const QString& text) { return FromQString(text); }

}  // namespace

class RussianTextsTest : public WidgetsTest {};

// The process locale is never asked: run under LC_ALL=C the boxes speak
// Russian all the same.
TEST_F(RussianTextsTest, MessageBoxesOfferTheProgramsOwnButtons) {
  // The ampersand in a caption marks the shortcut key and is part of the comparison.
  struct Case {
    int buttons;
    std::vector<std::string> captions;
    const char* press;
    int answer;
  };
  const Case cases[] = {
      {kMbYesNo, {"&Да", "&Нет"}, "&Нет", kMbResultNo},
      {kMbOkCancel, {"OK", "Отмена"}, "Отмена", kMbResultCancel},
      {kMbYesNoCancel, {"&Да", "&Нет", "Отмена"}, "&Да", kMbResultYes},
  };
  for (const Case& c : cases) {
    std::vector<std::string> seen;
    Answer<QMessageBox>([&](QMessageBox* box) {
      QAbstractButton* pressed = nullptr;
      for (QAbstractButton* b : box->buttons()) {
        seen.push_back(Text(b->text()));
        if (Text(b->text()) == c.press) pressed = b;
      }
      if (c.buttons == kMbYesNoCancel) WindowShot(box, "message_box_yes_no_cancel.png");
      // If the caption is not found, the box is still closed, so the test fails on the checks
      // below and does not hang.
      if (pressed != nullptr)
        pressed->click();
      else
        box->reject();
    });
    EXPECT_EQ(MessageBoxWindowProc("Удалить запись?", kMbKindConfirmation, c.buttons), c.answer);
    // Both lists are sorted because the order of the buttons is not what is tested.
    std::sort(seen.begin(), seen.end());
    std::vector<std::string> expected = c.captions;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(seen, expected);
  }
}

TEST_F(RussianTextsTest, QtsOwnDialogsAreTranslated) {
  TOpenDialog open;
  std::string lookIn, fileName, accept;
  Answer<QFileDialog>([&](QFileDialog* d) {
    // These are object names inside Qt's own file dialog. A native dialog has no such labels, and
    // the strings would stay empty.
    if (auto* label = d->findChild<QLabel*>("lookInLabel")) lookIn = Text(label->text());
    if (auto* label = d->findChild<QLabel*>("fileNameLabel")) fileName = Text(label->text());
    WindowShot(d, "file_dialog.png");
    d->reject();
  });
  EXPECT_FALSE(open.Execute());
  EXPECT_EQ(lookIn, "Перейти к:");
  EXPECT_EQ(fileName, "&Имя файла:");
  EXPECT_EQ(Text(QCoreApplication::translate("QPlatformTheme", "Cancel")), "Отмена");
}
