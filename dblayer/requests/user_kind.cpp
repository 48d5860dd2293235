// What the user request kinds share: registration with their prepare
// handler, the starting set and the question before a parameter goes.
#include "dblayer/requests/user_kind.h"

#include "core/sys/message_box.h"
#include "dblayer/requests/mdbapi.h"
#include "dblayer/requests/mdbapi_sets.h"
#include "dblayer/requests/mdbapi_tables.h"
#include "dblayer/requests/smab.h"
#include "dblayer/requests/user_req.h"
#include "platform/os/codepage.h"

namespace {

void hnd_Prepare(void* data, TComEvent& event) {
  const auto* kind = static_cast<const tUserKind*>(data);
  auto* prepare = static_cast<tUserReqPrepareData*>(event.Data);
  // Each registered kind has its own handler on the application list; one whose Id differs steps
  // aside and leaves the event to the others.
  if (prepare == nullptr || prepare->Req == nullptr || prepare->Req->KindId() != kind->Id) return;
  kind->Create(prepare->Req);
  prepare->NotPrepared = false;
}

TComEventHandler PrepareHandler(const tUserKind& kind) {
  // The kind's address is the handler's data, so the kind must outlive its registration, and
  // removal works by building the handler again from the same object.
  return ProcToEventHandler(const_cast<tUserKind*>(&kind), &hnd_Prepare);
}

}  // namespace

void RegisterKind(const tUserKind& kind) {
  InstallAppEventHandler(kEvUserReqPrepare, PrepareHandler(kind));
  RegisterUserReq(kind.Id, kind.Caption, nullptr);
}

void UnRegisterKind(const tUserKind& kind) {
  UnRegisterUserReq(kind.Id);
  RemoveAppEventHandler(kEvUserReqPrepare, PrepareHandler(kind));
}

lOperation KindParentOper(tRequest* req) {
  // The mask keeps the low two bits of the parent's operation, so higher bits do not affect the
  // choice; a node without parent counts as AND.
  return req->Parent() != nullptr && (req->Parent()->lOper() & 3) == opOr ? opOr : opAnd;
}

tMAB* KindWholeTable(tRequest* req) {
  TObject* table = req->GetTable();
  if (table == nullptr) return nullptr;
  tRootReq* root = req->GetRoot();
  return mdbapi::GetPreFilteredRelTable(mdbapi::DescrOf(table), root != nullptr && root->IgnoreAccess());
}

bool KindWorkingSet(tRequest* req, tMAB*& result, Owned<tMAB>& aside) {
  if (result != nullptr && KindParentOper(req) == opAnd) return true;
  aside.reset(result);
  result = KindWholeTable(req);
  // On false, result is null and aside still owns the incoming set, if there was one.
  return result != nullptr;
}

bool KindUniteAside(tMAB* result, Owned<tMAB>& aside) {
  if (aside == nullptr) return true;
  // The union goes into result; aside is lent for the operation and stays with its owner.
  return mdbapi::LogicOper(opOr, result, aside.get()) != nullptr;
}

bool AskOkCancel(const std::string& text) {
  return MessageBox(os::AnsiToOem(text), kMbOkCancel) == kMbResultOk;
}

bool IsIntegerType(DataType type) {
  return (type >= indShortInt && type <= indLongInt) || type == indLargeInt;
}
