// The framework library's own answers of the visual layer, as its start
// installs them: hint errors are no errors, hints point at a grid's row, a
// form's bottom and a sheet's tab, closed windows that are not modal are
// freed, Enter in a memo of a modal card makes a line, and data-aware
// controls and their forms tell whether they hold data.
#include "uiframework/forms/shell/library_defaults.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <string>
#include <vector>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "platform/widgets/comctrls.h"
#include "platform/widgets/dbctrls.h"
#include "platform/widgets/dbedits.h"
#include "platform/widgets/dbgrids.h"
#include "platform/widgets/grids.h"
#include "platform/widgets/stdctrls.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/array_dataset.h"
#include "tests/support/db_table_dataset.h"
#include "tests/support/deadline.h"
#include "tests/support/object_tables.h"
#include "uiframework/datasets/app_services.h"
#include "uiframework/datasets/db_object_defs.h"
#include "uiframework/datasets/db_objects.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/forms/closers/form_closers.h"
#include "uiframework/forms/input/compound_error_form.h"
#include "uiframework/forms/library_start.h"
#include "uiframework/forms/shell/hint_window.h"
#include "uiframework/shell/hint_message.h"

namespace {

// Puts recorders in the place of the hint display and of the exception display, so the tests see
// which of the two a raised error reaches: hints collects the first, shown the second.
class LibraryDefaults : public WidgetsTest {
 protected:
  void SetUp() override {
    // The start comes first, so the hint procedure saved next is the one in place after it;
    // TearDown puts that back before it stops the library.
    StartTarqCommon();
    savedHint_ = ShowHintMessageProc;
    ShowHintMessageProc = [](TObject* control, const std::string& text, int64_t) {
      hints.push_back({control, text});
    };
    Application()->SetOnException(TExceptionEvent::Bind<&LibraryDefaults::Shown>(this));
    hints.clear();
  }
  void TearDown() override {
    Application()->SetOnException({});
    ShowHintMessageProc = savedHint_;
    StopTarqCommon();
  }
  void Shown(TObject*, const Exception& e) { shown.push_back(e.Message()); }
  // What the application's exception display does with E.
  template <class E>
  void Raise(E e) {
    // HandleException is given no exception, so it has to be called inside the catch block, while
    // E is the one being handled.
    try {
      throw e;
    } catch (...) {
      Application()->HandleException(nullptr);
    }
  }

  struct Hint {
    TObject* control;
    std::string text;
  };
  // Static because the lambda in SetUp captures nothing and so has no fixture to write to. It
  // outlives a single test and is therefore cleared in SetUp, while shown starts empty with each
  // fixture.
  static inline std::vector<Hint> hints;
  std::vector<std::string> shown;
  TShowHintMessageProc savedHint_ = nullptr;
};

// Sends the key straight to the control's widget and returns after it has been handled, so a
// caller can check the effect on its next line. Return carries the text "\r", other keys an empty
// one.
void Press(TControl* control, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_Return ? "\r" : "");
  QCoreApplication::sendEvent(control->Widget(), &press);
}

// The first argument is the data the handler was installed with, here the address of the bool to
// set.
void MarkFreed(void* flag, TComEvent&) { *static_cast<bool*>(flag) = true; }
// caHide stands for "no wish of its own" and leaves the action as it came in, so the library's
// answer shows; other values replace it.
void AskAction(void* asked, TObject*, TCloseAction& action) {
  if (*static_cast<TCloseAction*>(asked) != caHide) action = *static_cast<TCloseAction*>(asked);
}

TEST_F(LibraryDefaults, HintsAreShownAtTheActiveControlAndNeverAsErrors) {
  // No active control: nothing at all.
  Raise(EHintException("Нет прав на просмотр таблицы"));
  EXPECT_TRUE(hints.empty());
  EXPECT_TRUE(shown.empty());
  // A silent error reaches neither list's checks as a message: shown stays empty without any
  // active control.
  Raise(EError::MakeSilent());
  EXPECT_TRUE(shown.empty());

  TForm form;
  TEdit* edit = new TEdit(&form);
  edit->SetParent(&form);
  form.Show();
  // Qt gives the keyboard focus within the active window, so the form is activated before
  // SetFocus; the assertion stops the test if the edit did not become the active control.
  QApplication::setActiveWindow(form.Widget());
  edit->SetFocus();
  ASSERT_EQ(Screen()->ActiveControl(), edit);
  Raise(EHintException("Нет прав на просмотр таблицы"));
  ASSERT_EQ(hints.size(), 1u);
  EXPECT_EQ(hints[0].control, edit);
  EXPECT_EQ(hints[0].text, "Нет прав на просмотр таблицы");
  EXPECT_TRUE(shown.empty());

  // An ordinary error is still shown as one.
  Raise(EError("Запись заблокирована"));
  EXPECT_EQ(shown, std::vector<std::string>{"Запись заблокирована"});
  // Still the one hint from before: the ordinary error added none.
  EXPECT_EQ(hints.size(), 1u);
}

TEST_F(LibraryDefaults, AHintPointsAtAGridsRowAFormsBottomAndASheetsTab) {
  TForm form;
  form.SetBounds(0, 0, 400, 300);
  auto* pages = new TPageControl(&form);
  pages->SetParent(&form);
  pages->SetBounds(0, 0, 400, 150);
  auto* sheet = new TTabSheet(&form);
  sheet->SetPageControl(pages);
  sheet->SetCaption("Первая");
  TArrayDataSet rows;
  rows.FieldDefs()->Add("A", ftString, 20);
  for (const char* a : {"x", "y", "z"}) rows.AddRow({Variant(a)});
  rows.Open();
  TDataSource source;
  source.SetDataSet(&rows);
  auto* grid = new TDBGrid(&form);
  grid->SetParent(&form);
  grid->SetBounds(0, 150, 400, 150);
  grid->SetDataSource(&source);
  auto* edit = new TEdit(&form);
  edit->SetParent(&form);
  form.Show();
  // Moves to "y", the second record, which is row 1 counted from 0. The messages are then
  // processed so that the grid has caught up before it is measured.
  rows.Next();
  Application()->ProcessMessages();
  // Asks for the hint area as a hint would: the rectangle goes in as the control's whole client
  // area, and a handler may replace it. A control that no handler answers for gets it back
  // unchanged, as the edit does at the end.
  auto area = [](TControl* control) {
    TEvent_HintArea data{control, TRect{0, 0, control->ClientWidth(), control->ClientHeight()}};
    SendEvent(GetAppEventList(), kEvHintArea, &data);
    return data.Rect;
  };
  const TRect bottom = area(&form);
  // The form's area is a line without height on its last row: a client area 300 high gives 299 for
  // both Top and Bottom.
  EXPECT_EQ(bottom.Top, form.ClientHeight() - 1);
  EXPECT_EQ(bottom.Bottom, bottom.Top);
  EXPECT_EQ(bottom.Right, form.ClientWidth() - 1);
  // The second row's first data cell, moved by where the cells lie in the
  // grid.
  ASSERT_EQ(grid->Row(), 1);
  const TRect cell = area(grid);
  // CellRect counts the indicator column and the title row as cells, so their offsets are added to
  // reach the first data cell of row 1.
  const TRect second = grid->CellRect(grid->IndicatorOffset(), 1 + grid->TitleOffset());
  // The amount of the shift is left open; it only has to be the same to the right and down, and
  // the check after it rules out a shift upwards.
  EXPECT_EQ(cell.Top - second.Top, cell.Left - second.Left) << "one frame around the cells";
  EXPECT_GE(cell.Top, second.Top);
  EXPECT_EQ(cell.Bottom - cell.Top, second.Bottom - second.Top);
  const TRect tab = area(sheet);
  const TRect tabOfPages = pages->TabRect(0);
  // A sheet is pointed at through its tab: again a line without height, 5 pixels longer than the
  // tab itself.
  EXPECT_EQ(tab.Top, tab.Bottom);
  EXPECT_EQ(tab.Right - tab.Left, tabOfPages.Right - tabOfPages.Left + 5);
  // Other controls keep their client rectangle.
  const TRect own = area(edit);
  EXPECT_EQ(own.Right, edit->ClientWidth());
  EXPECT_EQ(own.Bottom, edit->ClientHeight());
}

TEST_F(LibraryDefaults, DataAwareControlsAndTheirFormsTellWhetherTheyHoldData) {
  TArrayDataSet rows;
  rows.FieldDefs()->Add("A", ftString, 20);
  rows.FieldDefs()->Add("B", ftString, 20);
  // One record serves both forms: A holds "x" and B is null, so the same data source gives one
  // control with data and one without.
  rows.AddRow({Variant("x"), Variant::MakeNull()});
  rows.Open();
  TDataSource source;
  source.SetDataSet(&rows);
  TForm form;
  TForm empty;
  auto* filled = new TDBEdit(&form);
  filled->SetDataSource(&source);
  filled->SetDataField("A");
  auto* blank = new TDBEdit(&empty);
  blank->SetDataSource(&source);
  blank->SetDataField("B");
  new TEdit(&empty);  // no data link: left to others, so no data
  EXPECT_TRUE(IsDataExists(filled));
  EXPECT_FALSE(IsDataExists(blank));
  // A form answers for the controls it owns: the first has the edit on A, while the second has the
  // null field and a plain edit, neither of which counts.
  EXPECT_TRUE(IsDataExists(&form));
  EXPECT_FALSE(IsDataExists(&empty));
}

TEST_F(LibraryDefaults, AClosedWindowIsFreedUnlessModalKeptOrRefused) {
  // A modal window stays for the caller of ShowModal, and an action set by the form's own handler
  // wins over freeing; only the plain, non-modal close frees.
  const struct {
    bool modal;
    TCloseAction byHandler;  // what the form's own close handler asks; caHide: nothing
    bool freed;
  } cases[] = {{false, caHide, true},
               {true, caHide, false},
               {false, caMinimize, false},
               {false, caNone, false}};  // a refused close
  for (const auto& c : cases) {
    bool freed = false;
    TForm* form = new TForm(nullptr);
    // The flag is the one way to learn what happened, since after the close the form pointer may
    // no longer be valid.
    InstallEventHandler(form, kEvBeforeFree, ProcToEventHandler(&freed, &MarkFreed));
    static TCloseAction asked;
    asked = c.byHandler;
    // The handler gets the address of asked and reads it when the form closes, so asked must be
    // set before the close.
    form->SetOnClose(TCloseEvent::FromFunction<&AskAction>(&asked));
    if (c.modal) {
      // Queued before ShowModal, which blocks: the timer fires inside the modal loop and closes
      // the form from there. The deadline shows whether the loop had to be ended from outside.
      QTimer::singleShot(0, [form] { form->Close(); });
      Deadline deadline;
      form->ShowModal();
      EXPECT_FALSE(deadline.Expired());
    } else {
      form->Show();
      form->Close();
    }
    // The messages are processed before the flag is read, so a release that is put off until then
    // counts as well.
    Application()->ProcessMessages();
    EXPECT_EQ(freed, c.freed) << c.modal << int(c.byHandler);
    // A window that was kept belongs to the test and is freed here; one already freed must not be
    // touched.
    if (!freed) FreeObject(form);
  }
}

// A string grid's rows and columns grow with its font from the smallest
// form font; other controls only take the font.
TEST_F(LibraryDefaults, AStringGridsCellsFollowItsFont) {
  TForm form(nullptr);
  auto* grid = new TStringGrid(&form);
  grid->SetParent(&form);
  grid->SetDefaultRowHeight(20);
  grid->SetDefaultColWidth(60);
  // The cells grow by the new size over the smallest form font, here 2, so 20 becomes 40 and 60
  // becomes 120. Both defaults are set before the font, because it is the font's change that
  // scales them.
  grid->Font()->SetSize(GetMinFormFontSize() * 2);
  EXPECT_EQ(grid->DefaultRowHeight(), 40);
  EXPECT_EQ(grid->DefaultColWidth(), 120);
  EXPECT_EQ(grid->Widget()->font().pointSize(), GetMinFormFontSize() * 2);
}

TEST_F(LibraryDefaults, EnterInAMemoOfAModalCardMakesALine) {
  Owned<TForm> form = MakeOwned<TForm>();
  TDBMemo* memo = new TDBMemo(form.get());
  memo->SetParent(form.get());
  TEdit* edit = new TEdit(form.get());
  edit->SetParent(form.get());
  // Owned by the form, so it goes with it. This is what turns Enter into mrOk, and the memo has to
  // be exempt from it.
  new TKeyboardFormCloser(form.get());
  bool openAfterEnterInMemo = false;
  QTimer::singleShot(0, [&] {
    QApplication::setActiveWindow(form->Widget());
    memo->SetFocus();
    Press(memo, Qt::Key_Return);
    // Read between the two key presses: mrNone means that Enter in the memo left the card open.
    // The same key in the edit then ends the modal loop with mrOk.
    openAfterEnterInMemo = form->ModalResult() == mrNone;
    edit->SetFocus();
    Press(edit, Qt::Key_Return);
  });
  Deadline deadline;
  EXPECT_EQ(form->ShowModal(), mrOk);
  EXPECT_FALSE(deadline.Expired());
  EXPECT_TRUE(openAfterEnterInMemo);
}

// The compound-key error of a DB object's card may go to a found record of
// the object's base table, and not to one of another table.
TEST_F(LibraryDefaults, ADBObjectsCardGoesToFoundRecordsOfItsBaseTable) {
  // The objects are declared in the order they depend on each other, so the DB object is destroyed
  // before its spec, and both before the connection and the database.
  dbtest::EngineDb db{&dbtest::ObjectSchema};
  TDBSelectConnection connection{db.db};
  Owned<TDBObjectSpec> spec(new TDBObjectSpec);
  spec->SetName("Guest");
  spec->SetObjectName("GUEST");
  spec->SetDBSchemaSpecObject(db.db->Schema());
  auto* base = new TDBObjectTablePartSpec(spec.get());
  base->SetName("A");
  base->SetTableName("PERSON");
  // This part is the object's base, and its table name is what a found record's table is measured
  // against; the name "A" plays no part in the expected answers.
  spec->SetBasePartSpec(base);
  Owned<TDBObject> object(new TDBObject(nullptr));
  object->SetConnection(&connection);
  object->SetDBObjectSpec(spec.get());
  for (auto [table, expected] : {std::pair{"PERSON", true}, {"DOC", false}}) {
    Owned<TDataSet> found(OpenTable(&connection, table));
    // CanGoTo starts as the opposite of what is expected, so an event that nobody answers fails in
    // both cases.
    TEvent_CompoundGoToAllowed ask{found.get(), object.get(), !expected};
    SendEvent(GetAppEventList(), kEvCompoundGoToAllowed, &ask);
    EXPECT_EQ(ask.CanGoTo, expected) << table;
  }
}

}  // namespace
