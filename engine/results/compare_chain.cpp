/*
 * Builds a list of column compares and walks it in insertion order, so the column added first is
 * the most significant sort key and later ones only break ties.
 */
#include "engine/results/compare_chain.h"

#include "engine/base/field_keys.h"
#include "engine/results/req_result.h"

namespace {
// Field type of an unsigned 32-bit value.
constexpr int16_t kUnsigned32Type = 8;
}  // namespace

tCmpMethod HandleCompare() {
  tCmpMethod m;
  amBuildKeyRank(kUnsigned32Type, kHandleSize, m);
  return m;
}

void tCompareChain::Add(int32_t offset, const tCmpMethod& compare, bool ascending) {
  nodes_.push_back({offset, compare, ascending});
}

void tCompareChain::AddSourceRow(const tReqResult& result, int32_t offset) {
  const tCmpMethod handles = HandleCompare();
  for (const tSrcElement& e : result.SrcElements()) {
    Add(offset + e.Offset, e.Table != nullptr ? handles : e.Compare, true);
  }
}

int tCompareChain::Compare(const void* a, const void* b) {
  const auto* x = static_cast<const char*>(a);
  const auto* y = static_cast<const char*>(b);
  for (const tNode& n : nodes_) {
    const int c = n.Compare(x + n.Offset, y + n.Offset);
    // The direction is turned by testing the sign, as -c would overflow for the smallest int; c =
    // -5 in a descending node gives 1.
    if (c != 0) return n.Ascending ? c : (c < 0 ? 1 : -1);
  }
  return 0;
}
