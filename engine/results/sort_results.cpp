#include "engine/results/sort_results.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/api/api_call.h"
#include "engine/base/exceptions.h"
#include "engine/base/field_keys.h"
#include "engine/io/context_io.h"
#include "engine/io/io_manager.h"
#include "engine/results/compare_chain.h"
#include "engine/results/filter_rec_ds.h"
#include "engine/results/reader.h"
#include "engine/results/req_result.h"
#include "engine/results/sort_keys.h"
#include "engine/tables/table_files.h"
#include "engine/varray/varray.h"
#include "platform/rtl/coding.h"

namespace {

// A set of more than this many records, and more than a tenth of its
// table, sorted by one key, is walked in the key's index order instead of
// being sorted.
constexpr int32_t kIndexSortRecords = 300;
constexpr int32_t kIndexSortShare = 10;

struct tSortCol {
  tColNum Col;  // the field made positive
  bool Ascending;
};

bool OneTable(const tReqResult& r) { return r.Kind() == kResRecordSet || r.Kind() == kResList; }

// The columns as given, with the direction taken from the field's sign; a
// one-table set is cut after its first unique key, which orders it
// completely.
std::vector<tSortCol> EffectiveColumns(tReqResult& r, const tColNum* cols, int32_t high) {
  std::vector<tSortCol> out;
  for (int32_t i = 0; i <= high; ++i) {
    const int16_t field = ColField(cols[i]);
    const int16_t table = ColTable(cols[i]);
    const auto positive = static_cast<int16_t>(field < 0 ? -field : field);
    out.push_back({ColNum(positive, table), field >= 0});
    if (!OneTable(r) || table != 0 || positive <= 0) continue;
    const auto& elements = (*r.MainTable())->Head().Elements;
    if (positive > static_cast<int16_t>(elements.size())) continue;
    const uint8_t mode = elements[static_cast<size_t>(positive - 1)].IndexMode;
    if (mode == kIndexUnique || mode == kIndexSurrogate) break;
  }
  return out;
}

// The compare of a reader column: a table field's key compare, a value
// column's element compare, else the compare of the column's type.
tCmpMethod ColumnCompare(tReqResult& r, const tResCol& c) {
  if (c.Class == tColClass::kField) {
    return (*r.Tables()[static_cast<size_t>(c.Table)])->Detail(c.Element).KeyCompare;
  }
  if (c.Class == tColClass::kValue) return r.SrcElements()[static_cast<size_t>(c.Element)].Compare;
  tCmpMethod m;
  amBuildKeyRank(c.Type, static_cast<uint32_t>(c.Length), m);
  return m;
}

// A new result of the sorted kind with the source's elements (tables as
// record-handle elements) and snapshot, and no contents.
Owned<tReqResult> SortedShape(tReqResult& src) {
  auto out = MakeOwned<tReqResult>();
  switch (src.Kind()) {
    case kResRecordSet:
      out->SetFlags(kResList);
      break;
    case kResRows:
      out->SetFlags(kResRows | kResOrdered);
      break;
    default:
      out->SetFlags(src.Kind());
      break;
  }
  for (const tSrcElement& e : src.SrcElements()) {
    if (e.Table != nullptr) {
      out->AddTable(e.Table, false, e.Name);
    } else {
      out->AddSrcElement(e.Type, e.Length, e.Name);
    }
  }
  out->SetPhoto(src.Photo());
  return out;
}

tDataIOManager& IOManager() {
  tDataIOManager* manager = amIOManager();
  if (manager == nullptr) throw EKSCException(kKsNotInitialized);
  return *manager;
}

// The key of the one sort column when the set is sorted in its index's
// order, else nullptr.
const tDetail* IndexKey(tReqResult& src, const std::vector<tSortCol>& cols, bool user) {
  if (src.Kind() != kResRecordSet || user || cols.size() != 1) return nullptr;
  const int16_t field = ColField(cols[0].Col);
  const tTab& t = **src.MainTable();
  if (ColTable(cols[0].Col) != 0 || field <= 0 ||
      field > static_cast<int16_t>(t.Head().Elements.size())) {
    return nullptr;
  }
  const tDetail& key = t.Detail(field);
  if (t.Head().Elements[static_cast<size_t>(field - 1)].IndexMode == kIndexNone ||
      key.Kind == kDetailGroup) {
    return nullptr;
  }
  const int64_t count = src.RecCount();
  if (count <= kIndexSortRecords || count * kIndexSortShare <= src.PhotoTotal()) return nullptr;
  // An open associator without usable indexes leaves only the general path.
  if (t.File(kKindAssoc) != nullptr && (t.State() & kTabIndexed) == 0) return nullptr;
  return &key;
}

// The index path: the set's records in the key's order through the
// filtered-record stream (index entries merged with the journal's images);
// records of equal keys come in handle order, as the general path gives
// them.
void SortByIndex(tReqResult& src, const tDetail& key, bool ascending, tReqResult& out) {
  tFilterRecDS records(src);
  records.AddKey(key, (ascending ? kFrAscending : kFrDescending) | kFrOutKey | kFrOutHandle);
  records.SetFlags(kFrSeparate);
  records.LabelSeek(nullptr);
  const tFrKeyPart& part = records.Key(0);
  Owned<tVArray> handles = tVArray::CreateVA(0, kHandleSize, IOManager());
  handles->StartScan(kScanWrite, 0);
  std::vector<uint32_t> run;
  std::string runKey;
  auto flush = [&] {
    std::sort(run.begin(), run.end());
    char bytes[kHandleSize];
    for (const uint32_t h : run) {
      EncodeFixed32(bytes, h);
      handles->PutNext(bytes);
    }
    run.clear();
  };
  for (records.StartScan(); records.Cur() != nullptr; records.GetNext()) {
    const auto* row = static_cast<const char*>(records.Cur());
    const char* value = row + part.KeyAt;
    if (!run.empty() && key.KeyCompare(value, runKey.data()) != 0) flush();
    runKey.assign(value, static_cast<size_t>(key.KeyLength));
    run.push_back(DecodeFixed32(row + part.HandleAt));
  }
  flush();
  ArrayToResult(*handles, out);
}

// Sorts `rows` by `compare` in one pass (the runs of a sort as they are
// written would be sorted again).
void SortArray(tVArray& rows, const tCmpMethod& compare) {
  rows.SetCompare(compare);
  rows.Sort();
  rows.SetCompare(tCmpMethod());
}

// The one-table rows of `reader` (record handle, then the sort columns) as
// byte forms (the columns, then the handle big-endian) when every column has
// one, sorted with one byte compare; the handles in order into `out`. False
// when a column has no byte form.
bool SortByteForms(tReqResult& src, tRReader& reader, const std::vector<tSortCol>& cols,
                   tReqResult& out) {
  const std::vector<tResCol>& rc = reader.Columns();
  for (size_t i = 0; i < cols.size(); ++i) {
    if (!HasKeyBytes(rc[i + 1].Type, rc[i + 1].Length, ColumnCompare(src, rc[i + 1]))) {
      return false;
    }
  }
  const int32_t rowLen = reader.RowLength();
  // A short form (a date or a number and the handle) is padded with zero
  // bytes before its handle to the 8 bytes the sort compares as one number;
  // equal padding leaves the order as it is.
  const int32_t len = std::max<int32_t>(rowLen, 8);
  Owned<tVArray> forms = tVArray::CreateVA(0, len, IOManager());
  forms->StartScan(kScanWrite, 0);
  const int32_t batch = std::max(1, 65536 / rowLen);
  std::vector<char> buf(static_cast<size_t>(batch) * static_cast<size_t>(rowLen));
  std::vector<char> form(static_cast<size_t>(len), '\0');
  while (const int32_t n = reader.ReadResults(buf.data(), batch)) {
    for (int32_t r = 0; r < n; ++r) {
      const char* row = buf.data() + static_cast<ptrdiff_t>(r) * rowLen;
      char* at = form.data();
      for (size_t i = 0; i < cols.size(); ++i) {
        const tResCol& c = rc[i + 1];
        PutKeyBytes(c.Type, row + c.Offset, c.Length, cols[i].Ascending, at);
        at += c.Length;
      }
      PutKeyBytes(8, row, kHandleSize, true, form.data() + len - kHandleSize);
      forms->PutNext(form.data());
    }
  }
  tCmpMethod bytes;
  amBuildKeyRank(1, static_cast<uint32_t>(len), bytes);
  SortArray(*forms, bytes);
  Owned<tVArray> handles = tVArray::CreateVA(forms->Count(), kHandleSize, IOManager());
  handles->StartScan(kScanWrite, 0);
  forms->StartScan(kScanRead, 0);
  char handle[kHandleSize];
  while (const void* f = forms->GetNext()) {
    // Reversing the bytes again gives the handle back.
    PutKeyBytes(8, static_cast<const char*>(f) + len - kHandleSize, kHandleSize, true, handle);
    handles->PutNext(handle);
  }
  ArrayToResult(*handles, out);
  return true;
}

// The general path: every row read with its sort columns, sorted by the
// chain, and the address part of each row kept in order.
void SortRows(tReqResult& src, const std::vector<tSortCol>& cols, const tCmpMethod& user,
              tReqResult& out) {
  std::vector<tColNum> readCols{ColNum(kAddrField, -1)};
  for (const tSortCol& c : cols) readCols.push_back(c.Col);
  auto reader = MakeOwned<tRReader>(src, false);
  const tKsStatus st =
      reader->AddColNums(readCols.data(), static_cast<int32_t>(readCols.size()) - 1);
  if (st != kKsOk) throw EKSCException(st);
  reader->OpenCols();
  if (OneTable(src) && !user && reader->Columns()[0].Length == kHandleSize &&
      SortByteForms(src, *reader, cols, out)) {
    return;
  }
  const std::vector<tResCol>& rc = reader->Columns();
  const int32_t addrLen = rc[0].Length;
  tCompareChain chain;
  if (user) {
    chain.Add(addrLen, user, true);
  } else {
    for (size_t i = 0; i < cols.size(); ++i) {
      chain.Add(rc[i + 1].Offset, ColumnCompare(src, rc[i + 1]), cols[i].Ascending);
    }
  }
  if (src.Kind() == kResRecordSet) {
    chain.Add(0, HandleCompare(), true);
  } else {
    chain.AddSourceRow(src, 0);
  }
  Owned<tVArray> rows = ReadRowsToArray(*reader, tCmpMethod());
  SortArray(*rows, chain.Method());
  Owned<tVArray> addresses = tVArray::CreateVA(rows->Count(), addrLen, IOManager());
  addresses->StartScan(kScanWrite, 0);
  rows->StartScan(kScanRead, 0);
  while (const void* row = rows->GetNext()) addresses->PutNext(row);
  ArrayToResult(*addresses, out);
}

}  // namespace

tKsStatus ksSortResults(tReqResult*& out, tReqResult* result, const tColNum* cols, int32_t high) {
  return ksSortResultsByUser(out, result, cols, high, tCmpMethod());
}

tKsStatus ksSortResultsByUser(tReqResult*& out, tReqResult* result, const tColNum* cols,
                              int32_t high, const tCmpMethod& compare) {
  out = nullptr;
  return KsApiCall([&]() -> tKsStatus {
    tInfo_SortResults info;
    info.Result = result;
    for (int32_t i = 0; i <= high; ++i) info.Columns.push_back(static_cast<int32_t>(cols[i]));
    KsThreadContext()->UserInfo().EventNotify(kEvSortResults, &info);
    if (result == nullptr) return kKsBadOperand;
    const std::vector<tSortCol> effective = EffectiveColumns(*result, cols, high);
    Owned<tReqResult> sorted = SortedShape(*result);
    if (const tDetail* key = IndexKey(*result, effective, static_cast<bool>(compare))) {
      SortByIndex(*result, *key, effective[0].Ascending, *sorted);
    } else {
      SortRows(*result, effective, compare, *sorted);
    }
    out = sorted.release();
    return kKsOk;
  });
}
