// The editor of a technical-information request ("По технической
// информации"): what the record's dates mean, the comparison, and its date
// and time limits, each a typed value, a relative date, a query parameter,
// a global parameter or a field of a master dataset.
#include <vector>

#include "dblayer/requests/req_limit.h"
#include "dblayer/requests/requests.h"
#include "dblayer/requests/techinfo_req.h"
#include "dblayer/requests/user_req.h"
#include "platform/classes/lists.h"
#include "uiframework/forms/requests/popup_list.h"
#include "uiframework/forms/requests/req_editor.h"
#include "uiframework/forms/requests/user_req_editors.h"
#include "uiframework/requests/tree_ops.h"

namespace {

// The request's limits in the order of their codes: the low date and time,
// then the high pair of the two-moment conditions. Each is edited as the
// condition editor edits a limit, with the designer's sources.
std::vector<tLimitSlot> Limits(tTechInfoRequestHnd& H, tReqEditor& Editor) {
  std::vector<tLimitSlot> limits;
  const struct {
    tLimit** Slot;
    DataType Type;
    bool High;
  } all[] = {{&H.LowDate, indDate, false},
             {&H.LowTime, indTime, false},
             {&H.HighDate, indDate, true},
             {&H.HighTime, indTime, true}};
  tRootReq* root = Editor.GetRootRequest();
  for (const auto& l : all) {
    if (*l.Slot == nullptr) continue;
    tLimitSlot slot;
    slot.Limit = *l.Slot;
    slot.Put = [at = l.Slot](tLimit* Limit) { tTechInfoRequestHnd::Replace(*at, Limit); };
    slot.Op = static_cast<RequestType>(H.Condition);
    slot.Type = l.Type;
    slot.High = l.High;
    slot.ParamName = FreshParamName(root != nullptr ? root->ParamRec() : nullptr);
    limits.push_back(std::move(slot));
  }
  return limits;
}

}  // namespace

bool EditTechInfoRequest(tTechInfoRequestHnd& H, int Code, TPoint Point, tReqEditor& Editor) {
  if (Code == 3) {
    static constexpr tisfSet kKinds[] = {
        tisfOf(tisfChange), tisfOf(tisfReceipt), tisfOf(tisfEntry),
        static_cast<tisfSet>(tisfOf(tisfChange) | tisfOf(tisfEntry))};
    TStringList lines;
    int selected = -1;
    for (const char* line : {"изменения", "поступления", "приема", "изменения/приема"})
      lines.Add(line);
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
  for (tLimitSlot& l : Limits(H, Editor)) {
    const int width = l.Limit->Style() == lmLink ? 3 : 2;
    if (Code == code) {
      Editor.EditLimitType(l, Point);
      return true;
    }
    if (Code == code + 1 || (Code == code + 2 && width == 3)) {
      Editor.StdEditLimit(l, Code == code + 2, Point);
      return true;
    }
    code += width;
  }
  return false;
}
