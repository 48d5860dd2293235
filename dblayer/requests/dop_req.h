// Additional constraints of a user request: `TDopReqHandler` gives a user
// request an additional request (a request tree over another table) that
// its kind uses to restrict that table first; the handler owns it, keeps
// it bound to the user request and hands the user-request events to it.
// `NewSelectRequest` builds a condition node from a field description
// and a value given as text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/bus/sbase_class.h"
#include "descriptions/db_const.h"
#include "platform/rtl/object.h"

struct TComEvent;
class IFieldSpec;
class TSafeRef;
class TSubSchema;
class tRequest;
class tUserReq;

inline constexpr std::string_view kEvGetDopHandler = "CLEV1CX2R";

class TDopReqHandler : public TSBaseClass {
  KALO_CLASS(TDopReqHandler, TSBaseClass)
 public:
  // Binds to `req` and installs the answers on it.
  explicit TDopReqHandler(tUserReq* req);
  // Frees the additional request.
  ~TDopReqHandler() override;

  tRequest* GetDopReq() const;
  // Takes `node` (owned; none allowed) in place of the current one, which
  // is freed; the node is bound to the user request as its parent.
  void SetDopReq(tRequest* node);
  // Another table drops the additional request; the same one keeps it.
  void SetpSub(TSubSchema* descr);
  TSubSchema* pSub() const { return sub_; }

  // The part of the user request's text that opens the additional
  // request's editor.
  int16_t EditPart = 0;
  tUserReq* Req = nullptr;

 private:
  void hnd_ReCalc(TComEvent& event);
  void hnd_SetUp(TComEvent& event);
  void hnd_CanChange(TComEvent& event);
  void hnd_Copy(TComEvent& event);
  void hnd_ForEach(TComEvent& event);
  void hnd_Get(TComEvent& event);

  Owned<TSafeRef> ref_;  // owns the additional request
  TSubSchema* sub_ = nullptr;
};

// The user request's additional-constraint handler, none without one.
TDopReqHandler* GetDopRequest(tUserReq* req);

// A condition node with `condition` on `field` whose low limit is `value`
// converted to the field's stored form; inserted into `parent` when given.
// A text that does not convert raises from the conversion; a field that
// its table description does not list breaks a contract. `path` is
// taken in every case.
tRequest* NewSelectRequest(tRequest* parent, RequestType condition, IFieldSpec* field,
                           const std::string& value, PTransferInfo path);
