// The editors of a group match ("Совпадает по группе полей") and of the
// additional constraints of a user request.
#include "dblayer/requests/grproj_req.h"

#include "dblayer/requests/dop_req.h"
#include "dblayer/requests/mdbapi.h"
#include "dblayer/requests/req_api_build.h"
#include "dblayer/requests/req_api_exec.h"
#include "dblayer/requests/req_props.h"
#include "dblayer/requests/requests.h"
#include "dblayer/requests/user_req.h"
#include "descriptions/db_const.h"
#include "descriptions/schema/sub_schema.h"
#include "platform/classes/lists.h"
#include "uiframework/forms/requests/field_pickers.h"
#include "uiframework/forms/requests/fields_pair_dlg.h"
#include "uiframework/forms/requests/popup_list.h"
#include "uiframework/forms/requests/req_editor.h"
#include "uiframework/forms/requests/req_tree_form.h"
#include "uiframework/forms/requests/user_req_editors.h"
#include "uiframework/requests/tree_ops.h"

namespace {

// The designer flags of an additional sub-request: the table is kept,
// masters, parameters, global parameters.
constexpr uint16_t kDopRequestFlags = 0x2F;

}  // namespace

bool EditGrProjRequest(tGrProjRequest& H, int Code, TPoint Point, tReqEditor& Editor) {
  if (Code == 3) {
    TSubSchema* table = SelectTableFromList(
        Editor.GetDBConnection(), Point, H.DstList.Sub != nullptr ? mdbapi::GetName(H.DstList.Sub) : "",
        false);
    if (table == nullptr) RefuseEdit();
    H.ChangeDstSub(table);
    return true;
  }
  if (Code == 4) {
    if (H.SrcList.Sub == nullptr || H.DstList.Sub == nullptr) RefuseEdit();
    tFieldsPairDlg dialog(Editor.GetDBConnection(), H);
    if (!dialog.ShowForm()) RefuseEdit();
    return true;
  }
  return false;
}

bool EditDopRequest(tUserReq* Req, int Code, tReqEditor& Editor) {
  TDopReqHandler* dop = GetDopRequest(Req);
  if (dop == nullptr || Code != dop->EditPart) return false;
  if (dop->pSub() == nullptr) RefuseEdit();
  // The designer edits a root; the sub-request stays as it was until OK.
  tRequest* current = dop->GetDopReq();
  tRequest* edited = current != nullptr ? ReqLimitToRootReq(current) : nullptr;
  if (edited == nullptr) {
    edited = NewRootReq(dop->pSub(), rqAnd);
    SetReqRPL(edited, static_cast<uint8_t>(UserAccessLevel));
  }
  bool ok = false;
  try {
    ok = ExecReqForm(kDopRequestFlags, "", Editor.GetDBConnection(), Editor.LinkSources(),
                     Editor.DataSet(), edited);
    if (ok) dop->SetDopReq(RootReqToReqLimit(edited, Req));
  } catch (...) {
    FreeObject(edited);
    throw;
  }
  FreeObject(edited);
  if (!ok) RefuseEdit();
  return true;
}
