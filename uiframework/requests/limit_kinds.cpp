#include "uiframework/requests/limit_kinds.h"

#include <algorithm>
#include <cstring>

#include "dblayer/requests/limit_req.h"
#include "dblayer/requests/req_const.h"
#include "dblayer/requests/req_limit.h"
#include "dblayer/requests/req_props.h"

namespace {
constexpr uint32_t kPatternLength = 255;
}

TItemSet EnabledLimitType(const tLimitKindContext& c) {
  if (c.Op == slInList || c.Op == slNotInList) return ItemSetOf({lmLink});
  TItemSet kinds = ItemSetOf({lmValue, lmRel, lmParam, lmLink, lmGParam});
  const bool pattern = c.Op == slWildCard || c.Op == slWildCase;
  if (c.ValueType != indDate || pattern) kinds.reset(lmRel);
  if (c.Masters == 0) kinds.reset(lmLink);
  if (c.ParamFields == 0 && (c.Flags & 0x40) == 0) kinds.reset(lmParam);
  if ((c.Flags & 0x08) == 0 || c.GlobalParams == 0) kinds.reset(lmGParam);
  return kinds;
}

RequestType CorrectLimitOp(const tNewFieldContext& c) {
  const RequestType op = c.Op;
  if (c.TextStore) return slWildCase;
  if (!c.HasField)
    return op == slExistProperty || op == slAbsentProperty ? op : slExistProperty;
  if (c.FieldType == indMemo)
    return op == slWildCard || op == slWildCase || op == slFullTextSearch ? op : slWildCase;
  const bool code = op >= slCodeAll && op <= slRootVassal;
  if (op == slExistProperty || op == slAbsentProperty || (code && c.FieldType != indCode) ||
      (op == slSound && !c.HasSound) || (op == slOSK && !c.HasOSK) ||
      ((op == slInList || op == slNotInList) && c.Masters == 0))
    return slEqual;
  return op;
}

void CorrectStrOpLimit(tLimitReq* Condition) {
  tLimit* old = Condition->LoLimit();
  if (old == nullptr || GetLimProperty(old).Style != lmValue) return;
  if ((old->Spec() & 0xFFFF) == kPatternLength) return;
  auto* wide = new tLimit(static_cast<uint16_t>(old->Flags() & ~lfVirtual), indASCII,
                          kPatternLength, nullptr);
  if (const void* bytes = old->GetValueAddr()) {
    const uint32_t size = std::min(SizeOfLimitValue(old->GetDataType(), old->Spec()),
                                   SizeOfLimitValue(indASCII, kPatternLength) - 1);
    std::memcpy(wide->GetValueAddr(), bytes, size);
  }
  Condition->SetLoLimit(wide);
}
