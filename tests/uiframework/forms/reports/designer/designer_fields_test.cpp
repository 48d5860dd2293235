// The designer's field commands that go through the field editor, run
// through the window's actions: the report and its grid change together,
// an edited field takes its predecessor's place and cell, and part values
// follow a field of their source's name or go.
#include <gtest/gtest.h>

#include "descriptions/components/component_utils.h"
#include "platform/classes/actions.h"
#include "platform/os/codepage.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/stdctrls.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/modal_script.h"
#include "tests/uiframework/reports/report_fixture.h"
#include "uiframework/forms/reports/banded/ar_edit_rep.h"
#include "uiframework/forms/reports/designer/report_designer.h"
#include "uiframework/reports/banded/ar_rep.h"
#include "uiframework/reports/report_storage.h"

namespace {

using namespace reporttest;

class DesignerFields : public WidgetsTest {
 protected:
  DesignerFields() {
    report = NewEmptyReport();
    Root(report);
    tFFStr* line = report->AddLine(new tFFStr());
    AddText(line, "A", 2)->FieldName = "A";
    AddText(line, "B", 3);
    form.reset(CreateReportDesignerForm(report, "", "", false, nullptr));
    d = form->Designer;
    rep = d->EditGrid->Rep();
    d->EditGrid->SetCurrBandIdx(0);
  }
  void Run(const char* Action) {
    As<TAction>(FindComponentByName(form.get(), Action, true))->Execute();
  }
  // Cell texts and widths of the band against the line's fields.
  std::string Mirror() const {
    std::string text;
    tFFStr* line = report->Line(0);
    EXPECT_EQ(rep->GetBand(0)->CellCount(), line->Count());
    for (int f = 0; f < line->Count(); ++f) {
      EXPECT_EQ(d->FieldOfCell(rep->GetCell(0, f)), line->Field(f));
      EXPECT_EQ(rep->GetCell(0, f)->Width(), d->CellWidth(line->Field(f)->VisLen));
      text += (f > 0 ? " " : "") + os::OemToAnsi(rep->GetCell(0, f)->Value());
    }
    return text;
  }
  // The editor's step: a text field named Name of Text and Length.
  static std::function<void(TCustomForm*)> Text(const std::string& Name, const std::string& Text,
                                                const char* Length = "4") {
    return [=](TCustomForm* dialog) {
      auto* kind = As<TComboBox>(FindComponentByName(dialog, "FieldType", true));
      kind->SetItemIndex(kind->Items()->IndexOf("Строка"));
      As<TEdit>(FindComponentByName(dialog, "Value", true))->SetText(Text);
      As<TEdit>(FindComponentByName(dialog, "FieldName", true))->SetText(Name);
      As<TEdit>(FindComponentByName(dialog, "VisLen", true))->SetText(Length);
      As<TButton>(FindComponentByName(dialog, "OkButton", true))->Click();
    };
  }
  static void Cancel(TCustomForm* Dialog) { Dialog->SetModalResult(mrCancel); }
  tFSCol* report = nullptr;
  Owned<TReportDesignerForm> form;
  tReportDesigner* d = nullptr;
  TARRep* rep = nullptr;
};

TEST_F(DesignerFields, AddingGoesAfterTheCurrentFieldAndCancellingAddsNothing) {
  d->EditGrid->SetCurrCellIdx(0);
  ModalScript script({Text("", "N"), Cancel, Cancel});
  Run("AddCell");
  EXPECT_EQ(Mirror(), "A N B");
  EXPECT_TRUE(d->Modified);
  EXPECT_EQ(report->Line(0)->Field(1)->Owner, report->Line(0));
  d->Modified = false;
  Run("AddCell");
  Run("DoubleCell");
  EXPECT_EQ(Mirror(), "A N B");
  EXPECT_FALSE(d->Modified);
  EXPECT_EQ(script.Done(), 3u);
}

TEST_F(DesignerFields, DuplicatingShowsTheCurrentFieldAndAddsTheCopyAfterIt) {
  d->EditGrid->SetCurrCellIdx(1);
  std::string shown;
  ModalScript script({[&](TCustomForm* dialog) {
    shown = As<TEdit>(FindComponentByName(dialog, "Value", true))->Text();
    As<TButton>(FindComponentByName(dialog, "OkButton", true))->Click();
  }});
  tARField* b = report->Line(0)->Field(1);
  Run("DoubleCell");
  EXPECT_EQ(shown, "B");
  EXPECT_EQ(script.Done(), 1u);
  EXPECT_EQ(Mirror(), "A B B");
  EXPECT_EQ(report->Line(0)->Field(1), b);
  EXPECT_NE(report->Line(0)->Field(2), b);
}

TEST_F(DesignerFields, EditingReplacesTheFieldAndItsPartValuesFollowItsName) {
  auto* part = new tRFPartValue();
  part->SrcField = report->Line(0)->Field(0);
  part->VisLen = 2;
  report->Line(0)->AddField(part);
  d->EditGrid->DeleteBands();
  d->FillCells();
  d->EditGrid->SetCurrBandIdx(0);
  d->EditGrid->SetCurrCellIdx(0);
  const std::string parted = Mirror();

  // Named A again: the part value follows the new field.
  ModalScript same({Text("A", "AA", "6")});
  Run("EditCell");
  tARField* fresh = report->Line(0)->Field(0);
  EXPECT_EQ(os::OemToAnsi(fresh->GetAsStr()), "AA");
  EXPECT_EQ(part->SrcField, fresh);
  EXPECT_EQ(report->Line(0)->Count(), 3);
  EXPECT_EQ(Mirror().substr(0, 5), "AA B ");
  EXPECT_EQ(rep->GetCell(0, 0)->Width(), d->CellWidth(6));
  EXPECT_TRUE(d->Modified);
  EXPECT_NE(parted, Mirror());

  // Renamed B (a double click on the cell edits it): the part value and
  // its cell go.
  ModalScript renamed({Text("B", "BB")});
  d->EditGrid->DblClick();
  EXPECT_EQ(renamed.Done(), 1u);
  EXPECT_EQ(Mirror(), "BB B");
}

}  // namespace
