// The additional request of a user request and the select request.
#include "dblayer/requests/dop_req.h"

#include <vector>

#include "core/exceptions/exceptions.h"
#include "core/refs/safe_ref.h"
#include "dblayer/requests/req_api_build.h"
#include "dblayer/requests/req_api_exec.h"
#include "dblayer/requests/req_api_params.h"
#include "dblayer/requests/req_limit.h"
#include "dblayer/requests/req_props.h"
#include "dblayer/requests/requests.h"
#include "dblayer/requests/user_kind.h"
#include "dblayer/requests/user_req.h"
#include "descriptions/native_str.h"
#include "descriptions/schema/schema_intf.h"

// Keeps a second request tree attached to a user request and relays the owner's events to it. The
// constructor subscribes to those events; set-up, recalculation, parameter-change questions and
// tree walks reach the additional request when there is one, and copying the owner gives the copy
// a tree of its own. The tree is held through ref_ and replaced through SetDopReq, which also
// binds it to Req. NewSelectRequest stands apart: it builds one condition node from a field
// description and a text value.
TDopReqHandler::TDopReqHandler(tUserReq* req) : Req(req), ref_(new TSafeRef(nullptr, true)) {
  using H = TDopReqHandler;
  // Ties the handler's life to the request: it closes itself when the request is about to be
  // freed, so Req does not outlive its target.
  InstallEventHandler(req, kEvBeforeFree, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  InstallEventHandler(req, kEvUserReqReCalc, TComEventHandler::Bind<&H::hnd_ReCalc>(this));
  InstallEventHandler(req, kEvUserReqSetUp, TComEventHandler::Bind<&H::hnd_SetUp>(this));
  InstallEventHandler(req, kEvUserReqCanChangeParam, TComEventHandler::Bind<&H::hnd_CanChange>(this));
  InstallEventHandler(req, kEvUserReqCopy, TComEventHandler::Bind<&H::hnd_Copy>(this));
  InstallEventHandler(req, kEvUserReqForEach, TComEventHandler::Bind<&H::hnd_ForEach>(this));
  InstallEventHandler(req, kEvGetDopHandler, TComEventHandler::Bind<&H::hnd_Get>(this));
}

TDopReqHandler::~TDopReqHandler() = default;

tRequest* TDopReqHandler::GetDopReq() const { return ref_->InstanceAs<tRequest>(); }

void TDopReqHandler::SetDopReq(tRequest* node) {
  tRequest* current = GetDopReq();
  // Setting the current node again must stop here, or the code below would free the node it has
  // just stored.
  if (node == current) return;
  // The new node goes in before the old one is freed, so GetDopReq does not answer a node that is
  // being destroyed.
  ref_->set_Instance(node);
  if (current != nullptr) FreeObject(current);
  if (node == nullptr) return;
  // The property record is read, changed and written back so that only Parent differs and the
  // node's other properties survive.
  tReqProperty prop = GetReqProperty(node);
  prop.Parent = Req;
  SetReqProperty(node, prop);
}

void TDopReqHandler::SetpSub(TSubSchema* descr) {
  if (descr == sub_) return;
  sub_ = descr;
  SetDopReq(nullptr);
}

void TDopReqHandler::hnd_ReCalc(TComEvent& /*event*/) {
  if (tRequest* dop = GetDopReq()) ReCalcLimits(dop);
}

void TDopReqHandler::hnd_SetUp(TComEvent& /*event*/) {
  tRequest* dop = GetDopReq();
  if (dop != nullptr) {
    ReSetRequest(dop);
    if (dop->Invalid()) Req->SetInvalid(true);
  }
  // Without a table description the owner is invalid even when no additional request exists, so
  // this check stands outside the branch above.
  if (sub_ == nullptr) Req->SetInvalid(true);
}

void TDopReqHandler::hnd_CanChange(TComEvent& event) {
  // The other handlers answer first; once one of them has refused, the refusal stands and the
  // additional request is not asked.
  PassEvent(event);
  auto* data = static_cast<tUserReqCanChangeData*>(event.Data);
  tRequest* dop = GetDopReq();
  if (!data->Result || dop == nullptr) return;
  tChangeParamQuery query;
  query.ParamName = data->Name;
  query.Descr = data->Descr;
  query.Mode = data->Mode;
  dop->ForEachLimit(&ChangeReq, &query);
  data->Result = query.Result;
}

void TDopReqHandler::hnd_Copy(TComEvent& event) {
  PassEvent(event);
  auto** copy = static_cast<tUserReq**>(event.Data);
  if (*copy == nullptr) return;
  TDopReqHandler* other = GetDopRequest(*copy);
  if (other == nullptr) {
    // A copy whose kind made no handler for the additional request is no
    // copy: the caller frees it.
    *copy = nullptr;
    return;
  }
  other->EditPart = EditPart;
  other->sub_ = sub_;
  tRequest* dop = GetDopReq();
  // The tree is copied, not shared, because each handler frees its own; SetDopReq then makes the
  // copied owner its parent. Without a tree here, the copy's is cleared.
  other->SetDopReq(dop != nullptr ? static_cast<tRequest*>(CopyReq(dop)) : nullptr);
}

void TDopReqHandler::hnd_ForEach(TComEvent& event) {
  auto* data = static_cast<tUserReqForEachData*>(event.Data);
  if (tRequest* dop = GetDopReq()) dop->ForEach(data->Proc, data->Data);
}

void TDopReqHandler::hnd_Get(TComEvent& event) {
  *static_cast<TDopReqHandler**>(event.Data) = this;
  event.Handled = true;
}

TDopReqHandler* GetDopRequest(tUserReq* req) { return FindKindHandler<TDopReqHandler>(req, kEvGetDopHandler); }

tRequest* NewSelectRequest(tRequest* parent, RequestType condition, IFieldSpec* field, const std::string& value,
                           PTransferInfo path) {
  try {
    ComPtr<IDataTypeSpec> type = field->GetDataTypeSpec();
    // A negative size counts as 0, and one zeroed byte is added: a size of 4 gives 5 bytes, a size
    // of 0 still gives a valid buffer.
    std::vector<char> buffer(static_cast<size_t>(std::max(type->GetSize(), 0)) + 1, '\0');
    StrToNative(value, type.get(), buffer.data());
    ComPtr<ITableSpec> table = field->GetTableSpec();
    int16_t number = 0;
    const std::string name = field->GetFieldName();
    const int count = table != nullptr ? table->GetFieldSpecCount() : 0;
    // Field numbers start at 1, so 0 can mean "not found": a match at index 2 gives number 3 and
    // ends the loop.
    for (int i = 0; i < count && number == 0; ++i) {
      if (table->GetFieldSpec(i)->GetFieldName() == name) number = static_cast<int16_t>(i + 1);
    }
    Contract(number != 0, "Поле \"" + name + "\" не найдено в описании таблицы");
    tLimit* lo = NewVLimit(0, type->GetTypeId(), FieldSpec(field), buffer.data());
    PTransferInfo taken = path;
    // Cleared before the call because NewRequest takes the path over; if it raises, the handler
    // below must not dispose of the same path again.
    path = nullptr;
    return NewRequest(parent, condition, taken, number, lo, nullptr);
  } catch (...) {
    DisposeTransInfo(path);
    throw;
  }
}
