// The user request kind "Совпадает по группе полей" ("CLX1ZYNG3"): keeps
// the records of its (source) table whose values of a group of fields
// occur, as a group, in the paired fields of some record of another
// (target) table, optionally restricted by an additional request over the
// target table. `tGrProjRequest` carries the kind on one node, with a
// `TDopReqHandler` for the additional request, and dies with it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/bus/sbase_class.h"
#include "descriptions/db_const.h"

struct TComEvent;
class TSubSchema;
class TDopReqHandler;
class tLogicReq;
class tRequest;
class tUserReq;

inline constexpr const char* kGrProjKindId = "CLX1ZYNG3";
inline constexpr std::string_view kEvGetGrProjHandler = "9LL2WSI1Y";

// A table and some of its fields (numbers from 1; 0 unset, -1 absent).
struct tSubFieldsList {
  TSubSchema* Sub = nullptr;
  std::vector<int16_t> Fields;
};

// A field of the source table and its partner in the target table.
struct tFieldPair {
  std::string Source;
  std::string Target;
};
tFieldPair FieldPair(const std::string& source, const std::string& target);

class tGrProjRequest : public TSBaseClass {
  KALO_CLASS(tGrProjRequest, TSBaseClass)
 public:
  // Both lists get one unset field; binds, publishes itself as the
  // read-only attribute "GrProjReq" of the request and creates its
  // additional-constraint handler (edit part 5).
  explicit tGrProjRequest(tUserReq* req);

  // Another target table resets both lists to one unset field and drops
  // the additional request.
  void ChangeDstSub(TSubSchema* descr);

  TDopReqHandler* Dop = nullptr;
  tUserReq* Req = nullptr;
  tSubFieldsList SrcList;
  tSubFieldsList DstList;

 private:
  void hnd_Text(TComEvent& event);
  void hnd_Init(TComEvent& event);
  void hnd_Copy(TComEvent& event);
  void hnd_Apply(TComEvent& event);
  void hnd_SetUp(TComEvent& event);
  void hnd_Get(TComEvent& event);
  // The projection of the apply; leaves Failed set on failure.
  void Match(struct tUserReqApplyData& data);
  Variant AttrGet(int16_t index);
  void AttrSet(int16_t index, const Variant& value);
};

// The checks of a pair list: both tables set, the same count, each field
// present in its table, shorter than 256 bytes, and of its partner's type.
// With `stopAtFirst` the first fault answers false with its pair's index;
// without, lists of different counts are invalid as they stand (kept for
// the caller to mend) and a bad pair is removed from both lists. `message`
// tells the last fault. True when nothing was wrong.
bool ValidDataEx(tSubFieldsList& src, tSubFieldsList& dst, int& badIndex, std::string& message, bool stopAtFirst);

// The node's handler, none when it is not of this kind.
tGrProjRequest* GetGrProjRequest(tUserReq* req);

// A new group-match request of the tables named in `schema`, over the
// pairs, restricted by `extra` (taken in every case; none allowed),
// inserted first into `parent` when given. Missing tables and fields, and
// a kind that cannot be prepared, raise logged EErrors.
tUserReq* CreateMutliFieldTransferReq(tLogicReq* parent, TObject* schema, const std::string& sourceTable,
                                      const std::string& targetTable, const std::vector<tFieldPair>& pairs,
                                      tRequest* extra);

void RegisterGrProjKind();
void UnRegisterGrProjKind();
