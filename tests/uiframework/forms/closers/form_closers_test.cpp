#include "uiframework/forms/closers/form_closers.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "platform/widgets/stdctrls.h"
#include "tests/support/array_dataset.h"
#include "tests/support/deadline.h"
#include "tests/support/mouse_input.h"
#include "uiframework/forms/closers/modal_post_on_close.h"

namespace {

void Press(TControl* control, int key, const QString& text = QString()) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QCoreApplication::sendEvent(control->Widget(), &press);
}

// A dialog with an edit that has the keys sent to it.
struct Dialog {
  Dialog() {
    edit = new TEdit(form.get());
    edit->SetParent(form.get());
    InstallEventHandler(edit, kEvControlKeyPress, ProcToEventHandler(this, &Dialog::EditKey));
  }
  static void EditKey(void* self, TComEvent& event) {
    static_cast<Dialog*>(self)->editKeys += static_cast<TEvent_Control_KeyPress*>(event.Data)->Key;
  }
  // Shows the form modally and sends the keys to the edit once it waits.
  TModalResult RunModal(std::vector<int> keys) {
    QTimer::singleShot(0, [this, keys] {
      for (int key : keys) Press(edit, key);
    });
    Deadline deadline;
    TModalResult result = form->ShowModal();
    EXPECT_FALSE(deadline.Expired());
    return result;
  }
  Owned<TForm> form = MakeOwned<TForm>();
  TEdit* edit;
  std::string editKeys;  // what reached the edit's key press
};

// Answers "may Enter or Esc close" with a fixed say and counts the asks.
struct CloseSay {
  bool canClose = true;
  int asks = 0;
  char key = 0;
  static void Answer(void* self, TComEvent& event) {
    auto* s = static_cast<CloseSay*>(self);
    auto* d = static_cast<TEvent_FormCloseKey*>(event.Data);
    ++s->asks;
    s->key = d->Key;
    if (!s->canClose) d->CanClose = false;
  }
};

}  // namespace

class FormClosersTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { StartWidgets(); }
};

TEST_F(FormClosersTest, EnterAndEscCloseAModalFormAndTheApplicationIsAsked) {
  for (auto [key, result] : {std::pair{Qt::Key_Return, mrOk}, {Qt::Key_Escape, mrCancel}}) {
    Dialog d;
    InstallFormClosers(d.form.get(), nullptr, CloserModes({cmKeyboard}));
    EXPECT_TRUE(d.form->KeyPreview());
    CloseSay app;
    InstallAppEventHandler(kEvAppFormCloseKey, ProcToEventHandler(&app, &CloseSay::Answer));
    EXPECT_EQ(d.RunModal({key}), result);
    RemoveAppEventHandler(kEvAppFormCloseKey, ProcToEventHandler(&app, &CloseSay::Answer));
    EXPECT_EQ(app.asks, 1);  // the form's default passed the record on
    EXPECT_EQ(app.key, key == Qt::Key_Return ? '\r' : '\x1b');
    EXPECT_EQ(d.editKeys, "");  // consumed before the edit saw it
    EXPECT_FALSE(d.form->Visible());
  }
}

// A veto by the form's handlers or by the application leaves the key to the
// focused control; the form is asked once although the edit leaves Enter
// to its parents.
TEST_F(FormClosersTest, AVetoPassesTheKeyOnToTheControl) {
  for (bool byForm : {true, false}) {
    SCOPED_TRACE(byForm);
    Dialog d;
    new TKeyboardFormCloser(d.form.get());
    CloseSay say{false};
    TComEventHandler answer = ProcToEventHandler(&say, &CloseSay::Answer);
    if (byForm)
      InstallEventHandler(d.form.get(), kEvFormCloseKey, answer);
    else
      InstallAppEventHandler(kEvAppFormCloseKey, answer);
    Press(d.edit, Qt::Key_Return);
    Press(d.edit, Qt::Key_Escape);
    Press(d.edit, Qt::Key_A, "a");
    if (!byForm) RemoveAppEventHandler(kEvAppFormCloseKey, answer);
    EXPECT_EQ(say.asks, 2);
    EXPECT_EQ(d.editKeys,
              "\r\x1b"
              "a");
    EXPECT_EQ(d.form->ModalResult(), mrNone);
  }
}

TEST_F(FormClosersTest, ADoubleClickClosesTheFormOfTheControlWithOk) {
  Dialog d;
  auto* list = new TListBox(d.form.get());
  list->SetParent(d.form.get());
  InstallFormClosers(d.form.get(), list, CloserModes({cmDblClick}));
  EXPECT_FALSE(d.form->KeyPreview());  // no keyboard closer asked for
  list->SetBounds(0, 0, 100, 60);
  QTimer::singleShot(0, [list] { DoubleClickAt(list->Widget(), QPoint(20, 20)); });
  Deadline deadline;
  EXPECT_EQ(d.form->ShowModal(), mrOk);
  EXPECT_FALSE(deadline.Expired());
}

TEST_F(FormClosersTest, ClosersDieWithWhatTheyServe) {
  auto form = MakeOwned<TForm>();
  auto* closer = new TKeyboardFormCloser(form.get());
  bool gone = false;
  InstallEventHandler(closer, kEvBeforeFree, ProcToEventHandler(&gone, [](void* g, TComEvent&) {
                        *static_cast<bool*>(g) = true;
                      }));
  form.reset();
  EXPECT_TRUE(gone);
  EXPECT_THROW(new TDoubleClickFormCloser(nullptr), ESContractViolated);
}

// --- Post on close ------------------------------------------------------------

namespace {

// A dialog over a dataset of guests, with the post-on-close helper.
struct EntryDialog : Dialog {
  EntryDialog() {
    data = new TArrayDataSet(form.get());
    data->FieldDefs()->Add("Name", ftString, 10);
    data->AddRow({Variant("Анна")});
    data->Open();
    source = new TDataSource(form.get());
    source->SetDataSet(data);
    new TKeyboardFormCloser(form.get());
    new tfhFormModalPostOnCloseHelper(form.get(), source);
  }
  void Insert(const char* name) {
    data->Append();
    data->FieldByName("Name")->SetAsString(name);
  }
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (data->First(); !data->Eof(); data->Next())
      names.push_back(data->FieldByName("Name")->AsString());
    return names;
  }
  TArrayDataSet* data;
  TDataSource* source;
};

struct ShownErrors {
  std::vector<std::string> messages;
  static void Catch(void* self, TComEvent& event) {
    static_cast<ShownErrors*>(self)->messages.push_back(
        static_cast<TEvent_App_Exception*>(event.Data)->E->Message());
    event.Handled = true;
  }
};

}  // namespace

TEST_F(FormClosersTest, ClosingByOkPostsByCancelCancelsAndABrowsingDatasetStays) {
  {
    EntryDialog d;
    d.Insert("Борис");
    EXPECT_EQ(d.RunModal({Qt::Key_Return}), mrOk);
    EXPECT_EQ(d.data->State(), dsBrowse);
    EXPECT_EQ(d.Names(), (std::vector<std::string>{"Анна", "Борис"}));
  }
  {
    EntryDialog d;
    d.Insert("Борис");
    EXPECT_EQ(d.RunModal({Qt::Key_Escape}), mrCancel);
    EXPECT_EQ(d.Names(), (std::vector<std::string>{"Анна"}));
  }
  {
    EntryDialog d;
    d.data->Log.clear();
    EXPECT_EQ(d.RunModal({Qt::Key_Return}), mrOk);
    EXPECT_EQ(d.data->Log, std::vector<std::string>{});  // nothing posted or cancelled
  }
}

// A post that fails keeps the dialog open with the user's record: the error
// is shown, and the user may still cancel.
TEST_F(FormClosersTest, AFailedPostKeepsTheDialogOpen) {
  EntryDialog d;
  auto refuse = [](void*, TComEvent&) { throw ESException("Фамилия не заполнена"); };
  InstallEventHandler(d.data, kEvBeforePost, ProcToEventHandler(refuse));
  ShownErrors shown;
  InstallAppEventHandler(kEvAppException, ProcToEventHandler(&shown, &ShownErrors::Catch));
  d.Insert("Борис");
  bool openAfterEnter = false;
  QTimer::singleShot(0, [&] {
    Press(d.edit, Qt::Key_Return);
    QTimer::singleShot(0, [&] {
      openAfterEnter = d.form->Visible() && d.data->State() == dsInsert;
      Press(d.edit, Qt::Key_Escape);
    });
  });
  Deadline deadline;
  EXPECT_EQ(d.form->ShowModal(), mrCancel);
  EXPECT_FALSE(deadline.Expired());
  RemoveAppEventHandler(kEvAppException, ProcToEventHandler(&shown, &ShownErrors::Catch));
  EXPECT_TRUE(openAfterEnter);
  EXPECT_EQ(shown.messages, std::vector<std::string>{"Фамилия не заполнена"});
  EXPECT_EQ(d.Names(), (std::vector<std::string>{"Анна"}));
}
