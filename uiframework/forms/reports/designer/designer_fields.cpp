// The designer's field commands that go through the field editor: adding a
// field, changing one (the editor's new field takes the old one's place
// and cell) and adding a field made from the current one.
#include "core/bus/bus.h"
#include "descriptions/components/component_utils.h"
#include "platform/classes/actions.h"
#include "uiframework/forms/reports/banded/ar_edit_rep.h"
#include "uiframework/forms/reports/designer/field_editor.h"
#include "uiframework/forms/reports/designer/report_designer.h"
#include "uiframework/reports/banded/ar_rep.h"
#include "uiframework/reports/report_storage.h"

namespace {

// The editor's field for Field (nil: a new one) of Line; nil when cancelled.
tARField* RunFieldEditor(tReportDesigner* Designer, tARField* Field, tFFStr* Line) {
  Owned<tReportFieldDesigner> editor = MakeOwned<tReportFieldDesigner>(Designer, Field, Line);
  return editor->Execute();
}

}  // namespace

void tReportDesigner::InsertField(tFFStr* Line, int32_t Index, tARField* Field) {
  Field->Owner = Line;
  Line->AtInsert(Index, Field);
  CreateCellByField(EditGrid->Rep()->GetBand(Report->IndexOf(Line)), Field);
  Modified = true;
  EditGrid->Invalidate();
}

void tReportDesigner::hnd_AddCell(TComEvent& Event) {
  Event.Handled = true;
  TARBand* band = EditGrid->GetCurrBand();
  if (band == nullptr) return;
  tFFStr* line = Report->Line(EditGrid->GetCurrBandIdx());
  const int32_t at = band->CellCount() > 0 ? EditGrid->GetCurrCellIdx() + 1 : 0;
  if (tARField* field = RunFieldEditor(this, nullptr, line)) InsertField(line, at, field);
}

void tReportDesigner::hnd_DoubleCell(TComEvent& Event) {
  Event.Handled = true;
  if (EditGrid->GetCurrBand() == nullptr) return;
  tFFStr* line = Report->Line(EditGrid->GetCurrBandIdx());
  const int32_t index = EditGrid->GetCurrCellIdx();
  if (line->Count() == 0 || index < 0) return;
  if (tARField* field = RunFieldEditor(this, line->Field(index), line))
    InsertField(line, index + 1, field);
}

void tReportDesigner::hnd_EditCell(TComEvent& Event) {
  Event.Handled = true;
  if (EditGrid->GetCurrBand() == nullptr) return;
  tFFStr* line = Report->Line(EditGrid->GetCurrBandIdx());
  const int32_t index = EditGrid->GetCurrCellIdx();
  // A line without fields has no current field: the collection's index
  // error stops the command.
  tARField* old = line->Field(index);
  tARField* field = RunFieldEditor(this, old, line);
  if (field == nullptr) return;
  ReplaceField(old, field);
  if (TARCell* cell = EditGrid->GetCurrCell()) FieldToCell(cell, field);
  Modified = true;
  EditGrid->Invalidate();
}

void tReportDesigner::ReplaceField(tARField* Old, tARField* Field) {
  tFFStr* line = Old->Owner;
  const int32_t at = line->IndexOf(Old);
  line->AtDelete(at);
  Old->Owner = nullptr;
  Field->Owner = line;
  line->AtInsert(at, Field);
  // Part values of the old field follow a field of its name; those that
  // find none go with it.
  std::vector<tRFPartValue*> parts;
  for (int l = 0; l < Report->Count(); ++l)
    for (int f = 0; f < Report->Line(l)->Count(); ++f)
      if (auto* part = dynamic_cast<tRFPartValue*>(Report->Line(l)->Field(f));
          part != nullptr && part->SrcField == Old)
        parts.push_back(part);
  Report->RelinkFields();
  for (tRFPartValue* part : parts)
    if (part->SrcField == nullptr) part->SrcField = Old;
  TEvent_ReportFieldReplaced data{Field};
  SendEvent(Old, kEvReportFieldReplaced, &data);
  Report->FreeField(Old);
}

void tReportDesigner::on_GridDblClick(TObject*) {
  As<TAction>(FindComponentByName(DesignerForm, "EditCell", true))->Execute();
}
