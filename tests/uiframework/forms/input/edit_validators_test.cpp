// Validation of plain edits: the key filter of integer edits, the integer
// check on leaving an edit (by its exit event or its focus-out message) and
// before an OK close, and the upper-case edit with pasted text.
#include "uiframework/forms/input/edit_validators.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QWidget>
#include <string>

#include "core/bus/bus.h"
#include "platform/os/clipboard.h"
#include "platform/os/codepage.h"
#include "platform/widgets/stdctrls.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/shown_messages.h"
#include "uiframework/forms/edit_upper_case.h"

namespace {

// Gives each test a shown form to put edits on. Validation is tied to the form: leaving one edit
// checks the others on it too, and the form's close query asks the same validator.
class EditValidators : public WidgetsTest {
 protected:
  void SetUp() override {
    form_ = new TForm;
    form_->SetBounds(0, 0, 300, 120);
    form_->Show();
  }
  void TearDown() override {
    FreeObject(form_);
    // Delivers the Qt events still queued after the form is freed, so they don't run in the middle
    // of the next test.
    QCoreApplication::processEvents();
  }
  TEdit* AddEdit(int top) {
    // Owned by the form and freed with it; tests keep only the pointer.
    auto* edit = new TEdit(form_);
    edit->SetParent(form_);
    edit->SetBounds(10, top, 120, 22);
    return edit;
  }
  // Whether an OK close would go through.
  bool CloseWithOk() {
    // The result must be set before the query, since the check applies to an OK close only. It is
    // put back to mrNone so that the next call starts from a neutral form.
    form_->SetModalResult(mrOk);
    const bool closes = form_->CloseQuery();
    form_->SetModalResult(mrNone);
    return closes;
  }
  TForm* form_ = nullptr;
};

TEST_F(EditValidators, TheIntegerFilterLetsTheMinusThroughOnlyForNegativeMinimums) {
  TEdit* negative = AddEdit(10);
  TEdit* positive = AddEdit(40);
  InstallIntegerValidator(negative, -5, 5, "Сдвиг");
  InstallIntegerValidator(positive, 0, 10, "Этаж");
  struct Case {
    // The key pressed, then what each edit should leave of it; 0 stands for a swallowed key.
    char key;
    char negative, positive;
  };
  // The filter looks at single characters, not at the value: '7' passes even where the range is -5
  // to 5, and is left for the check on exit. Backspace and Enter must pass, or the edit could not
  // be corrected or confirmed.
  for (const Case& c : {Case{'-', '-', 0}, Case{'7', '7', '7'}, Case{'a', 0, 0},
                        Case{'\b', '\b', '\b'}, Case{'\r', '\r', '\r'}}) {
    EXPECT_EQ(negative->KeyPress(c.key), c.negative) << int(c.key);
    EXPECT_EQ(positive->KeyPress(c.key), c.positive) << int(c.key);
  }
}

TEST_F(EditValidators, IntegerValuesOnExitAndBeforeAnOkClose) {
  ShownMessages shown;
  TEdit* floor = AddEdit(10);
  TEdit* rooms = AddEdit(40);
  InstallIntegerValidator(floor, 0, 10, "Этаж");
  InstallIntegerValidator(rooms, 1, 99, "Комнат");
  tfhFormValidator* validator = GetFormValidator(form_);
  EXPECT_EQ(GetFormValidator(form_), validator) << "one validator a form";
  const std::string floorMessage =
      "Поле \"Этаж\": В качестве значения должно быть указано\r   число не меньше 0 и не больше "
      "10.";
  struct Case {
    std::string text;
    bool valid;
  };
  // Empty text counts as valid, blanks around a number are ignored, and both ends of 0 to 10
  // belong to the range. 99999999999 does not fit in 32 bits and must be refused with the same
  // message, not wrapped into some other number. The other edit stays empty, hence valid, and
  // doesn't hold up the close.
  for (const Case& c :
       {Case{"", true}, Case{" 7 ", true}, Case{"0", true}, Case{"10", true}, Case{"12a", false},
        Case{"11", false}, Case{"-1", false}, Case{"99999999999", false}}) {
    floor->SetText(c.text);
    // Setting the text alone checks nothing; the mark and the summary are brought up to date by
    // the exit.
    floor->DoExit();
    EXPECT_EQ(validator->IsMarked(floor), !c.valid) << c.text;
    EXPECT_EQ(validator->Summary().empty(), c.valid) << c.text;
    if (!c.valid) {
      EXPECT_EQ(validator->Summary().front(), floorMessage);
    }
    EXPECT_EQ(CloseWithOk(), c.valid) << c.text;
  }
  // Four of the eight texts are wrong. The exits themselves and the accepted closes show no
  // message.
  EXPECT_EQ(shown.texts.size(), 4u) << "one warning per refused close";
  EXPECT_EQ(shown.texts.back(), floorMessage);

  // Both wrong: the summary has both; a Cancel close is never checked.
  rooms->SetText("0");
  // The first edit still holds 99999999999 from the last case. Leaving it also finds the 0 in the
  // second edit, which was never left itself, so the summary has two entries.
  floor->DoExit();
  EXPECT_EQ(validator->Summary().size(), 2u);
  EXPECT_FALSE(CloseWithOk());
  EXPECT_NE(shown.texts.back().find("\r\nПоле \"Комнат\""), std::string::npos);
  form_->SetModalResult(mrCancel);
  EXPECT_TRUE(form_->CloseQuery());
  form_->SetModalResult(mrNone);

  // A disabled or hidden edit is never reported; the mark goes with it.
  floor->SetEnabled(false);
  rooms->SetVisible(false);
  // Both wrong texts are still there. This exit repeats the check, which now passes over the two
  // edits and so clears the old mark.
  floor->DoExit();
  EXPECT_TRUE(validator->Summary().empty());
  EXPECT_FALSE(validator->IsMarked(floor));
  EXPECT_TRUE(CloseWithOk());
}

// An edit whose own window procedure swallows its focus-out message, as a
// composite control may: it raises no exit event.
class TSwallowingEdit : public TEdit {
 public:
  using TEdit::TEdit;
  void WndProc(TMessage& Message) override {
    if (Message.Msg == kMsgFocusOut) {
      // The message is reported as handled and never reaches TEdit, so the validator has to learn
      // of the lost focus in another way.
      Message.Result = 1;
      return;
    }
    TEdit::WndProc(Message);
  }
};

// Global because the handler is a plain function with no object to count in; each test that uses
// it must reset it.
int gChecks = 0;
void CountCheck(void*, TComEvent& Event) {
  // Hands the event on, so that counting does not take the place of the integer check on the same
  // edit.
  PassEvent(Event);
  ++gChecks;
}

TEST_F(EditValidators, ALostFocusIsCheckedOnceEvenWhenTheControlSwallowsItsMessage) {
  TEdit* floor = AddEdit(10);
  auto* rooms = new TSwallowingEdit(form_);
  rooms->SetParent(form_);
  rooms->SetBounds(10, 40, 120, 22);
  InstallIntegerValidator(floor, 0, 10, "Этаж");
  InstallIntegerValidator(rooms, 1, 99, "Комнат");
  tfhFormValidator* validator = GetFormValidator(form_);
  // Only the first edit is counted, yet leaving the second one raises the count from 1 to 2: every
  // exit checks all the edits of the form.
  InstallEventHandler(floor, kEvControlValidate, ProcToEventHandler(&CountCheck));
  gChecks = 0;
  // sendEvent delivers at once and does not take ownership, so one event on the stack can serve
  // both edits.
  QFocusEvent out(QEvent::FocusOut);
  floor->SetText("12a");
  QCoreApplication::sendEvent(floor->Widget(), &out);
  EXPECT_TRUE(validator->IsMarked(floor));
  EXPECT_EQ(gChecks, 1) << "the exit event and the message are one exit";
  // Corrected without an exit of its own; its mark goes only with the check that the other edit's
  // exit starts.
  floor->SetText("");
  rooms->SetText("0");
  QCoreApplication::sendEvent(rooms->Widget(), &out);
  EXPECT_TRUE(validator->IsMarked(rooms));
  EXPECT_FALSE(validator->IsMarked(floor));
  EXPECT_EQ(gChecks, 2);
  RemoveEventHandler(floor, kEvControlValidate, ProcToEventHandler(&CountCheck));
}

TEST_F(EditValidators, PastedTextOfAnUpperCaseEditIsInCapitals) {
  TEdit* login = AddEdit(10);
  new TEditUpperCaseHandler(login);
  // The clipboard text is given with its closing zero, which must not show up in the pasted text.
  os::CurrentClipboard()->Replace({{os::kClipboardText, std::string("abc") + '\0'}});
  // The key event carries no text of its own, so the capitals can only come from the handling of
  // the paste, not from a filter on typed characters.
  QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QString());
  QCoreApplication::sendEvent(login->Widget(), &paste);
  EXPECT_EQ(login->Text(), "ABC");
}

}  // namespace
