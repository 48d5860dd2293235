#include "uiframework/requests/limit_kinds.h"

#include "dblayer/requests/req_const.h"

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
