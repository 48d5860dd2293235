// The text, display-format and aggregate dialogs of report cells, driven
// through their controls while shown, each also drawn to a picture.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QPlainTextEdit>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QToolButton>

#include "core/sys/resources.h"
#include "dbui/forms/designer/format_editor.h"
#include "dbui/forms/designer/memo_editor.h"
#include "dbui/forms/designer/sys_memo_editor.h"
#include "dbui/forms/tarqks_forms_module.h"
#include "descriptions/components/component_utils.h"
#include "platform/widgets/comctrls.h"
#include "platform/widgets/qt_text.h"
#include "platform/widgets/reportpack/frx_views.h"
#include "platform/widgets/stdctrls.h"
#include "platform/widgets/toolbars.h"
#include "tests/dbui/forms/designer/dialog_driving.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/error_text.h"
#include "tests/support/modal_script.h"
#include "tests/support/temp_dir.h"

namespace {

// Copying the items into a vector lets one comparison check number, order and text, and a failure
// prints the whole list.
std::vector<std::string> Lines(TStrings* items) {
  std::vector<std::string> lines;
  for (int i = 0; i < items->Count(); ++i) lines.push_back(items->Get(i));
  return lines;
}

class CellDialogs : public WidgetsTest {
 protected:
  TempDir dir_;
};

TEST_F(CellDialogs, FormatDialogShowsTheFormatAndStoresTheChoice) {
  TfrFormatEditorForm form;
  form.EditedFormat()->SetKind(fkNumeric);
  form.EditedFormat()->SetFormatStr("%2.2f");
  form.EditedFormat()->SetDecimalSeparator(",");
  auto* category = Part<TListBox>(&form, "CategoryLB");
  auto* formats = Part<TListBox>(&form, "FormatLB");
  // The script must exist before Execute is called: Execute doesn't return until the window
  // closes, and the window closes because the script presses a button. Done() afterwards proves
  // that the steps really ran, as expectations inside a step that was skipped would fail silently.
  ModalScript script({[&](TCustomForm* shown) {
    EXPECT_EQ(shown, &form);
    EXPECT_EQ(category->ItemIndex(), 1);
    EXPECT_EQ(Lines(formats->Items()),
              (std::vector<std::string>{"1234,5;%g", "1234,50;%2.2f", "1 234,50;%2.2n",
                                        "1 234,50р.;%2.2m"}));
    // The entry is found by the part after the semicolon: "%2.2f" matches "1234,50;%2.2f", the
    // second of four.
    EXPECT_EQ(formats->ItemIndex(), 1);
    // The list draws the sample alone.
    auto* list = formats->WidgetAs<QListWidget>();
    auto* delegate = static_cast<QStyledItemDelegate*>(list->itemDelegate());
    EXPECT_EQ(delegate->displayText(QString("1234,50;%2.2f"), QLocale()), QString("1234,50"));
    // An entry is "sample;format", and the sample is what stands before the semicolon. The comma
    // inside "1234,50" belongs to the sample and must not end it.
    EXPECT_EQ(TfrFormatEditorForm::EntrySample(formats->Items()->Get(1)), "1234,50");
    EXPECT_EQ(Part<TEdit>(&form, "FormatE")->Text(), "%2.2f");
    EXPECT_EQ(Part<TEdit>(&form, "SeparatorE")->Text(), ",");
    EXPECT_TRUE(Part<TEdit>(&form, "SeparatorE")->Enabled());
    Save(shown, dir_ / "format_editor.png");
    // Text has no formats and no separator.
    Choose(category, 0);
    EXPECT_EQ(formats->Items()->Count(), 0);
    EXPECT_FALSE(Part<TEdit>(&form, "SeparatorE")->Enabled());
    EXPECT_FALSE(Part<TLabel>(&form, "SeparatorL")->Enabled());
    Choose(category, 2);
    // Choosing a category refills the format list, so an index into it has a meaning only after
    // that choice. Index 3 of these six entries is "hh:mm".
    EXPECT_EQ(formats->Items()->Count(), 6);
    Choose(formats, 3);
    EXPECT_EQ(Part<TEdit>(&form, "FormatE")->Text(), "hh:mm");
    Part<TEdit>(&form, "SeparatorE")->SetText("");
    Part<TButton>(&form, "OkB")->Click();
  }});
  EXPECT_TRUE(form.Execute());
  EXPECT_EQ(script.Done(), 1u);
  EXPECT_EQ(form.EditedFormat()->Kind(), fkDateTime);
  EXPECT_EQ(form.EditedFormat()->FormatStr(), "hh:mm");
  // The separator was "," before and was emptied in the dialog. An empty one is a value of its own
  // and must be stored as such, not replaced by the old one.
  EXPECT_EQ(form.EditedFormat()->DecimalSeparator(), "");
  EXPECT_EQ(form.Caption(), "Формат отображения");

  // The kind is left at its default, fkText. The script moves to another category before
  // cancelling, so an edit written straight into the format would show up in Kind().
  TfrxFormat kept;
  kept.SetFormatStr("%g");
  ModalScript cancel({[](TCustomForm* shown) {
    Choose(Part<TListBox>(shown, "CategoryLB"), 3);
    Part<TButton>(shown, "CancelB")->Click();
  }});
  EXPECT_FALSE(frEditDisplayFormat(&kept));
  EXPECT_EQ(kept.Kind(), fkText);
  EXPECT_EQ(kept.FormatStr(), "%g");
}

TEST_F(CellDialogs, FormatTagsByKind) {
  struct Case {
    TfrxFormatKind kind;
    const char* format;
    const char* separator;
    const char* tag;
  };
  // A tag is " #", a letter for the kind and the format string. In numbers the decimal point
  // becomes the format's separator: "%2.2f" with "," gives "%2,2f". With an empty separator the
  // second argument of FormatTag, here ".", is taken, and "%-9.2n" comes out with that point in
  // place of the minus as well. Dates keep their points even when a separator is set, and text has
  // no tag at all.
  const Case cases[] = {
      {fkText, "%2.2f", ",", ""},
      {fkNumeric, "%2.2f", ",", " #n%2,2f"},
      {fkNumeric, "%-9.2n", "", " #n%.9.2n"},  // the locale's separator
      {fkDateTime, "dd.mm.yyyy", ",", " #ddd.mm.yyyy"},
      {fkBoolean, "Нет,Да", "", " #bНет,Да"},
  };
  for (const Case& c : cases) {
    TfrxFormat format;
    format.SetKind(c.kind);
    format.SetFormatStr(c.format);
    format.SetDecimalSeparator(c.separator);
    EXPECT_EQ(FormatTag(format, "."), c.tag) << c.format;
  }
  // The angle brackets are dropped when they enclose a single name, since the delimiters take
  // their place. "<A> + <B>" also begins with "<" and ends with ">", but these belong to two
  // names, so the text must stay whole. The second argument holds the opening and the closing
  // delimiter, split at the comma.
  EXPECT_EQ(ExpressionInDelimiters("<Sales.\"Amount\">", "[,]"), "[Sales.\"Amount\"]");
  EXPECT_EQ(ExpressionInDelimiters("<A> + <B>", "[,]"), "[<A> + <B>]");
  EXPECT_EQ(ExpressionInDelimiters("Date", "<%,%>"), "<%Date%>");
}

TEST_F(CellDialogs, MemoTextIsSavedOnOkOnlyWithTheFormatInsertedInTheBrackets) {
  TfrxMemoView memo;
  memo.SetText("Итого [Sum]");
  memo.Font()->SetCharset(204);
  // Cancel: nothing changes, even what was typed.
  ModalScript cancel({[&](TCustomForm* shown) {
    auto* editor = static_cast<TfrMemoEditorForm*>(shown)->Editor();
    editor->SetText("другое");
    // A result of 0 means that the dialog consumed the key; here Escape has to act as Cancel
    // although the focus is in the text.
    EXPECT_EQ(editor->KeyDown(VK_ESCAPE, 0), 0);
  }});
  std::string text = memo.Text();
  // The edited text travels through the string argument and the return value tells whether to use
  // it. After a cancel the string must still hold what the caller put in.
  EXPECT_FALSE(frEditMemoText(&memo, text));
  EXPECT_EQ(text, "Итого [Sum]");

  // The script has two steps because two windows open, one inside the other. The second step
  // answers the format dialog that the click on LocalFormatB opens from within the first, and that
  // click returns after the inner dialog has closed.
  ModalScript script({[&](TCustomForm* shown) {
                        auto* form = static_cast<TfrMemoEditorForm*>(shown);
                        TMemo* editor = form->Editor();
                        EXPECT_EQ(editor->Text(), "Итого [Sum]");
                        EXPECT_EQ(editor->SelStart(), 0);
                        EXPECT_FALSE(Part<TToolButton>(form, "ExprB")->Visible());
                        EXPECT_FALSE(Part<TToolButton>(form, "AggregateB")->Enabled());
                        auto* pages = Part<TPageControl>(form, "PageControl1");
                        EXPECT_FALSE(pages->WidgetAs<QTabWidget>()->isTabVisible(2));
                        // The buttons sit 4 pixels from the edges, the pages above them.
                        auto* ok = Part<TButton>(form, "OkB");
                        auto* cancelB = Part<TButton>(form, "CancelB");
                        // The checks build on one another from the lower right corner: Cancel
                        // against the form's edges, OK against Cancel, the pages against OK. When
                        // several fail, look at the first.
                        EXPECT_EQ(cancelB->Left() + cancelB->Width(), form->ClientWidth() - 4);
                        EXPECT_EQ(cancelB->Top() + cancelB->Height(), form->ClientHeight() - 4);
                        EXPECT_EQ(ok->Left() + ok->Width(), cancelB->Left() - 4);
                        EXPECT_EQ(pages->Height(), ok->Top() - 4);
                        // The tool bar shows the pictures named like its buttons, the
                        // captions as their tips.
                        for (const char* name : {"LocalFormatB", "WordWrapB"}) {
                          auto* button = Part<TToolButton>(form, name)->WidgetAs<QToolButton>();
                          EXPECT_FALSE(button->icon().isNull()) << name;
                          EXPECT_TRUE(button->text().isEmpty()) << name;
                          EXPECT_FALSE(button->toolTip().isEmpty()) << name;
                          EXPECT_EQ(FromQString(button->toolTip()),
                                    Part<TToolButton>(form, name)->Hint());
                        }
                        Save(shown, dir_ / "memo_editor.png");
                        // Word wrap keeps the text.
                        Part<TToolButton>(form, "WordWrapB")->SetDown(true);
                        Part<TToolButton>(form, "WordWrapB")->Click();
                        auto* edit = editor->WidgetAs<QPlainTextEdit>();
                        // The button's down state was set by hand before the click, so the click
                        // has to apply the state it finds. Lines wrap at the widget's width, which
                        // is why the horizontal bar goes.
                        EXPECT_EQ(edit->lineWrapMode(), QPlainTextEdit::WidgetWidth);
                        EXPECT_EQ(edit->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
                        EXPECT_EQ(editor->Text(), "Итого [Sum]");
                        // The caret after "]": the tag goes inside the brackets.
                        editor->SetSelStart(11);
                        Part<TToolButton>(form, "LocalFormatB")->Click();
                        // "Итого [Sum]" has 11 characters, so the caret stood at the very end,
                        // counted in characters and not in UTF-8 bytes. The tag still goes before
                        // the "]". It is built from the second step's choice: a number, "%2.2f",
                        // separator ",".
                        EXPECT_EQ(editor->Text(), "Итого [Sum #n%2,2f]");
                        // The format page: the cell's format changes on OK.
                        pages->SetActivePageIndex(1);
                        // This page edits the format of the cell itself, while LocalFormatB wrote
                        // its choice into the text alone. The two choices differ on purpose, date
                        // here and number there, so that a mix-up shows in the checks after the
                        // dialog.
                        Choose(Part<TListBox>(form->FormatDialog(), "CategoryLB"), 2);
                        Choose(Part<TListBox>(form->FormatDialog(), "FormatLB"), 0);
                        Save(shown, dir_ / "memo_editor_format.png");
                        // Ctrl+Enter is the counterpart of OK; plain Enter is needed for a new
                        // line in the text.
                        EXPECT_EQ(editor->KeyDown(VK_RETURN, ssCtrl), 0);
                      },
                      [&](TCustomForm* format) {
                        Choose(Part<TListBox>(format, "CategoryLB"), 1);
                        Choose(Part<TListBox>(format, "FormatLB"), 1);
                        Part<TEdit>(format, "SeparatorE")->SetText(",");
                        Part<TButton>(format, "OkB")->Click();
                      }});
  EXPECT_TRUE(frEditMemoText(&memo, text));
  EXPECT_EQ(script.Done(), 2u);
  EXPECT_EQ(text, "Итого [Sum #n%2,2f]");
  EXPECT_EQ(memo.DisplayFormat()->Kind(), fkDateTime);
  EXPECT_EQ(memo.DisplayFormat()->FormatStr(), "dd.mm.yyyy");
}

TEST_F(CellDialogs, MemoTextOfSeveralLinesAndAnotherCharsetComesBackUnchanged) {
  TfrxMemoView memo;
  memo.SetText("Гость: [Guests.\"Name\"]\r\nКомната № 5");
  memo.Font()->SetCharset(255);
  ModalScript script({[](TCustomForm* shown) { Part<TButton>(shown, "OkB")->Click(); }});
  // The string starts empty and comes back with the memo's text, so this dialog loads its editor
  // from the memo and not from the argument.
  std::string text;
  EXPECT_TRUE(frEditMemoText(&memo, text));
  EXPECT_EQ(text, "Гость: [Guests.\"Name\"]\r\nКомната № 5");
}

TEST_F(CellDialogs, AggregateDialogBuildsTheAggregateText) {
  TfrSysMemoEditorForm form;
  // A lone line break counts as empty, because the text of a cell's lines ends with one.
  form.SetTextIn("\r\n");
  ModalScript script({[&](TCustomForm* shown) {
    // An empty text chooses the variable.
    EXPECT_TRUE(Part<TRadioButton>(shown, "SysVariableRB")->Checked());
    EXPECT_EQ(Part<TComboBox>(shown, "SysVariableCB")->Items()->Count(), 6);
    Part<TRadioButton>(shown, "AggregateRB")->SetChecked(true);
    Part<TComboBox>(shown, "FunctionCB")->SetItemIndex(0);
    Part<TComboBox>(shown, "DataBandCB")->SetText("MasterData1");
    Part<TEdit>(shown, "ExpressionE")->SetText("<A>");
    // A new data set or field clears the expression.
    Part<TComboBox>(shown, "DataSetCB")->SetText("Sales");
    Part<TComboBox>(shown, "DataFieldCB")->SetText("Amount");
    EXPECT_EQ(Part<TEdit>(shown, "ExpressionE")->Text(), "");
    Part<TCheckBox>(shown, "RunningTotalCB")->SetChecked(true);
    // Choosing the data set and the field supplies "<Sales.\"Amount\">" although the expression is
    // empty. The final 2 stands for the running total.
    EXPECT_EQ(Part<TLabel>(shown, "SampleL")->Caption(), "SUM(<Sales.\"Amount\">,MasterData1,2)");
    Save(shown, dir_ / "sys_memo_editor.png");
    Part<TButton>(shown, "OKB")->Click();
  }});
  ASSERT_TRUE(form.Execute());
  // The sample shows the bare call; the brackets that make it an expression in the cell are added
  // by TextOut.
  EXPECT_EQ(form.TextOut(), "[SUM(<Sales.\"Amount\">,MasterData1,2)]");

  struct Case {
    const char* function;
    const char* band;
    const char* expression;
    bool invisible, running;
    const char* text;
  };
  // The last argument adds 1 for counting invisible records and 2 for the running total: 1, 2 or
  // 3, and it is left out when both are off. It follows the band, so without a band both flags are
  // dropped, as in the MAX case. COUNT takes no expression; for the others an empty one falls back
  // to the chosen field, and a typed one such as "<Sales.\"Amount\"> * 2" replaces it.
  const Case cases[] = {
      {"COUNT", "MasterData1", "", true, false, "COUNT(MasterData1,1)"},
      {"COUNT", "MasterData1", "", false, false, "COUNT(MasterData1)"},
      {"MAX", "", "", true, true, "MAX(<Sales.\"Amount\">)"},
      {"AVG", "Detail", "<Sales.\"Amount\"> * 2", true, true,
       "AVG(<Sales.\"Amount\"> * 2,Detail,3)"},
  };
  // The form is closed by now but still alive, and AggregateText reads its controls directly.
  // Sales and Amount are still chosen from the script above, so these cases depend on it having
  // run.
  for (const Case& c : cases) {
    Part<TComboBox>(&form, "FunctionCB")->SetText(c.function);
    Part<TComboBox>(&form, "DataBandCB")->SetText(c.band);
    Part<TEdit>(&form, "ExpressionE")->SetText(c.expression);
    Part<TCheckBox>(&form, "CountInvisibleCB")->SetChecked(c.invisible);
    Part<TCheckBox>(&form, "RunningTotalCB")->SetChecked(c.running);
    EXPECT_EQ(form.AggregateText(), c.text) << c.text;
  }
}

TEST_F(CellDialogs, AggregateDialogChoosesVariableOrTextAndOffersTheAggregateAlone) {
  TfrxSysMemoView memo;
  memo.SetText("[Page#]");
  ModalScript variable({[](TCustomForm* shown) {
    EXPECT_TRUE(Part<TRadioButton>(shown, "SysVariableRB")->Checked());
    Part<TComboBox>(shown, "SysVariableCB")->SetItemIndex(0);
    Part<TButton>(shown, "OKB")->Click();
  }});
  std::string text = memo.Text();
  EXPECT_TRUE(frEditSysMemoText(&memo, text));
  // The chosen variable comes back in brackets, the same form in which "[Page#]" was recognised as
  // a variable on the way in.
  EXPECT_EQ(text, "[Date]");
  // The cell's lines with their final line break choose the same way.
  text = "Страница\r\n";
  ModalScript plain({[](TCustomForm* shown) {
    EXPECT_TRUE(Part<TRadioButton>(shown, "TextRB")->Checked());
    // The line break at the end is cut off for the one-line edit. Cancel must then return the
    // caller's string with its break, not this shortened text.
    EXPECT_EQ(Part<TEdit>(shown, "TextE")->Text(), "Страница");
    Part<TEdit>(shown, "TextE")->SetText("Лист");
    Part<TButton>(shown, "CancelB")->Click();
  }});
  // The memo still holds "[Page#]", yet the dialog opened on "Страница": it works from the string
  // argument, so a caller has to fill that in first.
  EXPECT_FALSE(frEditSysMemoText(&memo, text));
  EXPECT_EQ(text, "Страница\r\n");

  TfrSysMemoEditorForm form;
  form.SetAggregateOnly(true);
  ModalScript only({[&](TCustomForm* shown) {
    auto* panel = Part<TPanel>(shown, "AggregatePanel");
    auto* ok = Part<TButton>(shown, "OKB");
    EXPECT_EQ(shown->Caption(), "Вставка агрегата");
    EXPECT_FALSE(Part<TGroupBox>(shown, "GroupBox1")->Visible());
    EXPECT_FALSE(Part<TRadioButton>(shown, "TextRB")->Visible());
    // With the other choices hidden the aggregate panel moves up to the top, and the button and
    // the form's height follow it. The distances are taken from the panel, so a change of its
    // height doesn't break the checks.
    EXPECT_EQ(panel->Top(), 4);
    EXPECT_EQ(ok->Top(), panel->Top() + panel->Height() + 18);
    EXPECT_EQ(shown->ClientHeight(), ok->Top() + 33);
    Part<TComboBox>(shown, "FunctionCB")->SetText("COUNT");
    Part<TComboBox>(shown, "DataBandCB")->SetText("MasterData1");
    EXPECT_EQ(Part<TLabel>(shown, "SampleL")->Caption(), "COUNT(MasterData1)");
    Save(shown, dir_ / "sys_memo_editor_aggregate.png");
    ok->Click();
  }});
  ASSERT_TRUE(form.Execute());
  EXPECT_EQ(form.TextOut(), "[COUNT(MasterData1)]");
}

TEST_F(CellDialogs, AMissingComponentIsNamedByItsPlace) {
  std::string original;
  // The original is fetched first because it has to be put back at the end. ASSERT leaves the test
  // here if it isn't found, before anything has been replaced.
  ASSERT_TRUE(FindModuleResource(TarqksFormsModule(), RT_RCDATA, kFormatEditorForm, &original));
  Owned<TMemoryStream> broken = FormStream(
      "object frxFormatEditorForm: TfrFormatEditorForm\n"
      "  object OkB: TButton\n  end\n"
      "end\n");
  // The view points into the memory of broken, which lives to the end of the test and so outlasts
  // the registration of this content.
  RegisterModuleResource(TarqksFormsModule(), RT_RCDATA, kFormatEditorForm,
                         std::string_view(broken->Memory(), static_cast<size_t>(broken->Size())));
  // The replacement form holds OkB and nothing else the dialog looks up, so constructing it must
  // fail. The message gives the place in the list of references, which leads a maintainer to the
  // missing component.
  EXPECT_EQ(ErrorText<EInvalidComponentReference>([] { TfrFormatEditorForm form; }),
            "Ссылка на компонент не установлена. Индекс в списке: 1.");
  // The registration belongs to the module, not to this test. Without this line other format
  // dialogs created in the same process would load the cut-down form and throw.
  RegisterModuleResource(TarqksFormsModule(), RT_RCDATA, kFormatEditorForm, original);
}

}  // namespace
