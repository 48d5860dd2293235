/*
 * Builds a new result from those rows of an existing one that a caller's filter accepts.
 * FilterRows reads the source in batches through a reader of its own, shows the filter the chosen
 * columns of each row, and collects accepted rows as bits for a one-table set or as source rows in
 * a variable array otherwise. The collected data becomes the new result's contents only after the
 * scan, so an exception midway leaves no partial result. The two API forms wrap this and hand
 * ownership of the result to the caller.
 */
#include "engine/results/record_filter.h"

#include <algorithm>
#include <vector>

#include "engine/api/api_call.h"
#include "engine/base/exceptions.h"
#include "engine/io/context_io.h"
#include "engine/io/io_manager.h"
#include "engine/results/reader.h"
#include "engine/results/req_result.h"
#include "engine/results/result_bits.h"
#include "engine/varray/varray.h"

namespace {
constexpr int32_t kBatchBytes = 65536;
}  // namespace

void FilterMethod(tFilterMethod::Thunk routine, void* object, tFilterMethod& method) {
  method = tFilterMethod::FromFunctionPointer(routine, object);
}

Owned<tReqResult> FilterRows(tReqResult& source, const tColNum* cols, int32_t high,
                             const tFilterMethod& filter) {
  const bool oneTable = source.Kind() == kResRecordSet;
  // The source's own part of each row, then the columns the filter sees.
  std::vector<tColNum> readCols{oneTable ? ColNum(kRecNumField, 0) : ColNum(kAddrField, -1)};
  readCols.insert(readCols.end(), cols, cols + high + 1);
  auto reader = MakeOwned<tRReader>(source, false);
  const tKsStatus st =
      reader->AddColNums(readCols.data(), static_cast<int32_t>(readCols.size()) - 1);
  if (st != kKsOk) throw EKSCException(st);
  reader->OpenCols();
  const int32_t rowLen = reader->RowLength();
  // Column 0 is the row's own part, so the values meant for the filter start at this offset in
  // each row.
  const int32_t ownLen = reader->Columns()[0].Length;

  auto out = MakeOwned<tReqResult>();
  out->CopyStruct(source);
  tBitBytes bits;
  Owned<tVArray> rows;
  if (oneTable) {
    bits.assign(static_cast<size_t>(source.BitSetLength()), 0);
  } else {
    tDataIOManager* manager = amIOManager();
    if (manager == nullptr) throw EKSCException(kKsNotInitialized);
    rows = tVArray::CreateVA(0, ownLen, *manager);
    rows->StartScan(kScanWrite, 0);
  }
  // Rows of 12 bytes give 65536 / 12 = 5461 rows a batch. The inner max prevents a division by
  // zero; the outer one keeps one row per batch when a row is longer than kBatchBytes.
  const int32_t batch = std::max(1, kBatchBytes / std::max(rowLen, 1));
  std::vector<char> buf(static_cast<size_t>(batch) * static_cast<size_t>(rowLen));
  bool stop = false;
  while (!stop) {
    const int32_t n = reader->ReadResults(buf.data(), batch);
    if (n == 0) break;
    for (int32_t i = 0; i < n; ++i) {
      const char* row = buf.data() + static_cast<ptrdiff_t>(i) * rowLen;
      const int32_t verdict = filter(row + ownLen);
      if (verdict < 0) {
        stop = true;
        break;
      }
      if (verdict == 0) continue;
      if (oneTable) {
        const int32_t number = RecNumToPos(row);
        // PutBit does not check its index, so a number beyond the set has to be stopped here.
        if (static_cast<size_t>(number / 8) >= bits.size()) throw EKSCException(kKsBadOperand);
        PutBit(bits, number, true);
      } else {
        rows->PutNext(row);
      }
    }
  }
  if (oneTable) {
    // SetBitSet also counts the bits, so the new result's record count needs no separate step.
    SetBitSet(*out, bits);
  } else {
    out->Assign(*rows);
  }
  return out;
}

tKsStatus ksFilterRecordsEx(tReqResult*& out, tReqResult* source, const tColNum* cols, int32_t high,
                            const tFilterMethod& filter) {
  out = nullptr;
  if (source == nullptr) return kKsBadOperand;
  return KsApiCall([&]() -> tKsStatus {
    // The release comes after FilterRows has succeeded; if it throws, out keeps the nullptr set
    // above.
    out = FilterRows(*source, cols, high, filter).release();
    return kKsOk;
  });
}

tKsStatus ksFilterRecords(tReqResult*& out, tReqResult* source, const int32_t* fields, int32_t high,
                          const tFilterMethod& filter) {
  std::vector<tColNum> cols;
  for (int32_t i = 0; i <= high; ++i) cols.push_back(ColNum(static_cast<int16_t>(fields[i]), 0));
  return ksFilterRecordsEx(out, source, cols.data(), high, filter);
}
