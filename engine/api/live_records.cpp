/*
 * Turns a result into whole records: Open sets up the reader and the row buffer and must succeed
 * before Next, which hands out rows and refills the buffer when it runs dry.
 */
#include "engine/api/live_records.h"

#include <algorithm>
#include <vector>

#include "engine/results/reader.h"

namespace {
// Records are read in pieces of about this size.
constexpr int32_t kReadPiece = 65536;
}  // namespace

tKsStatus tLiveRecords::Open() {
  std::vector<tColNum> cols{ColNum(kRecNumField, 0)};
  for (int32_t f = 1; f <= t_.Head().FieldCount(); ++f) {
    cols.push_back(ColNum(static_cast<int16_t>(f), 0));
  }
  const tKsStatus st =
      OpenResultReader(live_, cols.data(), static_cast<int32_t>(cols.size()) - 1, false);
  if (st != kKsOk) return st;
  if (live_.Reader()->RowLength() != t_.RecordLength()) return kKsBadOperand;
  // At least one row, even for a record longer than a piece; a length of 100 gives 655 rows.
  capacity_ = std::max(1, kReadPiece / t_.RecordLength());
  rows_.assign(static_cast<size_t>(capacity_) * static_cast<size_t>(t_.RecordLength()), '\0');
  return kKsOk;
}

const char* tLiveRecords::Next() {
  if (at_ == count_) {
    count_ = live_.Reader()->ReadResults(rows_.data(), capacity_);
    at_ = 0;
    if (count_ <= 0) return nullptr;
  }
  // Points into rows_, so the row holds only until a later call refills the buffer.
  return rows_.data() + static_cast<size_t>(at_++) * static_cast<size_t>(t_.RecordLength());
}
