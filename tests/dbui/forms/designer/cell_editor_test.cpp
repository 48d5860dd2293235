// The cell editor driven through its sheets while shown, each sheet also
// drawn to a picture.
#include "dbui/forms/designer/cell_editor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QTabWidget>
#include <QTimer>
#include <functional>

#include "descriptions/components/component_utils.h"
#include "platform/classes/actions.h"
#include "platform/widgets/comctrls.h"
#include "platform/widgets/reportpack/frx_dataset.h"
#include "platform/widgets/reportpack/frx_views.h"
#include "platform/widgets/stdctrls.h"
#include "tests/dbui/forms/designer/dialog_driving.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/modal_script.h"
#include "tests/support/temp_dir.h"
#include "uiframework/input/idle_vcl.h"

namespace {

void ShowSheet(TCustomForm* form, int index) {
  Part<TPageControl>(form, "Sheets")->SetActivePageIndex(index);
}

// Answers the colour dialog once it is up.
void AnswerColour(QColor colour, bool accept) {
  // Call this right before the click that opens the colour dialog, since that click blocks. The
  // lambda copies its values because the function has returned by the time the timer fires.
  QTimer::singleShot(0, [=] {
    auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
    // The cell editor is itself a modal window, so until the colour dialog is up the cast yields
    // null, and the function queues itself again for the next turn of the event loop.
    if (dialog == nullptr) return AnswerColour(colour, accept);
    dialog->setCurrentColor(colour);
    // The colour is set before a reject too. A cancel that wrongly took over the selection would
    // therefore change the sample and be noticed.
    accept ? dialog->accept() : dialog->reject();
  });
}

class CellEditor : public WidgetsTest {
 protected:
  TempDir dir_;
};

TEST_F(CellEditor, AFieldCellOpensOnTheFormatSheetAndKeepsItsOwnFormatString) {
  TfrxDBDataset connector(nullptr);
  TfrxMemoView memo;
  memo.SetDataSet(&connector);
  memo.SetDataField("Amount");
  memo.SetText("[Guests.\"Amount\"]");
  memo.DisplayFormat()->SetKind(fkNumeric);
  memo.DisplayFormat()->SetFormatStr("%9.3f");
  ModalScript script({[&](TCustomForm* shown) {
    EXPECT_EQ(shown->Caption(), "Редактор ячейки");
    // A cell bound to a data field opens on the format sheet, as its text is fixed by the field.
    // The cell without a field in the next test opens on sheet 0.
    EXPECT_EQ(Part<TPageControl>(shown, "Sheets")->ActivePageIndex(), 1);
    auto* types = Part<TListBox>(shown, "DataTypes");
    auto* formats = Part<TListBox>(shown, "DataFormats");
    auto* formatString = Part<TEdit>(shown, "FormatString");
    EXPECT_EQ(types->ItemIndex(), 1);
    // A string no entry offers is the user's own.
    EXPECT_EQ(formats->Items()->Count(), 5);
    EXPECT_EQ(formats->Items()->Get(4), "другой");
    // "%9.3f" matches none of the four samples, so the fifth entry, "другой", is chosen and the
    // string can be edited.
    EXPECT_EQ(formats->ItemIndex(), 4);
    EXPECT_FALSE(formatString->ReadOnly());
    Save(shown, dir_ / "cell_editor_format.png");
    // A sample format: its string, not editable.
    Choose(formats, 1);
    // The edit's text and the enabled states are brought up to date when the application is idle.
    // The test runs that pass itself; reading right after Choose would show the state from before
    // the choice.
    GetIdleManager(shown)->Perform();
    EXPECT_EQ(formatString->Text(), "%7.2f");
    EXPECT_TRUE(formatString->ReadOnly());
    EXPECT_FALSE(Part<TEdit>(shown, "DecimalPoint")->ReadOnly());
    // "другой" brings the stored string back.
    Choose(formats, 4);
    GetIdleManager(shown)->Perform();
    EXPECT_EQ(formatString->Text(), "%9.3f");
    EXPECT_FALSE(formatString->ReadOnly());
    EXPECT_TRUE(Part<TLabel>(shown, "FormatStringLabel")->Enabled());
    // Dates: no separator; the entry's string.
    Choose(types, 2);
    EXPECT_EQ(formats->Items()->Count(), 8);
    // A new type refills the list, but the string shown is still the old one: it changes once an
    // entry has been chosen and the idle pass has run.
    EXPECT_EQ(formatString->Text(), "%9.3f");
    Choose(formats, 0);
    GetIdleManager(shown)->Perform();
    // The first date entry here is "mm.dd.yyyy", while the report's own format dialog starts with
    // "dd.mm.yyyy". The lists are separate, so an index can't be carried over from one dialog to
    // the other.
    EXPECT_EQ(formatString->Text(), "mm.dd.yyyy");
    EXPECT_TRUE(Part<TEdit>(shown, "DecimalPoint")->ReadOnly());
    EXPECT_FALSE(Part<TLabel>(shown, "DecimalPointLabel")->Enabled());
    // The text of a field cell is read-only.
    ShowSheet(shown, 0);
    EXPECT_TRUE(Part<TMemo>(shown, "Memo")->ReadOnly());
    EXPECT_EQ(Part<TMemo>(shown, "Memo")->Text(), "[Guests.\"Amount\"]");
    Part<TButton>(shown, "SaveButton")->Click();
  }});
  // EditCell gets the object itself and stores the result in it; there is no separate string for
  // the text as with frEditMemoText.
  EXPECT_TRUE(EditCell(&memo));
  EXPECT_EQ(script.Done(), 1u);
  EXPECT_EQ(memo.DisplayFormat()->Kind(), fkDateTime);
  EXPECT_EQ(memo.DisplayFormat()->FormatStr(), "mm.dd.yyyy");
  EXPECT_EQ(memo.Text(), "[Guests.\"Amount\"]");
}

TEST_F(CellEditor, TextIsSavedOnSaveOnlyAndUnopenedSheetsStayAsTheyWere) {
  TfrxMemoView memo;
  memo.SetText("Гость");
  memo.SetAllowExpressions(false);
  // The condition, the active flag and the format string are set to values that can be told apart
  // from untouched controls. Saving a sheet that was not opened would overwrite them, and the
  // checks at the end would catch it.
  memo.Highlight()->SetCondition("<Value> > 0");
  memo.Highlight()->SetActive(true);
  memo.DisplayFormat()->SetFormatStr("%g");
  ModalScript cancel({[](TCustomForm* shown) {
    Part<TMemo>(shown, "Memo")->SetText("Другой");
    Part<TButton>(shown, "CancelButton")->Click();
  }});
  EXPECT_FALSE(EditCell(&memo));
  EXPECT_EQ(memo.Text(), "Гость");

  ModalScript script({[&](TCustomForm* shown) {
    auto* sheets = Part<TPageControl>(shown, "Sheets");
    EXPECT_EQ(sheets->ActivePageIndex(), 0);
    // Without expressions there is no format to choose.
    EXPECT_FALSE(sheets->WidgetAs<QTabWidget>()->isTabEnabled(1));
    EXPECT_TRUE(sheets->WidgetAs<QTabWidget>()->isTabEnabled(2));
    EXPECT_FALSE(Part<TMemo>(shown, "Memo")->ReadOnly());
    Part<TMemo>(shown, "Memo")->SetText("Гость\r\nномер");
    Save(shown, dir_ / "cell_editor_text.png");
    Part<TButton>(shown, "SaveButton")->Click();
  }});
  EXPECT_TRUE(EditCell(&memo));
  EXPECT_EQ(memo.Text(), "Гость\r\nномер");
  EXPECT_EQ(memo.DisplayFormat()->FormatStr(), "%g");
  EXPECT_TRUE(memo.Highlight()->Active());
  EXPECT_EQ(memo.Highlight()->Condition(), "<Value> > 0");
}

TEST_F(CellEditor, HighlightTakesTheSampleStyleAndColours) {
  TfrxMemoView memo;
  // The cell's own colour is silver and the highlight gets none. The sample must therefore show
  // silver until another background is chosen.
  memo.SetColor(clSilver);
  memo.Highlight()->Font()->SetStyle(fsItalic);
  memo.Highlight()->SetActive(true);
  ModalScript script({[&](TCustomForm* shown) {
    ShowSheet(shown, 2);
    auto* sample = Part<TMemo>(shown, "TextInstance");
    EXPECT_EQ(sample->Text(), "Печатаемый текст ячейки отчета");
    EXPECT_TRUE(sample->ReadOnly());
    EXPECT_EQ(sample->Color(), clSilver);
    EXPECT_TRUE(Part<TCustomAction>(shown, "Font_Italic")->Checked());
    EXPECT_TRUE(Part<TCheckBox>(shown, "Button_Font_Italic")->Checked());
    EXPECT_TRUE(Part<TRadioButton>(shown, "Button_BackGround_Transparent")->Checked());
    // The background colour waits for another background.
    EXPECT_FALSE(Part<TButton>(shown, "Button_BackGround_SelectColor")->Enabled());
    EXPECT_FALSE(Part<TButton>(shown, "Button_Condition_Edit")->Enabled());
    Part<TCheckBox>(shown, "Button_Font_Bold")->SetChecked(true);
    Part<TCheckBox>(shown, "Button_Font_Italic")->SetChecked(false);
    // The comparison is exact, so it covers both clicks: bold has been added and the italic that
    // came from the highlight is gone.
    EXPECT_EQ(sample->Font()->Style(), fsBold);
    Part<TRadioButton>(shown, "Button_BackGround_Other")->SetChecked(true);
    EXPECT_TRUE(Part<TButton>(shown, "Button_BackGround_SelectColor")->Enabled());
    AnswerColour(QColor(0, 0, 255), true);
    Part<TButton>(shown, "Button_BackGround_SelectColor")->Click();
    EXPECT_EQ(sample->Color(), clBlue);
    // Cancel in the colour dialog leaves the sample.
    AnswerColour(QColor(0, 255, 0), false);
    Part<TButton>(shown, "Button_Font_SelectColor")->Click();
    AnswerColour(QColor(255, 0, 0), true);
    Part<TButton>(shown, "Button_Font_SelectColor")->Click();
    EXPECT_EQ(sample->Font()->Color(), clRed);
    Part<TEdit>(shown, "Condition")->SetText("<Guests.\"Amount\"> > 100");
    Save(shown, dir_ / "cell_editor_highlight.png");
    Part<TButton>(shown, "SaveButton")->Click();
  }});
  EXPECT_TRUE(EditCell(&memo));
  TfrxHighlight* highlight = memo.Highlight();
  EXPECT_EQ(highlight->Condition(), "<Guests.\"Amount\"> > 100");
  EXPECT_EQ(highlight->Color(), clBlue);
  EXPECT_EQ(highlight->Font()->Style(), fsBold);
  EXPECT_EQ(highlight->Font()->Color(), clRed);
  // The flag went in as true. Saving the opened highlight sheet stores it as false, whereas in the
  // test above, where the sheet stayed closed, it kept its value.
  EXPECT_FALSE(highlight->Active());

  // Back to transparent: the highlight has no colour of its own.
  ModalScript transparent({[&](TCustomForm* shown) {
    // The second run uses the same memo, so it starts from the blue that was just saved, which
    // also shows that a stored colour is read back as "other background".
    ShowSheet(shown, 2);
    EXPECT_TRUE(Part<TRadioButton>(shown, "Button_BackGround_Other")->Checked());
    EXPECT_EQ(Part<TMemo>(shown, "TextInstance")->Color(), clBlue);
    Part<TRadioButton>(shown, "Button_BackGround_Transparent")->SetChecked(true);
    EXPECT_EQ(Part<TMemo>(shown, "TextInstance")->Color(), clSilver);
    Part<TButton>(shown, "SaveButton")->Click();
  }});
  EXPECT_TRUE(EditCell(&memo));
  // The sample showed silver, but what is stored is clNone. Storing the silver itself would tie
  // the highlight to the present colour of the cell.
  EXPECT_EQ(memo.Highlight()->Color(), clNone);
}

TEST_F(CellEditor, AnObjectThatIsNoTextCellHasEverySheetDisabled) {
  TfrxLineView line;
  line.SetWidth(100);
  ModalScript script({[](TCustomForm* shown) {
    auto* tabs = Part<TPageControl>(shown, "Sheets")->WidgetAs<QTabWidget>();
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(tabs->isTabEnabled(i)) << i;
    Part<TButton>(shown, "SaveButton")->Click();
  }});
  // Saving still counts as accepted when no sheet can be used, so callers get true even though
  // nothing was edited, and the object keeps its properties.
  EXPECT_TRUE(EditCell(&line));
  EXPECT_EQ(line.Width(), 100);
}

}  // namespace
