// The designer's line commands, the moves of fields and the option dialogs,
// run through the window's actions: the report and its grid change
// together.
#include <gtest/gtest.h>

#include <QRadioButton>

#include "dblayer/records/mem_record.h"
#include "descriptions/components/component_utils.h"
#include "platform/classes/actions.h"
#include "platform/os/codepage.h"
#include "platform/widgets/comctrls.h"
#include "platform/widgets/extctrls.h"
#include "platform/widgets/message_dialog.h"
#include "platform/widgets/stdctrls.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/modal_script.h"
#include "tests/support/window_shot.h"
#include "tests/uiframework/reports/report_fixture.h"
#include "uiframework/forms/reports/banded/ar_edit_rep.h"
#include "uiframework/forms/reports/designer/report_designer.h"
#include "uiframework/reports/banded/ar_rep.h"
#include "uiframework/reports/report_storage.h"
#include "uiframework/reports/rwf_flags.h"

namespace {

// Each test opens a designer on a report, runs its actions by component name and then compares the
// report with the grid. Tests whose commands show dialogs must create their ModalScript before
// calling Run, because the action returns only after the dialog has closed.
class DesignerLines : public WidgetsTest {
 protected:
  // Builds the form and caches pointers into it. Call it before Run or Mirror, which use those
  // pointers unchecked.
  void Open(tFSCol* Report) {
    report = Report;
    form.reset(CreateReportDesignerForm(Report, "", "", false, nullptr));
    d = form->Designer;
    rep = d->EditGrid->Rep();
  }
  void Run(const char* Action) {
    As<TAction>(FindComponentByName(form.get(), Action, true))->Execute();
  }
  // Each band's cell texts against each line's fields, as "A B|C".
  std::string Mirror() const {
    // Writes the grid and the report in the same notation, expects them equal and returns the
    // text, so a caller can compare it with a literal as well. Line l must be band l and field f
    // must be cell f; FieldOfCell is also checked for each pair, since two fields with equal texts
    // could otherwise be swapped unnoticed.
    std::string bands, lines;
    for (int b = 0; b < rep->BandCount(); ++b) {
      if (b > 0) bands += "|";
      for (int c = 0; c < rep->GetBand(b)->CellCount(); ++c)
        bands += (c > 0 ? " " : "") + rep->GetCell(b, c)->Value();
    }
    for (int l = 0; l < report->Count(); ++l) {
      if (l > 0) lines += "|";
      for (int f = 0; f < report->Line(l)->Count(); ++f) {
        tARField* field = report->Line(l)->Field(f);
        EXPECT_EQ(d->FieldOfCell(rep->GetCell(l, f)), field);
        lines += (f > 0 ? " " : "") + field->GetAsStr();
      }
    }
    EXPECT_EQ(bands, lines);
    return bands;
  }
  // Fills in the line dialog and accepts it. Kind is the index of the radio item, not a line kind
  // constant: 2 stands for vTableHlStr, 5 for vHeadLnStr.
  static void Answer(TCustomForm* Dialog, int Kind, bool NoSplit, bool Keep) {
    As<TRadioGroup>(FindComponentByName(Dialog, "LineKind", true))->SetItemIndex(Kind);
    As<TCheckBox>(FindComponentByName(Dialog, "DontSplitText", true))->SetChecked(NoSplit);
    As<TCheckBox>(FindComponentByName(Dialog, "DontBreakFromNextLine", true))->SetChecked(Keep);
    Dialog->SetModalResult(mrOk);
  }
  tFSCol* report = nullptr;
  // Owns the window; d and rep point into it and are valid only as long as it lives.
  Owned<TReportDesignerForm> form;
  tReportDesigner* d = nullptr;
  TARRep* rep = nullptr;
};

// Makes one report line for each inner list and one text field for each string, so {{"A", "B"},
// {"C"}} reads "A B|C" in Mirror. Every field gets a visible length of 3, whatever its text.
tFSCol* TextReport(const std::vector<std::vector<std::string>>& Lines) {
  tFSCol* report = NewEmptyReport();
  for (const auto& texts : Lines) {
    tFFStr* line = report->AddLine(new tFFStr());
    for (const std::string& text : texts) {
      auto* field = new tRFStr();
      field->StrData = text;
      field->VisLen = 3;
      line->AddField(field);
    }
  }
  return report;
}

TEST_F(DesignerLines, LineKindsAndTheirRadioItems) {
  // Checks the two mappings against each other: LineTypesArray goes from kind to radio item and
  // StrKindByItemIndex goes back. A new kind needs its place in both.
  for (auto [kind, item] : {std::pair{vRegStr, 0}, {vCondRegStr, 1}, {vTableHlStr, 2},
                            {vPageHlStr, 3}, {vPageUlStr, 4}, {vHeadLnStr, 5}, {vUnderLnStr, 6}}) {
    EXPECT_EQ(tReportDesigner::LineTypesArray[kind], item);
    EXPECT_EQ(tReportDesigner::StrKindByItemIndex(item), kind);
  }
  // An index past either end falls back to the regular kind; -1 is what a radio group reports when
  // nothing is chosen.
  EXPECT_EQ(tReportDesigner::StrKindByItemIndex(7), vRegStr);
  EXPECT_EQ(tReportDesigner::StrKindByItemIndex(-1), vRegStr);
}

TEST_F(DesignerLines, AddingLinesToAnEmptyReportAndBeforeTheCurrentOne) {
  Open(NewEmptyReport());
  // The handlers are used up in order, one for each dialog: the three InsRow runs below get a
  // regular line, a table heading with both boxes ticked, and a cancel.
  ModalScript script({[&](TCustomForm* dialog) {
                        EXPECT_EQ(dialog->Caption(), "Параметры строки");
                        EXPECT_EQ(As<TRadioGroup>(FindComponentByName(dialog, "LineKind", true))
                                      ->ItemIndex(),
                                  0);
                        Answer(dialog, 0, false, false);
                      },
                      [&](TCustomForm* dialog) {
                        WindowShot(dialog, "line_dialog.png");
                        Answer(dialog, 2, true, true);
                      },
                      [&](TCustomForm* dialog) { dialog->SetModalResult(mrCancel); }});
  Run("InsRow");
  ASSERT_EQ(report->Count(), 1);
  ASSERT_EQ(report->Line(0)->Count(), 1);
  // A new line is not left without fields: it gets one null field of length 1, which gives its
  // band a cell.
  tARField* empty = report->Line(0)->Field(0);
  EXPECT_TRUE(dynamic_cast<tRFNull*>(empty) != nullptr);
  EXPECT_EQ(empty->VisLen, 1);
  EXPECT_EQ(rep->BandCount(), 1);
  EXPECT_TRUE(d->Modified);
  Mirror();

  // Kept to prove by address that the next insertion moves this same line to index 1 rather than
  // rebuilding it.
  tFFStr* first = report->Line(0);
  d->EditGrid->SetCurrBandIdx(0);
  Run("InsRow");
  ASSERT_EQ(report->Count(), 2);
  EXPECT_EQ(report->Line(1), first) << "the new line comes first";
  EXPECT_EQ(report->Line(0)->Kind, vTableHlStr);
  // Each tick box of the dialog sets one flag: DontSplitText gives vNoSplit and
  // DontBreakFromNextLine gives vKeepWithNext.
  EXPECT_EQ(report->Line(0)->Flags, vNoSplit | vKeepWithNext);
  EXPECT_EQ(rep->BandCount(), 2);
  Mirror();
  Run("InsRow");  // cancelled
  EXPECT_EQ(report->Count(), 2);
}

TEST_F(DesignerLines, EditingDuplicatingDeletingAndMovingLines) {
  Open(TextReport({{"A", "B"}, {"C"}}));
  // Set on the report after the window has opened, so the dialog must read the kind from the line
  // when it is shown.
  report->Line(1)->Kind = vTableHlStr;
  d->EditGrid->SetCurrBandIdx(1);
  // Starts at an index no item has, so a dialog that never opened fails the check below.
  int shownItem = -1;
  ModalScript edit({[&](TCustomForm* dialog) {
    shownItem = As<TRadioGroup>(FindComponentByName(dialog, "LineKind", true))->ItemIndex();
    Answer(dialog, 5, false, true);
  }});
  Run("EditRow");
  EXPECT_EQ(shownItem, 2);
  EXPECT_EQ(report->Line(1)->Kind, vHeadLnStr);
  EXPECT_EQ(report->Line(1)->Flags, vKeepWithNext);
  EXPECT_TRUE(d->Modified);

  // The first line up and the last line down change nothing.
  d->Modified = false;
  // Modified was raised by EditRow, so it is cleared first; otherwise a move that does nothing
  // could not be told from a real one.
  d->EditGrid->SetCurrBandIdx(0);
  Run("LineUp");
  d->EditGrid->SetCurrBandIdx(1);
  Run("LineDown");
  EXPECT_EQ(Mirror(), "A B|C");
  EXPECT_FALSE(d->Modified);
  // Band 1 is current, so "C" changes places with the line above, and the current band follows it
  // from 1 to 0.
  Run("LineUp");
  EXPECT_EQ(Mirror(), "C|A B");
  EXPECT_EQ(d->EditGrid->GetCurrBandIdx(), 0);
  EXPECT_TRUE(d->Modified);

  // A copy comes before its line.
  d->EditGrid->SetCurrBandIdx(1);
  Run("DoubleRow");
  EXPECT_EQ(Mirror(), "C|A B|A B");
  // The copy has field objects of its own; with shared ones, an edit to one line would show in the
  // other.
  EXPECT_NE(report->Line(1)->Field(0), report->Line(2)->Field(0));

  // Deleting asks; Cancel keeps the line.
  ModalScript ask({[&](TCustomForm* box) { box->SetModalResult(mrCancel); },
                   [&](TCustomForm* box) { box->SetModalResult(mrYes); }});
  d->EditGrid->SetCurrBandIdx(0);
  Run("DelRow");
  EXPECT_EQ(Mirror(), "C|A B|A B");
  // The cancelled run left band 0 current, so this one deletes the same line, "C".
  Run("DelRow");
  EXPECT_EQ(Mirror(), "A B|A B");
}

TEST_F(DesignerLines, MovingFieldsWithinTheirLine) {
  Open(TextReport({{"A", "B", "C"}}));
  d->EditGrid->SetCurrBandIdx(0);
  d->EditGrid->SetCurrCellIdx(2);
  Run("CellToRight");  // the last field stays
  EXPECT_EQ(Mirror(), "A B C");
  EXPECT_FALSE(d->Modified);
  // "C" at index 2 changes places with "B", and the current cell goes along to index 1. A second
  // move would therefore carry the same field on.
  Run("CellToLeft");
  EXPECT_EQ(Mirror(), "A C B");
  EXPECT_EQ(d->EditGrid->GetCurrCellIdx(), 1);
  EXPECT_TRUE(d->Modified);
  d->EditGrid->SetCurrCellIdx(0);
  // The first field has nowhere to go on the left. The next command then swaps "A" with "C" and
  // leaves cell 1 current.
  Run("CellToLeft");
  EXPECT_EQ(Mirror(), "A C B");
  Run("CellToRight");
  EXPECT_EQ(Mirror(), "C A B");
  // The panel counts from one, line before field: band 0 and cell 1 show as "1:2".
  EXPECT_EQ(d->StatusPanel()->PanelText(1), "1:2");
  WindowShot(form.get(), "designer_after_moves.png");

  // Deleting asks; a part value taken from the deleted field goes with it.
  auto* part = new tRFPartValue();
  // The part value only points at its source field, so if it outlived "A" it would be left with a
  // dangling pointer.
  part->SrcField = report->Line(0)->Field(1);  // "A"
  report->Line(0)->AddField(part);
  // The part was added to the report behind the grid's back. The bands are dropped and filled
  // again so that the new field gets a cell and FieldOfCell finds it.
  d->EditGrid->DeleteBands();
  d->FillCells();
  ModalScript ask({[&](TCustomForm* box) { box->SetModalResult(mrCancel); },
                   [&](TCustomForm* box) { box->SetModalResult(mrYes); }});
  d->EditGrid->SetCurrCellIdx(1);
  d->Modified = false;
  Run("DelCell");
  EXPECT_EQ(report->Line(0)->Count(), 4);
  EXPECT_FALSE(d->Modified);
  Run("DelCell");
  // One confirmed deletion takes the line from four fields to two: "A" and the part value that
  // depends on it.
  EXPECT_EQ(Mirror(), "C B");
  EXPECT_TRUE(d->Modified);
}

TEST_F(DesignerLines, ExecutionOptionsAndViewOptions) {
  Open(TextReport({{"A"}}));
  report->Flags = efRecord | 0x0100;  // a bit of its own stays
  report->PageSize = 60;
  // These start at values the checks reject, so they also fail if the dialog never opened.
  bool pageSizeOff = false, labelOff = false;
  std::string emptied = "-";
  ModalScript script(
      {[&](TCustomForm* dialog) {
         EXPECT_EQ(dialog->Caption(), "Опции выполнения");
         EXPECT_EQ(As<TRadioGroup>(FindComponentByName(dialog, "SourceData", true))->ItemIndex(),
                   0);
         auto* paging = As<TRadioGroup>(FindComponentByName(dialog, "PageOptions", true));
         auto* size = As<TEdit>(FindComponentByName(dialog, "PageSize", true));
         // Item 0 is paging by the size given here, so the size box is enabled; item 1 takes pages
         // from the report, which disables the box and its label and empties the text.
         EXPECT_EQ(paging->ItemIndex(), 0);
         EXPECT_TRUE(size->Enabled());
         EXPECT_EQ(size->Text(), "60");
         // A click on "Из отчета", as the user's.
         const auto radios = paging->Widget()->findChildren<QRadioButton*>();
         ASSERT_EQ(radios.size(), 2);
         radios[1]->click();
         EXPECT_EQ(paging->ItemIndex(), 1);
         pageSizeOff = !size->Enabled();
         labelOff = !As<TLabel>(FindComponentByName(dialog, "PageSizeLabel", true))->Enabled();
         emptied = size->Text();
         As<TCheckBox>(FindComponentByName(dialog, "GUIPreview", true))->SetChecked(true);
         WindowShot(dialog, "exec_options.png");
         dialog->SetModalResult(mrOk);
       },
       [&](TCustomForm* dialog) {
         // Changed and then cancelled: the flags compared after the second run must not show this
         // choice.
         As<TRadioGroup>(FindComponentByName(dialog, "SourceData", true))->SetItemIndex(1);
         dialog->SetModalResult(mrCancel);
       },
       [&](TCustomForm* dialog) {
         EXPECT_EQ(dialog->Caption(), "Опции просмотра");
         EXPECT_TRUE(As<TCheckBox>(FindComponentByName(dialog, "SpecSymb", true))->Checked());
         As<TCheckBox>(FindComponentByName(dialog, "SpecSymb", true))->SetChecked(false);
         As<TCheckBox>(FindComponentByName(dialog, "NotPrintableFields", true))->SetChecked(true);
         WindowShot(dialog, "view_options.png");
         dialog->SetModalResult(mrOk);
       }});
  Run("ExecOptions");
  EXPECT_TRUE(pageSizeOff);
  EXPECT_TRUE(labelOff);
  EXPECT_EQ(emptied, "");
  // efNoPaging comes from the second paging item and efGraphicPreview from the GUIPreview box. The
  // comparison is exact, so a dialog that rebuilt the flags from its controls alone would lose the
  // 0x0100 bit.
  EXPECT_EQ(report->Flags, efRecord | efNoPaging | efGraphicPreview | 0x0100);
  // The emptied size box is stored as 0, replacing the 60 set above.
  EXPECT_EQ(report->PageSize, 0);
  EXPECT_TRUE(d->Modified);
  Run("ExecOptions");  // cancelled
  EXPECT_EQ(report->Flags, efRecord | efNoPaging | efGraphicPreview | 0x0100);

  d->Modified = false;
  // Bit 1 is the SpecSymb box and bit 2 the NotPrintableFields box; unticking the first and
  // ticking the second takes the value from 1 to 2.
  d->ViewFlags = 1;
  const std::string before = Mirror();
  Run("ViewOptions");
  EXPECT_EQ(d->ViewFlags, 2);
  // View flags belong to the designer and not to the report, so changing them leaves nothing to
  // save.
  EXPECT_FALSE(d->Modified);
  EXPECT_EQ(Mirror(), before);
}

TEST_F(DesignerLines, CommonFunctionsAreEditedInAnsiAndKeptInOem) {
  Open(TextReport({{"A"}}));
  report->CommonCode = os::AnsiToOem("def итог(x):\r\n  return x\r\n");
  std::string shown;
  ModalScript script({[&](TCustomForm* window) {
    EXPECT_EQ(window->Caption(), "Функции формы");
    auto* editor = As<TMemo>(FindComponentByName(window, "Editor", true));
    shown = editor->Text();
    editor->SetText("x = 'Гость'");
    WindowShot(window, "common_functions.png");
    window->Close();  // no buttons: closing takes the text
  }});
  Run("FormFunctions");
  // The text crosses the code page twice: OEM to ANSI for the editor, and back when the window
  // closes. The Cyrillic letters are what would show a missed conversion; plain ASCII would pass
  // either way.
  EXPECT_EQ(shown, "def итог(x):\r\n  return x\r\n");
  EXPECT_EQ(report->CommonCode, os::AnsiToOem("x = 'Гость'"));
  EXPECT_FALSE(d->Modified);
}

TEST_F(DesignerLines, ReportParametersComeBackFromTheRecordDesigner) {
  reporttest::Hotel hotel;
  Open(TextReport({{"A"}}));
  d->Connection = &hotel.connection;
  auto* params = new tMemRecord(1, "Отбор", "");
  params->AddField(indInteger, 0, "ОТ", "От", "");
  // The record is allocated once its fields are declared and before the first value is stored.
  // Field numbers start at 1 here and in the checks below.
  params->AllocateRecord();
  params->SetAsIntegerByNumber(1, 7);
  report->Nodes()->SetParamRec(params);
  std::string caption;
  // The parameter hides the fixture's form: inside the handlers it is the record designer's
  // window.
  ModalScript script({[&](TCustomForm* form) {
                        caption = form->Caption();
                        form->SetModalResult(mrCancel);
                      },
                      [&](TCustomForm* form) { form->SetModalResult(mrOk); }});
  Run("FormParams");
  EXPECT_EQ(caption, "Параметры отчета");
  // Cancel must leave the very same record in place, not an equal copy.
  EXPECT_EQ(report->Nodes()->ParamRec(), params);
  EXPECT_FALSE(d->Modified);
  Run("FormParams");
  tIARecord* built = report->Nodes()->ParamRec();
  ASSERT_NE(built, nullptr);
  // OK builds a new record, so pointers to the old one must not be relied on afterwards; here
  // params is compared by address only.
  EXPECT_NE(built, params);
  ASSERT_EQ(built->FieldNum(), 1);
  EXPECT_EQ(built->FieldName(1), "ОТ");
  // The value entered before the designer opened is carried over into the rebuilt record along
  // with its field.
  EXPECT_EQ(built->FieldToStr(1), "7");
  EXPECT_TRUE(d->Modified);
}

}  // namespace
