// The editor of a day-of-week request: its date field, its comparison and
// its one or two days, each a typed day, a query parameter or a global
// parameter.
#include "dblayer/requests/dow_req.h"

#include "dblayer/records/int_record.h"
#include "dblayer/requests/mdbapi.h"
#include "dblayer/requests/requests.h"
#include "dblayer/requests/user_req.h"
#include "platform/classes/lists.h"
#include "uiframework/forms/requests/field_pickers.h"
#include "uiframework/forms/requests/popup_list.h"
#include "uiframework/forms/requests/req_editor.h"
#include "uiframework/forms/requests/user_req_editors.h"
#include "uiframework/requests/tree_ops.h"

namespace {

const TItemSet& IntegerTypes() {
  static const TItemSet types =
      ItemSetOf({indShortInt, indByte, indInteger, indWord, indLongInt, indLargeInt});
  return types;
}

void EditDateField(tDOWRequestHnd& H, TPoint Point, tReqEditor& Editor) {
  tRequest* parent = H.Req->Parent();
  TObject* table = parent != nullptr ? parent->GetTable() : H.Req->GetTable();
  PTransferInfo path = SelectFieldFromTree(
      Editor.GetDBConnection(), Point, table != nullptr ? mdbapi::GetName(table) : "",
      H.DateField, ItemSetOf({indDate}), H.Req->TransInfo(), false, false, true, "");
  if (path == nullptr || path->Items.empty()) {
    DisposeTransInfo(path);
    RefuseEdit();
  }
  H.DateField = path->Items.back().DstField;
  H.Req->SetUpTransfer(path);  // a one-step path means no transfer
}

void EditBoundKind(tDOWLimit& Bound, TPoint Point, tReqEditor& Editor) {
  const std::vector<tGlobalParam> globals = GlobalParams(Editor, IntegerTypes());
  const LimitStyle kind =
      SelectValueKind(Point, static_cast<LimitStyle>(Bound.Style), !globals.empty());
  tDOWLimit fresh;
  fresh.Style = kind;
  if (kind == lmParam) {
    fresh.ParamName = FirstOrNewParam(Editor, IntegerTypes(), indByte, 0);
  } else if (kind == lmGParam) {
    fresh.ParamName = globals.front().Name;
    fresh.ParamLongName = globals.front().Title;
  }
  Bound = fresh;
}

void EditBoundValue(tDOWLimit& Bound, TPoint Point, tReqEditor& Editor) {
  if (Bound.Style == lmValue) {
    TStringList days;
    for (int day = 1; day <= 7; ++day) days.Add(DayName(day));
    const int chosen = ShowSelectItemForm(Point, &days, Bound.Value - 1);
    if (chosen < 0) RefuseEdit();
    Bound.Value = static_cast<uint8_t>(chosen + 1);
  } else if (Bound.Style == lmParam) {
    tRootReq* root = Editor.GetRootRequest();
    const std::string name = SelectRecordField(
        Point, root != nullptr ? root->ParamRec() : nullptr, Bound.ParamName, IntegerTypes(), 0);
    if (name.empty()) RefuseEdit();
    Bound.ParamName = name;
  } else {
    const tGlobalParam chosen =
        SelectGlobalParam(Point, GlobalParams(Editor, IntegerTypes()), Bound.ParamName);
    Bound.ParamName = chosen.Name;
    Bound.ParamLongName = chosen.Title;
  }
}

}  // namespace

bool EditDOWRequest(tDOWRequestHnd& H, int Code, TPoint Point, tReqEditor& Editor) {
  tDOWLimit* bound = Code <= 6 ? H.LowLimit.get() : H.HighLimit.get();
  switch (Code) {
    case 3:
      EditDateField(H, Point, Editor);
      return true;
    case 4:
      H.Oper = static_cast<uint8_t>(
          SelectComparison(Point, static_cast<RequestType>(H.Oper), slBetween, slNotLess));
      H.Req->SetUp();
      return true;
    case 5:
    case 7:
      if (bound == nullptr) RefuseEdit();
      EditBoundKind(*bound, Point, Editor);
      return true;
    case 6:
    case 8:
      if (bound == nullptr) RefuseEdit();
      EditBoundValue(*bound, Point, Editor);
      return true;
    default:
      return false;
  }
}
