#include "engine/api/maintenance.h"

#include <vector>

#include "engine/api/api_call.h"
#include "engine/api/batch_parts.h"
#include "engine/base/context.h"
#include "engine/bitset/bits.h"
#include "engine/io/am_files.h"
#include "engine/results/photo_results.h"
#include "engine/results/result_bits.h"
#include "engine/tables/index_builder.h"

namespace {

// Information texts of an index build.
constexpr int16_t kInfoNoKeys = 2;
constexpr int16_t kInfoIndexed = 3;
constexpr int16_t kInfoIndexedRejected = 4;
constexpr const char* kProblemName = "PROBLEM";

int32_t KeyCount(const tTab& t) {
  int32_t keys = 0;
  for (const auto& e : t.Head().Elements) keys += e.IndexMode != kIndexNone ? 1 : 0;
  return keys;
}

}  // namespace

int32_t RebuildIndexes(tTab& t, int32_t flags, std::vector<int32_t>* rejectedOut) {
  tKsStatus st = amDropIndexes(&t);
  if (st == kKsOk && (flags & kKsmCheckSpace) != 0) st = CheckKeySpace(t);
  if (st != kKsOk) return st;
  std::vector<int32_t> rejected;
  VILE marks{};
  {
    Owned<tBitsWriter> dups = CreateBitsWriter(static_cast<uint32_t>(t.DataHead().Count), marks);
    st = BuildTableIndexes(t, 0, dups.get());
    if (st == kKsOk) {
      dups->Flush();
      st = MarkedNumbers(marks, rejected);
    }
  }
  amDeleteVile(marks);
  if (st != kKsOk) {
    amDropIndexes(&t);
    return st;
  }
  // A record the journal deleted already (an earlier rebuild's reject) is
  // not deleted again.
  if (!rejected.empty() && !IsLogEmpty(t.JournalState())) {
    Owned<tReqResult> live = LiveRecordSet(t.FirstHandle(), nullptr);
    const tBitBytes bits = ReadBitSet(*live);
    std::erase_if(rejected, [&](int32_t n) { return !TestBit(bits, n); });
  }
  const int32_t keys = KeyCount(t);
  if (keys == 0) {
    amInfoMessage(kInfoNoKeys, 0, 0, "");
  } else if (rejected.empty()) {
    amInfoMessage(kInfoIndexed, keys, 0, "");
  } else {
    amInfoMessage(kInfoIndexedRejected, keys, static_cast<int32_t>(rejected.size()), kProblemName);
  }
  if (rejectedOut != nullptr) {
    *rejectedOut = rejected;
    return static_cast<int32_t>(rejected.size());
  }
  return rejected.empty() ? 0 : DropLoaded(t, rejected, flags & kKsmToProblem);
}

// Sets the surrogate counter of the loaded table `nt` (its permanent part
// and journal) to `counter`.
namespace {

tKsStatus KeepCounter(tTab& nt, uint32_t counter) {
  tKsStatus st = nt.OpenFiles();
  if (st != kKsOk) return st;
  tDataHead data = nt.DataHead();
  data.Surrogate = counter;
  nt.UpDateDataHead(data);
  if ((st = amFlush(nt.File(kKindData))) != kKsOk) return st;
  nt.DiffState().Surrogate = counter;
  return nt.WriteLogHead();
}

}  // namespace

int32_t LoadKeepingCounter(tTab& nt, int32_t count, std::function<int32_t(char*)>& next,
                           int32_t loadFlags, uint32_t counter) {
  // The records keep their own surrogate values, none above `counter`; the
  // loader counts on from it and the counter is set back after.
  nt.DiffState().Surrogate = counter;
  tKsStatus st = nt.WriteLogHead();
  if (st != kKsOk) return st;
  const tAddFunc method = tAddFunc::FromFunctionPointer(
      [](void* fn, char* record) -> int32_t {
        return (*static_cast<std::function<int32_t(char*)>*>(fn))(record);
      },
      &next);
  const int32_t rejected = ksLoadRecords(HandleOf(nt.FirstHandle()), count, method, loadFlags);
  if (rejected < 0) return rejected;
  st = KeepCounter(nt, counter);
  return st != kKsOk ? st : rejected;
}
