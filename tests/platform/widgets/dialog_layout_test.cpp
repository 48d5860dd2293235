// Anchors, size constraints and the dialog keys of forms.
#include <QCoreApplication>
#include <QKeyEvent>
#include <QTimer>

#include "platform/widgets/stdctrls.h"
#include "widgets_fixture.h"
#include "tests/support/deadline.h"

namespace {

// A dialog as stored forms lay one out: buttons kept at the bottom right, an
// edit that stretches with the form, a memo that keeps its own Enter.
const char kDialog[] = R"(object frmDialog: TForm
  BorderStyle = bsDialog
  ClientHeight = 200
  ClientWidth = 400
  Constraints.MinHeight = 80
  Constraints.MinWidth = 250
  object edName: TEdit
    Left = 10
    Top = 10
    Width = 380
    Height = 24
    Anchors = [akLeft, akTop, akRight]
  end
  object mmNotes: TMemo
    Left = 10
    Top = 40
    Width = 100
    Height = 60
  end
  object pnlButtons: TPanel
    Height = 40
    Align = alBottom
    object btnOk: TButton
      Left = 230
      Top = 8
      Width = 75
      Height = 25
      Anchors = [akTop, akRight]
      Caption = 'OK'
      Default = True
      ModalResult = 1
    end
    object btnCancel: TButton
      Left = 315
      Top = 8
      Width = 75
      Height = 25
      Anchors = [akTop, akRight]
      Cancel = True
      Caption = 'Cancel'
      ModalResult = 2
    end
  end
end
)";

// A key pressed in the widget, as Qt delivers it (left keys go to the
// parents).
void Press(TControl* control, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QCoreApplication::sendEvent(control->Widget(), &press);
}

}  // namespace

class DialogLayoutTest : public WidgetsTest {};

TEST_F(DialogLayoutTest, AnchoredControlsKeepTheirDistanceToTheRightEdge) {
  auto stream = FormStream(kDialog);
  Owned<TCustomForm> form(LoadForm(*stream));
  auto* ok = Find<TButton>(form.get(), "btnOk");
  auto* cancel = Find<TButton>(form.get(), "btnCancel");
  auto* edit = Find<TEdit>(form.get(), "edName");
  auto* memo = Find<TMemo>(form.get(), "mmNotes");
  EXPECT_EQ(cancel->Widget()->geometry(), QRect(315, 8, 75, 25));

  form->SetClientWidth(500);
  form->SetClientHeight(260);
  EXPECT_EQ(ok->Widget()->geometry(), QRect(330, 8, 75, 25));
  EXPECT_EQ(cancel->Widget()->geometry(), QRect(415, 8, 75, 25));
  EXPECT_EQ(edit->Widget()->geometry(), QRect(10, 10, 480, 24));
  EXPECT_EQ(memo->Widget()->geometry(), QRect(10, 40, 100, 60));  // left and top only
  EXPECT_EQ(Find<TPanel>(form.get(), "pnlButtons")->Widget()->geometry(), QRect(0, 220, 500, 40));

  // Back again: the distances were kept, not the last positions.
  form->SetClientWidth(400);
  EXPECT_EQ(cancel->Widget()->geometry(), QRect(315, 8, 75, 25));
  EXPECT_EQ(edit->Width(), 380);
}

TEST_F(DialogLayoutTest, ConstraintsHoldTheFormsSize) {
  auto stream = FormStream(kDialog);
  Owned<TCustomForm> form(LoadForm(*stream));
  form->SetBounds(0, 0, 100, 30);
  EXPECT_EQ(form->Width(), 250);
  EXPECT_EQ(form->Height(), 80);
  // The buttons followed the smallest form.
  EXPECT_EQ(Find<TButton>(form.get(), "btnCancel")->Left(), 165);

  form->Constraints()->SetMaxWidth(300);
  form->SetWidth(900);
  EXPECT_EQ(form->Width(), 300);
  form->Constraints()->SetMaxWidth(0);
  form->SetWidth(900);
  EXPECT_EQ(form->Width(), 900);

  // Tightening the limits brings the size inside them at once.
  form->Constraints()->SetMinHeight(150);
  EXPECT_EQ(form->Height(), 150);
}

TEST_F(DialogLayoutTest, AnchorsConstraintsAndCancelAreWrittenOnlyWhenNotDefault) {
  auto stream = FormStream(kDialog);
  Owned<TCustomForm> form(LoadForm(*stream));
  std::string text = FormText(form.get());
  for (const char* line : {"Constraints.MinHeight = 80", "Constraints.MinWidth = 250",
                           "Anchors = [akLeft, akTop, akRight]", "Anchors = [akTop, akRight]",
                           "Cancel = True"})
    EXPECT_NE(text.find(line), std::string::npos) << line;
  for (const char* absent : {"Constraints.MaxWidth", "Cancel = False", "Anchors = [akLeft, akTop]"})
    EXPECT_EQ(text.find(absent), std::string::npos) << absent;
}

TEST_F(DialogLayoutTest, EnterAndEscapeClickTheDefaultAndCancelButtons) {
  struct Case {
    int key;
    const char* hidden;  // a button hidden before the key, or nil
    TModalResult result;
  };
  for (const Case& c : {Case{Qt::Key_Return, nullptr, mrOk}, Case{Qt::Key_Enter, nullptr, mrOk},
                        Case{Qt::Key_Escape, nullptr, mrCancel},
                        Case{Qt::Key_Escape, "btnCancel", mrNone},
                        Case{Qt::Key_Return, "btnOk", mrNone}}) {
    SCOPED_TRACE(c.key);
    auto stream = FormStream(kDialog);
    Owned<TCustomForm> form(LoadForm(*stream));
    if (c.hidden != nullptr) Find<TButton>(form.get(), c.hidden)->SetVisible(false);
    Press(Find<TEdit>(form.get(), "edName"), c.key);
    EXPECT_EQ(form->ModalResult(), c.result);
  }
}

TEST_F(DialogLayoutTest, AMemoKeepsItsEnterAndAKeyHandlerMayTakeIt) {
  auto stream = FormStream(kDialog);
  Owned<TCustomForm> form(LoadForm(*stream));
  Press(Find<TMemo>(form.get(), "mmNotes"), Qt::Key_Return);
  EXPECT_EQ(form->ModalResult(), mrNone);

  // A form handler that consumes Enter keeps the dialog open.
  struct Taker {
    void OnKeyDown(TObject*, uint16_t& Key, TShiftState) {
      if (Key == VK_RETURN) Key = 0;
    }
  } taker;
  form->SetOnKeyDown(TKeyEvent::Bind<&Taker::OnKeyDown>(&taker));
  Press(Find<TEdit>(form.get(), "edName"), Qt::Key_Return);
  EXPECT_EQ(form->ModalResult(), mrNone);
}

TEST_F(DialogLayoutTest, ShownModallyEscapeAnswersCancel) {
  auto stream = FormStream(kDialog);
  Owned<TCustomForm> form(LoadForm(*stream));
  auto* edit = Find<TEdit>(form.get(), "edName");
  QTimer::singleShot(0, edit->Widget(), [edit] { Press(edit, Qt::Key_Escape); });
  Deadline deadline;
  EXPECT_EQ(form->ShowModal(), mrCancel);
  EXPECT_FALSE(deadline.Expired());
}

// A previewing form hears every character typed in its controls first, once
// even when the control leaves the key to its parents (Enter in an edit, any
// key on a button inside a panel), and a character it takes goes no further.
TEST_F(DialogLayoutTest, APreviewingFormHearsEachKeyFirstAndOnce) {
  std::string text = kDialog;
  text.insert(text.find("  ClientHeight"), "  KeyPreview = True\n");
  auto stream = FormStream(text);
  Owned<TCustomForm> form(LoadForm(*stream));
  ASSERT_TRUE(form->KeyPreview());
  struct Heard {
    std::string keys;  // in order: "f" for the form, "e" for the edit, then the key
    bool takeX = false;
    static void Form(void* self, TComEvent& event) {
      auto* h = static_cast<Heard*>(self);
      auto* d = static_cast<TEvent_Control_KeyPress*>(event.Data);
      h->keys += std::string("f") + d->Key;
      if (h->takeX && d->Key == 'x') d->Key = 0;
    }
    static void Edit(void* self, TComEvent& event) {
      static_cast<Heard*>(self)->keys +=
          std::string("e") + static_cast<TEvent_Control_KeyPress*>(event.Data)->Key;
    }
  } heard;
  auto* edit = Find<TEdit>(form.get(), "edName");
  InstallEventHandler(form.get(), kEvControlKeyPress, ProcToEventHandler(&heard, &Heard::Form));
  InstallEventHandler(edit, kEvControlKeyPress, ProcToEventHandler(&heard, &Heard::Edit));
  auto type = [](TControl* c, int key, const char* s) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString::fromLatin1(s));
    QCoreApplication::sendEvent(c->Widget(), &press);
  };
  type(edit, Qt::Key_A, "a");
  type(edit, Qt::Key_Return, "");  // the edit leaves it: the default button answers
  EXPECT_EQ(heard.keys, "fae" "af\re\r");
  EXPECT_EQ(form->ModalResult(), mrOk);
  heard.keys.clear();
  type(Find<TButton>(form.get(), "btnCancel"), Qt::Key_Escape, "");
  EXPECT_EQ(heard.keys, "f\x1b");
  EXPECT_EQ(form->ModalResult(), mrCancel);
  heard.keys.clear();
  heard.takeX = true;
  type(edit, Qt::Key_X, "x");
  EXPECT_EQ(heard.keys, "fx");
  EXPECT_EQ(edit->Text(), "a");
}
