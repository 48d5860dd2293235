/*
 * Edits the field pairs of a group match on copies and hands them to the request only after a
 * check. The constructor fills the two vectors of fields_ from the request; Add, Change and Delete
 * alter them, and Refresh redraws the grid from them. Both vectors must keep the same length,
 * since one index is at once the pair and its grid row. ShowForm repeats the modal form until the
 * check passes or the user leaves.
 */
#include "uiframework/forms/requests/fields_pair_dlg.h"

#include "core/bus/bus.h"
#include "core/sys/message_box.h"
#include "dblayer/requests/grproj_req.h"
#include "dblayer/requests/mdbapi.h"
#include "descriptions/components/component_utils.h"
#include "descriptions/schema/sub_schema.h"
#include "platform/classes/actions.h"
#include "platform/os/codepage.h"
#include "platform/rtl/format.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/grids.h"
#include "platform/widgets/stdctrls.h"
#include "uiframework/datasets/allowed_components.h"
#include "uiframework/forms/forms_module.h"
#include "uiframework/forms/requests/field_pickers.h"

namespace {

// Paired by index with kButtons in the constructor. hnd_Action compares the same names, so a
// rename must be made there too.
constexpr const char* kActions[] = {"actAdd", "actChange", "actDel"};
constexpr const char* kButtons[] = {"btnAdd", "btnChange", "btnDel"};

void ShowError(const std::string& Text) { MessageBox(os::AnsiToOem(Text), kMbKindError | kMbOk); }

std::string NameOf(TSubSchema* Sub) { return Sub != nullptr ? mdbapi::GetName(Sub) : ""; }
std::string TitleOf(TSubSchema* Sub) { return Sub != nullptr ? mdbapi::GetLongName(Sub) : ""; }

// The fields of a group picked in Sub; false when cancelled.
bool PickGroup(TCustomConnection* Connection, TSubSchema* Sub, std::vector<int16_t>& Fields) {
  tFieldGroupData data;
  if (!SelectFieldGroup(data, Connection, TPoint{0, 0}, NameOf(Sub), TItemSet(), true, false,
                        "Выбор полей подсхемы " + TitleOf(Sub)))
    return false;
  Fields = data.Fields->Fields;
  DisposeTransInfo(data.Path);
  DisposeFieldList(data.Fields);
  return true;
}

}  // namespace

tFieldsPairDlg::tFieldsPairDlg(TCustomConnection* Connection, tGrProjRequest& Request)
    : connection_(Connection), request_(Request), form_(new TForm) {
  static const TObjectXMLClasses classes{"TForm", "TStringGrid", "TButton", "TActionList",
                                         "TAction"};
  LoadAllowedComponentFromResource(form_, FormsModule(), kFieldsPairLayout, classes);
  grid_ = FindComponentOfClass<TStringGrid>(form_, "gdFields");
  grid_->SetHint(Format(_SFieldsPairHint, TitleOf(Request.SrcList.Sub).c_str(),
                        TitleOf(Request.DstList.Sub).c_str()));
  grid_->SetShowHint(true);
  for (int i = 0; i < 3; ++i) {
    TAction* action = Action(kActions[i]);
    action->SetOnExecute(TNotifyEvent::Bind<&tFieldsPairDlg::hnd_Action>(this));
    FindComponentOfClass<TButton>(form_, kButtons[i])
        ->SetOnClick(TNotifyEvent::Bind<&tFieldsPairDlg::hnd_Action>(this));
  }
  InstallEventHandler(grid_, kEvControlDblClick,
                      TComEventHandler::Bind<&tFieldsPairDlg::hnd_DblClick>(this));
  const size_t count = std::min(Request.SrcList.Fields.size(), Request.DstList.Fields.size());
  for (size_t i = 0; i < count; ++i) {
    // A pair is dropped only when both sides are unset: sources {3, 0, 5} with partners {7, 0, 0}
    // give (3, 7) and (5, 0).
    if (Request.SrcList.Fields[i] < 1 && Request.DstList.Fields[i] < 1) continue;  // unset
    fields_[0].push_back(Request.SrcList.Fields[i]);
    fields_[1].push_back(Request.DstList.Fields[i]);
  }
  Refresh();
}

tFieldsPairDlg::~tFieldsPairDlg() {
  // The grid is a component of form_, so the handler comes off before the form is freed.
  RemoveEventHandler(grid_, kEvControlDblClick,
                     TComEventHandler::Bind<&tFieldsPairDlg::hnd_DblClick>(this));
  FreeObject(form_);
}

TAction* tFieldsPairDlg::Action(const char* Name) const {
  return FindComponentOfClass<TAction>(form_, Name);
}

void tFieldsPairDlg::Refresh() {
  TSubSchema* subs[2] = {request_.SrcList.Sub, request_.DstList.Sub};
  // One row remains even without pairs. Row 0 is blanked below, or the text of the last deleted
  // pair would stay in it.
  grid_->SetRowCount(static_cast<int32_t>(std::max<size_t>(1, fields_[0].size())));
  for (int c = 0; c < 2; ++c) {
    grid_->SetCells(c, 0, "");
    for (size_t r = 0; r < fields_[c].size(); ++r)
      grid_->SetCells(c, static_cast<int32_t>(r),
                      subs[c] != nullptr && fields_[c][r] > 0 ? mdbapi::FieldName(subs[c], fields_[c][r]) : "");
  }
}

void tFieldsPairDlg::Add() {
  std::vector<int16_t> first, second;
  if (!PickGroup(connection_, request_.SrcList.Sub, first)) return;
  // The second group is asked for until its size matches the first: after 2 fields, a choice of 3
  // shows the error and opens the picker again. Cancelling either picker leaves the pairs
  // untouched.
  while (true) {
    if (!PickGroup(connection_, request_.DstList.Sub, second)) return;
    if (second.size() == first.size()) break;
    ShowError(Format(_SPickFields, static_cast<int>(first.size())));
  }
  fields_[0].insert(fields_[0].end(), first.begin(), first.end());
  fields_[1].insert(fields_[1].end(), second.begin(), second.end());
  Refresh();
}

void tFieldsPairDlg::Change() {
  const int col = grid_->Col(), row = grid_->Row();
  // This also refuses the blank row of an empty list, because row 0 is not below size 0.
  if (col < 0 || col > 1 || row < 0 || row >= static_cast<int>(fields_[0].size())) return;
  TSubSchema* sub = col == 0 ? request_.SrcList.Sub : request_.DstList.Sub;
  TSubSchema* other = col == 0 ? request_.DstList.Sub : request_.SrcList.Sub;
  const int16_t partner = fields_[1 - col][static_cast<size_t>(row)];
  TItemSet types;
  // The type comes from the partner field; while that is unset, the set is passed on empty.
  if (other != nullptr && partner > 0) types = ItemSetOf({BaseType(mdbapi::FieldType(other, partner))});
  PTransferInfo path = SelectFieldFromTree(
      connection_, TPoint{0, 0}, NameOf(sub), fields_[col][static_cast<size_t>(row)], types, nullptr,
      false, true, false, "Выбор поля подсхемы \"" + TitleOf(sub) + "\"");
  if (path == nullptr) return;
  // The last item of the chosen path gives the field; an empty path leaves the cell as it was.
  if (!path->Items.empty()) fields_[col][static_cast<size_t>(row)] = path->Items.back().DstField;
  DisposeTransInfo(path);
  Refresh();
}

void tFieldsPairDlg::Delete() {
  // A row of -1 becomes a huge size_t, so the single comparison below rejects it as well as the
  // blank row.
  const auto row = static_cast<size_t>(grid_->Row());
  if (row >= fields_[0].size()) return;
  for (auto& column : fields_) column.erase(column.begin() + static_cast<std::ptrdiff_t>(row));
  Refresh();
}

bool tFieldsPairDlg::CanAccept() {
  if (fields_[0].empty()) {
    ShowError(_SNoFields);
    return false;
  }
  tSubFieldsList src{request_.SrcList.Sub, fields_[0]};
  tSubFieldsList dst{request_.DstList.Sub, fields_[1]};
  int bad = -1;
  std::string message;
  if (ValidDataEx(src, dst, bad, message, true)) return true;
  ShowError(message);
  // The grid has no header row, so the index of the pair is the row to select; bad keeps its -1 if
  // the check sets no index.
  if (bad >= 0) grid_->SetRow(bad);
  return false;
}

bool tFieldsPairDlg::ShowForm() {
  // A refused OK shows the same form again with the edits kept; the request is written only once
  // CanAccept agrees.
  while (form_->ShowModal() == mrOk) {
    if (!CanAccept()) continue;
    request_.SrcList.Fields = fields_[0];
    request_.DstList.Fields = fields_[1];
    return true;
  }
  return false;
}

// Actions and buttons share this handler and are told apart by component name; a nil sender gives
// an empty name and does nothing.
void tFieldsPairDlg::hnd_Action(TObject* Sender) {
  std::string name = Sender != nullptr ? static_cast<TComponent*>(Sender)->Name() : "";
  if (name == "actAdd" || name == "btnAdd")
    Add();
  else if (name == "actChange" || name == "btnChange")
    Change();
  else if (name == "actDel" || name == "btnDel")
    Delete();
}

void tFieldsPairDlg::hnd_DblClick(TComEvent& Event) {
  PassEvent(Event);
  Change();
}
