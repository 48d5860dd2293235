// The in-place cell editor: opened by Enter and F2 with the text selected,
// Ctrl+Enter breaking the line, Escape keeping the value, Enter taking the
// text, and the owner check.
#include "uiframework/forms/reports/banded/ar_inplace_editor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>

#include "platform/widgets/safe_free.h"
#include "platform/widgets/stdctrls.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "uiframework/forms/reports/banded/ar_grid_rep.h"

namespace {

// The grid is a member of the fixture, so it is still alive when TearDown frees what the closed
// editors left pending.
struct ARInplace : WidgetsTest {
  TARGridRep grid;
  int afterEdits = 0;
  void SetUp() override {
    grid.SetWidth(500);
    grid.SetHeight(200);
    grid.Widget()->show();
    QApplication::setActiveWindow(grid.Widget());
    // Without roEditing the grid leaves Enter unconsumed and no editor would open.
    grid.Options = roEditing;
    grid.OnAfterEdit = TNotifyEvent::Bind<&ARInplace::AfterEdit>(this);
    grid.Rep()->GetCell(0, 0)->SetValue("Итого");
  }
  void TearDown() override { FreePendingAtTopLevel(); }
  void AfterEdit(TObject*) { ++afterEdits; }
  // Looks among the components the grid owns and returns the first visible editor, or null when
  // none is open. The visibility check passes over an editor that is closed but still owned by the
  // grid.
  TARInplaceEditorDlg* Editor() {
    for (int i = 0; i < grid.ComponentCount(); ++i)
      if (auto* e = As<TARInplaceEditorDlg>(grid.Components(i)); e && e->Widget()->isVisible())
        return e;
    return nullptr;
  }
  // Delivers the key press synchronously. The event carries no text, so it suits command keys
  // only; a typed character has to be inserted into the memo directly.
  void Key(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent e(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(w, &e);
  }
};

TEST_F(ARInplace, EnterAndF2OpenTheEditorWithTheTextSelected) {
  for (int key : {Qt::Key_Return, Qt::Key_F2}) {
    Key(grid.Widget(), key);
    TARInplaceEditorDlg* editor = Editor();
    ASSERT_NE(editor, nullptr) << key;
    EXPECT_TRUE(grid.Editing);
    EXPECT_EQ(editor->Editor()->Text(), "Итого");
    // The length counts letters, not bytes: the word has five, though UTF-8 takes ten bytes for
    // them.
    EXPECT_EQ(editor->Editor()->SelLength(), 5);
    const TRect cell = grid.CellRect(0, 0);
    EXPECT_EQ(editor->Left(), cell.Left + 1);
    editor->CancelEdit();
    EXPECT_FALSE(grid.Editing);
    FreePendingAtTopLevel();
  }
}

TEST_F(ARInplace, CtrlEnterBreaksTheLineAndEscapeKeepsTheValue) {
  ASSERT_TRUE(grid.ShowEditor(0));
  TARInplaceEditorDlg* editor = Editor();
  ASSERT_NE(editor, nullptr);
  QWidget* memo = editor->Editor()->Widget();
  // End drops the selection, so the line break is added after the text instead of replacing it.
  Key(memo, Qt::Key_End);
  Key(memo, Qt::Key_Return, Qt::ControlModifier);
  EXPECT_NE(editor->Editor()->Text().find('\n'), std::string::npos);
  Key(memo, Qt::Key_Escape);
  EXPECT_FALSE(grid.Editing);
  EXPECT_EQ(grid.Rep()->GetCell(0, 0)->Value(), "Итого");
  // OnAfterEdit belongs to accepted text only; Escape must not raise it.
  EXPECT_EQ(afterEdits, 0);
}

TEST_F(ARInplace, EnterTakesTheTextAsTheValue) {
  ASSERT_TRUE(grid.ShowEditor('Z'));  // typed: replaces the selected text
  TARInplaceEditorDlg* editor = Editor();
  ASSERT_NE(editor, nullptr);
  QWidget* memo = editor->Editor()->Widget();
  Key(memo, Qt::Key_Return, Qt::ControlModifier);
  static_cast<QPlainTextEdit*>(memo)->insertPlainText("2");
  Key(memo, Qt::Key_Return);
  EXPECT_FALSE(grid.Editing);
  // The memo's single line break is stored in the cell as CR LF.
  EXPECT_EQ(grid.Rep()->GetCell(0, 0)->Value(), "Z\r\n2");
  EXPECT_EQ(afterEdits, 1);
}

TEST_F(ARInplace, TheOwnerMustBeAGrid) {
  TPanel panel(nullptr);
  // Caught by hand because the message is checked too; FAIL() leaves the test if the constructor
  // returns normally.
  try {
    TARInplaceEditorDlg editor(&panel);
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(std::string(e.Message()), "Owner of TARInplaceEditorDlg must be TARGridRep");
  }
}

}  // namespace
