#include "engine/results/extreme_search.h"

#include <cstring>

#include "engine/results/filter_rec_ds.h"
#include "engine/results/req_result.h"

int32_t SearchExtreme(tReqResult& set, const tDetail& key, bool minimum, const void* bound,
                      void* value) {
  const auto length = static_cast<size_t>(key.KeyLength);
  std::memset(value, 0, length);
  tFilterRecDS records(set);
  records.AddKey(key, (minimum ? kFrMinimum : kFrMaximum) | kFrOutKey | kFrOutRecNum | kFrOutMark);
  records.SetNoJournalLabel(true);
  const tFrKeyPart& part = records.Key(0);
  records.LabelSeek(bound);
  const int32_t sign = minimum ? -1 : 1;
  int32_t best = 0;
  for (records.StartScan(); records.Cur() != nullptr; records.GetNext()) {
    const auto* row = static_cast<const char*>(records.Cur());
    const char* v = row + part.KeyAt;
    // Past the bound, or no better than the best so far: skipped.
    const bool outside = bound != nullptr && sign * key.KeyCompare(v, bound) > 0;
    const bool worse = best != 0 && sign * key.KeyCompare(v, value) <= 0;
    if (!outside && !worse) {
      std::memcpy(value, v, length);
      best = RecNumToPos(row + part.NumAt);
    }
    // The index yields its values in the searched order: its first entry
    // ends the search.
    if (row[part.MarkAt] == 0) break;
  }
  return best;
}
