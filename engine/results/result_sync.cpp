// A result against later changes of its table.
#include "engine/results/result_sync.h"

#include <algorithm>
#include <vector>

#include "engine/api/api_call.h"
#include "engine/base/context.h"
#include "engine/base/ks_types.h"
#include "engine/bitset/bits.h"
#include "engine/results/photo_results.h"
#include "engine/results/reader.h"
#include "engine/results/results_api.h"
#include "engine/tables/journal.h"
#include "engine/tables/table.h"
#include "engine/tables/trans_id.h"
#include "lib/streams/memory_stream.h"

namespace {

// The bytes of a kind-1 result's bit set (empty without contents).
std::vector<uint8_t> BitsOf(tReqResult& r) {
  std::vector<uint8_t> bits(r.HasContents() ? static_cast<size_t>(r.DataLength()) : 0);
  if (!bits.empty()) {
    r.Contents()->Seek(0, soFromBeginning);
    r.Contents()->ReadBuffer(bits.data(), static_cast<int32_t>(bits.size()));
  }
  return bits;
}

// `live` := its bits that `other` also has (none beyond `other`'s end); the
// bits left.
int32_t Intersect(std::vector<uint8_t>& live, const std::vector<uint8_t>& other) {
  for (size_t i = 0; i < live.size(); ++i) live[i] &= i < other.size() ? other[i] : 0;
  return amCountBits(live.data(), static_cast<int32_t>(live.size()));
}

// The table of `result`, activated; -6 for a result without one.
tKsStatus ResultTable(const tReqResult& result, tTab*& table) {
  table = nullptr;
  if (result.MainTable() == nullptr) return kKsBadOperandType;
  return amTestTableHandle(result.MainTable(), 0, table);
}

// The snapshot of `result` for `table`, or a fresh one of the table when
// `result` is nullptr; -37 for a result of another table.
tKsStatus SnapshotFor(tReqResult* result, tTab& table, tPhotoRef& photo) {
  if (result == nullptr || result->Photo() == nullptr) return tTablePhoto::Make(table, photo);
  photo = result->Photo();
  return &photo->Table() == &table ? kKsOk : kKsOtherTable;
}

}  // namespace

int32_t ksIsResultObsolete(tReqResult* result) {
  if (result == nullptr) return kKsBadOperand;
  return KsApiCall([&]() -> int32_t {
    tTab* t = nullptr;
    tKsStatus st = ResultTable(*result, t);
    if (st != kKsOk) return st;
    if (result->Photo() == nullptr) {
      // An empty set made without a snapshot (a table opened empty to take
      // new rows) holds no record that a change could make stale; other
      // results of its table still need a snapshot to be judged.
      return result->Kind() == kResRecordSet && result->RecCount() == 0 ? 0 : kKsBadOperandType;
    }
    tDiffState now;
    if ((st = amReadDiffHead(t, now)) != kKsOk) return st;
    return CmpLogState(now, result->Photo()->State()) > 0 ? 1 : 0;
  });
}

tKsStatus ksSyncResults(tReqResult*& out, tReqResult* base, tReqResult* result) {
  out = nullptr;
  if (result == nullptr) return kKsBadOperand;
  return KsApiCall([&]() -> tKsStatus {
    if (result->Kind() != kResRecordSet) return kKsBadOperandType;
    tTab* t = nullptr;
    tKsStatus st = ResultTable(*result, t);
    if (st != kKsOk) return st;
    if (result->Photo() == nullptr) return kKsBadOperand;
    Owned<tReqResult> synced;
    if (base != nullptr) {
      if (base->MainTable() == nullptr || *base->MainTable() != t) return kKsOtherTable;
      synced = MakeOwned<tReqResult>();
      synced->CopyStruct(*base);
    } else if ((st = MakePhotoResult(result->MainTable(), synced)) != kKsOk) {
      return st;
    }
    const tPhotoRef& photo = synced->Photo();
    if (photo == nullptr) return kKsBadOperand;
    if (amDNumPosFromState(photo->State()) == amDNumPosFromState(result->Photo()->State())) {
      synced = MakeOwned<tReqResult>();
      if ((st = synced->Copy(*result)) != kKsOk) return st;
    } else {
      // Straight from the result's bits: a table object syncs its
      // selection after every write, and the set of all live records
      // would cost as much again.
      Owned<tMemoryStream> stream = LiveBitsOf(*photo, result);
      const auto length = static_cast<int32_t>(stream->GetSize());
      synced->SetRecCount(amCountBits(stream->Memory(), length));
      synced->AssignStream(std::move(stream), length, kResInMemory);
    }
    out = synced.release();
    return kKsOk;
  });
}

int32_t ksAdvanceResults(tReqResult* result, int32_t added) {
  if (result == nullptr) return kKsBadOperand;
  return KsApiCall([&]() -> int32_t {
    if (result->Kind() != kResRecordSet) return kKsBadOperandType;
    // An empty set made without a snapshot (a table opened empty): the full
    // sync takes a fresh one for it.
    if (result->Photo() == nullptr) return 0;
    tTab* t = nullptr;
    tKsStatus st = ResultTable(*result, t);
    if (st != kKsOk) return st;
    const tDiffState& then = result->Photo()->State();
    // A snapshot taken inside this process's open transaction: everything
    // the journal gained since is this process's own (the table is held).
    if (!t->InTrans() || amIsTrIDEmpty(then.Trid)) return 0;
    auto* bits = dynamic_cast<tMemoryStream*>(result->Contents());
    if (bits == nullptr || bits->GetSize() != result->DataLength()) return 0;
    tPhotoRef photo;
    if ((st = tTablePhoto::Make(*t, photo)) != kKsOk) return st;
    const tDiffState& now = photo->State();
    if (!(now.Trid == then.Trid) || now.Deleted != then.Deleted || now.Total < then.Total ||
        now.Added < then.Added || now.Changed < then.Changed) {
      return 0;
    }
    if (added < 0 || added > now.Total) return kKsBadRecordNumber;
    // Built while the result still holds the snapshot it had, so that only
    // the entries written since are read.
    if ((st = photo->Build()) != kKsOk) return st;
    // Without deletions every record of the set is still live; numbers
    // issued since are not in it (their bits are zero).
    const int32_t length = std::max(now.Total / 8 + 1, result->DataLength());
    bits->SetSize(length);
    auto* set = static_cast<uint8_t*>(bits->Memory());
    const auto mask = static_cast<uint8_t>(1u << (added % 8));
    if (added > 0 && (set[added / 8] & mask) == 0) {
      set[added / 8] |= mask;
      result->SetRecCount(result->RecCount() + 1);
    }
    result->ContentsRewritten(length);
    result->SetPhoto(std::move(photo));
    return 1;
  });
}

tKsStatus ksHandleFromRecNo(tReqResult* result, tTabHandle table, int32_t recNo, int32_t& handle) {
  handle = 0;
  return KsApiCall([&]() -> tKsStatus {
    tTab* t = nullptr;
    tKsStatus st = amTestTableHandle(table, 0, t);
    if (st != kKsOk) return st;
    if ((t->Mode() & kOpenWeakWrite) != 0) return kKsForbidden;
    tPhotoRef photo;
    if ((st = SnapshotFor(result, *t, photo)) != kKsOk) return st;
    return photo->Find(recNo, handle);
  });
}

tKsStatus ksReadRecord(tReqResult* result, tTabHandle table, int32_t recNo, void* buffer) {
  return KsApiCall([&]() -> tKsStatus {
    int32_t handle = 0;
    tKsStatus st = ksHandleFromRecNo(result, table, recNo, handle);
    if (st != kKsOk) return st;
    if (buffer == nullptr) return kKsBadOperand;
    return tRReader::ReadVersion(**table, handle, static_cast<char*>(buffer));
  });
}

int32_t ksGetDiffLength(tReqResult* result) {
  if (result == nullptr || result->Photo() == nullptr) return kKsBadOperand;
  if ((result->Flags() & ~kResStorageMask) == 0) return kKsNoResults;
  if (result->Kind() != kResRecordSet && result->Kind() != kResList) return kKsBadOperandType;
  const int64_t length = amDNumPosFromState(result->Photo()->State());
  return length < DifferOffset(0) ? kKsBadOperand : static_cast<int32_t>(length);
}

int32_t ksDeleteRecords(tReqResult* result) {
  if (result == nullptr) return kKsBadOperand;
  return KsApiCall([&]() -> int32_t {
    if (result->Kind() != kResRecordSet) return kKsBadOperandType;
    if (result->RecCount() == 0) return 0;
    tTab* t = nullptr;
    tKsStatus st = ResultTable(*result, t);
    if (st != kKsOk) return st;
    if ((st = amWriteAllowed(*t, tChangeKind::kDelete)) != kKsOk) {
      amMessage(st);
      return st;
    }
    // A batch running on the table (its method calling here) holds it.
    if (t->InBatch()) return kKsForbidden;
    if (result->Photo() == nullptr) return kKsBadOperand;
    const std::vector<uint8_t> wanted = BitsOf(*result);
    tJournalUpdate update(t);
    if (update.Status() != kKsOk) return update.Status();
    const tDiffState& now = update.Saved();
    const tDiffState& then = result->Photo()->State();
    if (now.Added < then.Added || now.Deleted < then.Deleted || now.Changed < then.Changed) {
      return kKsOperandOutdated;
    }
    if (int64_t{now.EntryCount()} + result->RecCount() >= kMaxRecFNum) return kKsJournalFull;
    Owned<tReqResult> live = LiveRecordSet(result->MainTable(), tPhotoRef());
    std::vector<uint8_t> bits = BitsOf(*live);
    std::vector<int32_t> numbers;
    numbers.reserve(static_cast<size_t>(Intersect(bits, wanted)));
    for (size_t i = 0; i < bits.size(); ++i) {
      for (int b = 0; b < 8; ++b) {
        if ((bits[i] >> b & 1) != 0) numbers.push_back(static_cast<int32_t>(i * 8) + b);
      }
    }
    if (numbers.empty()) return 0;
    const auto count = static_cast<int32_t>(numbers.size());
    if ((st = amWriteDeletions(t, numbers.data(), count)) != kKsOk) return st;
    if ((st = update.Commit()) != kKsOk) return st;
    return count;
  });
}
