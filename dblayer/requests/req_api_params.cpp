/*
 * Finds the limits of a tree that use a named parameter, then reports, renames or replaces them.
 * CanChangeReqParam puts the question into one tChangeParamQuery, which ForEachLimit passes to
 * ChangeReq; that asks user nodes directly and hands other limits to ChangeLim. The query's Ask
 * and Result carry a confirmation or a refusal from one limit to the next. Limits changed before a
 * refusal are not restored.
 */
#include "dblayer/requests/req_api_params.h"

#include <algorithm>
#include <cstring>

#include "core/sys/message_box.h"
#include "dblayer/records/db_utils.h"
#include "dblayer/requests/req_limit.h"
#include "dblayer/requests/requests.h"
#include "dblayer/requests/user_req.h"
#include "platform/os/codepage.h"
#include "platform/rtl/format.h"
#include "platform/rtl/text_compare.h"

namespace {

taParamLimit* NamedParam(tLimit* limit, const std::string& name) {
  auto* p = dynamic_cast<taParamLimit*>(limit);
  return p != nullptr && SameText(p->ParamName(), name) ? p : nullptr;
}

// The limit with its present value fixed: a relative date's computed value,
// a parameter's value from the new definition.
tLimit* FixedValueOf(tLimit* limit, const tChangeParamQuery& query) {
  // Only lfHigh is taken over from the old flags. lfOnCall is not passed on, as a fixed value
  // needs no recomputation.
  Owned<tLimit> fixed(
      NewVLimit(limit->Flags() & lfHigh, limit->GetDataType(), limit->Spec(), nullptr));
  void* into = fixed->Value();
  if (dynamic_cast<tRelLimit*>(limit) != nullptr) {
    if (const void* value = limit->GetValueAddr(); value != nullptr && into != nullptr) {
      std::memcpy(into, value, fixed->Size());
    }
  } else if (query.Descr != nullptr && into != nullptr) {
    // The smaller size bounds the copy: a 4-byte value for an 8-byte limit copies 4 bytes.
    std::memcpy(into, query.Descr->Value.data(),
                std::min<size_t>(query.Descr->Value.size(), fixed->Size()));
  }
  return fixed.release();
}

// Asks once per question; answers whether the limits may be fixed.
bool Confirmed(tChangeParamQuery& query, const char* what) {
  if (!query.Ask) return true;
  // Cleared before the box is shown, so after OK the later limits pass without a question. After
  // Cancel it is Result that stops them.
  query.Ask = false;
  std::string text = Format("%s параметр используется в запросе, продолжить?", what);
  if (MessageBox(os::AnsiToOem(text), kMbOkCancel) == kMbResultOk) return true;
  query.Result = false;
  return false;
}

}  // namespace

bool CanChangeReqParam(TObject* node, const std::string& name, const tRFDescr* descr,
                       int16_t mode) {
  auto* req = dynamic_cast<tRequest*>(node);
  if (req == nullptr) return true;
  tChangeParamQuery query;
  query.ParamName = name;
  query.Descr = descr;
  query.Mode = mode;
  req->ForEachLimit(&ChangeReq, &query);
  return query.Result;
}

bool ChangeReq(tLimit*& limit, tRequest* node, void* data) {
  auto& query = *static_cast<tChangeParamQuery*>(data);
  if (!query.Result) return false;
  if (auto* user = dynamic_cast<tUserReq*>(node); user != nullptr && limit == nullptr) {
    query.Result = user->CanChangeParam(query.ParamName, query.Descr, query.Mode);
    return true;
  }
  ChangeLim(limit, query);
  return query.Result;
}

void ChangeLim(tLimit*& limit, tChangeParamQuery& query) {
  if (limit == nullptr || !query.Result) return;
  taParamLimit* own = NamedParam(limit, query.ParamName);
  taParamLimit* base = nullptr;
  taParamLimit* offset = nullptr;
  if (auto* rel = dynamic_cast<tRelLimit*>(limit)) {
    // A relative date can use the parameter in two places: sub-limit 0 is matched below against a
    // date, sub-limit 1 against an integer.
    base = NamedParam(rel->GetSubLimit(0), query.ParamName);
    offset = NamedParam(rel->GetSubLimit(1), query.ParamName);
  }
  if (own == nullptr && base == nullptr && offset == nullptr) return;
  const char* what = "Удаляемый";
  switch (query.Mode) {
    case kParamQueryUsed:
      query.Result = false;
      return;
    case kParamDelete:
      break;
    case kParamChange: {
      DataType type = query.Descr != nullptr ? query.Descr->Type : indNone;
      taParamLimit* renamed = nullptr;
      // A limit follows the change only when the new type suits the place of use. If a parameter
      // used only as the offset becomes a date, nothing matches, and the limit is fixed after a
      // confirmation.
      if (base != nullptr && type == indDate) {
        renamed = base;
      } else if (offset != nullptr && type == indInteger) {
        renamed = offset;
      } else if (own != nullptr && type == limit->GetDataType()) {
        renamed = own;
      }
      if (renamed != nullptr) {
        renamed->SetParamName(query.Descr->Name);
        // The whole limit is recomputed, not just the renamed part, because a relative date's
        // value depends on its sub-limits.
        limit->ReCalc();
        return;
      }
      what = "Изменяемый";
      break;
    }
    default:
      return;
  }
  if (!Confirmed(query, what)) return;
  // The replacement reads type, flags and possibly the value from the old limit, so it must be
  // built before that one is freed.
  tLimit* fixed = FixedValueOf(limit, query);
  FreeObject(limit);
  limit = fixed;
}
