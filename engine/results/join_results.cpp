// The merge join of two one-table results.
#include "engine/results/join_results.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/api/api_call.h"
#include "engine/base/exceptions.h"
#include "engine/io/context_io.h"
#include "engine/io/io_manager.h"
#include "engine/results/filter_rec_ds.h"
#include "engine/results/req_result.h"
#include "engine/results/result_bits.h"
#include "engine/results/result_columns.h"
#include "engine/varray/varray.h"
#include "platform/rtl/coding.h"

namespace {

// One side of the join: its set, its key, its per-side output and the
// key-ordered stream over its records.
class tJoinSide {
 public:
  // Holds references to the set and key, so both must outlive the side. A null `out` means no
  // per-side result was asked for, and the bit handling is then skipped.
  tJoinSide(tReqResult& set, const tDetail& key, tReqResult** out, bool keep)
      : set_(set), key_(key), out_(out), keep_(keep) {}

  tReqResult& Set() const { return set_; }
  const tDetail& Key() const { return key_; }
  bool Keep() const { return keep_; }

  // The per-side output's bits: every record for a kept side, else none.
  void StartOutput() {
    if (out_ == nullptr) return;
    // A kept side starts with the bits of all its records, so Mark has nothing to add for it;
    // another side starts from zeros and gains a bit for each matched record.
    bits_ = keep_ ? ReadBitSet(set_) : tBitBytes(static_cast<size_t>(set_.BitSetLength()), 0);
  }
  void Mark(int32_t number) {
    if (out_ != nullptr && !keep_) PutBit(bits_, number, true);
  }
  Owned<tReqResult> Output() {
    auto out = MakeOwned<tReqResult>();
    out->CopyStruct(set_);
    SetBitSet(*out, bits_);
    return out;
  }
  tReqResult** OutSlot() const { return out_; }

  // Positions the stream at the first record whose key value is `from` or
  // above (nullptr: the first record).
  void Start(const char* from) {
    // An empty set gets no stream, which End() reports as the end.
    if (set_.RecCount() == 0) return;
    stream_ = MakeOwned<tFilterRecDS>(set_);
    stream_->AddKey(key_, kFrAscending | kFrOutKey | kFrOutRecNum | kFrOutHandle);
    stream_->SetFlags(kFrSeparate);
    // No record at or above `from`: dropping the stream makes End() true from the outset.
    if (!stream_->LabelSeek(from)) {
      stream_.reset();
      return;
    }
    stream_->StartScan();
  }
  // Must be false before Value, Handle, Number or Next is called, since they use the stream and
  // its current row unchecked.
  bool End() const { return stream_ == nullptr || stream_->Cur() == nullptr; }
  const char* Value() const { return Row() + stream_->Key(0).KeyAt; }
  int32_t Handle() const {
    return static_cast<int32_t>(DecodeFixed32(Row() + stream_->Key(0).HandleAt));
  }
  int32_t Number() const { return RecNumToPos(Row() + stream_->Key(0).NumAt); }
  void Next() { stream_->GetNext(); }

 private:
  const char* Row() const { return static_cast<const char*>(stream_->Cur()); }

  tReqResult& set_;
  const tDetail& key_;
  tReqResult** out_;
  bool keep_;
  tBitBytes bits_;
  Owned<tFilterRecDS> stream_;
};

tDataIOManager& IOManager() {
  tDataIOManager* manager = amIOManager();
  if (manager == nullptr) throw EKSCException(kKsNotInitialized);
  return *manager;
}

// Element numbers count from 1, so 0 and numbers past the last element give nullptr.
const tDetail* KeyOf(tReqResult& set, int16_t key) {
  const tTab& t = **set.MainTable();
  if (key < 1 || key > static_cast<int16_t>(t.Head().Elements.size())) return nullptr;
  return &t.Detail(key);
}

// Indexes with key - 1 unchecked, so KeyOf must have accepted the key first.
bool UniqueKey(tReqResult& set, int16_t key) {
  const uint8_t mode = (*set.MainTable())->Head().Elements[static_cast<size_t>(key - 1)].IndexMode;
  return mode == kIndexUnique || mode == kIndexSurrogate;
}

// Walks both sides in key order and writes the pairs.
void Merge(tJoinSide& driving, tJoinSide& other, tVArray& pairs) {
  // The driving key's compare and length serve both sides; ksTablesJoin has already refused keys
  // of different lengths.
  const tCmpMethod& compare = driving.Key().KeyCompare;
  const auto keyLength = static_cast<size_t>(driving.Key().KeyLength);
  std::vector<char> value(keyLength);
  std::vector<std::pair<int32_t, int32_t>> group;  // the other side's handles and numbers
  auto write = [&](int32_t d, int32_t o) {
    char bytes[2 * kHandleSize];
    EncodeFixed32(bytes, static_cast<uint32_t>(d));
    EncodeFixed32(bytes + kHandleSize, static_cast<uint32_t>(o));
    pairs.PutNext(bytes);
  };
  driving.Start(nullptr);
  // Without the other side's unmatched records, those below the driving
  // side's first value are passed over.
  const bool skip = !other.Keep() && !driving.End();
  // If the driving side begins at 50 and the other holds 10, 20, 50, the other stream starts at
  // 50.
  if (skip) std::memcpy(value.data(), driving.Value(), keyLength);
  other.Start(skip ? value.data() : nullptr);
  while (!driving.End() || !other.End()) {
    // With neither side kept, no further pair can arise once one side has ended. A kept side lets
    // the loop run on until both have ended.
    if (!driving.Keep() && !other.Keep() && (driving.End() || other.End())) break;
    // An ended side counts as the greater, so the remaining records of the other one lead.
    const int c = driving.End() ? 1 : other.End() ? -1 : compare(driving.Value(), other.Value());
    tJoinSide& lead = c > 0 ? other : driving;
    // The value is copied because the loops below advance the stream it is read from, yet go on
    // comparing with it.
    std::memcpy(value.data(), lead.Value(), keyLength);
    // The value occurs on the driving side only. With both sides kept, driving a:10, b:20, c:20
    // and other x:20, y:30 give the rows (a,0), (b,x), (c,x), (0,y).
    if (c < 0) {
      for (; !driving.End() && compare(driving.Value(), value.data()) == 0; driving.Next()) {
        if (driving.Keep()) write(driving.Handle(), 0);
      }
      continue;
    }
    // The other stream only moves forward, so its records of this value are gathered before
    // pairing: each driving record of the value has to meet all of them.
    group.clear();
    for (; !other.End() && compare(other.Value(), value.data()) == 0; other.Next()) {
      group.emplace_back(other.Handle(), other.Number());
    }
    if (c > 0) {
      if (other.Keep()) {
        for (const auto& [handle, number] : group) write(0, handle);
      }
      continue;
    }
    for (; !driving.End() && compare(driving.Value(), value.data()) == 0; driving.Next()) {
      for (const auto& [handle, number] : group) write(driving.Handle(), handle);
      driving.Mark(driving.Number());
    }
    // Here c is 0, so at least one driving record had this value and the whole group has a
    // partner; marking once per value is enough.
    for (const auto& [handle, number] : group) other.Mark(number);
  }
}

}  // namespace

tKsStatus ksTablesJoin(tReqResult** pairs, tReqResult** leftOut, tReqResult** rightOut,
                       tReqResult* left, int16_t leftKey, tReqResult* right, int16_t rightKey,
                       int16_t flags) {
  // Cleared ahead of every check, so that an early return leaves no stale pointer with the caller.
  for (tReqResult** out : {pairs, leftOut, rightOut}) {
    if (out != nullptr) *out = nullptr;
  }
  return KsApiCall([&]() -> tKsStatus {
    if (left == nullptr || right == nullptr || left == right ||
        (pairs == nullptr && leftOut == nullptr && rightOut == nullptr)) {
      return kKsBadOperand;
    }
    if (left->Kind() != kResRecordSet || right->Kind() != kResRecordSet) return kKsBadOperandKind;
    const tDetail* leftDetail = KeyOf(*left, leftKey);
    const tDetail* rightDetail = KeyOf(*right, rightKey);
    if (leftDetail == nullptr || rightDetail == nullptr) return kKsBadKeyNumber;
    if (leftDetail->KeyLength != rightDetail->KeyLength) return kKsIncompatibleKeys;
    // Both tables stay active while both streams read them.
    tTab* leftTable = nullptr;
    tTab* rightTable = nullptr;
    tKsStatus st = amTestTableHandle(left->MainTable(), 0, leftTable);
    if (st != kKsOk) return st;
    tPinGuard leftPin(leftTable);
    st = amTestTableHandle(right->MainTable(), 0, rightTable);
    if (st != kKsOk) return st;
    tPinGuard rightPin(rightTable);
    // The keep flags and output slots belong to left and right, and stay with their side whichever
    // one drives.
    tJoinSide leftSide(*left, *leftDetail, leftOut, (flags & kJoinKeepLeft) != 0);
    tJoinSide rightSide(*right, *rightDetail, rightOut, (flags & kJoinKeepRight) != 0);
    // A unique key drives, so that no driving key value repeats; else the
    // smaller side.
    const bool exchange = !UniqueKey(*left, leftKey) &&
                          (UniqueKey(*right, rightKey) || right->RecCount() < left->RecCount());
    tJoinSide& driving = exchange ? rightSide : leftSide;
    tJoinSide& other = exchange ? leftSide : rightSide;

    auto result = MakeOwned<tReqResult>();
    result->SetFlags(kResRows | (exchange ? kResExchanged : 0));
    // The tables are added in the order Merge writes the handles: driving first, then other.
    result->AddTable(driving.Set().MainTable(), false, TableElementName(driving.Set(), 0));
    result->AddTable(other.Set().MainTable(), false, TableElementName(other.Set(), 0));
    result->SetPhoto(driving.Set().Photo());
    result->SetOrderTable(kNoOrderTable);
    // Must precede Merge, whose Mark calls set bits in the sets prepared here.
    leftSide.StartOutput();
    rightSide.StartOutput();
    Owned<tVArray> rows = tVArray::CreateVA(0, 2 * kHandleSize, IOManager());
    rows->StartScan(kScanWrite, 0);
    Merge(driving, other, *rows);
    result->Assign(*rows);
    // Both per-side results are built before any output is assigned, so an exception here leaves
    // the caller's pointers null and the owned objects are freed.
    Owned<tReqResult> leftResult = leftOut != nullptr ? leftSide.Output() : Owned<tReqResult>();
    Owned<tReqResult> rightResult = rightOut != nullptr ? rightSide.Output() : Owned<tReqResult>();
    // Ownership passes to the caller. Without `pairs` the join has still run, for the per-side
    // marks, and its rows' result is freed on return.
    if (pairs != nullptr) *pairs = result.release();
    if (leftOut != nullptr) *leftOut = leftResult.release();
    if (rightOut != nullptr) *rightOut = rightResult.release();
    return kKsOk;
  });
}
