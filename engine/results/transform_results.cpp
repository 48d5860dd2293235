// Records for two keys and the transformation of results.
#include "engine/results/transform_results.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "engine/api/api_call.h"
#include "engine/base/exceptions.h"
#include "engine/io/context_io.h"
#include "engine/io/io_manager.h"
#include "engine/results/filter_rec_ds.h"
#include "engine/results/photo_results.h"
#include "engine/results/reader.h"
#include "engine/results/req_result.h"
#include "engine/results/result_bits.h"
#include "engine/results/result_columns.h"
#include "engine/varray/varray.h"

namespace {

// Derives new results from an existing one in two ways: ksRecordsForTwoKeys merges two key-ordered
// streams of the same set, and ksTransformResult pulls the chosen columns through a tRReader in
// batches. The second picks its shape from the columns with ShapeOf, gets an empty result from
// NewShaped, and then fills either a bit set or an array of rows. Both clear out first, build in
// an Owned object and release it to out as the last step, so a failure midway leaves out null and
// frees the partial result.
constexpr int32_t kBatchBytes = 65536;

// Turns a null manager into an exception, so a caller can use the reference without a check.
tDataIOManager& IOManager() {
  tDataIOManager* manager = amIOManager();
  if (manager == nullptr) throw EKSCException(kKsNotInitialized);
  return *manager;
}

// A stream of the set's records in the order of `key`: value and number.
Owned<tFilterRecDS> KeyOrder(tReqResult& set, const tDetail& key) {
  auto records = MakeOwned<tFilterRecDS>(set);
  // kFrOutKey and kFrOutRecNum put both the value and the record number into each stream record;
  // the merge finds them at KeyAt and NumAt of Key(0).
  records->AddKey(key, kFrAscending | kFrOutKey | kFrOutRecNum);
  records->SetFlags(kFrSeparate);
  records->LabelSeek(nullptr);
  records->StartScan();
  return records;
}

// The shape a transformation gives: its kind and the table of a set or a
// list.
struct tShape {
  int32_t Kind = kResValues;
  // An index into the source's Tables(); -1 for rows and values, which have no single table.
  int16_t Table = -1;
};

// The single-column cases are tested first, so one handle column gives a list and kResRows needs
// at least two columns. A handle column with a negative table number matches neither test and
// makes the whole result plain values.
tShape ShapeOf(const tColNum* cols, int32_t high) {
  if (high == 0 && ColField(cols[0]) == kRecNumField) return {kResRecordSet, ColTable(cols[0])};
  if (high == 0 && ColField(cols[0]) == kAddrField && ColTable(cols[0]) >= 0) {
    return {kResList, ColTable(cols[0])};
  }
  const bool handles = std::all_of(cols, cols + high + 1, [](tColNum c) {
    return ColField(c) == kAddrField && ColTable(c) >= 0;
  });
  return {handles ? kResRows : kResValues, -1};
}

// A new empty result of the shape: a set or list of a table keeps the
// source's snapshot when it is the source's own table.
Owned<tReqResult> NewShaped(tReqResult& src, const tShape& shape, const tColNum* cols,
                            int32_t high) {
  if (shape.Kind == kResRecordSet || shape.Kind == kResList) {
    // The table number is used as an index unchecked here, so the columns must have passed
    // AddColNums before this is called.
    const tTabHandle table = src.Tables()[static_cast<size_t>(shape.Table)];
    Owned<tReqResult> set =
        EmptyRecordSet(table, table == src.MainTable() ? src.Photo() : tPhotoRef());
    if (shape.Kind == kResRecordSet) return set;
    auto list = MakeOwned<tReqResult>();
    list->SetKind(kResList);
    list->AddTable(table, false, TableElementName(src, shape.Table));
    // The list borrows the snapshot of the set built above, so both shapes follow the same
    // snapshot rule.
    list->SetPhoto(set->Photo());
    return list;
  }
  auto out = MakeOwned<tReqResult>();
  out->SetFlags(shape.Kind);
  for (int32_t i = 0; i <= high; ++i) {
    if (shape.Kind == kResRows) {
      // Table i of the result belongs to column i, so a table chosen by two columns is added
      // twice.
      const int16_t t = ColTable(cols[i]);
      out->AddTable(src.Tables()[static_cast<size_t>(t)], false, TableElementName(src, t));
      continue;
    }
    tColDetail d;
    src.ColDetail(cols[i], d);
    out->AddSrcElement(d.Type, d.Length, ColumnName(src, cols[i]));
  }
  out->SetPhoto(src.Photo());
  return out;
}

}  // namespace

tKsStatus ksRecordsForTwoKeys(tReqResult*& out, tReqResult* result, int16_t keyA, int16_t keyB) {
  out = nullptr;
  return KsApiCall([&]() -> tKsStatus {
    if (result == nullptr) return kKsBadOperand;
    if (result->Kind() != kResRecordSet) return kKsBadOperandKind;
    // This is decided before the key range is checked, so equal keys or an empty set give a copy
    // whatever the key numbers are.
    if (keyA == keyB || result->RecCount() == 0) {
      auto copy = MakeOwned<tReqResult>();
      const tKsStatus st = copy->Copy(*result);
      if (st == kKsOk) out = copy.release();
      return st;
    }
    tTab* table = nullptr;
    const tKsStatus st = amTestTableHandle(result->MainTable(), 0, table);
    if (st != kKsOk) return st;
    const auto count = static_cast<int16_t>(table->Head().Elements.size());
    if (keyA < 1 || keyA > count || keyB < 1 || keyB > count) return kKsBadOperand;
    const tDetail& a = table->Detail(keyA);
    const tDetail& b = table->Detail(keyB);
    // Both values go through a's KeyCompare below, which only makes sense when type and length
    // agree.
    if (a.Type != b.Type || a.KeyLength != b.KeyLength) return kKsBadOperand;
    // a and b are references into table. The guard is declared before the streams, so it is
    // destroyed after them and covers the whole merge.
    tPinGuard pin(table);
    Owned<tFilterRecDS> byA = KeyOrder(*result, a);
    Owned<tFilterRecDS> byB = KeyOrder(*result, b);
    const tFrKeyPart& partA = byA->Key(0);
    const tFrKeyPart& partB = byB->Key(0);
    tBitBytes bits(static_cast<size_t>(result->BitSetLength()), 0);
    while (byA->Cur() != nullptr && byB->Cur() != nullptr) {
      const auto* rowA = static_cast<const char*>(byA->Cur());
      const auto* rowB = static_cast<const char*>(byB->Cur());
      // A tie marks the record of key A and advances both streams. With A values 5, 5, 7 and B
      // values 5, 7 the first 5 and the 7 are marked, and the second 5 is passed over; a second 5
      // in B would mark it too.
      const int c = a.KeyCompare(rowA + partA.KeyAt, rowB + partB.KeyAt);
      if (c == 0) PutBit(bits, RecNumToPos(rowA + partA.NumAt), true);
      if (c <= 0) byA->GetNext();
      if (c >= 0) byB->GetNext();
    }
    auto made = MakeOwned<tReqResult>();
    made->CopyStruct(*result);
    SetBitSet(*made, bits);
    out = made.release();
    return kKsOk;
  });
}

tKsStatus ksTransformResult(tReqResult* result, const tColNum* cols, int32_t high,
                            tReqResult*& out) {
  out = nullptr;
  return KsApiCall([&]() -> tKsStatus {
    // The loop over i <= high in NewShaped could not end at INT32_MAX, hence the upper limit.
    if (result == nullptr || cols == nullptr || high < 0 || high >= INT32_MAX) {
      return kKsBadOperand;
    }
    auto reader = MakeOwned<tRReader>(*result, false);
    const tKsStatus st = reader->AddColNums(cols, high);
    if (st != kKsOk) return st;
    reader->OpenCols();
    const tShape shape = ShapeOf(cols, high);
    Owned<tReqResult> made = NewShaped(*result, shape, cols, high);
    const int32_t rowLength = reader->RowLength();
    // At least one row per batch, even when a row exceeds the batch size: rows of 100 bytes are
    // read 655 at a time, rows of 100,000 bytes singly.
    const int32_t batch = std::max(1, kBatchBytes / rowLength);
    std::vector<char> buf(static_cast<size_t>(batch) * static_cast<size_t>(rowLength));
    if (shape.Kind == kResRecordSet) {
      // Source order is lost here, and a record met in several rows sets the same bit again, so it
      // appears once.
      tBitBytes bits(static_cast<size_t>(made->BitSetLength()), 0);
      while (const int32_t n = reader->ReadResults(buf.data(), batch)) {
        for (int32_t i = 0; i < n; ++i) {
          const int32_t number = RecNumToPos(buf.data() + static_cast<ptrdiff_t>(i) * rowLength);
          // A row without a record of the table (0) adds none.
          if (number > 0 && number < made->BitSetLength() * 8) PutBit(bits, number, true);
        }
      }
      SetBitSet(*made, bits);
    } else {
      // Unlike the set above, rows keep the order and the duplicates of the source.
      Owned<tVArray> rows = tVArray::CreateVA(0, rowLength, IOManager());
      rows->StartScan(kScanWrite, 0);
      while (const int32_t n = reader->ReadResults(buf.data(), batch)) {
        for (int32_t i = 0; i < n; ++i)
          rows->PutNext(buf.data() + static_cast<ptrdiff_t>(i) * rowLength);
      }
      made->Assign(*rows);
    }
    out = made.release();
    return kKsOk;
  });
}
