// The designer's commands on print lines and on the order of fields: each
// changes the report and its grid together, so that band i stays line i
// and cell j of it field j.
#include "descriptions/components/component_utils.h"
#include "platform/widgets/extctrls.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/message_dialog.h"
#include "platform/widgets/stdctrls.h"
#include "uiframework/forms/reports/banded/ar_edit_rep.h"
#include "uiframework/forms/reports/designer/field_dialogs.h"
#include "uiframework/forms/reports/designer/report_designer.h"
#include "uiframework/reports/banded/ar_rep.h"

// Indexed by line kind, giving the kind's place in the dialog's radio group. The two orders differ
// from kind 2 on: kind 2 is item 3 and kind 6 is item 2. The values must stay a permutation of 0
// to 6, or StrKindByItemIndex could not find the way back.
const uint8_t tReportDesigner::LineTypesArray[7] = {0, 1, 3, 4, 5, 6, 2};

tFFStrKind tReportDesigner::StrKindByItemIndex(int32_t Item) {
  // Searches the table backwards: item 2 is found at kind 6. An index that is not in the table,
  // such as -1 for no selection, gives vRegStr.
  for (int kind = 0; kind < 7; ++kind)
    if (LineTypesArray[kind] == Item) return static_cast<tFFStrKind>(kind);
  return vRegStr;
}

// Kind and Flags are the dialog's start values and are written only after OK. That lets
// hnd_EditRow pass a line's own members, which stay as they were on Cancel.
bool tReportDesigner::EditLineParams(tFFStrKind& Kind, uint8_t& Flags) {
  Owned<TForm> form = LoadDesignerDialog(kLineDialogLayout);
  auto* kind = As<TRadioGroup>(FindComponentByName(form.get(), "LineKind", true));
  auto* noSplit = As<TCheckBox>(FindComponentByName(form.get(), "DontSplitText", true));
  auto* keep = As<TCheckBox>(FindComponentByName(form.get(), "DontBreakFromNextLine", true));
  kind->SetItemIndex(Kind < 7 ? LineTypesArray[Kind] : 0);
  noSplit->SetChecked((Flags & vNoSplit) != 0);
  keep->SetChecked((Flags & vKeepWithNext) != 0);
  if (form->ShowModal() != mrOk) return false;
  Kind = StrKindByItemIndex(kind->ItemIndex());
  // Built anew from the two boxes, so after OK no other bit is left set.
  Flags = 0;
  if (noSplit->Checked()) Flags |= vNoSplit;
  if (keep->Checked()) Flags |= vKeepWithNext;
  return true;
}

namespace {

bool AskDelete(const char* Text) {
  Owned<TForm> box(
      CreateMessageDialog(Text, mtWarning, MsgDlgButtons({mbYes, mbCancel}), mbYes));
  // Closing the box in any way other than Yes counts as a refusal.
  return box->ShowModal() == mrYes;
}

// Moves item From of a collection to To (both in range).
void MoveItem(objlib::tCollection* List, int From, int To) {
  void* item = List->At(From);
  List->AtDelete(From);
  List->AtInsert(To, item);
}

}  // namespace

// Gives the grid the band for a line that the caller puts into the report at the same Index.
// Setting Modified is left to the caller too.
void tReportDesigner::InsertBand(tFFStr* Line, int32_t Index) {
  TARRep* rep = EditGrid->Rep();
  auto* band = new TARBand(0);
  band->SetHeight(BandHeight());
  band->SetName("");
  rep->Add(band);
  LineToBand(band, Line);
  // Add puts the band last, so it is filled there and then moved to its place.
  rep->Move(rep->BandCount() - 1, Index);
  EditGrid->Invalidate();
}

void tReportDesigner::hnd_AddRow(TComEvent& Event) {
  Event.Handled = true;
  tFFStrKind kind = vRegStr;
  uint8_t flags = 0;
  if (!EditLineParams(kind, flags)) return;
  auto* line = new tFFStr();
  line->Kind = kind;
  line->Flags = flags;
  // A new line starts with one empty field, so that it has a current field for the cell commands
  // to work on.
  auto* empty = new tRFNull();
  empty->VisLen = 1;
  line->AddField(empty);
  // The new line goes before the current one, or to the top when the grid has no current band.
  const int32_t index = EditGrid->GetCurrBand() != nullptr ? EditGrid->GetCurrBandIdx() : 0;
  Report->AtInsert(index, line);
  InsertBand(line, index);
  Modified = true;
}

void tReportDesigner::hnd_EditRow(TComEvent& Event) {
  Event.Handled = true;
  if (EditGrid->GetCurrBand() == nullptr) return;
  tFFStr* line = Report->Line(EditGrid->GetCurrBandIdx());
  if (!EditLineParams(line->Kind, line->Flags)) return;
  Modified = true;
}

void tReportDesigner::hnd_DoubleRow(TComEvent& Event) {
  Event.Handled = true;
  if (EditGrid->GetCurrBand() == nullptr) return;
  const int32_t index = EditGrid->GetCurrBandIdx();
  tFFStr* copy = Report->Line(index)->Clone();
  // The copy takes the current index and the original moves down by one; the band is inserted at
  // the same index to match.
  Report->AtInsert(index, copy);
  InsertBand(copy, index);
  Modified = true;
}

void tReportDesigner::hnd_DelRow(TComEvent& Event) {
  Event.Handled = true;
  if (EditGrid->GetCurrBand() == nullptr || !AskDelete(_SDeleteLineAsk)) return;
  const int32_t index = EditGrid->GetCurrBandIdx();
  tFFStr* line = Report->Line(index);
  // Through the report, so that part values taken from these fields go
  // too; each field's cell goes with it.
  while (line->Count() > 0) Report->FreeField(line->Field(line->Count() - 1));
  // The line is empty by now. Line and band go under the same index, which keeps the later bands
  // on their lines.
  Report->AtFree(index);
  EditGrid->DeleteBand(index);
  EditGrid->Invalidate();
  Modified = true;
}

bool tReportDesigner::ShiftRow(int32_t Index, int32_t Step) {
  const int32_t to = Index + Step;
  // A step beyond either end changes nothing and returns false, so the handlers for up and down
  // need no check of their own. From row 0 a step of -1 gives -1 and stops here.
  if (Index < 0 || to < 0 || to >= EditGrid->GetBandCount() || to >= Report->Count()) return false;
  MoveItem(Report, Index, to);
  EditGrid->Rep()->Move(Index, to);
  // The selection follows the moved row, so repeating the command moves the same line on.
  EditGrid->SetCurrBandIdx(to);
  OnSelectCell(EditGrid, to, EditGrid->GetCurrCellIdx());
  EditGrid->Invalidate();
  Modified = true;
  return true;
}

void tReportDesigner::hnd_RowUp(TComEvent& Event) {
  Event.Handled = true;
  if (EditGrid->GetCurrBand() != nullptr) ShiftRow(EditGrid->GetCurrBandIdx(), -1);
}

void tReportDesigner::hnd_RowDown(TComEvent& Event) {
  Event.Handled = true;
  if (EditGrid->GetCurrBand() != nullptr) ShiftRow(EditGrid->GetCurrBandIdx(), +1);
}

bool tReportDesigner::ShiftCell(tFFStr* Line, int32_t Index, int32_t Step) {
  const int32_t to = Index + Step;
  const int32_t lineIndex = Report->IndexOf(Line);
  // A line that is not in this report has index -1 and is refused, as is a missing current cell.
  if (lineIndex < 0 || Index < 0 || to < 0 || to >= Line->Count()) return false;
  TARBand* band = EditGrid->Rep()->GetBand(lineIndex);
  // Field and cell are moved with the same indices; doing only one of the two would leave cells
  // showing other fields than their own.
  MoveItem(Line, Index, to);
  band->MoveCell(Index, to);
  EditGrid->SetCurrCellIdx(to);
  OnSelectCell(EditGrid, lineIndex, to);
  EditGrid->Invalidate();
  Modified = true;
  return true;
}

void tReportDesigner::hnd_DelCell(TComEvent& Event) {
  Event.Handled = true;
  if (EditGrid->GetCurrBand() == nullptr || !AskDelete(_SDeleteFieldAsk)) return;
  tFFStr* line = Report->Line(EditGrid->GetCurrBandIdx());
  const int32_t index = EditGrid->GetCurrCellIdx();
  if (index < 0) return;
  // A line without fields has no current field: the collection's index
  // error stops the command.
  Report->FreeField(line->Field(index));
  EditGrid->Invalidate();
  Modified = true;
}

void tReportDesigner::hnd_CellToLeft(TComEvent& Event) {
  Event.Handled = true;
  if (EditGrid->GetCurrBand() == nullptr) return;
  // A current cell index of -1 needs no test here, since ShiftCell refuses it.
  ShiftCell(Report->Line(EditGrid->GetCurrBandIdx()), EditGrid->GetCurrCellIdx(), -1);
}

void tReportDesigner::hnd_CellToRight(TComEvent& Event) {
  Event.Handled = true;
  if (EditGrid->GetCurrBand() == nullptr) return;
  ShiftCell(Report->Line(EditGrid->GetCurrBandIdx()), EditGrid->GetCurrCellIdx(), +1);
}
