// Many new records appended to a table's journal as one unit, with the
// unique keys checked for the whole batch.
#include <string>
#include <vector>

#include "engine/api/api_call.h"
#include "engine/api/batch_parts.h"
#include "engine/results/req_result.h"
#include "engine/base/ks_types.h"
#include "engine/io/am_files.h"
#include "engine/tables/journal.h"
#include "engine/tables/rec_packer.h"
#include "engine/tables/table_status.h"
#include "platform/rtl/coding.h"
#include "platform/rtl/logging.h"

namespace {

// The journal may hold at most this many entries.
constexpr int32_t kMaxJournalEntries = 16777214;

int32_t AddRecords(tTab* t, int32_t count, const tAddFunc& method, int32_t flags) {
  // A table that may not take the batch is a wrong operand of this call.
  tKsStatus st = kKsOk;
  if (amWriteAllowed(*t, tChangeKind::kAdd) != kKsOk) return kKsBadOperand;
  tBatchMark mark(*t);
  if (!mark.Ok()) return kKsBadOperand;
  tJournalUpdate update(t);
  if (update.Status() != kKsOk) return update.Status();
  // The committed state at the start: stored values are looked up in it.
  tPhotoRef photo;
  if ((st = tTablePhoto::Make(*t, photo)) != kKsOk) return st;
  const int32_t rule = flags & kBatchRuleMask;
  tBatchUniques uniques(*t, count);
  const bool check = rule != kBatchNoUniqueCheck && !uniques.Empty();

  tDiffState& state = t->DiffState();
  const int32_t first = state.Total + 1;
  std::vector<int32_t> images;  // the image position of each new record
  std::string record(static_cast<size_t>(t->RecordLength()), '\0');
  while (count <= 0 || static_cast<int32_t>(images.size()) < count) {
    std::fill(record.begin(), record.end(), '\0');
    const int32_t number = state.Total + 1;
    PosToRecNum(record.data(), number);
    if (t->HasSurrogate()) EncodeFixed32(record.data() + t->SurrogatePos(), state.Surrogate);
    const int32_t answer = method(record.data());
    if (answer < 0) return BatchUserBreak(*t);
    if (answer == 0) break;
    if (kMaxJournalEntries - 1 - number < state.Changed + state.Deleted) return kKsJournalFull;
    images.push_back(amRecPosFromState(state));
    if ((st = amWriteChange(t, record.data(), tChangeKind::kAdd, nullptr)) != kKsOk) return st;
    if (check) uniques.Take(record.data());
  }

  const std::vector<int32_t> dropped =
      check ? uniques.Duplicates(photo, [](int32_t) { return true; })
            : std::vector<int32_t>();
  std::vector<std::string> problem;
  if (!dropped.empty()) {
    if (rule == kBatchRefuseDuplicates) return kKsDuplicateKey;
    for (const int32_t number : dropped) {
      if ((flags & kBatchToProblemTable) != 0) {
        problem.emplace_back();
        const int32_t image = images[static_cast<size_t>(number - first)];
        if ((st = ReadVersion(*t, image | kJournalHandle, problem.back())) != kKsOk) return st;
      }
      PosToRecNum(record.data(), number);
      if ((st = amWriteChange(t, record.data(), tChangeKind::kDelete, nullptr)) != kKsOk) {
        return st;
      }
    }
  }
  if ((st = update.Commit()) != kKsOk) return st;
  // The batch stands; a problem table that cannot be written loses only
  // the copies of what was dropped.
  if (!problem.empty() && (st = WriteProblemRecords(*t, problem)) != kKsOk) {
    LogMessage("Отвергнутые записи не записаны в таблицу проблем: " + t->FullTabName());
  }
  return static_cast<int32_t>(dropped.size());
}

}  // namespace

int32_t ksAddRecords(tKsTable handle, int32_t count, tAddFunc method, int32_t flags) {
  if (!method) return kKsBadOperand;
  return WithActiveTable(handle, [&](tTab* t) -> int32_t {
    return AddRecords(t, count, method, flags);
  });
}
