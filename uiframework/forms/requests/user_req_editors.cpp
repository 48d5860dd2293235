/*
 * Sends an edit request from the application event to the editor of the request's kind, and holds
 * the helpers those editors share for choosing values, comparisons and parameters. EditUserRequest
 * tries the kinds in turn until one claims the request. The choosing helpers call RefuseEdit when
 * nothing usable was chosen, so a value they return is a real choice.
 */
#include "uiframework/forms/requests/user_req_editors.h"

#include "core/bus/bus.h"
#include "core/text/short_str.h"
#include "dblayer/records/int_record.h"
#include "dblayer/records/mem_record.h"
#include "dblayer/requests/dop_req.h"
#include "dblayer/requests/dow_req.h"
#include "dblayer/requests/grproj_req.h"
#include "dblayer/requests/mdbapi.h"
#include "dblayer/requests/record_req.h"
#include "dblayer/requests/requests.h"
#include "dblayer/requests/techinfo_req.h"
#include "dblayer/requests/user_req.h"
#include "platform/classes/lists.h"
#include "uiframework/forms/requests/int_record_designer.h"
#include "uiframework/forms/requests/popup_list.h"
#include "uiframework/forms/requests/req_editor.h"
#include "uiframework/requests/param_lists.h"
#include "uiframework/requests/tree_ops.h"

namespace {

constexpr char kNewParamPrefix[] = "ПАР";

void AnswerEditRequest(void*, TComEvent& Event) {
  auto* data = static_cast<tUserReqEditData*>(Event.Data);
  // An event whose owner is not a tReqEditor is passed over with Handled untouched, so another
  // handler can still answer it.
  auto* editor = data != nullptr ? dynamic_cast<tReqEditor*>(data->Owner) : nullptr;
  if (editor == nullptr || data->Req == nullptr) return;
  Event.Handled = EditUserRequest(data->Req, data->Mode, TPoint{data->X, data->Y}, editor);
}

}  // namespace

// Tries numbers from 1 and takes the first gap: beside ПАР1 and ПАР3 the result is ПАР2. Field
// numbers start at 1, so a result below 1 means not found.
std::string FreshParamName(tIARecord* Record) {
  for (int n = 1;; ++n) {
    const std::string name = kNewParamPrefix + std::to_string(n);
    if (Record == nullptr || Record->FieldFromName(name) < 1) return name;
  }
}

bool EditUserRequest(tUserReq* Req, int Code, TPoint Point, tReqEditor* Editor) {
  if (Req == nullptr || Editor == nullptr) return false;
  // The first three kinds exclude each other: the first handler found decides, even when its
  // editor returns false.
  if (tDOWRequestHnd* h = GetDOWRequestHnd(Req)) return EditDOWRequest(*h, Code, Point, *Editor);
  if (tRecordRequestHnd* h = GetRecRequest(Req)) return EditRecRequest(*h, Code, Point, *Editor);
  if (tTechInfoRequestHnd* h = GetTechInfoRequest(Req))
    return EditTechInfoRequest(*h, Code, Point, *Editor);
  // These two do not exclude each other. The group editor stands left of the ||, so it runs even
  // when the first one has handled the code.
  bool handled = EditDopRequest(Req, Code, *Editor);
  if (tGrProjRequest* h = GetGrProjRequest(Req))
    handled = EditGrProjRequest(*h, Code, Point, *Editor) || handled;
  return handled;
}

void InstallUserRequestEditors(bool Install) {
  const TComEventHandler handler = ProcToEventHandler(&AnswerEditRequest);
  if (Install)
    InstallAppEventHandler(kEvAppEditRequest, handler);
  else
    RemoveAppEventHandler(kEvAppEditRequest, handler);
}

std::vector<tGlobalParam> GlobalParams(tReqEditor& Editor, const TItemSet& Types) {
  std::vector<tGlobalParam> params;
  tRootReq* root = Editor.GetRootRequest();
  if ((Editor.Flags() & kReqGlobalParams) == 0 || root == nullptr || !root->FieldInfo())
    return params;
  int index = -1;
  for (const std::string& name : GetGParamList(root->FieldInfo(), Types, 0, index, "")) {
    std::string title;
    // The list holds names only, so the title is looked up by going through the provider's fields,
    // numbered from 1.
    const int32_t count = static_cast<int32_t>(root->FieldInfo()(kFiCount, "", 0));
    for (int32_t i = 1; i <= count && title.empty(); ++i) {
      // The provider returns the address of a short string as a number. Each answer is copied and
      // then disposed, here before the name test is acted on, so that a mismatch does not leak.
      auto* answer = reinterpret_cast<uint8_t*>(root->FieldInfo()(kFiName, "", i));
      const bool same = ShortStrToString(answer) == name;
      DisposeShortStr(answer);
      if (!same) continue;
      auto* text = reinterpret_cast<uint8_t*>(root->FieldInfo()(kFiTitle, "", i));
      title = ShortStrToString(text);
      DisposeShortStr(text);
    }
    params.push_back({name, title.empty() ? name : title});
  }
  return params;
}

LimitStyle SelectValueKind(TPoint Point, LimitStyle Current, bool Globals) {
  TItemSet kinds = ItemSetOf({lmValue, lmParam});
  if (Globals) kinds.set(lmGParam);
  const int chosen = SelectAction(Point, kLimitKindTexts, 6, Current, kinds);
  // A cancelled popup gives a negative number, which has to be caught before the cast to
  // LimitStyle.
  if (chosen < 0) RefuseEdit();
  return static_cast<LimitStyle>(chosen);
}

std::string FirstOrNewParam(tReqEditor& Editor, const TItemSet& Types, DataType NewType,
                            uint32_t SizeInfo) {
  tRootReq* root = Editor.GetRootRequest();
  if (root == nullptr) RefuseEdit();
  tIARecord* record = root->ParamRec();
  for (int16_t n = 1; record != nullptr && n <= record->FieldNum(); ++n)
    if (TestTypeRecordField(record, n, Types, 0)) return record->FieldName(n);
  // Tells a real addition from an unchanged record: with 3 fields before, the built record must
  // have at least 4.
  const int before = record != nullptr ? record->FieldNum() : 0;
  tMemRecord* built = AddParam(mdbapi::SchemaOf(root->GetTable()), record, FreshParamName(record),
                               "", "", NewType, SizeInfo);
  if (built == nullptr || built->FieldNum() <= before) {
    // A refused record is freed before RefuseEdit, which does not come back. An accepted one goes
    // to the root and is not freed here.
    FreeObject(built);
    RefuseEdit();
  }
  root->SetParamRec(built);
  return built->FieldName(built->FieldNum());
}

tGlobalParam SelectGlobalParam(TPoint Point, const std::vector<tGlobalParam>& Params,
                               const std::string& Current) {
  if (Params.empty()) RefuseEdit();
  TStringList lines;
  int selected = -1;
  for (size_t i = 0; i < Params.size(); ++i) {
    // Lines are added in the order of Params, so the chosen line is also the index into Params,
    // even when titles repeat. The current one is matched by name, not by title.
    lines.Add(Params[i].Title);
    if (Params[i].Name == Current) selected = static_cast<int>(i);
  }
  const int chosen = ShowSelectItemForm(Point, &lines, selected);
  if (chosen < 0) RefuseEdit();
  return Params[static_cast<size_t>(chosen)];
}

RequestType SelectComparison(TPoint Point, RequestType Current, RequestType First,
                             RequestType Last) {
  TItemSet ops;
  // Last is included.
  for (int op = First; op <= Last; ++op) ops.set(op);
  // The set as third argument selects the other overload, so this is no recursion.
  const RequestType chosen = SelectComparison(Point, Current, ops);
  if (chosen == slNone) RefuseEdit();
  return chosen;
}
