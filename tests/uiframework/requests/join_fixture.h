// A table joined to a join: the item reaching `to` (arriving at field `in`)
// from `from` (leaving by field `out`) under `parent`, appended to `join`.
#pragma once

#include "dblayer/requests/rs_list.h"

namespace jointest {

inline tRSItem* Link(tRSCollection* join, tRSItem* parent, TObject* from, int16_t out,
                     TObject* to, int16_t in) {
  PTransferInfo path = NewTransInfo(2);
  path->Items[0] = {from, -1, out};
  path->Items[1] = {to, in, -1};
  auto* item = new tRSItem(parent, path);
  join->Add(item);
  return item;
}

}  // namespace jointest
