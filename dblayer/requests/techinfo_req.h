// The user request kind "По технической информации" ("GCOFRUBZN"): keeps
// the records whose technical moment (change, receipt or entry; the
// latest over the record and its subordinate records) meets a condition
// against one or two moments, each a date limit and a time limit.
// `tTechInfoRequestHnd` carries the kind on one node and dies with it.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/bus/sbase_class.h"
#include "dblayer/requests/sel_dt_tm.h"
#include "descriptions/db_const.h"

struct TComEvent;
class tLimit;
class tUserReq;

inline constexpr const char* kTechInfoKindId = "GCOFRUBZN";
inline constexpr std::string_view kEvGetTechInfoHandler = "A3BGDCJVQ";

class tTechInfoRequestHnd : public TSBaseClass {
  KALO_CLASS(tTechInfoRequestHnd, TSBaseClass)
 public:
  // Binds to `req` and installs the answers on it.
  explicit tTechInfoRequestHnd(tUserReq* req);
  // Frees the four limits.
  ~tTechInfoRequestHnd() override;

  // Takes `limit` (owned; none allowed) in place of the current one.
  static void Replace(tLimit*& slot, tLimit* limit);

  uint8_t Condition = slEqual;
  tisfSet Kinds = tisfOf(tisfChange);
  // Owned; the high pair exists only for the two-moment conditions.
  tLimit* LowDate = nullptr;
  tLimit* LowTime = nullptr;
  tLimit* HighDate = nullptr;
  tLimit* HighTime = nullptr;
  tUserReq* Req = nullptr;

 private:
  void hnd_Init(TComEvent& event);
  void hnd_Copy(TComEvent& event);
  void hnd_Apply(TComEvent& event);
  void hnd_ReCalc(TComEvent& event);
  void hnd_Text(TComEvent& event);
  void hnd_SetUp(TComEvent& event);
  void hnd_Get(TComEvent& event);
  void hnd_CanChange(TComEvent& event);

  // A limit that does not set up is freed; a missing one becomes a value
  // limit of `type` without value.
  void CheckLimit(tLimit*& limit, DataType type, uint16_t flags);
  std::string PairText(tLimit* date, tLimit* time);
};

// The node's handler, none when it is not of this kind.
tTechInfoRequestHnd* GetTechInfoRequest(tUserReq* req);

void RegisterTechInfoKind();
void UnRegisterTechInfoKind();
