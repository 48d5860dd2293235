// Conditions of registered kinds: every operation is an event sent to the
// node itself, answered by the handler object of its kind; the registry of
// kinds.
#include "dblayer/requests/user_req.h"

#include <algorithm>
#include <vector>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "dblayer/requests/smab.h"

namespace {

// The list is made on the first call, so a kind that registers while static objects are still
// being constructed finds it ready.
std::vector<tUserReqInfo>& Registry() {
  static std::vector<tUserReqInfo> kinds;
  return kinds;
}

}  // namespace

tUserReq::tUserReq(uint16_t flags, const std::string& kindId)
    : tRequest(flags | rqfUser), kindId_(kindId) {}

void tUserReq::SetUp() {
  tRequest::SetUp();
  SendEvent(this, kEvUserReqSetUp, nullptr);
}

void tUserReq::ReCalc() { SendEvent(this, kEvUserReqReCalc, nullptr); }

// The handler's set goes back to `r` before Failed is looked at, so the caller holds the current
// pointer even when this throws.
bool tUserReq::LocalApply(tMAB*& r) {
  tUserReqApplyData data;
  data.Result = r;
  SendEvent(this, kEvUserReqApply, &data);
  r = data.Result;
  if (data.Failed) throw ELog(EError("Ошибка исполнения спец. запроса."), 1);
  return data.Applied;
}

bool tUserReq::Apply(tMAB*& r) {
  if (!HasPath()) return LocalApply(r);
  // Starts empty, so the kind sees no incoming set and has to make its own. LocalApply's answer is
  // dropped; ApplyTransfer carries the outcome to `r`, and the temporary set is freed on both ways
  // out.
  tMAB* own = nullptr;
  try {
    LocalApply(own);
    ApplyTransfer(r, own);
  } catch (...) {
    if (own != nullptr) FreeObject(own);
    throw;
  }
  if (own != nullptr) FreeObject(own);
  return true;
}

TRequestVisParams tUserReq::GetVisParams(bool flag) {
  TRequestVisParams vis = BaseVisParams();
  tUserReqVisData data;
  data.Flag = flag;
  data.Text = vis.Text;
  SendEvent(this, kEvUserReqVisParams, &data);
  vis.Text = data.Text;
  return vis;
}

void tUserReq::ForEachLimit(tLimitProc proc, void* data) {
  tLimit* none = nullptr;
  proc(none, this, data);
}

void tUserReq::ForEach(tReqProc proc, void* data) {
  tUserReqForEachData record{proc, data};
  SendEvent(this, kEvUserReqForEach, &record);
}

void tUserReq::InitInstance() { SendEvent(this, kEvUserReqInit, nullptr); }

tUserReq* tUserReq::CopyInstance() {
  // Owned frees the new node if a handler throws. `variable` serves only as a signal: it is tested
  // for null, and the node returned is the one created here whatever else a handler stores in it.
  Owned<tUserReq> copy(new tUserReq(Flags(), kindId_));
  tUserReq* variable = copy.get();
  SendEvent(this, kEvUserReqCopy, &variable);
  // A kind clears the variable to refuse the copy, which is then freed.
  if (variable == nullptr) return nullptr;
  return copy.release();
}

// The application's editor answers; whether it took the edit is the
// node's answer too.
void tUserReq::default_usrreqEditRequest(void* /*self*/, TComEvent& event) {
  TComEventDef def;
  def.Data = event.Data;
  SendEventDef(GetAppEventList(), kEvAppEditRequest, def);
  event.Handled = def.Handled;
}

bool tUserReq::EditRequest(int32_t x, int32_t y, int16_t mode, TObject* owner) {
  tUserReqEditData data{this, x, y, mode, owner};
  TComEventDef def;
  def.Data = &data;
  def.Default = ProcToEventHandler(&tUserReq::default_usrreqEditRequest);
  SendEventDef(this, kEvUserReqEdit, def);
  return def.Handled;
}

bool tUserReq::CanChangeParam(const std::string& name, const tRFDescr* descr, int16_t mode) {
  tUserReqCanChangeData data;
  data.Name = name.substr(0, 255);
  data.Descr = descr;
  data.Mode = mode;
  SendEvent(this, kEvUserReqCanChangeParam, &data);
  return data.Result;
}

bool PrepareUserReq(tUserReq* req) {
  // NotPrepared starts true, so silence on the bus counts as a refusal: an identifier that no kind
  // recognises gives false.
  tUserReqPrepareData data;
  data.Req = req;
  SendEvent(GetAppEventList(), kEvUserReqPrepare, &data);
  return !data.NotPrepared;
}

void RegisterUserReq(const std::string& id, const std::string& caption, tUserReqCheck check) {
  Registry().push_back(tUserReqInfo{id, caption, check});
}

void UnRegisterUserReq(const std::string& id) {
  auto& kinds = Registry();
  // With an identifier registered twice the earlier entry goes and the later one stays; an unknown
  // identifier changes nothing.
  auto it = std::find_if(kinds.begin(), kinds.end(), [&](const tUserReqInfo& k) { return k.Id == id; });
  if (it != kinds.end()) kinds.erase(it);
}

// This is the live list, not a copy: registering or unregistering a kind can invalidate references
// and iterators taken from it.
const std::vector<tUserReqInfo>& UserReqKinds() { return Registry(); }
