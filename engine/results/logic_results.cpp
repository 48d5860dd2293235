/*
 * Combines two results as sets, or takes the complement of one, into an operand or a new result.
 * Record sets are worked on as arrays of bits, results of rows by merging two ordered streams.
 * Both ways build the outcome aside and store it at the end, so an operand can also be the target.
 * Operands whose journal lengths differ are refused, unless the synchronising entry first brings
 * the older one forward and then takes the ordinary path.
 */
#include "engine/results/logic_results.h"

#include <algorithm>
#include <cstring>

#include "engine/api/api_call.h"
#include "engine/base/exceptions.h"
#include "engine/bitset/bits.h"
#include "engine/io/context_io.h"
#include "engine/io/io_manager.h"
#include "engine/results/compare_chain.h"
#include "engine/results/photo_results.h"
#include "engine/results/req_result.h"
#include "engine/results/result_bits.h"
#include "engine/varray/varray.h"

namespace {

tDataIOManager& IOManager() {
  tDataIOManager* manager = amIOManager();
  if (manager == nullptr) throw EKSCException(kKsNotInitialized);
  return *manager;
}

// The bytes of the snapshot's journal entries (the record-number file's
// length); 0 without a snapshot.
int64_t JournalLength(const tReqResult& r) {
  return r.Photo() != nullptr ? DifferOffset(r.Photo()->State().EntryCount()) : 0;
}

// The rows of `r` in the chain's order: a view of its contents when they
// are in order already, else a sorted copy. nullptr for no rows.
Owned<tVArray> RowsInOrder(tReqResult& r, tCompareChain& order) {
  Owned<tVArray> view = MABToVile(&r);
  if (view == nullptr) return nullptr;
  const int32_t len = r.SrcItemLen();
  std::vector<char> prev(static_cast<size_t>(len));
  bool sorted = true;
  bool first = true;
  view->StartScan(kScanRead, 0);
  while (const void* row = view->GetNext()) {
    // Equal neighbours count as in order: 3, 5, 5, 9 passes, while 3, 9, 5 stops at the last 5 and
    // leads to the sorted copy.
    if (!first && order.Compare(prev.data(), row) > 0) {
      sorted = false;
      break;
    }
    std::memcpy(prev.data(), row, prev.size());
    first = false;
  }
  if (sorted) return view;
  Owned<tVArray> copy = tVArray::CreateVA(0, len, IOManager());
  copy->SetCompare(order.Method());
  copy->StartScan(kScanWrite, 0);
  view->StartScan(kScanRead, 0);
  while (const void* row = view->GetNext()) copy->PutNext(row);
  copy->FlushBuf();
  copy->Sort();
  copy->SetCompare(tCmpMethod());
  return copy;
}

// Merges the ordered rows of a and b by the rule of `op` into a new array.
Owned<tVArray> MergeRows(tReqResult& a, tReqResult& b, int32_t op) {
  tCompareChain order;
  // One chain built from a's layout orders both operands, which holds because Combine has checked
  // that their structures are the same.
  order.AddSourceRow(a, 0);
  Owned<tVArray> left = RowsInOrder(a, order);
  Owned<tVArray> right = RowsInOrder(b, order);
  Owned<tVArray> out = tVArray::CreateVA(0, a.SrcItemLen(), IOManager());
  out->StartScan(kScanWrite, 0);
  const void* x = nullptr;
  const void* y = nullptr;
  if (left != nullptr) {
    left->StartScan(kScanRead, 0);
    x = left->GetNext();
  }
  if (right != nullptr) {
    right->StartScan(kScanRead, 0);
    y = right->GetNext();
  }
  // For a = {1, 2, 4} and b = {2, 3}, AND gives {2}, OR {1, 2, 3, 4}, XOR {1, 3, 4} and AND-NOT
  // {1, 4}.
  const bool keepLeft = op != kLogicAnd;                     // rows of a alone
  const bool keepRight = op == kLogicOr || op == kLogicXor;  // rows of b alone
  const bool keepBoth = op == kLogicAnd || op == kLogicOr;   // rows of both
  while (x != nullptr || y != nullptr) {
    // Once either side ends, AND can add nothing more, and AND-NOT is done when a ends; OR and XOR
    // run both sides out.
    if (op == kLogicAnd && (x == nullptr || y == nullptr)) break;
    if (op == kLogicAndNot && x == nullptr) break;
    // An ended side counts as the greater, so only a side that still has a row is advanced. Equal
    // rows pair off one for one: with 5, 5 in a and 5 in b, AND-NOT leaves one 5.
    const int c = x == nullptr ? 1 : y == nullptr ? -1 : order.Compare(x, y);
    if (c < 0) {
      if (keepLeft) out->PutNext(x);
      x = left->GetNext();
    } else if (c > 0) {
      if (keepRight) out->PutNext(y);
      y = right->GetNext();
    } else {
      if (keepBoth) out->PutNext(x);
      x = left->GetNext();
      y = right->GetNext();
    }
  }
  out->FlushBuf();
  return out;
}

tKsStatus Combine(tReqResult*& out, tReqResult& a, tReqResult& b, int32_t op) {
  if (!a.SameStruct(b)) return kKsBadOperandType;
  const bool oneTable = a.Kind() == kResRecordSet;
  if (JournalLength(a) != JournalLength(b) || (oneTable && a.DataLength() != b.DataLength())) {
    return kKsOperandOutdated;
  }
  Owned<tReqResult> made;
  tReqResult* target = out;
  if (target == nullptr) {
    made = MakeOwned<tReqResult>();
    made->CopyStruct(a);
    target = made.get();
  }
  if (oneTable) {
    tBitBytes bits = ReadBitSet(a);
    tBitBytes held;
    int32_t length = 0;
    const uint8_t* other = BitSetBytes(b, held, length);
    if (length < static_cast<int32_t>(bits.size())) {
      // A set without all its bytes (no contents) counts as empty beyond them.
      held.assign(other, other + length);
      held.resize(bits.size(), 0);
      other = held.data();
    }
    // Codes 1..4 index the table from 0, within the range ksLogicResults has checked. The first
    // operand is the copy of a's bits, so AND-NOT keeps its direction even when b is the target.
    if (!bits.empty()) BitsProcAr[op - 1](bits.data(), other, static_cast<int32_t>(bits.size()));
    SetBitSet(*target, bits);
  } else {
    // The merge finishes reading a and b before Assign replaces the target's contents, which may
    // belong to one of them.
    Owned<tVArray> rows = MergeRows(a, b, op);
    target->CloseReader();
    target->Assign(*rows);
    // The rows now come in row order, not in an order of their own.
    target->SetFlags(target->Flags() & ~kResOrdered);
  }
  if (made != nullptr) out = made.release();
  return kKsOk;
}

}  // namespace

tKsStatus ksLogicResults(tReqResult*& out, tReqResult* a, tReqResult* b, int32_t op) {
  if (a == nullptr || b == nullptr || a == b || (out != nullptr && out != a && out != b) ||
      op < kLogicAnd || op > kLogicAndNot) {
    return kKsBadOperand;
  }
  return KsApiCall([&] { return Combine(out, *a, *b, op); });
}

tKsStatus ksNotResults(tReqResult*& out, tReqResult* r) {
  if (r == nullptr || (out != nullptr && out != r)) return kKsBadOperand;
  if (r->Kind() != kResRecordSet) return kKsBadOperandType;
  return KsApiCall([&]() -> tKsStatus {
    Owned<tReqResult> live = LiveRecordSet(r->MainTable(), r->Photo());
    tBitBytes bits = ReadBitSet(*live);
    tBitBytes held;
    int32_t length = 0;
    const uint8_t* mine = BitSetBytes(*r, held, length);
    // Live records beyond r's bytes stay in the outcome, as r does not hold them. With records 1
    // to 4 live (bits 11110) and r holding 1 and 2 (00110), 11000 remains: records 3 and 4.
    const auto common = std::min(static_cast<int32_t>(bits.size()), length);
    if (common > 0) amAndNotBits(bits.data(), mine, common);
    SetBitSet(out == r ? *r : *live, bits);
    if (out == nullptr) out = live.release();
    return kKsOk;
  });
}

tKsStatus ksLogicSyncResults(tReqResult*& out, tReqResult* a, tReqResult* b, int32_t op) {
  out = nullptr;
  if (a == nullptr || b == nullptr) return kKsBadOperand;
  const int32_t la = ksGetDiffLength(a);
  if (la < 0) return static_cast<tKsStatus>(la);
  const int32_t lb = ksGetDiffLength(b);
  if (lb < 0) return static_cast<tKsStatus>(lb);
  if (la == lb) return ksLogicResults(out, a, b, op);
  // The older operand at the newer one's snapshot.
  tReqResult* older = la < lb ? a : b;
  tReqResult* newer = la < lb ? b : a;
  tReqResult* synced = nullptr;
  tKsStatus st = ksSyncResults(synced, newer, older);
  // The synchronised copy takes the older operand's own side, because AND-NOT depends on the
  // order. With lengths 40 for a and 100 for b, it stands in for a. The outcome is a new result,
  // so the copy can be freed afterwards.
  if (st == kKsOk)
    st = older == a ? ksLogicResults(out, synced, b, op) : ksLogicResults(out, a, synced, op);
  FreeObject(synced);
  return st;
}
