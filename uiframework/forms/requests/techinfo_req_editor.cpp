// The editor of a technical-information request ("По технической
// информации"): what the record's dates mean, the comparison, and its date
// and time limits, each a typed value, a relative date, a query parameter or
// a global parameter.
#include "dblayer/requests/techinfo_req.h"

#include <cstring>
#include <vector>

#include "dblayer/records/mem_record.h"
#include "dblayer/requests/req_limit.h"
#include "dblayer/requests/req_props.h"
#include "dblayer/requests/requests.h"
#include "dblayer/requests/user_req.h"
#include "platform/classes/lists.h"
#include "uiframework/forms/input/enter_value.h"
#include "uiframework/forms/requests/field_pickers.h"
#include "uiframework/forms/requests/popup_list.h"
#include "uiframework/forms/requests/req_editor.h"
#include "uiframework/forms/requests/user_req_editors.h"
#include "uiframework/forms/requests/value_kind.h"
#include "uiframework/requests/condition_edits.h"
#include "uiframework/requests/limit_kinds.h"
#include "uiframework/requests/tree_ops.h"

namespace {

constexpr uint32_t kLimitKinds = 1184;
constexpr char kValueCaption[] = "Введите значение";
constexpr char kValueTitle[] = "Значение";

// A limit of the request and where it stands.
struct tTechLimit {
  tLimit** Slot = nullptr;
  DataType Type = indNone;
  bool High = false;
};

// The request's limits in the order of their codes: the low date and time,
// then the high pair of the two-moment conditions.
std::vector<tTechLimit> Limits(tTechInfoRequestHnd& H) {
  std::vector<tTechLimit> limits;
  const tTechLimit all[] = {{&H.LowDate, indDate, false}, {&H.LowTime, indTime, false},
                            {&H.HighDate, indDate, true}, {&H.HighTime, indTime, true}};
  for (const tTechLimit& l : all)
    if (*l.Slot != nullptr) limits.push_back(l);
  return limits;
}

void EditKind(tTechInfoRequestHnd& H, const tTechLimit& L, TPoint Point, tReqEditor& Editor) {
  const TItemSet types = ItemSetOf({L.Type});
  const std::vector<tGlobalParam> globals = GlobalParams(Editor, types);
  tLimitKindContext context;
  context.Op = static_cast<RequestType>(H.Condition);
  context.ValueType = L.Type;
  context.ParamFields = Editor.CheckParam(L.Type, 0);
  context.GlobalParams = static_cast<int>(globals.size());
  context.Flags = Editor.Flags();
  const int current = (*L.Slot)->Style();
  const int chosen = SelectAction(Point, kLimitKinds, 6, current, EnabledLimitType(context));
  if (chosen < 0 || chosen == current) RefuseEdit();
  tLimit* fresh = nullptr;
  if (chosen == lmParam)
    fresh = NewPLimit(0, FirstOrNewParam(Editor, types, L.Type, 0));
  else if (chosen == lmGParam && !globals.empty())
    fresh = NewGPLimit(0, globals.front().Name);
  else
    fresh = CreateDefLimit(static_cast<RequestType>(H.Condition), L.High, static_cast<LimitStyle>(chosen),
                           0, L.Type);
  if (fresh == nullptr) RefuseEdit();  // values from a master come with the master sources
  tTechInfoRequestHnd::Replace(*L.Slot, fresh);
}

// The typed date or time in the dialog "Введите значение".
tLimit* EnterValue(const tTechLimit& L, tReqEditor& Editor) {
  tLimit* limit = *L.Slot;
  tMemRecord record(1, kValueTitle, "");
  record.AddField(L.Type, static_cast<uint16_t>(L.Type == indDate ? 10 : LenStrArray[L.Type]), kValueTitle,
                  kValueTitle, "");
  record.AllocateRecord();
  std::vector<char> bytes(record.FieldLen(1) + 1u, '\0');
  if (const void* value = limit->GetValueAddr())
    std::memcpy(bytes.data(), value, std::min<size_t>(bytes.size() - 1, SizeOfLimitValue(L.Type, limit->Spec())));
  record.SetField(1, bytes.data());
  tEnterValueHandler dialog(Editor.GetDBConnection(), kValueCaption, 1, &record);
  if (!dialog.ShowForm()) RefuseEdit();
  std::fill(bytes.begin(), bytes.end(), '\0');
  dialog.GetRecord()->GetField(1, bytes.data());
  return NewVLimit(static_cast<uint16_t>(limit->Flags() & ~(lfError | lfVirtual)), L.Type, limit->Spec(),
                   bytes.data());
}

void EditValue(tTechInfoRequestHnd& H, const tTechLimit& L, TPoint Point, tReqEditor& Editor) {
  tLimit* limit = *L.Slot;
  const TItemSet types = ItemSetOf({L.Type});
  switch (limit->Style()) {
    case lmValue:
      tTechInfoRequestHnd::Replace(*L.Slot, EnterValue(L, Editor));
      return;
    case lmRel: {
      tRelLimitForm form(H.Req, Editor.Flags(), GetLimProperty(limit));
      if (!form.ShowForm()) RefuseEdit();
      SetLimProperty(limit, form.LimProperty());
      return;
    }
    case lmParam: {
      tRootReq* root = Editor.GetRootRequest();
      const std::string name = SelectRecordField(Point, root != nullptr ? root->ParamRec() : nullptr,
                                                 GetLimProperty(limit).ParamName, types, 0);
      if (name.empty()) RefuseEdit();
      tTechInfoRequestHnd::Replace(*L.Slot, NewPLimit(0, name));
      return;
    }
    case lmGParam:
      tTechInfoRequestHnd::Replace(
          *L.Slot,
          NewGPLimit(0, SelectGlobalParam(Point, GlobalParams(Editor, types), GetLimProperty(limit).ParamName).Name));
      return;
    default:
      RefuseEdit();  // a master's field comes with the master sources
  }
}

}  // namespace

bool EditTechInfoRequest(tTechInfoRequestHnd& H, int Code, TPoint Point, tReqEditor& Editor) {
  if (Code == 3) {
    static constexpr tisfSet kKinds[] = {tisfOf(tisfChange), tisfOf(tisfReceipt), tisfOf(tisfEntry),
                                         static_cast<tisfSet>(tisfOf(tisfChange) | tisfOf(tisfEntry))};
    TStringList lines;
    int selected = -1;
    for (const char* line : {"изменения", "поступления", "приема", "изменения/приема"}) lines.Add(line);
    for (int i = 0; i < 4; ++i)
      if (kKinds[i] == H.Kinds) selected = i;
    const int chosen = ShowSelectItemForm(Point, &lines, selected);
    if (chosen < 0) RefuseEdit();
    H.Kinds = kKinds[chosen];
    return true;
  }
  if (Code == 4) {
    H.Condition = static_cast<uint8_t>(
        SelectComparison(Point, static_cast<RequestType>(H.Condition), slBetween, slWildCase));
    H.Req->SetUp();
    return true;
  }
  // From 5 on: two codes a limit (its kind, its value), three for a value
  // from a master (its source).
  int code = 5;
  for (const tTechLimit& l : Limits(H)) {
    const int width = (*l.Slot)->Style() == lmLink ? 3 : 2;
    if (Code == code) {
      EditKind(H, l, Point, Editor);
      return true;
    }
    if (Code == code + 1) {
      EditValue(H, l, Point, Editor);
      return true;
    }
    if (Code == code + 2 && width == 3) RefuseEdit();  // master sources are not handed over yet
    code += width;
  }
  return false;
}
