/*
 * Runs request trees against tables and sets, refreshes them, and copies them node by node.
 * Copying is a recursion: CopyReq gets a bare node from NewCopyOf, then adds weight, transfer data
 * and children, and each child and each condition's sub-request goes through CopyReq again. The
 * execution routines accept only roots and borrow the root's access setting for the length of the
 * call. The conversions between root and sub-request work on copies, so the nodes of the source
 * tree are not moved out of it.
 */
#include "dblayer/requests/req_api_exec.h"

#include <string>
#include <typeinfo>
#include <vector>

#include "core/exceptions/exceptions.h"
#include "dblayer/records/mem_record.h"
#include "dblayer/requests/limit_req.h"
#include "dblayer/requests/mdbapi.h"
#include "dblayer/requests/mdbapi_sets.h"
#include "dblayer/requests/mdbapi_tables.h"
#include "dblayer/requests/req_api_edit.h"
#include "dblayer/requests/req_api_params.h"
#include "dblayer/requests/req_limit.h"
#include "dblayer/requests/requests.h"
#include "dblayer/requests/rs_list.h"
#include "dblayer/requests/smab.h"
#include "dblayer/requests/user_req.h"
#include "dblayer/tables/ks_table.h"
#include "descriptions/schema/sub_schema.h"
#include "platform/rtl/format.h"

namespace {

[[noreturn]] void RaiseLogged(const std::string& text) { throw ELog(EError(text), 1); }

// Callers must rule out null first, because the error text asks `req` itself for its class name.
tRootReq* RootOf(TObject* req, const char* routine) {
  auto* root = dynamic_cast<tRootReq*>(req);
  if (root == nullptr) {
    RaiseLogged(Format("%s: Некорректный тип запроса - \"%s\". Запрос должен быть корневым.",
                       routine, req->ClassName().c_str()));
  }
  return root;
}

// The root's access opt-out for one call; its own setting comes back after.
class AccessForCall {
 public:
  // The old setting is read in the initializer list, before the body overwrites it.
  AccessForCall(tRootReq* root, bool ignoreAccess) : root_(root), saved_(root->IgnoreAccess()) {
    root_->SetIgnoreAccess(ignoreAccess);
  }
  // This also runs when Apply or GetResult throws, so a failed call does not leave the root with
  // the borrowed setting.
  ~AccessForCall() { root_->SetIgnoreAccess(saved_); }
  AccessForCall(const AccessForCall&) = delete;
  AccessForCall& operator=(const AccessForCall&) = delete;

 private:
  tRootReq* root_;
  bool saved_;
};

// A parameter record's copy: the same definitions and values.
tIARecord* CopyParamRec(tIARecord* source, bool withValues) {
  if (source == nullptr) return nullptr;
  auto copy = MakeOwned<tMemRecord>(source->FieldNum(), source->DataName(), source->DataFName());
  // All definitions go in before AllocateRecord, and values only after it, since they need the
  // allocated record to land in.
  for (int16_t k = 1; k <= source->FieldNum(); ++k) copy->CopyFieldDef(source, k);
  copy->AllocateRecord();
  if (withValues && source->DataIsSet()) {
    // The values move as one raw image of RecordLen bytes. This relies on the copy having the same
    // fields in the same order as the source.
    std::vector<char> image(source->RecordLen());
    source->GetData(image.data());
    copy->SetToData(image.data());
  }
  return copy.release();
}

void CopyChildren(tLogicReq* from, tLogicReq* to) {
  // The loop runs over a snapshot of the child list. A child whose copy is null is left out, and
  // inserting before null appends, so the order of the others is kept.
  for (tRequest* child : std::vector<tRequest*>(from->Items())) {
    if (TObject* copy = CopyReq(child)) to->InsertBefore(static_cast<tRequest*>(copy), nullptr);
  }
}

tRequest* NewCopyOf(tRequest* node) {
  // The test is for the exact class: an object of a class derived from tRootReq does not take this
  // branch and is handled by one of the later casts.
  if (typeid(*node) == typeid(tRootReq)) {
    auto* root = static_cast<tRootReq*>(node);
    Owned<tRootReq> copy(new tRootReq(node->Flags(), root->Compl(), root->lOper(), root->Table()));
    copy->SetUseUnion(root->UseUnion());
    // A root joins tables as a value set does; its copy joins them too.
    if (auto* fields = dynamic_cast<tRSCollection*>(root->RSList())) {
      copy->SetRSList(CopyRSList(fields));
    }
    return copy.release();
  }
  // A tReqLimit is also a tLogicReq, so it has to be tested before the general logical branch;
  // otherwise its copy would lose the table, the value set and its own class.
  if (auto* sub = dynamic_cast<tReqLimit*>(node)) {
    Owned<tReqLimit> copy(new tReqLimit(node->Flags(), sub->Compl(), sub->lOper()));
    copy->SetUseUnion(sub->UseUnion());
    copy->SetTable(sub->Table());
    if (auto* fields = dynamic_cast<tRSCollection*>(sub->RSList())) {
      copy->SetRSList(CopyRSList(fields));
    }
    return copy.release();
  }
  if (auto* logic = dynamic_cast<tLogicReq*>(node)) {
    auto* copy = new tLogicReq(node->Flags(), logic->Compl(), logic->lOper());
    copy->SetUseUnion(logic->UseUnion());
    return copy;
  }
  if (auto* cond = dynamic_cast<tLimitReq*>(node)) {
    // Each part has an owner until the constructor call, so a failure while copying a later part
    // frees the earlier ones. Both copy routines pass null through, so an absent limit or
    // sub-request stays absent.
    Owned<tLimit> lo(CopyLimit(cond->LoLimit()));
    Owned<tLimit> hi(CopyLimit(cond->HiLimit()));
    Owned<TObject> sub(CopyReq(cond->ReqLimit()));
    auto* copy = new tLimitReq(node->Flags(), cond->LimitOp(), cond->FieldNo(), lo.release(),
                               hi.release(), static_cast<tReqLimit*>(sub.release()));
    Owned<tLimitReq> guard(copy);
    if (const tFieldList* list = cond->FieldList()) {
      // The copied condition gets a field list of its own instead of sharing the source's list
      // object.
      PFieldList fields = NewFieldList(list->Owner, list->Count());
      fields->Fields = list->Fields;
      copy->SetFieldList(fields);
    }
    copy->SetGroupField(cond->GroupField());
    copy->SetGroupFunc(cond->GroupFunc());
    return guard.release();
  }
  if (auto* user = dynamic_cast<tUserReq*>(node)) {
    tUserReq* copy = user->CopyInstance();
    // A null from CopyInstance is passed on, and CopyReq then answers null for this node.
    if (copy != nullptr) copy->SetFlags(node->Flags());
    return copy;
  }
  return nullptr;
}

}  // namespace

// The result tells whether there was a request, not whether records were found: a target of
// neither supported kind also gives true, with nothing applied.
bool ExecRequest(TObject* req, TObject* target, bool ignoreAccess) {
  if (req == nullptr) return false;
  tRootReq* root = RootOf(req, "ExecRequest");
  AccessForCall access(root, ignoreAccess);
  tMAB* r = nullptr;
  // The guard holds a reference because `r` is still null here and is assigned later. It is
  // declared after `access`, so the working set is freed before the access setting is restored.
  struct FreeSet {
    tMAB*& set;
    ~FreeSet() { FreeObject(set); }
  } freeSet{r};
  if (auto* table = dynamic_cast<TAKsTable*>(target)) {
    r = mdbapi::DBTableToRel(table);
    // The request is applied to a separate working set, and the table is filtered only when Apply
    // returns true.
    if (root->Apply(r)) mdbapi::FilterTable(r, table);
    return true;
  }
  auto* set = dynamic_cast<tMAB*>(target);
  if (set == nullptr) return true;
  r = mdbapi::GetRecRelTable(mdbapi::GetOwnTableDescr(set));
  // The working set is first cut down to the target's records. The target itself is changed only
  // in the next step, and only when Apply returns true.
  mdbapi::LogicOper(opAnd, r, set);
  if (root->Apply(r)) mdbapi::LogicOper(opAnd, set, r);
  return true;
}

tMAB* GetReqResult(TObject* req, bool ignoreAccess) {
  if (req == nullptr) return nullptr;
  tRootReq* root = RootOf(req, "GetReqResult");
  AccessForCall access(root, ignoreAccess);
  return root->GetResult();
}

void FreeReqHandle(TObject*& node) { FreeAndNil(node); }

bool TransferToTable(TObject* req, TObject* table) {
  auto* node = dynamic_cast<tRequest*>(req);
  if (node == nullptr) return true;
  node->TransferToTable(table);
  // Validity is read after SetUp, so that it reflects the new table and not the old one.
  node->SetUp();
  return !node->Invalid();
}

bool ValidateRequest(TObject* req) {
  auto* node = dynamic_cast<tRequest*>(req);
  if (node == nullptr) return false;
  node->SetUp();
  // The answer runs opposite to TransferToTable: true here means that the tree was invalid and has
  // been pruned.
  if (!node->Invalid()) return false;
  node->ValidateRequest();
  return true;
}

void ReSetRequest(TObject* req) {
  if (auto* node = dynamic_cast<tRequest*>(req)) node->SetUp();
}

void ReCalcLimit(tLimit* limit) {
  if (limit != nullptr && limit->HasFlag(lfOnCall)) limit->ReCalc();
}

void ReCalcLimits(TObject* req) {
  auto* node = dynamic_cast<tRequest*>(req);
  if (node == nullptr) return;
  node->ForEachLimit(
      [](tLimit*& limit, tRequest* owner, void*) {
        // A null limit stands for a user node, which recomputes itself as a whole.
        if (limit == nullptr) {
          if (auto* user = dynamic_cast<tUserReq*>(owner)) user->ReCalc();
        } else {
          ReCalcLimit(limit);
        }
        return true;
      },
      nullptr);
}

TObject* CopyReq(TObject* node) {
  auto* source = dynamic_cast<tRequest*>(node);
  if (source == nullptr) return nullptr;
  Owned<tRequest> copy(NewCopyOf(source));
  if (copy == nullptr) return nullptr;
  copy->SetWeight(source->Weight());
  if (source->TransInfo() != nullptr) copy->SetUpTransfer(CopyTransInfo(source->TransInfo()));
  if (auto* logic = dynamic_cast<tLogicReq*>(source)) {
    // The cast holds because every branch of NewCopyOf that a logical source can reach builds a
    // logical node.
    CopyChildren(logic, static_cast<tLogicReq*>(copy.get()));
  }
  // This is the same exact-class test as in NewCopyOf, so the copy is known to be a tRootReq.
  // SetUp comes last, when children, field information and parameters are all in place.
  if (typeid(*source) == typeid(tRootReq)) {
    auto* root = static_cast<tRootReq*>(copy.get());
    auto* from = static_cast<tRootReq*>(source);
    root->SetFieldInfo(from->FieldInfo());
    root->SetParamRec(CopyParamRec(from->ParamRec(), true));
    root->SetUp();
  }
  return copy.release();
}

tLimit* CopyLimit(tLimit* limit) { return limit != nullptr ? limit->CopyInstance() : nullptr; }

tRootReq* ReqLimitToRootReq(TObject* sub) {
  if (sub == nullptr) RaiseLogged("ReqLimitToRootReq: Запрос не задан.");
  auto* from = dynamic_cast<tReqLimit*>(sub);
  if (from == nullptr) {
    RaiseLogged(Format("ReqLimitToRootReq: Некорректный тип запроса - \"%s\". Ожидается \"%s\".",
                       sub->ClassName().c_str(), "tReqLimit"));
  }
  Owned<tRootReq> root(new tRootReq(0, from->Compl(), from->lOper(), from->GetTable()));
  CopyChildren(from, root.get());
  if (tIARecord* params = from->GetParamRec()) {
    auto used = MakeOwned<tMemRecord>(params->FieldNum(), params->DataName(), params->DataFName());
    for (int16_t k = 1; k <= params->FieldNum(); ++k) {
      // In this mode false means that the parameter is used, hence the negation. With parameters
      // A, B and C of which the conditions use only B, only the definition of B is copied.
      if (!CanChangeReqParam(from, params->FieldName(k), nullptr, kParamQueryUsed)) {
        used->CopyFieldDef(params, k);
      }
    }
    used->AllocateRecord();
    root->SetParamRec(used.release());
  }
  root->SetUp();
  return root.release();
}

tReqLimit* RootReqToReqLimit(TObject* root, TObject* owner) {
  if (root == nullptr) RaiseLogged("RootReqToReqLimit: Запрос не задан.");
  auto* from = dynamic_cast<tRootReq*>(root);
  if (from == nullptr) {
    RaiseLogged(
        Format("RootReqToReqLimit: Некорректный тип запроса - \"%s\". Запрос должен быть "
               "корневым.",
               root->ClassName().c_str()));
  }
  const ReqLogicOp op = ReqOpOf(from->Compl(), from->lOper());
  Owned<tReqLimit> sub(NewReqLimit(from->Table(), CopyTransInfo(from->TransInfo()), op));
  // The owner has to be set before the merge: AttachRequest adds the parameters to the root it
  // finds from the target, and without a root they are not carried over.
  if (auto* cond = dynamic_cast<tLimitReq*>(owner)) sub->SetOwner(cond);
  TObject* copy = CopyReq(from);
  // AttachRequest frees both trees when the merge fails, so `sub` gives up ownership first;
  // keeping it would free the node twice.
  TObject* target = sub.release();
  try {
    AttachRequest(copy, target, op);
  } catch (...) {
    FreeObject(copy);
    throw;
  }
  FreeObject(copy);
  return static_cast<tReqLimit*>(target);
}
