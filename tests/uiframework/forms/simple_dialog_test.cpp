/*
 * Checks a modal dialog whose form is read from a binary layout kept as a module resource, and
 * which can take over a caller's frame as its content. The helpers turn layout text into that
 * binary form, fetch the stored bytes, press keys and make a small guest frame. The fixture saves
 * the built-in layout before a test and registers it again afterwards, since several tests replace
 * or remove this shared resource. The tests go from the stored bytes to the finished form, its
 * modal answers and its size, and then to frames and layouts that must be refused without leaving
 * a form on the screen list.
 */
#include "uiframework/forms/simple_dialog.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>
#include <fstream>
#include <iterator>

#include "descriptions/components/component_utils.h"
#include "platform/classes/component_text.h"
#include "platform/classes/memory_stream.h"
#include "platform/os/codepage.h"
#include "platform/widgets/stdctrls.h"
#include "uiframework/forms/forms_module.h"
#include "tests/support/deadline.h"
#include "kalo_test_paths.h"

namespace {

// The size is passed explicitly because the binary stream may hold zero bytes, at which a plain C
// string would end. The stream's position plays no part.
std::string Bytes(TMemoryStream& s) {
  return std::string(static_cast<const char*>(s.Memory()), static_cast<size_t>(s.Size()));
}

// The binary stream of a component's text form (1251).
std::string BinaryOf(const std::string& text) {
  // Writing leaves the position at the end of the stream, so it is set back to 0 before the
  // converter reads; otherwise it would find nothing.
  TMemoryStream in, out;
  in.WriteBuffer(text.data(), static_cast<int32_t>(text.size()));
  in.SetPosition(0);
  ObjectTextToBinary(in, out);
  return Bytes(out);
}

// Uses EXPECT because gtest's ASSERT macros need a function returning void. A missing resource is
// therefore reported, but the caller still goes on.
std::string StoredLayout() {
  std::string bytes;
  EXPECT_TRUE(FindModuleResource(FormsModule(), RT_RCDATA, kSimpleDialogLayout, &bytes));
  return bytes;
}

// sendEvent delivers the event before it returns, so the event can live on the stack. Only the
// press is sent, with no release.
void Press(TControl* control, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QCoreApplication::sendEvent(control->Widget(), &press);
}

TButton* Button(TComponent* form, const char* name) {
  return As<TButton>(form->FindComponent(name));
}

// A frame of the caller's: one edit, the size the caller wants.
TFrame* MakeFrame(TComponent* owner, int width, int height) {
  auto* frame = new TFrame(owner);
  frame->SetName("GuestFrame");
  frame->SetBounds(0, 0, width, height);
  // The edit is owned by the frame, not by the form. It moves along when the frame changes owner,
  // and finding it from the form takes a recursive search.
  auto* edit = new TEdit(frame);
  edit->SetName("SurnameEdit");
  edit->SetParent(frame);
  return frame;
}

}  // namespace

class SimpleDialogTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { StartWidgets(); }
  void SetUp() override { layout_ = StoredLayout(); }
  // A test that stores another layout gets the built-in one back.
  void TearDown() override {
    // Also undoes the removal at the end of the bad-layout test, as registering puts the name
    // back.
    RegisterModuleResource(FormsModule(), RT_RCDATA, kSimpleDialogLayout, layout_);
  }
  // The built-in layout's bytes: the expected value in the first test, the raw material for the
  // cuts and changed bytes, and what TearDown restores.
  std::string layout_;
};

// The build step stored the layout's text form as its binary stream, in
// this library's own resources.
TEST_F(SimpleDialogTest, TheLayoutIsBuiltIntoTheLibrary) {
  // Pairs with the last check of this test: if both modules were the same, looking in the main one
  // would prove nothing about where the layout is stored.
  EXPECT_NE(FormsModule(), kMainModule);
  std::ifstream file(std::string(KALO_RESOURCES_DIR) +
                         "/kalo-uiframework-widgets/RCDATA/" + kSimpleDialogLayout + ".component",
                     std::ios::binary);
  ASSERT_TRUE(file);
  // The extra parentheses around the first iterator keep the line from being parsed as a function
  // declaration.
  std::string utf8((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // The source file is UTF-8 while the text form is expected in 1251, so it is recoded first. The
  // comparison is byte for byte.
  EXPECT_EQ(layout_, BinaryOf(os::Utf8ToCp1251(utf8)));
  EXPECT_FALSE(FindModuleResource(kMainModule, RT_RCDATA, kSimpleDialogLayout, nullptr));
}

TEST_F(SimpleDialogTest, TheFormHasItsWorkAreaAboveTheButtonBar) {
  TWinControl* work = nullptr;
  Owned<TCustomForm> form(BuildSimpleDialogForm(work, "Гость"));
  EXPECT_EQ(form->Caption(), "Гость");
  EXPECT_EQ(form->BorderStyle(), bsDialog);
  EXPECT_EQ(form->Position(), poScreenCenter);
  EXPECT_EQ(form->ClientWidth(), 522);
  EXPECT_EQ(form->ClientHeight(), 299);
  EXPECT_EQ(form->Constraints()->MinWidth(), 200);
  EXPECT_EQ(form->Constraints()->MinHeight(), 62);
  ASSERT_NE(work, nullptr);
  EXPECT_EQ(work->Name(), "WorkSpace");
  // The work area and the bar share the client height: 269 + 30 = 299, with the bar starting where
  // the work area ends.
  EXPECT_EQ(work->Widget()->geometry(), QRect(0, 0, 522, 269));
  auto* bar = As<TPanel>(form->FindComponent("ControlPanel"));
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->Widget()->geometry(), QRect(0, 269, 522, 30));

  struct Expected {
    const char* name;
    const char* caption;
    const char* hint;
    bool isDefault, isCancel;
    TModalResult result;
  };
  for (const Expected& e : {Expected{"AcceptButton", "Принять", "Сохранить и закрыть", true, false, mrOk},
                            Expected{"CancelButton", "Отказ", "Закрыть без сохранения", false, true,
                                     mrCancel}}) {
    SCOPED_TRACE(e.name);
    TButton* b = Button(form.get(), e.name);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Parent(), bar);
    EXPECT_EQ(b->Caption(), e.caption);
    EXPECT_EQ(b->Hint(), e.hint);
    EXPECT_EQ(b->Default(), e.isDefault);
    EXPECT_EQ(b->Cancel(), e.isCancel);
    EXPECT_EQ(b->ModalResult(), e.result);
    EXPECT_EQ(b->Width(), 67);
    EXPECT_EQ(b->Height(), 25);
  }
  // Right-aligned: "Отказ" last, both near the right edge.
  EXPECT_LT(Button(form.get(), "AcceptButton")->Left(), Button(form.get(), "CancelButton")->Left());
  // 67 is the button's width, so this is the gap between its right side and the form's 522 pixel
  // edge.
  EXPECT_LE(522 - (Button(form.get(), "CancelButton")->Left() + 67), 10);
}

TEST_F(SimpleDialogTest, TheButtonsAnswerOkAndCancel) {
  struct Case {
    const char* button;  // clicked; nil: a key in the frame's edit
    int key;
    TModalResult result;
  };
  for (const Case& c : {Case{"AcceptButton", 0, mrOk}, Case{"CancelButton", 0, mrCancel},
                        Case{nullptr, Qt::Key_Return, mrOk}, Case{nullptr, Qt::Key_Escape, mrCancel}}) {
    SCOPED_TRACE(c.button != nullptr ? c.button : "key");
    // Each case gets a new holder, frame and form, so no modal result carries over. The form is
    // declared after the holder and is destroyed first.
    TComponent holder;
    Owned<TCustomForm> form(BuildSimpleDialogWithFrame(MakeFrame(&holder, 300, 100), "Гость"));
    TControl* target = c.button != nullptr ? static_cast<TControl*>(Button(form.get(), c.button))
                                           : As<TControl>(FindComponentByName(form.get(), "SurnameEdit", true));
    ASSERT_NE(target, nullptr);
    int key = c.key;
    // Queued before ShowModal, which blocks, so the click or key arrives from inside the modal
    // loop. The target's widget is the context object: if it were gone, the call would be dropped.
    QTimer::singleShot(0, target->Widget(), [target, key] {
      if (key == 0)
        static_cast<QPushButton*>(target->Widget())->click();
      else
        Press(target, key);
    });
    Deadline deadline;
    EXPECT_EQ(form->ShowModal(), c.result);
    // The right result is not enough: the answer must also come before the deadline runs out.
    EXPECT_FALSE(deadline.Expired());
  }
}

TEST_F(SimpleDialogTest, TheFormTakesTheFramesSize) {
  struct Case {
    int frameWidth, frameHeight;
    int formWidth, formHeight;  // client size
  };
  // The client height is the frame's plus 30 for the button bar: 150 gives 180. The last case
  // falls below the constraints: 50 is raised to 200, and 10 + 30 = 40 is raised to 62.
  for (const Case& c : {Case{300, 150, 300, 180}, Case{800, 500, 800, 530}, Case{522, 269, 522, 299},
                        Case{50, 10, 200, 62}}) {  // the smallest form
    SCOPED_TRACE(c.frameWidth);
    TComponent holder;
    TFrame* frame = MakeFrame(&holder, c.frameWidth, c.frameHeight);
    Owned<TCustomForm> form(BuildSimpleDialogWithFrame(frame, "Гость"));
    EXPECT_EQ(form->ClientWidth(), c.formWidth);
    EXPECT_EQ(form->ClientHeight(), c.formHeight);
    TComponent* work = form->FindComponent("WorkSpace");
    EXPECT_EQ(frame->Parent(), work);
    EXPECT_EQ(frame->Owner(), form.get());
    // The frame has left its first owner, so destroying the holder cannot free it a second time.
    EXPECT_EQ(holder.ComponentCount(), 0);
    EXPECT_EQ(frame->Widget()->parentWidget(), As<TControl>(work)->Widget());
    // Skipped for the 50 by 10 frame, where the form is wider than the frame and the work area
    // need not match it.
    if (c.formWidth == c.frameWidth) {
      EXPECT_EQ(As<TControl>(work)->Width(), c.frameWidth);
      EXPECT_EQ(As<TControl>(work)->Height(), c.frameHeight);
    }
    // The buttons stay at the right edge.
    TButton* cancel = Button(form.get(), "CancelButton");
    // In the stored layout the button starts at 447 and is 67 wide, leaving 522 - 514 = 8 pixels.
    // The same 8 must remain at any width: on the 800 form the button starts at 725.
    EXPECT_EQ(c.formWidth - (cancel->Left() + cancel->Width()), 522 - (447 + 67));
  }
  // The frame dies with the form (the leak checker sees to a frame left over).
}

TEST_F(SimpleDialogTest, AFrameTheFormCannotTakeStaysWithItsOwner) {
  TComponent holder;
  TFrame* frame = MakeFrame(&holder, 300, 100);
  // The layout already has a component of this name on the form, and one owner cannot hold two
  // components with the same name. That clash is what makes the handover fail.
  frame->SetName("ControlPanel");
  int forms = Screen()->FormCount();
  EXPECT_THROW(BuildSimpleDialogWithFrame(frame, "Гость"), EComponentError);
  EXPECT_EQ(frame->Owner(), &holder);
  EXPECT_EQ(frame->Parent(), nullptr);
  // The form was already under construction when the frame was refused, so an equal count shows it
  // was destroyed again.
  EXPECT_EQ(Screen()->FormCount(), forms);
}

// Stored layouts that must not become a form: damaged, naming a class the
// layout may not hold, or without the parts the builder needs. Nothing is
// left behind.
TEST_F(SimpleDialogTest, ABadStoredLayoutIsRefused) {
  struct Case {
    const char* what;
    std::string text;
    // Tests the exception's dynamic type. The lambdas below capture nothing, so they convert to
    // this plain function pointer.
    bool (*refusedAs)(const Exception&);
  };
  // The cases fail at different stages. The first two are stopped by class while being read; a
  // TPanel root is a permitted class but not a form; the last is a proper form that lacks the
  // component searched for by name.
  const Case cases[] = {
      {"a class outside the list",
       "object F: TForm\n  object WorkSpace: TPanel\n    object E: TEdit\n    end\n  end\nend\n",
       [](const Exception& e) { return dynamic_cast<const EObjectXML*>(&e) != nullptr; }},
      {"a root outside the list", "object F: TFrame\nend\n",
       [](const Exception& e) { return dynamic_cast<const EObjectXML*>(&e) != nullptr; }},
      {"no form", "object F: TPanel\n  object WorkSpace: TPanel\n  end\nend\n",
       [](const Exception& e) { return dynamic_cast<const ESimpleDialogLayout*>(&e) != nullptr; }},
      {"no work area", "object F: TForm\nend\n",
       [](const Exception& e) {
         return dynamic_cast<const EFindComponentByName_NotFound*>(&e) != nullptr;
       }},
  };
  int forms = Screen()->FormCount();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RegisterModuleResource(FormsModule(), RT_RCDATA, kSimpleDialogLayout, BinaryOf(c.text));
    TWinControl* work = nullptr;
    try {
      Owned<TCustomForm> form(BuildSimpleDialogForm(work, "Гость"));
      ADD_FAILURE() << "built";
    } catch (const Exception& e) {
      EXPECT_TRUE(c.refusedAs(e)) << e.ClassName() << ": " << os::Cp1251ToUtf8(e.Message());
    }
    // The output pointer must stay null after a refusal, so a caller is never left with a work
    // area of a destroyed form.
    EXPECT_EQ(work, nullptr);
    EXPECT_EQ(Screen()->FormCount(), forms);
  }

  // Without any resource the failure is a different one: not found, instead of a layout that was
  // read and refused.
  RemoveModuleResource(FormsModule(), RT_RCDATA, kSimpleDialogLayout);
  TWinControl* work = nullptr;
  EXPECT_THROW(BuildSimpleDialogForm(work, "Гость"), EResNotFound);
}

// Every cut of the stored layout is refused with the stream's error; a
// changed byte either still reads as a dialog or is refused, never worse.
TEST_F(SimpleDialogTest, ACutOrChangedLayoutNeverBreaksTheProgram) {
  int forms = Screen()->FormCount();
  // Starts with an empty resource and stops one byte short of the full layout, which would be
  // valid.
  for (size_t cut = 0; cut < layout_.size(); ++cut) {
    RegisterModuleResource(FormsModule(), RT_RCDATA, kSimpleDialogLayout, layout_.substr(0, cut));
    TWinControl* work = nullptr;
    EXPECT_THROW(BuildSimpleDialogForm(work, "Гость"), EReadError) << cut;
  }
  for (size_t at = 0; at < layout_.size(); ++at) {
    std::string changed = layout_;
    // XOR with a nonzero mask changes the byte whatever its value, so no pass tests the original
    // layout. One byte differs per pass, since the copy is made afresh.
    changed[at] = static_cast<char>(changed[at] ^ 0x5A);
    RegisterModuleResource(FormsModule(), RT_RCDATA, kSimpleDialogLayout, changed);
    TWinControl* work = nullptr;
    try {
      Owned<TCustomForm> form(BuildSimpleDialogForm(work, "Гость"));
      // If the form was built, it must be usable, with its work area found. A refusal may be any
      // Exception; something thrown outside that family would fail the test.
      EXPECT_NE(work, nullptr);
    } catch (const Exception&) {
    }
  }
  // Checked once after both loops, so a form left behind by any cut or changed byte shows up here.
  EXPECT_EQ(Screen()->FormCount(), forms);
}
