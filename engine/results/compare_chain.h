// tCompareChain: the compare of two rows column by column. Each node names
// a column's offset in the row, its compare method and its direction; the
// first node that tells the rows apart decides (negated for a descending
// node), and rows equal in every node compare 0.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/compare_method.h"
#include "platform/rtl/object.h"

class tReqResult;

class tCompareChain : public TObject {
  KALO_CLASS(tCompareChain, TObject)
 public:
  void Add(int32_t offset, const tCmpMethod& compare, bool ascending);
  // Nodes, ascending, that order whole source rows of `result` lying at
  // `offset` of the row: each table's record handle as an unsigned 32-bit
  // number (so permanent records come in number order, journal images
  // after them), each value column by its element's compare.
  void AddSourceRow(const tReqResult& result, int32_t offset);
  bool Empty() const { return nodes_.empty(); }

  int Compare(const void* a, const void* b);
  // A method bound to this chain, which must outlive it.
  tCmpMethod Method() { return tCmpMethod::Bind<&tCompareChain::Compare>(this); }

 private:
  struct tNode {
    int32_t Offset;
    tCmpMethod Compare;
    bool Ascending;
  };
  std::vector<tNode> nodes_;
};

// The compare of 4-byte record handles as unsigned numbers.
tCmpMethod HandleCompare();
