// The configuration tree editor over registry files: the idle listing on a
// test clock, nodes, the path walk, drag and drop between two editors, the
// key dialog and the key actions, and the search walk.
#include "dbui/forms/regedit/reg_edit_frame.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTreeWidget>
#include <deque>
#include <fstream>

#include "core/idle/idle.h"
#include "core/registry/bfreg_storage.h"
#include "core/registry/reg_def.h"
#include "core/sys/message_box.h"
#include "dbui/forms/regedit/search_form.h"
#include "dbui/forms/regedit/value_editor_form.h"
#include "platform/classes/handle_stream.h"
#include "platform/classes/memory_stream.h"
#include "platform/os/codepage.h"
#include "platform/os/ticks.h"
#include "platform/widgets/extctrls.h"
#include "platform/widgets/menus.h"
#include "platform/widgets/stdctrls.h"
#include "platform/widgets/views.h"
#include "tests/lib/progress/progress_display.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/modal_script.h"
#include "tests/support/temp_dir.h"

namespace {

// Message boxes answered from a queue (Yes when it runs dry), their texts
// kept in 1251.
struct Answers {
  // The handler below is a lambda without captures, so what it records has to be static. The
  // constructor clears both containers, otherwise texts and answers of an earlier test would leak
  // in.
  static inline std::vector<std::string> shown;
  static inline std::deque<int> queue;
  // Initialised before the constructor body installs the new handler, so it holds the previous one
  // for the destructor to put back.
  TMessageBoxWindowProc saved = MessageBoxWindowProc;
  Answers() {
    shown.clear();
    queue.clear();
    MessageBoxWindowProc = [](const std::string& text, int, int buttons) {
      shown.push_back(text);
      // Only Yes/No boxes take an answer from the queue; a plain message returns OK and leaves the
      // queued answers for the next question.
      if (buttons != kMbYesNo) return kMbResultOk;
      if (queue.empty()) return kMbResultYes;
      const int answer = queue.front();
      queue.pop_front();
      return answer;
    };
  }
  ~Answers() { MessageBoxWindowProc = saved; }
};

std::string Oem(const std::string& s) { return os::AnsiToOem(s); }

// A registry in memory with an editor on it.
struct Registry {
  // The member order matters: the storage is built on the stream and the node comes from the
  // storage. On destruction the node goes before the stream.
  Owned<TMemoryStream> stream = MakeOwned<TMemoryStream>();
  tBFRegStorage* storage = new tBFRegStorage(stream.get());
  Owned<tRegNode> node{storage->GetRegNode()};
  // Opens Path (1251), creating it.
  tRegNode* At(const std::string& Path) {
    // Each call replaces the node, so a pointer from an earlier At must not be used after the next
    // one. Has calls At too and has the same effect.
    node.reset(storage->GetRegNode());
    node->OpenNode(Oem(Path), true);
    return node.get();
  }
};

class RegEditFrame : public WidgetsTest {
 protected:
  // The clock starts at 100000 and moves only when a test advances it, so the delay of the
  // progress bar does not depend on the machine's speed.
  RegEditFrame() : clock_(100000), scoped_(&clock_) {
    // The tree the tests count on: "Отели" with three keys and the children "Север" and "Юг", and
    // an empty "Склад". The listing shows the keys as "Город", "Номеров", "Описание", which makes
    // them rows 0, 1 and 2.
    tRegNode* n = reg_.At("\\Отели");
    WriteInteger(n, Oem("Номеров"), 42);
    WriteAscii(n, Oem("Город"), Oem("Тверь"));
    WriteText(n, Oem("Описание"), Oem("Гостиница у реки"));
    reg_.At("\\Отели\\Север");
    reg_.At("\\Отели\\Юг");
    WriteBoolean(reg_.At("\\Отели\\Юг"), "Open", true);
    reg_.At("\\Склад");
    frame_ = Make(reg_);
  }
  ~RegEditFrame() override {
    // The editors are freed here, while the forms they stand on still exist; forms_ is destroyed
    // after this body. A test that frees an editor itself has to take it out of frames_ first.
    for (tRegEditFrame* f : frames_) FreeObject(f);
  }
  // Each editor stands on a window of its own, as the menu opens them.
  tRegEditFrame* Make(Registry& Reg) {
    forms_.push_back(MakeOwned<TForm>());
    // The raw pointer stays good when forms_ grows, since only the owning handles move and not the
    // forms.
    TForm* form = forms_.back().get();
    form->SetBounds(0, 0, 640, 480);
    auto* frame = new tRegEditFrame(form);
    frame->SetParent(form);
    frame->SetAlign(alClient);
    frame->SetStorage(Reg.storage);
    frames_.push_back(frame);
    return frame;
  }
  // Runs the idle listing of Frame to its end.
  static void ListAll(tRegEditFrame* Frame) {
    // ListStep returns false once nothing is left to list. Driving it by hand makes the listing
    // independent of the idle loop.
    while (Frame->ListStep()) {
    }
  }
  static std::vector<std::string> Rows(tRegEditFrame* Frame) {
    std::vector<std::string> rows;
    for (int i = 0; i < Frame->ListView->Items()->Count(); ++i)
      rows.push_back(Frame->ListView->Items()->Item(i)->Caption());
    return rows;
  }
  static TListItem* Row(tRegEditFrame* Frame, const std::string& Name) {
    for (int i = 0; i < Frame->ListView->Items()->Count(); ++i)
      if (Frame->ListView->Items()->Item(i)->Caption() == Name)
        return Frame->ListView->Items()->Item(i);
    return nullptr;
  }
  static int SelectedRow(tRegEditFrame* Frame) {
    const std::vector<TListItem*> rows = Frame->SelectedRows();
    // Gives the first selected row, or -1 when none is selected.
    return rows.empty() ? -1 : rows.front()->Index();
  }
  static void Go(tRegEditFrame* Frame, const std::string& Path) {
    // A failed ASSERT leaves only this helper, so the test goes on with the listing not run.
    ASSERT_TRUE(Frame->GoToPath(Path)) << Path;
    ListAll(Frame);
  }
  static void SelectRows(tRegEditFrame* Frame, std::initializer_list<const char*> Names) {
    for (int i = 0; i < Frame->ListView->Items()->Count(); ++i) {
      TListItem* row = Frame->ListView->Items()->Item(i);
      bool wanted = false;
      for (const char* n : Names) wanted = wanted || row->Caption() == n;
      // Every row is set, so rows not named lose their selection and an empty list clears it. A
      // name that is not listed is passed over.
      row->SetSelected(wanted);
    }
    // The actions depend on the selection, so they are brought up to date before a test executes
    // one.
    Frame->UpdateActions();
  }
  bool Has(const std::string& Path, const std::string& Name) {
    tRegItemDef def;
    // Looks in the registry itself and not in the editor's list, so it shows what was really
    // stored.
    return reg_.At("\\")->TryOpenNode(Oem(Path)) && reg_.node->FindItemDef(Oem(Name), def, 0);
  }

  // Declared before scoped_, so the clock outlives the scope that points to it.
  os::ManualClock clock_;
  os::ScopedClock scoped_;
  Answers answers_;

  std::vector<Owned<TForm>> forms_;
  std::vector<tRegEditFrame*> frames_;
  Registry reg_;
  tRegEditFrame* frame_ = nullptr;
};

TEST_F(RegEditFrame, TenThousandKeysAreListedStepByStepAndTheBarWaitsASecond) {
  // The pointer is used up before anything calls At again.
  tRegNode* big = reg_.At("\\Большой");
  for (int i = 0; i < 10000; ++i) WriteInteger(big, "K" + std::to_string(i), i);
  // This listing is run to its end, so that the next one starts fresh. The move to the big node
  // uses GoToPath without Go, which would list everything at once.
  Go(frame_, "\\Склад");
  frame_->GoToPath("\\Большой");
  EXPECT_TRUE(frame_->Listing());
  for (int i = 0; i < 500; ++i) frame_->ListStep();
  EXPECT_EQ(frame_->ListView->Items()->Count(), 500) << "one key a step";
  EXPECT_FALSE(frame_->ProgressBar_ListView->Visible()) << "not before a second";
  // Just past the second that the bar waits; the next step is the first one that may show it.
  clock_.Advance(1001);
  frame_->ListStep();
  EXPECT_TRUE(frame_->ProgressBar_ListView->Visible());
  // That step lists row 501, and 501 of 10000 is 5 percent rounded down.
  EXPECT_EQ(frame_->ProgressBar_ListView->Position(), 5);
  ListAll(frame_);
  EXPECT_FALSE(frame_->Listing());
  EXPECT_FALSE(frame_->ProgressBar_ListView->Visible());
  ASSERT_EQ(frame_->ListView->Items()->Count(), 10000);
  EXPECT_EQ(SelectedRow(frame_), 9999) << "no pending row: the last one";
  TListItem* k7 = Row(frame_, "K7");
  ASSERT_NE(k7, nullptr);
  // The first sub-item is the type's name and the second the value as text.
  EXPECT_EQ(k7->SubItems()->Get(0), "Integer");
  EXPECT_EQ(k7->SubItems()->Get(1), "7");

  // A pending row is selected once it is listed; a short listing shows no bar.
  frame_->GoToPath("\\Отели");
  // Row 1 is not listed yet at this point. The request is remembered and carried out during the
  // listing, in place of selecting the last row.
  frame_->SelectAndFocusDelayed(1);
  ListAll(frame_);
  EXPECT_EQ(SelectedRow(frame_), 1);
  // The clock has not moved since this listing began, so the second never passes.
  EXPECT_FALSE(frame_->ProgressBar_ListView->Visible());
  // The rows come sorted by name, not in the order the fixture wrote them.
  EXPECT_EQ(Rows(frame_), (std::vector<std::string>{"Город", "Номеров", "Описание"}));
  EXPECT_EQ(Row(frame_, "Город")->SubItems()->Get(1), "Тверь");
  EXPECT_EQ(Row(frame_, "Описание")->SubItems()->Get(0), "Text");
}

TEST_F(RegEditFrame, NodesAreRenamedCreatedDeletedAndWalked) {
  Go(frame_, "\\Отели\\Север");
  TTreeNode* north = frame_->Tree->Selected();
  ASSERT_NE(north, nullptr);
  std::string text = "Номеров";
  // The text is passed by reference, and a refusal writes the old name back into it. "Номеров" is
  // a key of the parent "Отели", so a node may not take the name of a key beside it either.
  frame_->NodeEdited(north, text);
  EXPECT_EQ(text, "Север") << "the name of an existing key is refused";
  EXPECT_EQ(Answers::shown.back(), "Узел с именем \"Номеров\" уже существует.");
  text = "Запад";
  frame_->NodeEdited(north, text);
  EXPECT_EQ(north->Text(), "Запад");
  EXPECT_TRUE(reg_.At("\\")->TryOpenNode(Oem("\\Отели\\Запад")));
  // The path box follows the rename at once, with the closing backslash.
  EXPECT_EQ(frame_->Edit_Path->Text(), "\\Отели\\Запад\\");

  // The new node goes under the selected one, becomes the selection and opens for renaming. While
  // the name is being edited the node cannot be deleted.
  frame_->Action_CreateNode->Execute();
  EXPECT_TRUE(reg_.At("\\")->TryOpenNode(Oem("\\Отели\\Запад\\Новый узел")));
  EXPECT_EQ(frame_->Tree->Selected()->Text(), "Новый узел");
  EXPECT_TRUE(frame_->NodeEditing()) << "renaming starts";
  EXPECT_FALSE(frame_->Action_DeleteNode->Enabled());
  // The user types the name in the tree's editor and presses Enter.
  GetParentForm(frame_)->Show();
  QCoreApplication::processEvents();
  // The editor is an ordinary child widget of the tree, so it can be found by type once the form
  // is shown and the events have run.
  QLineEdit* editor = frame_->Tree->Widget()->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  editor->setText(QString::fromUtf8(u8"Восток"));
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  // Return is sent to the editor itself. The events after it let the edit close and the rename
  // reach the registry before the checks.
  QCoreApplication::sendEvent(editor, &enter);
  QCoreApplication::processEvents();
  EXPECT_FALSE(frame_->NodeEditing());
  EXPECT_TRUE(reg_.At("\\")->TryOpenNode(Oem("\\Отели\\Запад\\Восток")));
  EXPECT_FALSE(reg_.At("\\")->TryOpenNode(Oem("\\Отели\\Запад\\Новый узел")));
  EXPECT_EQ(frame_->Tree->Selected()->Text(), "Восток");

  // The path walk: "..", "." and a sibling; a part that matches nothing.
  Go(frame_, "\\Отели\\Запад\\");
  EXPECT_EQ(frame_->SelectedPath(), "\\Отели\\Запад\\");
  // From "Запад" the two dots go up to "Отели", the single dot stays there, and "юг" finds "Юг"
  // because case does not count.
  Go(frame_, "..\\.\\юг");
  EXPECT_EQ(frame_->SelectedPath(), "\\Отели\\Юг\\");
  // The path leads from "Юг" up to "Отели", which has no child "Восток"; that node lies under
  // "Запад". The selection must stay where it was.
  EXPECT_FALSE(frame_->GoToPath("..\\Восток"));
  EXPECT_EQ(Answers::shown.back(), "Узел \"..\\Восток\" не найден.");
  EXPECT_EQ(frame_->SelectedPath(), "\\Отели\\Юг\\");

  // Deleting asks; No keeps the node, Yes deletes it and selects the parent.
  Answers::queue = {kMbResultNo};
  frame_->Action_DeleteNode->Execute();
  EXPECT_TRUE(reg_.At("\\")->TryOpenNode(Oem("\\Отели\\Юг")));
  frame_->Action_DeleteNode->Execute();
  EXPECT_EQ(Answers::shown.back(),
            "Вы уверены, что хотите удалить узел \"Юг\" и все его подчиненые узлы?");
  EXPECT_FALSE(reg_.At("\\")->TryOpenNode(Oem("\\Отели\\Юг")));
  EXPECT_EQ(frame_->SelectedPath(), "\\Отели\\");

  // Detaching the storage empties everything and disables the storage's actions.
  frame_->SetStorage(nullptr);
  EXPECT_EQ(frame_->Tree->Items()->Count(), 0);
  EXPECT_EQ(frame_->ListView->Items()->Count(), 0);
  EXPECT_FALSE(frame_->Action_Search->Enabled());
  EXPECT_FALSE(frame_->Action_MoveTo->Enabled());
  EXPECT_FALSE(frame_->Action_Update->Enabled());
  EXPECT_TRUE(frame_->Action_EditPath->Enabled());
}

// The progress windows of the editor, answered by a display that cancels.
void CreateCancelling(void* Display, TComEvent& Event) {
  auto* request = static_cast<tEvent_CreateProgress*>(Event.Data);
  // The result is handed back through the request. The display is attached to it before cancelling
  // is allowed, so the cancel has a progress to act on.
  request->Result = new tProgress;
  auto* display = static_cast<progress_test::TDisplay*>(Display);
  display->Attach(request->Result);
  display->AllowCancel();
}

TEST_F(RegEditFrame, ARefreshAbortedFromItsProgressGoesToTheRoot) {
  Go(frame_, "\\Отели\\Север");
  // A refresh selects the same node again and starts its listing anew, which is why Listing is
  // true right after it.
  frame_->Action_Update->Execute();
  EXPECT_EQ(frame_->SelectedPath(), "\\Отели\\Север\\") << "a refresh keeps the node";
  EXPECT_TRUE(frame_->Listing());
  Owned<progress_test::TDisplay> display(new progress_test::TDisplay);
  display->cancel = true;
  // The handler holds a raw pointer to the display, so it is removed below with the same pair
  // before the display goes away. EXPECT_THROW does not leave the test on failure, so the removal
  // is always reached.
  InstallAppEventHandler(kEvCreateProgress, ProcToEventHandler(display.get(), &CreateCancelling));
  EXPECT_THROW(frame_->Action_Update->Execute(), EAbort);
  RemoveAppEventHandler(kEvCreateProgress, ProcToEventHandler(display.get(), &CreateCancelling));
  EXPECT_EQ(frame_->SelectedPath(), "\\");
  EXPECT_TRUE(frame_->DoUpdate());
  EXPECT_TRUE(frame_->Listing()) << "the root is listed";
}

TEST_F(RegEditFrame, NodesAndKeysAreCarriedBetweenTwoEditors) {
  // The two registries share only the node "Отели" and the key "Номеров", with 42 here and 7
  // there. "Этажей" exists only in the target and shows that a copy merges and does not wipe what
  // was there.
  Registry other;
  WriteInteger(other.At("\\Отели"), Oem("Номеров"), 7);
  WriteInteger(other.At("\\Отели"), Oem("Этажей"), 3);
  tRegEditFrame* target = Make(other);

  // In one storage a node cannot go onto its own parent or into itself;
  // the same drag into the other storage is accepted.
  Go(frame_, "\\Отели\\Север");
  // The dragged node is "Север", so its parent is "Отели".
  TTreeNode* hotels = frame_->Tree->Selected()->Parent();
  EXPECT_FALSE(frame_->CanDropOnTree(frame_->Tree, hotels));
  EXPECT_FALSE(frame_->CanDropOnTree(frame_->Tree, frame_->Tree->Selected()));
  Go(target, "\\");
  // The same selection is offered to the other editor, which sees that the source tree is not its
  // own.
  EXPECT_TRUE(target->CanDropOnTree(frame_->Tree, target->Tree->Selected()));

  // The whole "Отели" node onto the other root, for each conflict rule.
  Go(frame_, "\\Отели");
  struct {
    const char* item;
    int32_t expected;  // "Номеров" in the target afterwards; -1: the copy raised
  } const rules[] = {{"Item_Choice_Skip", 7}, {"Item_Choice_Replace", 42}};
  for (const auto& rule : rules) {
    // The value is set back to 7 for each rule, so no rule is judged by what the one before it
    // left.
    WriteInteger(other.At("\\Отели"), Oem("Номеров"), 7);
    Go(target, "\\");
    // Dropping a node here does not copy yet. The copy runs when an item of the choice menu is
    // clicked, with the rule of that item.
    target->DropOnTree(frame_->Tree, target->Tree->Selected(), ssCtrl, 0, 0);
    As<TMenuItem>(target->FindComponent(rule.item))->Click();
    EXPECT_EQ(ReadInteger(other.At("\\Отели"), Oem("Номеров")), rule.expected) << rule.item;
    EXPECT_EQ(ReadInteger(other.At("\\Отели"), Oem("Этажей")), 3) << rule.item;
    EXPECT_TRUE(other.At("\\")->TryOpenNode(Oem("\\Отели\\Юг"))) << rule.item;
    EXPECT_TRUE(reg_.At("\\")->TryOpenNode(Oem("\\Отели"))) << "a Ctrl drag copies";
  }
  WriteInteger(other.At("\\Отели"), Oem("Номеров"), 7);
  Go(target, "\\");
  target->DropOnTree(frame_->Tree, target->Tree->Selected(), ssCtrl, 0, 0);
  EXPECT_ANY_THROW(As<TMenuItem>(target->FindComponent("Item_Choice_Stop"))->Click())
      << "the stop rule raises on the first conflict";
  // The conflicting key keeps its value when the copy stops on it.
  EXPECT_EQ(ReadInteger(other.At("\\Отели"), Oem("Номеров")), 7);

  // Keys: with Ctrl they are copied, without they move.
  Go(frame_, "\\Отели");
  SelectRows(frame_, {"Город"});
  // This node exists in the target only because the loop above copied "Отели" with its children.
  Go(target, "\\Отели\\Юг");
  // No menu item is clicked for keys: "Юг" has no key named "Город", and the copy is done when the
  // call returns.
  target->DropOnTree(frame_->ListView, target->Tree->Selected(), ssCtrl, 0, 0);
  EXPECT_TRUE(Has("\\Отели", "Город"));
  EXPECT_EQ(os::OemToAnsi(ReadAscii(other.At("\\Отели\\Юг"), Oem("Город"))), "Тверь");
  // The listing is run to its end again so that the row to select is there.
  ListAll(frame_);
  SelectRows(frame_, {"Описание"});
  // A shift state of 0 means no Ctrl, so the key leaves its old node.
  target->DropOnTree(frame_->ListView, target->Tree->Selected(), 0, 0, 0);
  EXPECT_FALSE(Has("\\Отели", "Описание")) << "a plain drag moves";
  EXPECT_EQ(os::OemToAnsi(ReadText(other.At("\\Отели\\Юг"), Oem("Описание"))), "Гостиница у реки");
  // The second registry is a local and is destroyed when the test body ends, before the fixture
  // frees its editors. The editor on it is therefore freed here, and taken out of frames_ so that
  // the destructor does not free it twice.
  frames_.pop_back();
  FreeObject(target);
}

TEST_F(RegEditFrame, TheKeyDialogChecksWhatWasTyped) {
  TempDir dir;
  tValueEditorForm* dialog = frame_->CheckEditor();
  struct {
    const char* name;
    // The index of the type in the dialog: 0 is an integer, 1 a real number, 3 and 4 are text, and
    // 5 is binary data read from a file.
    int type;
    const char* value;
    const char* file;
    const char* error;  // nullptr: accepted
  } const cases[] = {
      {"", 0, "1", "", "Неправильно введено имя ключа."},
      {"A", 0, "12x", "", "Неправильно введено целое значение ключа."},
      {"A", 0, "-12", "", nullptr},
      {"A", 1, "1,5e", "", "Неправильно введено вещественное значение ключа."},
      {"A", 5, "", "нет.bin", "Указанный файл не найден"},
      {"A", 3, "текст", "", nullptr},
  };
  for (const auto& c : cases) {
    Answers::shown.clear();
    // One dialog serves all cases, so it is emptied first.
    dialog->Clear();
    dialog->SetKeyName(c.name);
    dialog->SetKeyType(c.type);
    dialog->Edit->SetText(c.value);
    // With an empty name this is the folder itself. That does no harm in the cases for numbers and
    // text, which do not look at the file.
    dialog->JvFileNameEdit->SetText(dir / c.file);
    EXPECT_EQ(dialog->Validate(), c.error == nullptr) << c.name << c.value << c.file;
    if (c.error != nullptr) {
      // The whole list is compared, so a second message would fail the case as well.
      EXPECT_EQ(Answers::shown, std::vector<std::string>{c.error});
    }
  }
  dialog->SetKeyType(0);
  // An integer key has no text value to return, so asking for it raises.
  EXPECT_THROW(dialog->GetTextValue(), EValueEditor_WrongKeyType);
  dialog->SetKeyType(3);
  // Type 3 holds at most 255 characters, while for type 4 a maximum of 0 means no limit.
  EXPECT_EQ(dialog->Memo->MaxLength(), 255);
  dialog->SetKeyType(4);
  EXPECT_EQ(dialog->Memo->MaxLength(), 0);
}

// F2 on the selected row opens the name's editor in the list; Enter
// renames the key in the registry, an emptied name puts the old one back.
TEST_F(RegEditFrame, AKeyIsRenamedInPlaceFromTheList) {
  Go(frame_, "\\Отели");
  GetParentForm(frame_)->Show();
  QTreeWidget* list = frame_->ListView->QtTree();
  const auto rename = [&](const char* Name, const QString& Typed) {
    SelectRows(frame_, {Name});
    // SelectRows marks the row and refreshes the actions; this makes it the list's selected row as
    // well, the one F2 is to edit.
    frame_->ListView->SetSelected(Row(frame_, Name));
    list->setFocus();
    QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
    QCoreApplication::sendEvent(list, &f2);
    QCoreApplication::processEvents();
    EXPECT_TRUE(frame_->KeyEditing());
    EXPECT_FALSE(frame_->Action_EditKey->Enabled()) << "no key dialog while the name is edited";
    EXPECT_FALSE(frame_->Action_DeleteKey->Enabled());
    QLineEdit* editor = list->findChild<QLineEdit*>();
    // A failed ASSERT in the lambda ends only this rename, and the test goes on after the call.
    ASSERT_NE(editor, nullptr);
    editor->setText(Typed);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(editor, &enter);
    QCoreApplication::processEvents();
    EXPECT_FALSE(frame_->KeyEditing());
  };
  rename("Город", QString::fromUtf8(u8"Область"));
  EXPECT_TRUE(Has("\\Отели", "Область"));
  EXPECT_FALSE(Has("\\Отели", "Город"));
  EXPECT_NE(Row(frame_, "Область"), nullptr);
  EXPECT_EQ(Row(frame_, "Область")->SubItems()->Get(1), "Тверь") << "the value stays";
  // The emptied name is refused, so both the registry and the row must still show "Номеров".
  rename("Номеров", QString());
  EXPECT_TRUE(Has("\\Отели", "Номеров")) << "an empty name changes nothing";
  EXPECT_NE(Row(frame_, "Номеров"), nullptr);
}

TEST_F(RegEditFrame, EditingKeysKeepsWhatMustStay) {
  TempDir dir;
  Go(frame_, "\\Отели");
  tValueEditorForm* dialog = frame_->CheckEditor();
  // Builds one step of a modal script: it fills the open dialog and submits it. The step runs
  // inside Execute, so each script has to exist before the action is executed.
  auto submitWith = [](std::function<void(tValueEditorForm*)> fill) {
    return [fill](TCustomForm* form) {
      auto* d = As<tValueEditorForm>(form);
      fill(d);
      d->Submit(nullptr);
    };
  };

  // Renaming to another key's name asks; No keeps both.
  {
    // Without this queued No the box would get the default Yes, and "Номеров" would be replaced.
    Answers::queue = {kMbResultNo};
    SelectRows(frame_, {"Город"});
    ModalScript script({submitWith([](tValueEditorForm* d) { d->SetKeyName("Номеров"); })});
    frame_->Action_EditKey->Execute();
    EXPECT_EQ(Answers::shown.back(), "Ключ с именем \"Номеров\" уже существует. Заменить?");
    EXPECT_EQ(ReadInteger(reg_.At("\\Отели"), Oem("Номеров")), 42);
    EXPECT_TRUE(Has("\\Отели", "Город"));
  }

  // A Binary key saved into a file stays.
  const std::string bytes(
      "\x01\x02\x00\xFF"
      "data",
      8);
  {
    Owned<TMemoryStream> value = MakeOwned<TMemoryStream>();
    value->WriteBuffer(bytes.data(), int32_t(bytes.size()));
    WriteBinary(reg_.At("\\Отели"), "Blob", value.get());
  }
  // The key was written straight into the registry, so the node is listed again before its row can
  // be selected.
  Go(frame_, "\\Отели");
  SelectRows(frame_, {"Blob"});
  const std::string saved = dir / "blob.bin";
  {
    ModalScript script({submitWith([&](tValueEditorForm* d) {
      // Action 1 saves the value into the named file, and action 0, used further down, loads it
      // from the file.
      d->RadioGroup_Action->SetItemIndex(1);
      d->JvFileNameEdit->SetText(saved);
    })});
    frame_->Action_EditKey->Execute();
  }
  std::ifstream in(saved, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes);
  EXPECT_TRUE(Has("\\Отели", "Blob"));
  EXPECT_EQ(dialog->GetKeyType(), 5);

  // A Component key loaded from a file stays a Component.
  const std::string component = dir / "c.bin";
  // The stream is a temporary that closes at the end of the statement, so all 7 bytes are on disk
  // before the dialog reads them.
  std::ofstream(component, std::ios::binary) << "TPF0xyz";
  {
    Owned<TMemoryStream> empty = MakeOwned<TMemoryStream>();
    // The key starts out empty, so the size of 7 checked below can only come from the file.
    reg_.At("\\Отели")->PutStream("Comp", kRegTypeComponent, empty.get());
  }
  Go(frame_, "\\Отели");
  SelectRows(frame_, {"Comp"});
  {
    ModalScript script({submitWith([&](tValueEditorForm* d) {
      d->RadioGroup_Action->SetItemIndex(0);
      d->JvFileNameEdit->SetText(component);
    })});
    frame_->Action_EditKey->Execute();
  }
  tRegItemDef def;
  ASSERT_TRUE(reg_.At("\\Отели")->FindItemDef("Comp", def, 0));
  // Loading from a file must not turn the key into plain Binary.
  EXPECT_EQ(def.TypeId, kRegTypeComponent);
  EXPECT_EQ(def.Size, 7);

  // A write that fails keeps the old key: the new value's file vanishes
  // between the dialog's check and the write.
  Go(frame_, "\\Отели");
  SelectRows(frame_, {"Blob"});
  const std::string gone = dir / "gone.bin";
  std::ofstream(gone) << "x";
  {
    ModalScript script({[&](TCustomForm* form) {
      auto* d = As<tValueEditorForm>(form);
      d->SetKeyName("Blob2");
      d->RadioGroup_Action->SetItemIndex(0);
      d->JvFileNameEdit->SetText(gone);
      // Submit checks the file while it still exists. It is removed straight after, before Execute
      // gets control back and writes the key, so the check passes and the write fails.
      d->Submit(nullptr);
      std::remove(gone.c_str());
    }});
    EXPECT_ANY_THROW(frame_->Action_EditKey->Execute());
  }
  // A rename may drop the old key only after the new one is written; here neither step may leave a
  // trace.
  EXPECT_TRUE(Has("\\Отели", "Blob")) << "the old key stays";
  EXPECT_FALSE(Has("\\Отели", "Blob2"));

  // Deleting three selected keys selects the first row.
  Go(frame_, "\\Отели");
  SelectRows(frame_, {"Номеров", "Город", "Comp"});
  // The queued No was used up at the start of the test, so this question gets Yes.
  frame_->Action_DeleteKey->Execute();
  EXPECT_EQ(Answers::shown.back(), "Вы уверены, что хотите удалить ВСЕ выделенные ключи?");
  EXPECT_FALSE(Has("\\Отели", "Номеров"));
  EXPECT_FALSE(Has("\\Отели", "Город"));
  EXPECT_FALSE(Has("\\Отели", "Comp"));
  ListAll(frame_);
  EXPECT_EQ(Rows(frame_), (std::vector<std::string>{"Blob", "Описание"}));
}

}  // namespace

namespace {

class RegEditSearch : public RegEditFrame {
 protected:
  RegEditSearch() {
    // Added after the base class has filled its tree. "Склад" then lists "Blob" as row 0 and
    // "Count" as row 1.
    Owned<TMemoryStream> bytes = MakeOwned<TMemoryStream>();
    bytes->WriteBuffer("xxABCdefyy", 10);
    WriteBinary(reg_.At("\\Склад"), "Blob", bytes.get());
    WriteInteger(reg_.At("\\Склад"), "Count", 12345);
  }
  // One "Найти далее"; where it stopped: the selected path, the pending
  // row and the message shown ("" when none).
  struct Stop {
    std::string path;
    // -1 means that the node itself was found, or nothing at all.
    int32_t row;
    std::string message;
    bool operator==(const Stop&) const = default;
  };
  Stop FindNext() {
    // Cleared first, so the message returned belongs to this search step.
    Answers::shown.clear();
    frame_->Action_FindNext->Execute();
    // The row is read as the pending selection, so the answer is there before the found node has
    // been listed.
    return {frame_->SelectedPath(), frame_->PendingSelection(),
            Answers::shown.empty() ? "" : Answers::shown.back()};
  }
  void Options(const std::string& Text, bool Nodes, bool Names, bool Values, bool Case = false,
               bool Whole = false) {
    // The first call creates the search dialog. Until then "Найти далее" stays disabled.
    tSearchForm* s = frame_->CheckSearch();
    s->Edit_SearchString->SetText(Text);
    s->CheckBox_NodeNames->SetChecked(Nodes);
    s->CheckBox_KeyNames->SetChecked(Names);
    s->CheckBox_KeyValues->SetChecked(Values);
    s->CheckBox_CaseSensitive->SetChecked(Case);
    s->CheckBox_SearchWholeString->SetChecked(Whole);
    frame_->UpdateActions();
  }
};

TEST_F(RegEditSearch, NodeNamesAreVisitedInTreeOrderAndTheSearchEndsWhereItStarted) {
  EXPECT_FALSE(frame_->Action_FindNext->Enabled()) << "no dialog yet";
  Options("е", true, false, false);
  EXPECT_TRUE(frame_->Action_FindNext->Enabled());
  Go(frame_, "\\");
  // A finished listing leaves its last row selected, and a search begins after the selected key.
  // Clearing the selection makes it start from the node.
  SelectRows(frame_, {});
  // Of the node names, "Отели" and "Север" contain the letter; "Юг" and "Склад" do not. The third
  // step passes those two, comes back to the start and reports the end without moving the
  // selection.
  EXPECT_EQ(FindNext(), (Stop{"\\Отели\\", -1, ""}));
  EXPECT_EQ(FindNext(), (Stop{"\\Отели\\Север\\", -1, ""}));
  EXPECT_EQ(FindNext(), (Stop{"\\Отели\\Север\\", -1, "Поиск завершен."}));
  EXPECT_TRUE(frame_->DoUpdate());
  Options("", true, false, false);
  EXPECT_FALSE(frame_->Action_FindNext->Enabled()) << "no text";
}

TEST_F(RegEditSearch, WhatIsFoundFollowsTheOptions) {
  // In "Отели" row 0 is "Город" with "Тверь", row 1 "Номеров" with 42, and row 2 "Описание" with
  // "Гостиница у реки". Starting on "Город", the letter "о" is next found in the name "Номеров",
  // row 1. "у реки" is part of the value in row 2. "реки Тверь" is in no single value, but split
  // into words it already matches "Тверь" in row 0.
  struct {
    const char* what;
    const char* text;
    bool names, values, caseSensitive, whole;
    const char* startPath;
    const char* startRow;  // a key to select first; nullptr: none
    // The binary value "xxABCdefyy" contains "Cde" from its fifth byte on, so "Blob" is found as
    // row 0 of "Склад". "cde" fails even with the case option off, because bytes are compared
    // exactly. A search that finds nothing stays on the start path with row -1 and the closing
    // message.
    Stop expected;
  } const cases[] = {
      {"the later keys of the node first",
       "о",
       true,
       false,
       false,
       false,
       "\\Отели\\",
       "Город",
       {"\\Отели\\", 1, ""}},
      {"a whole string", "у реки", false, true, false, true, "\\", nullptr, {"\\Отели\\", 2, ""}},
      {"a whole string of two words not next to each other",
       "реки Тверь",
       false,
       true,
       false,
       true,
       "\\",
       nullptr,
       {"\\", -1, "Поиск завершен."}},
      {"split words: either",
       "реки Тверь",
       false,
       true,
       false,
       false,
       "\\",
       nullptr,
       {"\\Отели\\", 0, ""}},
      {"binary bytes with values",
       "Cde",
       false,
       true,
       false,
       false,
       "\\",
       nullptr,
       {"\\Склад\\", 0, ""}},
      {"binary bytes: case counts",
       "cde",
       false,
       true,
       false,
       false,
       "\\",
       nullptr,
       {"\\", -1, "Поиск завершен."}},
      {"binary bytes without values",
       "Cde",
       true,
       false,
       false,
       false,
       "\\",
       nullptr,
       {"\\", -1, "Поиск завершен."}},
      {"integers are never found by value",
       "12345",
       false,
       true,
       false,
       false,
       "\\",
       nullptr,
       {"\\", -1, "Поиск завершен."}},
      {"case counts when asked",
       "тверь",
       false,
       true,
       true,
       false,
       "\\",
       nullptr,
       {"\\", -1, "Поиск завершен."}},
  };
  for (const auto& c : cases) {
    // Node names are switched off in every case, so a hit can come only from a key's name or
    // value.
    Options(c.text, false, c.names, c.values, c.caseSensitive, c.whole);
    Go(frame_, c.startPath);
    if (c.startRow != nullptr) {
      SelectRows(frame_, {c.startRow});
    } else {
      // Go has just selected the last row, and the search would otherwise start behind it.
      SelectRows(frame_, {});
    }
    const Stop stop = FindNext();
    // The parts are compared one by one, so a failure shows whether the path, the row or the
    // message was wrong.
    EXPECT_EQ(stop.path, c.expected.path) << c.what;
    EXPECT_EQ(stop.row, c.expected.row) << c.what;
    EXPECT_EQ(stop.message, c.expected.message) << c.what;
  }
}

// The windows, drawn off screen into the test's folder (and into
// KALO_KEEP_PNG_DIR when set, to look at them).
void SavePng(QWidget* Widget, const TempDir& Dir, const char* Name) {
  // Pending layout and paint events run first, or the picture could show a half-built window.
  QCoreApplication::processEvents();
  const QImage image = Widget->grab().toImage();
  EXPECT_TRUE(image.save(QString::fromStdString(Dir / Name)));
  // The extra copy is a convenience: without the variable it is skipped, and its result is not
  // checked.
  if (const char* keep = getenv("KALO_KEEP_PNG_DIR"))
    image.save(QString::fromStdString(std::string(keep) + "/" + Name));
  EXPECT_GT(image.width(), 300);
}

TEST_F(RegEditSearch, TheWindowsAreDrawn) {
  TempDir dir;
  Go(frame_, "\\Отели");
  TCustomForm* form = GetParentForm(frame_);
  form->Show();
  // The root is opened so that the picture shows its child nodes.
  frame_->Tree->Items()->GetFirstNode()->Expand();
  SavePng(form->Widget(), dir, "reg_edit_frame.png");
  tValueEditorForm* dialog = frame_->CheckEditor();
  dialog->SetCaption("Редактировать ключ");
  dialog->SetKeyName("Описание");
  // The type is set before the value, so that the text goes into a dialog already switched to a
  // text type. The value is passed in OEM, as the registry keeps it, while the name is passed in
  // 1251.
  dialog->SetKeyType(4);
  dialog->SetTextValue(Oem("Гостиница у реки"));
  dialog->Show();
  SavePng(dialog->Widget(), dir, "value_editor.png");
  // Each dialog is hidden again before the next window is shown.
  dialog->Hide();
  tSearchForm* search = frame_->CheckSearch();
  search->Edit_SearchString->SetText("Тверь");
  search->Show();
  SavePng(search->Widget(), dir, "search_form.png");
  search->Hide();
}

}  // namespace
