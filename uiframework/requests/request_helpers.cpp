/*
 * Answers whether a request depends on a dataset and points the limits of a request at the dataset
 * it filters. The free functions take the first list entry that accepts the request and hand the
 * work to it. A helper may come back to them for a nested user request, an additional constraint
 * or the requests of a master dataset. The questions of such a recursion share one set of visited
 * masters through gVisiting.
 */
#include "uiframework/requests/request_helpers.h"

#include <set>
#include <vector>

#include "core/exceptions/exceptions.h"
#include "dblayer/requests/dop_req.h"
#include "dblayer/requests/dow_req.h"
#include "dblayer/requests/grproj_req.h"
#include "dblayer/requests/record_req.h"
#include "dblayer/requests/req_api_exec.h"
#include "dblayer/requests/requests.h"
#include "dblayer/requests/techinfo_req.h"
#include "dblayer/requests/user_req.h"
#include "platform/classes/dataset.h"
#include "platform/classes/lists.h"
#include "platform/rtl/format.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/merid_db_intf.h"
#include "uiframework/requests/dataset_limits.h"

namespace {

struct HelperList {
  std::vector<tRequestHelper*> Items;
  HelperList() {
    Items = {new tStdRequestHelper, new tNoExternDSUserRequestHelper, new tGrProjRequestHelper};
  }
  ~HelperList() {
    for (tRequestHelper* helper : Items) FreeObject(helper);
  }
};

// Built at the first call, so a helper can be registered from a static initialiser whatever the
// order in which those run.
HelperList& Helpers() {
  static HelperList list;
  return list;
}

// The master datasets looked at by the question in progress; the
// outermost question opens the scope.
std::set<TDataSet*>* gVisiting = nullptr;

// Example: a request of A is bound to B, one of B to A, and the question is about C. The walk
// inserts B, then A, meets B again and answers false instead of recursing forever. Only the
// outermost scope lends its set; an inner one leaves its own unused. Copying is off because
// gVisiting points into the object.
struct VisitScope {
  std::set<TDataSet*> Own;
  const bool Outermost = gVisiting == nullptr;
  VisitScope() {
    if (Outermost) gVisiting = &Own;
  }
  ~VisitScope() {
    if (Outermost) gVisiting = nullptr;
  }
  VisitScope(const VisitScope&) = delete;
  VisitScope& operator=(const VisitScope&) = delete;
};

// Needs an open VisitScope, as it writes through gVisiting. A master met twice is either still
// being examined or has already answered false, since a true ends the whole walk; answering false
// for it therefore hides no use.
bool LimitUsesDataSet(tLimit* limit, TDataSet* dataSet) {
  auto* bound = dynamic_cast<tADataSetLimit*>(limit);
  if (bound == nullptr || bound->MasterDataSource() == nullptr) return false;
  TDataSet* master = bound->MasterDataSource()->DataSet();
  if (master == nullptr) return false;
  if (master == dataSet) return true;
  if (!gVisiting->insert(master).second) return false;  // a chain that closes on itself
  ComPtr<IMeridRequests> requests;
  return TryGetIRequests(master, requests) && RequestsUsesDataSet(requests->GetRequests(), dataSet);
}

struct UsesVisit {
  TDataSet* DataSet;
  bool Uses = false;
};

struct DetailVisit {
  TDataSet* DataSet;
};

}  // namespace

// ---- helpers ----

bool tStdRequestHelper::IsHelperOfRequest(TObject* Request) {
  return dynamic_cast<tRequest*>(Request) != nullptr && dynamic_cast<tUserReq*>(Request) == nullptr;
}

bool tStdRequestHelper::RequestUsesDataSet(TObject* Request, TDataSet* DataSet) {
  // GetRequestHelper lets callers reach this method without the free function, so it opens the
  // scope itself; under an outer one this changes nothing.
  VisitScope scope;
  UsesVisit visit{DataSet};
  static_cast<tRequest*>(Request)->ForEachLimit(
      [](tLimit*& limit, tRequest* owner, void* data) {
        auto* v = static_cast<UsesVisit*>(data);
        // A null limit marks a node without a limit of its own; if its owner is a user request,
        // the question goes to the helper of that kind.
        if (limit == nullptr) {
          if (auto* user = dynamic_cast<tUserReq*>(owner)) {
            v->Uses = ::RequestUsesDataSet(user, v->DataSet);
          }
        } else {
          v->Uses = LimitUsesDataSet(limit, v->DataSet);
        }
        // Uses is overwritten at each limit, so the walk must end at the first hit, or a later
        // limit would erase it.
        return !v->Uses;
      },
      &visit);
  return visit.Uses;
}

void tStdRequestHelper::SetRequestDetailDataSet(TObject* Request, TDataSet* DataSet) {
  DetailVisit visit{DataSet};
  static_cast<tRequest*>(Request)->ForEachLimit(
      [](tLimit*& limit, tRequest* owner, void* data) {
        auto* v = static_cast<DetailVisit*>(data);
        if (limit == nullptr) {
          if (auto* user = dynamic_cast<tUserReq*>(owner))
            ::SetRequestDetailDataSet(user, v->DataSet);
        } else if (auto* bound = dynamic_cast<tADataSetLimit*>(limit)) {
          bound->SetDetailDataSet(v->DataSet);
        }
        // Goes on to the end of the tree, because each bound limit needs the new detail.
        return true;
      },
      &visit);
}

bool tNoExternDSUserRequestHelper::IsHelperOfRequest(TObject* Request) {
  auto* user = dynamic_cast<tUserReq*>(Request);
  if (user == nullptr) return false;
  const std::string& kind = user->KindId();
  return kind == kDOWKindId || kind == kRecordKindId || kind == kTechInfoKindId;
}

bool tGrProjRequestHelper::IsHelperOfRequest(TObject* Request) {
  auto* user = dynamic_cast<tUserReq*>(Request);
  return user != nullptr && user->KindId() == kGrProjKindId;
}

namespace {

tRequest* DopRequestOf(TObject* Request) {
  TDopReqHandler* dop = GetDopRequest(static_cast<tUserReq*>(Request));
  // May be null; the free functions then answer false or do nothing, so the callers below need no
  // check.
  return dop != nullptr ? dop->GetDopReq() : nullptr;
}

}  // namespace

bool tGrProjRequestHelper::RequestUsesDataSet(TObject* Request, TDataSet* DataSet) {
  return ::RequestUsesDataSet(DopRequestOf(Request), DataSet);
}

void tGrProjRequestHelper::SetRequestDetailDataSet(TObject* Request, TDataSet* DataSet) {
  ::SetRequestDetailDataSet(DopRequestOf(Request), DataSet);
}

// ---- the list ----

tRequestHelper* GetRequestHelper(TObject* Request) {
  for (tRequestHelper* helper : Helpers().Items) {
    if (Request != nullptr && helper->IsHelperOfRequest(Request)) return helper;
  }
  if (Request == nullptr) throw ELog(EError(_SNoHelperForNil), 1);
  throw ELog(EError(Format(_SNoHelperForType, Request->ClassName().c_str())), 1);
}

// Appended last, so it gets only requests that the earlier helpers decline. Add a helper once: the
// list frees every entry at its end.
void RegisterRequestHelper(tRequestHelper* Helper) { Helpers().Items.push_back(Helper); }

void UnregisterRequestHelper(tRequestHelper* Helper) { std::erase(Helpers().Items, Helper); }

// ---- functions ----

bool RequestUsesDataSet(TObject* Request, TDataSet* DataSet) {
  if (Request == nullptr) return false;
  VisitScope scope;
  return GetRequestHelper(Request)->RequestUsesDataSet(Request, DataSet);
}

bool RequestsUsesDataSet(TStrings* Requests, TDataSet* DataSet) {
  for (int i = 0; i < Requests->Count(); ++i) {
    if (RequestUsesDataSet(Requests->GetObject(i), DataSet)) return true;
  }
  return false;
}

void SetRequestDetailDataSet(TObject* Request, TDataSet* DataSet) {
  if (Request == nullptr) return;
  GetRequestHelper(Request)->SetRequestDetailDataSet(Request, DataSet);
  // Runs for nested user requests too, as the standard helper reaches them through this function.
  ReSetRequest(Request);
}

void CopyRequests(TStrings* Source, TStrings* Dest) {
  for (int i = 0; i < Source->Count(); ++i) {
    Dest->AddObject(Source->Get(i), CopyReq(Source->GetObject(i)));
  }
}
