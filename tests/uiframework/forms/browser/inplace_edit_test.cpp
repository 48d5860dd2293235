// The in-place field editor over a browser of registration cards: the
// field's frame borrowed from the card, Tab posting and moving along the
// columns, Esc dropping the change, a press elsewhere closing the editor,
// and a refusal by a handler.
#include "uiframework/forms/browser/inplace_edit.h"

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "platform/classes/actions.h"
#include "tests/uiframework/forms/browser/browser_fixture.h"
#include "uiframework/forms/grids/mdbgrid.h"
#include "uiframework/forms/input/edit_frame.h"

namespace {

// A test queues its work with Soon and then executes the edit action. The queued part runs while
// the editor is open, and the checks after Execute see the state once it has closed.
class InplaceEdit : public browsertest::BrowserTest {
 protected:
  void SetUp() override {
    BrowserTest::SetUp();
    // Two cards, added before the browser opens: the press test needs a second row to move to.
    for (int32_t n : {1, 2}) browsertest::AddCard(db, n);
    Open(&connection, "REGCARDS");
    grid = browser->Grid();
  }
  // Gives the index among the grid's columns, or -1 when none shows the field. CellRect counts
  // differently and needs the indicator offset added.
  int32_t ColumnOf(const std::string& Field) {
    for (int i = 0; i < grid->Columns()->Count(); ++i)
      if (grid->Columns()->Items(i)->FieldName() == Field) return i;
    return -1;
  }
  // Null as long as no editor has been opened, as after a refusal. The form stays available after
  // it closes, so the tests can still ask it for Editing.
  TMDBGridInplaceEditForm* Editor() { return browser->InplaceEdit()->GetInplaceEditForm(); }
  std::string EditedField() {
    return Editor()->EditFrame() != nullptr ? Editor()->EditFrame()->FieldName() : "";
  }
  // A key typed into the editor's focused control.
  void Type(Qt::Key Key, Qt::KeyboardModifiers Modifiers = Qt::NoModifier) {
    // When nothing has the focus, or the focus is in another window, the key goes to the editor
    // form itself and so cannot end up in the browser.
    QWidget* target = QApplication::focusWidget();
    if (target == nullptr || target->window() != Editor()->Widget()->window())
      target = Editor()->Widget();
    QKeyEvent press(QEvent::KeyPress, Key, Modifiers);
    // Sent directly, not queued, so the effect of the key can be checked on the next line.
    QCoreApplication::sendEvent(target, &press);
  }
  // The surname of card n as stored.
  std::string StoredSurname(int32_t n) {
    // Reads through a data set of its own, so the result is what was posted and not what the
    // browser's or the editor's data set currently holds.
    Owned<TDataSet> cards(OpenTable(&connection, "REGCARDS"));
    for (cards->First(); !cards->Eof(); cards->Next())
      if (cards->FieldByName("НОМЕР")->AsInteger() == n)
        return cards->FieldByName("ФАМИЛИЯ")->AsString();
    return "";
  }

  dbtest::EngineDb db{&browsertest::BrowserSchema};
  TDBSelectConnection connection{db.db};
  TMDBGrid* grid = nullptr;
};

TEST_F(InplaceEdit, TabPostsAndMovesOnEscDropsTheChange) {
  grid->SetSelectedIndex(ColumnOf("ФАМИЛИЯ"));
  std::vector<std::string> fields;
  bool borrowed = false;
  Soon([&] {
    fields.push_back(EditedField());
    borrowed = Editor()->Card() != nullptr && Editor()->EditFrame()->Owner() != Editor();
    Editor()->EditDataSet()->Edit();
    Editor()->EditDataSet()->FieldByName("ФАМИЛИЯ")->SetAsString("Петров");
    // Tab posts the surname and moves to the next column, which is why the field read next is ИМЯ.
    Type(Qt::Key_Tab);
    fields.push_back(EditedField());
    Editor()->EditDataSet()->Edit();
    Editor()->EditDataSet()->FieldByName("ИМЯ")->SetAsString("Пётр");
    // Escape drops the first name only: the surname was already posted by the Tab before it. It
    // also closes the editor, which lets Execute return.
    Type(Qt::Key_Escape);
  });
  browser->Action(tbcRecordEditField)->Execute();
  EXPECT_EQ(fields, (std::vector<std::string>{"ФАМИЛИЯ", "ИМЯ"}));
  EXPECT_TRUE(borrowed) << "the card's own frame";
  EXPECT_EQ(grid->SelectedIndex(), ColumnOf("ИМЯ"));
  EXPECT_FALSE(Editor()->Editing());
  EXPECT_EQ(StoredSurname(1), "Петров");
  EXPECT_EQ(browser->GetDataSet()->FieldByName("ФАМИЛИЯ")->AsString(), "Петров")
      << "the list shows what was posted";
  EXPECT_EQ(browser->GetDataSet()->FieldByName("ИМЯ")->AsString(), "") << "Esc dropped it";
  EXPECT_FALSE(browser->InplaceEdit()->Showing());
}

TEST_F(InplaceEdit, TabOnTheLastColumnAndShiftTabOnTheFirstStay) {
  const int32_t last = grid->Columns()->Count() - 1;
  std::vector<int32_t> columns;
  Soon([&] {
    Type(Qt::Key_Tab);
    columns.push_back(grid->SelectedIndex());
    grid->SetSelectedIndex(0);
    Editor()->MoveToColumn(false);
    columns.push_back(grid->SelectedIndex());
    // Qt reports Shift+Tab as Key_Backtab, so the key is sent in that form.
    Type(Qt::Key_Backtab);
    columns.push_back(grid->SelectedIndex());
    // The editing state is recorded as 1 or 0 beside the column numbers. It shows that a move with
    // nowhere to go leaves the editor open.
    columns.push_back(Editor()->Editing() ? 1 : 0);
    // Closes the editor, as otherwise the action would not return.
    Type(Qt::Key_Return);
  });
  grid->SetSelectedIndex(last);
  browser->Action(tbcRecordEditField)->Execute();
  EXPECT_EQ(columns, (std::vector<int32_t>{last, 0, 0, 1}));
}

TEST_F(InplaceEdit, APressOnAnotherCellClosesTheEditorAndSelectsTheCell) {
  grid->SetSelectedIndex(ColumnOf("ФАМИЛИЯ"));
  // The press below aims at the second card, so the starting record has to be the first for the
  // move to show.
  ASSERT_EQ(browser->GetDataSet()->RecNo(), 1);
  bool editing = false;
  Soon([&] {
    editing = Editor()->Editing();
    auto* area = qobject_cast<QAbstractScrollArea*>(grid->Widget());
    // CellRect counts the indicator column and the title row as cells. Row 1 is the second card
    // counted from zero; with a title offset of 1 it is asked for as row 2.
    TRect cell = grid->CellRect(ColumnOf("ИМЯ") + grid->IndicatorOffset(), 1 + grid->TitleOffset());
    QPoint at((cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2);
    QMouseEvent press(QEvent::MouseButtonPress, at, area->viewport()->mapToGlobal(at),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // A scroll area receives its mouse input on the viewport, and the cell's coordinates are
    // relative to it.
    QCoreApplication::sendEvent(area->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, area->viewport()->mapToGlobal(at),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(area->viewport(), &release);
  });
  browser->Action(tbcRecordEditField)->Execute();
  EXPECT_TRUE(editing);
  EXPECT_FALSE(Editor()->Editing());
  EXPECT_EQ(browser->GetDataSet()->RecNo(), 2);
  EXPECT_EQ(grid->SelectedIndex(), ColumnOf("ИМЯ"));
}

TEST_F(InplaceEdit, ARefusedPostIsShownAndKeepsTheEditorOpen) {
  // The handler is built from a lambda without captures, which can reach a static but not a local
  // variable. The list outlives the test, so it is emptied first.
  static std::vector<std::string> errors;
  errors.clear();
  const TComEventHandler note = ProcToEventHandler([](void*, TComEvent& event) {
    errors.push_back(static_cast<TEvent_App_Exception*>(event.Data)->E->Message());
    // Marks the exception as dealt with, so the recorded message is its whole report.
    event.Handled = true;
  });
  InstallAppEventHandler(kEvAppException, note);
  const TComEventHandler refuse =
      ProcToEventHandler([](void*, TComEvent&) { throw EError("Фамилия не принята"); });
  grid->SetSelectedIndex(ColumnOf("ФАМИЛИЯ"));
  bool open = false;
  Soon([&] {
    // Installed from inside the queued step, because the editor's data set is reached through a
    // form that exists only once the editor has opened.
    InstallEventHandler(Editor()->EditDataSet(), kEvBeforePost, refuse);
    Editor()->EditDataSet()->Edit();
    Editor()->EditDataSet()->FieldByName("ФАМИЛИЯ")->SetAsString("Петров");
    Type(Qt::Key_Return);
    // Read between the two keys: the refused Return must leave the editor open, and the Escape
    // after it closes the editor without storing.
    open = Editor()->Editing();
    Type(Qt::Key_Escape);
  });
  browser->Action(tbcRecordEditField)->Execute();
  // The handler is registered for the whole application, so it has to go before other tests run.
  RemoveAppEventHandler(kEvAppException, note);
  EXPECT_EQ(errors, std::vector<std::string>{"Фамилия не принята"});
  EXPECT_TRUE(open);
  EXPECT_EQ(StoredSurname(1), "Гость 1");
}

TEST_F(InplaceEdit, AHandlerMayRefuseTheEditorAndAReadOnlyBrowserShowsItReadOnly) {
  // The event's data points to a bool that carries the answer; setting it to false refuses the
  // editor.
  const TComEventHandler refuse =
      ProcToEventHandler([](void*, TComEvent& event) { *static_cast<bool*>(event.Data) = false; });
  InstallEventHandler(browser, kEvAllowInplaceEditor, refuse);
  browser->Action(tbcRecordEditField)->Execute();
  EXPECT_EQ(Editor(), nullptr);
  // Taken off again because the second half needs the editor to open.
  RemoveEventHandler(browser, kEvAllowInplaceEditor, refuse);

  browser->SetReadOnly(true);
  grid->SetSelectedIndex(ColumnOf("ФАМИЛИЯ"));
  bool readOnly = false;
  Soon([&] {
    // Read while the editor is shown. A read-only browser still opens it, but the frame does not
    // accept changes.
    readOnly = Editor()->EditFrame()->ReadOnly();
    Type(Qt::Key_Escape);
  });
  browser->Action(tbcRecordEditField)->Execute();
  EXPECT_TRUE(readOnly);
}

}  // namespace
