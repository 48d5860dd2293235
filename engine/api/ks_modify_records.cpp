// The records of a result set changed by a caller's method as one batch.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/api/api_call.h"
#include "engine/api/batch_parts.h"
#include "engine/api/ks_modify.h"
#include "engine/base/ks_types.h"
#include "engine/results/result_sync.h"
#include "engine/tables/journal.h"
#include "platform/rtl/coding.h"

namespace {

constexpr int32_t kMaxJournalEntries = 16777214;

// numbers := the record numbers of `result` (kind 1: its bits; kind 3: its
// handles, a journal version read for its number), ascending.
tKsStatus ResultNumbers(tTab& t, tReqResult& result, std::vector<int32_t>& numbers) {
  Owned<tVArray> items = MABToVile(&result);
  if (!items) return kKsOk;
  items->StartScan(kScanRead, 0);
  int32_t index = 0;
  std::string record;
  for (void* p = items->GetNext(); p != nullptr; p = items->GetNext(), ++index) {
    const auto* item = static_cast<const uint8_t*>(p);
    if (result.Kind() == kResRecordSet) {
      for (int bit = 0; *item != 0 && bit < 8; ++bit) {
        if ((*item >> bit) & 1) numbers.push_back(index * 8 + bit);
      }
      continue;
    }
    const auto handle = static_cast<int32_t>(DecodeFixed32(reinterpret_cast<const char*>(item)));
    if ((handle & kJournalHandle) == 0) {
      numbers.push_back(handle);
      continue;
    }
    const tKsStatus st = ReadVersion(t, handle, record);
    if (st != kKsOk) return st;
    numbers.push_back(RecNumToPos(record.data()));
  }
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  return kKsOk;
}

tKsStatus ModifyRecords(tTab& t, tReqResult& result, const tModifyFunc& method, int32_t flags) {
  tKsStatus st = amWriteAllowed(t, tChangeKind::kChange);
  if (st != kKsOk) return st;
  if (result.RecCount() == 0) return kKsOk;
  const tPhotoRef& photo = result.Photo();
  if (!photo) return kKsBadOperand;
  tBatchMark mark(t);
  if (!mark.Ok()) return kKsForbidden;
  tJournalUpdate update(&t);
  if (update.Status() != kKsOk) return update.Status();
  tDiffState& state = t.DiffState();
  if (kMaxJournalEntries - state.EntryCount() < result.RecCount()) return kKsJournalFull;
  if (CmpLogState(state, photo->State()) > 0) return kKsOperandOutdated;

  std::vector<int32_t> numbers;
  if ((st = ResultNumbers(t, result, numbers)) != kKsOk) return st;
  tBatchUniques uniques(t, static_cast<int32_t>(numbers.size()));
  const bool check = (flags & kBatchRuleMask) != kBatchNoUniqueCheck && !uniques.Empty();
  std::vector<bool> changedKeys(uniques.KeyCount(), false);
  std::string record, before;
  tVersionReader versions(t);
  for (const int32_t number : numbers) {
    const int32_t version = photo->Locate(number);
    if (version == 0) continue;  // deleted since the result was made
    if ((st = versions.Read(version, record)) != kKsOk) return st;
    before = record;
    const int32_t answer = method(record.data());
    if (answer < 0) return BatchUserBreak(t);
    if (answer > 0) {
      PosToRecNum(record.data(), number);
      if ((st = amWriteChange(&t, record.data(), tChangeKind::kChange, nullptr)) != kKsOk) {
        return st;
      }
    } else {
      record = before;
    }
    if (!check) continue;
    uniques.Take(record.data());
    for (size_t k = 0; k < changedKeys.size(); ++k) {
      if (uniques.Value(k, record.data()) != uniques.Value(k, before.data())) changedKeys[k] = true;
    }
  }
  if (check && std::find(changedKeys.begin(), changedKeys.end(), true) != changedKeys.end()) {
    // A stored value counts only when its record is not one of the result's,
    // whose values are those just taken.
    const auto outside = [&numbers](int32_t n) {
      return !std::binary_search(numbers.begin(), numbers.end(), n);
    };
    if (!uniques.Duplicates(photo, outside, &changedKeys).empty()) {
      return kKsDuplicateKey;
    }
  }
  return update.Commit();
}

}  // namespace

int16_t ksModifyRecords(tReqResult* result, tModifyFunc method, int32_t flags) {
  if (!method || result == nullptr) return kKsBadOperand;
  return KsApiCall([&]() -> tKsStatus {
    const int32_t kind = result->Kind();
    if (kind != kResRecordSet && kind != kResList) return kKsBadOperand;
    tTab* t = nullptr;
    const tKsStatus st = amTestTableHandle(result->MainTable(), 0, t);
    return st != kKsOk ? st : ModifyRecords(*t, *result, method, flags);
  });
}
