// Grouping, aggregates and distinct results over one grouping object.
#include "engine/results/group_results.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "engine/api/api_call.h"
#include "engine/base/exceptions.h"
#include "engine/base/field_keys.h"
#include "engine/io/context_io.h"
#include "engine/io/io_manager.h"
#include "engine/io/os_code.h"
#include "engine/results/compare_chain.h"
#include "engine/results/extreme_search.h"
#include "engine/results/filter_rec_ds.h"
#include "engine/results/reader.h"
#include "engine/results/req_result.h"
#include "engine/results/result_bits.h"
#include "engine/results/result_columns.h"
#include "engine/results/sort_keys.h"
#include "engine/tables/table_files.h"
#include "engine/varray/varray.h"
#include "platform/rtl/coding.h"

namespace {

// A one-table set of more than this many records, and more than a tenth of
// its table, grouped on one indexed field is walked in the index's order.
constexpr int32_t kIndexGroupRecords = 1000;
constexpr int32_t kIndexGroupShare = 10;
constexpr int32_t kBatchBytes = 65536;
constexpr int16_t kIntType = 7;
constexpr int16_t kDoubleType = 11;

// Throws instead of returning null, so callers can use the manager without a check of their own.
tDataIOManager& IOManager() {
  tDataIOManager* manager = amIOManager();
  if (manager == nullptr) throw EKSCException(kKsNotInitialized);
  return *manager;
}

bool IsFloatType(int16_t type) { return type >= 9 && type <= 11; }
bool IsNumberType(int16_t type) { return type >= 2 && type <= 11; }

// A stored integer widened to int64 by its field type.
int64_t IntValue(int16_t type, const char* p) {
  switch (type) {
    case 2:
      return static_cast<uint8_t>(*p);
    case 3:
      return static_cast<int16_t>(DecodeFixed16(p));
    case 4:
    case 5:
      return DecodeFixed16(p);
    case 6:
      return DecodeFixed24(p);
    case 7:
      return static_cast<int32_t>(DecodeFixed32(p));
    default:
      return DecodeFixed32(p);
  }
}

double FloatValue(int16_t type, const char* p) {
  if (type == 9) return std::bit_cast<float>(DecodeFixed32(p));
  return std::bit_cast<double>(DecodeFixed64(p));
}

// Drops the direction sign and keeps the table, so that field 3 and field -3 compare equal when
// columns are looked up or checked for duplicates.
tColNum Positive(tColNum c) {
  const int16_t field = ColField(c);
  return ColNum(static_cast<int16_t>(field < 0 ? -field : field), ColTable(c));
}

// A negative verdict abandons the whole run through an exception. Zero and positive verdicts
// return, and the caller decides what they mean.
void CheckFilter(int32_t verdict) {
  if (verdict < 0) throw EDBUserBreak(OsCodeText(kOsCodeUserBreak));
}

// One aggregate of a group.
struct tAggItem {
  // Func, Column, ValueType and Compare are set by Prepare. The offsets, lengths and the result
  // type are filled in by MakeOutputs, once the reader has laid out its row.
  int32_t Func = kFnNone;
  int32_t Column = 0;  // the reader column of its value
  int32_t ValueAt = 0;
  int32_t ValueLen = 0;
  int16_t ValueType = 0;
  tCmpMethod Compare;
  int32_t ResultAt = 0;  // in the group row
  int32_t ResultLen = 0;
  int16_t ResultType = 0;
  // Running sums.
  int64_t IntSum = 0;
  // The value type decides which of the two sums a group uses; StartGroup resets both.
  double FloatSum = 0;
};

// A grouping: the reader columns, the aggregates, the group row and the
// collectors of records and group rows.
class tGrpObj : public TObject {
  KALO_CLASS(tGrpObj, TObject)
 public:
  // Keeps a reference, so the source result must outlive this object.
  explicit tGrpObj(tReqResult& src) : src_(src) {}

  // Must succeed before Run: it settles the list of reader columns that the later steps index by
  // position. Bad columns and functions are reported here, before a row is read.
  tKsStatus Prepare(const tColNum* groupCols, int32_t groupHigh, const tFuncNum* funcs,
                    int32_t funcHigh);
  void SetSortCompare(const tCmpMethod& compare) { sortCompare_ = compare; }
  // Decides where a group ends in place of the group columns.
  void SetDiffCompare(const tCmpMethod& compare) { diffCompare_ = compare; }
  void SetFilters(const tGroupFilter& records, const tGroupFilter& groups) {
    recordFilter_ = records;
    groupFilter_ = groups;
  }
  void SetFirstOnly(bool value) { firstOnly_ = value; }
  // Makes the outputs asked for and walks the rows.
  void Run(bool deliverRecords, bool deliverGroups);

  Owned<tReqResult> TakeRecords() { return std::move(records_); }
  Owned<tReqResult> TakeGroups() { return std::move(groups_); }
  const std::vector<char>& GroupRow() const { return groupRow_; }

 private:
  int32_t ReaderColumn(tColNum c);
  // The key that an index walk follows, or nullptr for the general path.
  const tDetail* IndexKey() const;
  void ReadAndWalk(tRReader& reader);
  // Sorts and walks the rows of a one-table set as byte forms of the sort
  // columns and the record number ahead of each row; false when a sort
  // column has no byte form.
  bool WalkByteForms(tRReader& reader);
  void WalkIndex(const tDetail& key);
  // Without group columns and with counts and extremes only: the one
  // group's extremes through the index's ends, no record read.
  bool TakeExtremes(const tDetail& key);
  void Walk(const char* row);
  void StartGroup(const char* row);
  void AddRow(const char* row);
  void EndGroup();
  void MakeOutputs(bool deliverRecords, bool deliverGroups);
  bool SameGroup(const char* row) const;

  tReqResult& src_;
  bool oneTable_ = false;
  // The order is fixed: group columns first, then further function columns, then the record's own
  // part as the last entry. cols_ and colCompare_ run parallel to it.
  std::vector<tColNum> readCols_;
  std::vector<bool> ascending_;  // per group column
  int32_t groupColumns_ = 0;
  // Holds the group columns in their given order, followed by columns of distinct counts that are
  // not group columns.
  std::vector<int32_t> sortColumns_;  // reader columns
  std::vector<tAggItem> items_;
  std::vector<tCmpMethod> colCompare_;  // per reader column
  std::vector<tResCol> cols_;
  int32_t ownAt_ = 0;  // the record's own part in the reader row
  int32_t ownLen_ = 0;
  int32_t rowLen_ = 0;
  std::vector<char> groupRow_;
  // Rows are compared with this first row, not with their direct predecessor, to find the end of a
  // group.
  std::vector<char> current_;   // the current group's first reader row
  // Stays empty unless some function counts distinct values.
  std::vector<char> previous_;  // the row before, for counts of distinct values
  bool distinct_ = false;
  std::vector<int32_t> groupAt_;  // per group column: its value in the group row
  int32_t rowsInGroup_ = 0;
  bool inGroup_ = false;
  tCmpMethod sortCompare_;
  tCmpMethod diffCompare_;
  tGroupFilter recordFilter_;
  tGroupFilter groupFilter_;
  bool firstOnly_ = false;
  // Set when the caller wants records. Without it neither pending_ nor the record outputs are
  // touched.
  bool collect_ = false;
  // Records of the current group (record numbers or source rows), and the
  // records of the accepted groups.
  std::vector<char> pending_;
  // Used for a one-table source, with one bit per record position; other sources collect their
  // rows in recordRows_.
  tBitBytes bits_;
  Owned<tVArray> recordRows_;
  Owned<tVArray> groupRows_;
  Owned<tReqResult> records_;
  Owned<tReqResult> groups_;
  std::vector<tColDetail> groupDetails_;
  std::vector<std::string> groupNames_;
};

// Finds the column or appends it, so a column that is both grouped and aggregated is read once and
// both uses share one index. New columns may be added only until Prepare appends the record's own
// part.
int32_t tGrpObj::ReaderColumn(tColNum c) {
  const auto at = std::find(readCols_.begin(), readCols_.end(), c);
  if (at != readCols_.end()) return static_cast<int32_t>(at - readCols_.begin());
  readCols_.push_back(c);
  return static_cast<int32_t>(readCols_.size()) - 1;
}

tKsStatus tGrpObj::Prepare(const tColNum* groupCols, int32_t groupHigh, const tFuncNum* funcs,
                           int32_t funcHigh) {
  oneTable_ = src_.Kind() == kResRecordSet;
  // The high bounds are inclusive, so -1 stands for no columns and the loop is skipped.
  for (int32_t i = 0; i <= groupHigh; ++i) {
    const tColNum c = Positive(groupCols[i]);
    tColDetail d;
    if (!src_.ColDetail(c, d)) return kKsBadOperand;
    // A column given twice groups once.
    if (std::find(readCols_.begin(), readCols_.end(), c) != readCols_.end()) continue;
    // The three lists beside readCols_ grow together, so index i means the same group column in
    // each of them. With columns 3 and -3 given, the first one wins and the order is ascending.
    readCols_.push_back(c);
    ascending_.push_back(ColField(groupCols[i]) >= 0);
    groupDetails_.push_back(d);
    groupNames_.push_back(ColumnName(src_, c));
  }
  // Taken before the functions add their columns: from here on, a reader index below groupColumns_
  // is a group column.
  groupColumns_ = static_cast<int32_t>(readCols_.size());
  for (int32_t i = 0; i < groupColumns_; ++i) sortColumns_.push_back(i);
  for (int32_t i = 0; i <= funcHigh; ++i) {
    const tFuncNum& f = funcs[i];
    if (f.Func == kFnNone) continue;
    if (f.Func < kFnNone || f.Func > kFnLast) return kKsBadGroupFunction;
    tAggItem item;
    item.Func = f.Func;
    if (f.Func == kFnCount) {
      // A plain count reads no value; the -1 tells MakeOutputs that there is no reader column to
      // take an offset from.
      item.Column = -1;
    } else {
      const tColNum c = Positive(f.Col);
      tColDetail d;
      if (!src_.ColDetail(c, d)) return kKsBadOperand;
      if ((f.Func == kFnSum || f.Func == kFnAverage) && !IsNumberType(d.Type)) {
        return kKsBadGroupFunction;
      }
      item.Column = ReaderColumn(c);
      item.ValueType = d.Type;
      item.Compare = d.Compare;
      distinct_ = distinct_ || f.Func == kFnCountDistinct;
      // The distinct count compares neighbouring rows, so its column has to take part in the sort.
      // A group column is in the sort list already and is not added twice.
      if (f.Func == kFnCountDistinct &&
          std::find(sortColumns_.begin(), sortColumns_.end(), item.Column) == sortColumns_.end()) {
        sortColumns_.push_back(item.Column);
      }
    }
    items_.push_back(item);
  }
  // The record's own part closes the row: its number, or the source row.
  readCols_.push_back(oneTable_ ? ColNum(kRecNumField, 0) : ColNum(kAddrField, -1));
  return kKsOk;
}

const tDetail* tGrpObj::IndexKey() const {
  // An index walk yields rows in key order with a single value, which cannot honour a caller's
  // compare or a second group column.
  if (!oneTable_ || sortCompare_ || diffCompare_ || groupColumns_ > 1) return nullptr;
  const int64_t count = src_.RecCount();
  // The count is widened to 64 bits before the multiplication. With 5000 records, a table total of
  // 60000 fails the test (50000 <= 60000), while a total of 40000 passes it.
  if (count <= kIndexGroupRecords || count * kIndexGroupShare <= src_.PhotoTotal()) {
    return nullptr;
  }
  // Every value read is one field of the table: the group column and the
  // function columns are the same column.
  if (readCols_.size() != 2) return nullptr;
  // WalkIndex scans the key in ascending order, so a descending group order needs the sorting
  // path.
  if (groupColumns_ == 1 && !ascending_[0]) return nullptr;
  for (const tAggItem& item : items_) {
    // Without a group column the first and last values are those of the
    // result's order, not of the key's.
    if (groupColumns_ == 0 && (item.Func == kFnFirst || item.Func == kFnLast)) return nullptr;
  }
  const int16_t field = ColField(readCols_[0]);
  const tTab& t = **src_.MainTable();
  // Rules out columns that are not plain fields of table 0 before the number is used as an index;
  // fields count from 1, Elements from 0.
  if (ColTable(readCols_[0]) != 0 || field <= 0 ||
      field > static_cast<int16_t>(t.Head().Elements.size())) {
    return nullptr;
  }
  const tDetail& key = t.Detail(field);
  if (t.Head().Elements[static_cast<size_t>(field - 1)].IndexMode == kIndexNone ||
      key.Kind != kDetailField) {
    return nullptr;
  }
  // When the table has an associated file of this kind, its state must also say that it is
  // indexed.
  if (t.File(kKindAssoc) != nullptr && (t.State() & kTabIndexed) == 0) return nullptr;
  return &key;
}

// Needs cols_ to be filled. Offsets in the group row are worked out even when no group result is
// wanted, because the group filter and ksCalcKeyValues read that row as well.
void tGrpObj::MakeOutputs(bool deliverRecords, bool deliverGroups) {
  // The group row: group values, then each function's result.
  if (deliverGroups) {
    groups_ = MakeOwned<tReqResult>();
    groups_->SetFlags(kResValues);
  }
  int32_t at = 0;
  for (size_t i = 0; i < groupDetails_.size(); ++i) {
    const tColDetail& d = groupDetails_[i];
    if (groups_ != nullptr) groups_->AddSrcElement(d.Type, d.Length, groupNames_[i]);
    groupAt_.push_back(at);
    // Group column i is reader column i, so its length is found directly. A 4-byte group column
    // with a count and an average gives offsets 0, 4 and 8 and a row of 16 bytes.
    at += cols_[i].Length;
  }
  for (tAggItem& item : items_) {
    if (item.Column >= 0) {
      const tResCol& c = cols_[static_cast<size_t>(item.Column)];
      item.ValueAt = c.Offset;
      item.ValueLen = c.Length;
    }
    switch (item.Func) {
      case kFnCount:
      case kFnCountDistinct:
        item.ResultType = kIntType;
        item.ResultLen = 4;
        break;
      case kFnSum:
        item.ResultType = IsFloatType(item.ValueType) ? kDoubleType : kIntType;
        item.ResultLen = IsFloatType(item.ValueType) ? 8 : 4;
        break;
      case kFnAverage:
        item.ResultType = kDoubleType;
        item.ResultLen = 8;
        break;
      // First, last, minimum and maximum return one of the column's own values, so they keep its
      // type and length.
      default:
        item.ResultType = item.ValueType;
        item.ResultLen = item.ValueLen;
        break;
    }
    item.ResultAt = at;
    at += item.ResultLen;
    if (groups_ != nullptr) groups_->AddSrcElement(item.ResultType, item.ResultLen, "");
  }
  groupRow_.assign(static_cast<size_t>(at), '\0');
  if (groups_ != nullptr) {
    // The row is empty when there are neither group columns nor functions; the array still gets an
    // item length of at least 1.
    groupRows_ = tVArray::CreateVA(0, std::max(at, 1), IOManager());
    groupRows_->StartScan(kScanWrite, 0);
  }
  if (deliverRecords) {
    records_ = MakeOwned<tReqResult>();
    records_->CopyStruct(src_);
    collect_ = true;
    if (oneTable_) {
      // Starts with all bits clear; EndGroup sets the bits of the records it accepts.
      bits_.assign(static_cast<size_t>(src_.BitSetLength()), 0);
    } else {
      recordRows_ = tVArray::CreateVA(0, ownLen_, IOManager());
      recordRows_->StartScan(kScanWrite, 0);
    }
  }
}

// The order matters: the reader must have its columns opened before their offsets are known, and
// MakeOutputs and the row buffers depend on those offsets.
void tGrpObj::Run(bool deliverRecords, bool deliverGroups) {
  auto reader = MakeOwned<tRReader>(src_, false);
  const tKsStatus st =
      reader->AddColNums(readCols_.data(), static_cast<int32_t>(readCols_.size()) - 1);
  if (st != kKsOk) throw EKSCException(st);
  reader->OpenCols();
  cols_ = reader->Columns();
  rowLen_ = reader->RowLength();
  ownAt_ = cols_.back().Offset;
  ownLen_ = cols_.back().Length;
  for (const tColNum c : readCols_) {
    tColDetail d;
    src_.ColDetail(c, d);
    colCompare_.push_back(d.Compare);
  }
  MakeOutputs(deliverRecords, deliverGroups);
  current_.assign(static_cast<size_t>(rowLen_), '\0');
  previous_.assign(distinct_ ? current_.size() : 0, '\0');
  // An empty source skips the walk, so no group is started and the filters are not called.
  // Requested outputs are still made, without rows.
  if (src_.RecCount() > 0) {
    if (const tDetail* key = IndexKey()) {
      // TakeExtremes leaves its group open on success and does nothing when it returns false, so
      // the index walk can follow.
      if (!TakeExtremes(*key)) WalkIndex(*key);
    } else {
      ReadAndWalk(*reader);
    }
  }
  // Walk closes a group when the next one begins, which leaves the last group to be closed here.
  // Without this step its results and records would be lost.
  if (inGroup_) EndGroup();
  if (records_ != nullptr) {
    if (oneTable_) {
      SetBitSet(*records_, bits_);
    } else {
      records_->Assign(*recordRows_);
    }
  }
  if (groups_ != nullptr) groups_->Assign(*groupRows_);
}

void tGrpObj::ReadAndWalk(tRReader& reader) {
  // With nothing to sort by, rows go straight from the reader to Walk in batches and are not
  // stored. A caller's diffCompare can still split them into several groups.
  if (sortColumns_.empty() && !sortCompare_) {
    // A row of 100 bytes gives 655 rows per batch; a row longer than the batch size still gives 1.
    const int32_t batch = std::max(1, kBatchBytes / rowLen_);
    std::vector<char> buf(static_cast<size_t>(batch) * static_cast<size_t>(rowLen_));
    while (const int32_t n = reader.ReadResults(buf.data(), batch)) {
      for (int32_t i = 0; i < n; ++i) Walk(buf.data() + static_cast<ptrdiff_t>(i) * rowLen_);
    }
    return;
  }
  // When this returns false it has not read a row yet, so the slower path below starts with the
  // reader at its first row.
  if (WalkByteForms(reader)) return;
  tCompareChain chain;
  if (sortCompare_) {
    // Offset 0 hands the caller's compare the whole reader row instead of one column.
    chain.Add(0, sortCompare_, true);
  } else {
    for (const int32_t c : sortColumns_) {
      // Columns past the group columns are there for distinct counts and have no direction of
      // their own, so they sort ascending.
      const bool ascending = c < groupColumns_ ? ascending_[static_cast<size_t>(c)] : true;
      chain.Add(cols_[static_cast<size_t>(c)].Offset, colCompare_[static_cast<size_t>(c)],
                ascending);
    }
  }
  // Rows that tie keep the order of their records.
  if (oneTable_) {
    tCmpMethod numbers;
    amBuildKeyRank(kRecNumType, kRecNumLength, numbers);
    chain.Add(ownAt_, numbers, true);
  } else {
    chain.AddSourceRow(src_, ownAt_);
  }
  Owned<tVArray> rows = ReadRowsToArray(reader, tCmpMethod());
  rows->SetCompare(chain.Method());
  rows->Sort();
  rows->SetCompare(tCmpMethod());
  rows->StartScan(kScanRead, 0);
  while (const void* row = rows->GetNext()) Walk(static_cast<const char*>(row));
}

bool tGrpObj::WalkByteForms(tRReader& reader) {
  // A caller's compare sees reader rows, not their byte forms.
  if (sortCompare_ || diffCompare_ || !oneTable_) return false;
  // The record number is part of the compared prefix, so rows with equal sort values keep the
  // order of their record numbers.
  int32_t prefix = kRecNumLength;
  for (const int32_t c : sortColumns_) {
    const tResCol& col = cols_[static_cast<size_t>(c)];
    // Every sort column is checked before any row is read or written; one column without a byte
    // form sends the whole job back to ReadAndWalk.
    if (!HasKeyBytes(col.Type, col.Length, colCompare_[static_cast<size_t>(c)])) return false;
    prefix += col.Length;
  }
  // An item is the compared prefix followed by the untouched reader row. Walk gets a pointer past
  // the prefix and sees the same layout as on the other paths.
  const int32_t itemLength = prefix + rowLen_;
  Owned<tVArray> forms = tVArray::CreateVA(0, itemLength, IOManager());
  forms->StartScan(kScanWrite, 0);
  const int32_t batch = std::max(1, kBatchBytes / rowLen_);
  std::vector<char> buf(static_cast<size_t>(batch) * static_cast<size_t>(rowLen_));
  std::vector<char> form(static_cast<size_t>(itemLength));
  while (const int32_t n = reader.ReadResults(buf.data(), batch)) {
    for (int32_t r = 0; r < n; ++r) {
      const char* row = buf.data() + static_cast<ptrdiff_t>(r) * rowLen_;
      char* at = form.data();
      for (const int32_t c : sortColumns_) {
        const tResCol& col = cols_[static_cast<size_t>(c)];
        const bool ascending = c < groupColumns_ ? ascending_[static_cast<size_t>(c)] : true;
        // The direction goes into the bytes themselves, so ascending and descending columns can
        // share one compare.
        PutKeyBytes(col.Type, row + col.Offset, col.Length, ascending, at);
        at += col.Length;
      }
      PutKeyBytes(kRecNumType, row + ownAt_, kRecNumLength, true, at);
      std::memcpy(form.data() + prefix, row, static_cast<size_t>(rowLen_));
      forms->PutNext(form.data());
    }
  }
  tCmpMethod bytes;
  // One compare over the first `prefix` bytes covers all sort columns and the record number, in
  // place of a chain of compares per column.
  amBuildKeyRank(1, static_cast<uint32_t>(prefix), bytes);
  forms->SetCompare(bytes);
  forms->Sort();
  forms->SetCompare(tCmpMethod());
  forms->StartScan(kScanRead, 0);
  while (const void* f = forms->GetNext()) Walk(static_cast<const char*>(f) + prefix);
  return true;
}

bool tGrpObj::TakeExtremes(const tDetail& key) {
  // Collecting records needs each record visited, which this shortcut avoids.
  if (groupColumns_ != 0 || collect_) return false;
  for (const tAggItem& item : items_) {
    if (item.Func != kFnCount && item.Func != kFnMaximum && item.Func != kFnMinimum) return false;
  }
  std::fill(groupRow_.begin(), groupRow_.end(), '\0');
  for (const tAggItem& item : items_) {
    // A count needs no search: EndGroup writes it from rowsInGroup_.
    if (item.Func == kFnCount) continue;
    SearchExtreme(src_, key, item.Func == kFnMinimum, nullptr, groupRow_.data() + item.ResultAt);
  }
  // Sets the state that StartGroup and AddRow would have left, so that EndGroup in Run writes the
  // counts and applies the filters as for a walked group.
  rowsInGroup_ = src_.RecCount();
  inGroup_ = true;
  return true;
}

// Rebuilds reader rows from index items, so Walk needs no special case. IndexKey has made sure
// that the row consists of one value and the record number, the two parts copied below.
void tGrpObj::WalkIndex(const tDetail& key) {
  tFilterRecDS records(src_);
  // Asks the scan to put both the key value and the record number into its items; KeyAt and NumAt
  // tell where they are.
  records.AddKey(key, kFrAscending | kFrOutKey | kFrOutRecNum);
  records.SetFlags(kFrSeparate);
  records.LabelSeek(nullptr);
  const tFrKeyPart& part = records.Key(0);
  const tResCol& value = cols_[0];
  std::vector<char> row(static_cast<size_t>(rowLen_));
  for (records.StartScan(); records.Cur() != nullptr; records.GetNext()) {
    const auto* item = static_cast<const char*>(records.Cur());
    std::memcpy(row.data() + value.Offset, item + part.KeyAt, static_cast<size_t>(value.Length));
    std::memcpy(row.data() + ownAt_, item + part.NumAt, kRecNumLength);
    Walk(row.data());
  }
}

bool tGrpObj::SameGroup(const char* row) const {
  if (diffCompare_) return diffCompare_(row, current_.data()) == 0;
  // Without group columns the loop does not run and every row matches, which makes the whole
  // result one group.
  for (int32_t c = 0; c < groupColumns_; ++c) {
    const int32_t at = cols_[static_cast<size_t>(c)].Offset;
    if (colCompare_[static_cast<size_t>(c)](row + at, current_.data() + at) != 0) return false;
  }
  return true;
}

// Expects rows of a group to arrive together: a value that comes back after another one starts a
// second group.
void tGrpObj::Walk(const char* row) {
  if (!inGroup_ || !SameGroup(row)) {
    if (inGroup_) EndGroup();
    StartGroup(row);
  }
  AddRow(row);
}

// Prepares the state from the group's first row but does not count it. Walk passes the same row to
// AddRow next, so the sums start at 0 and not at the first value.
void tGrpObj::StartGroup(const char* row) {
  inGroup_ = true;
  std::memcpy(current_.data(), row, current_.size());
  std::fill(groupRow_.begin(), groupRow_.end(), '\0');
  for (int32_t c = 0; c < groupColumns_; ++c) {
    const tResCol& col = cols_[static_cast<size_t>(c)];
    std::memcpy(groupRow_.data() + groupAt_[static_cast<size_t>(c)], row + col.Offset,
                static_cast<size_t>(col.Length));
  }
  rowsInGroup_ = 0;
  for (tAggItem& item : items_) {
    item.IntSum = 0;
    item.FloatSum = 0;
    char* result = groupRow_.data() + item.ResultAt;
    switch (item.Func) {
      case kFnFirst:
      case kFnLast:
      case kFnMaximum:
      case kFnMinimum:
        // Seeding with a real value gives AddRow something valid to compare with; zero bytes could
        // otherwise win as a minimum or maximum.
        std::memcpy(result, row + item.ValueAt, static_cast<size_t>(item.ValueLen));
        break;
      case kFnCountDistinct:
        // The first row accounts for one distinct value, and AddRow skips its comparison for that
        // row.
        EncodeFixed32(result, 1);
        break;
      default:
        break;
    }
  }
  pending_.clear();
}

void tGrpObj::AddRow(const char* row) {
  const bool first = rowsInGroup_ == 0;
  ++rowsInGroup_;
  for (tAggItem& item : items_) {
    const char* value = row + item.ValueAt;
    char* result = groupRow_.data() + item.ResultAt;
    const auto len = static_cast<size_t>(item.ValueLen);
    switch (item.Func) {
      case kFnSum:
      case kFnAverage:
        if (IsFloatType(item.ValueType)) {
          item.FloatSum += FloatValue(item.ValueType, value);
        } else {
          item.IntSum += IntValue(item.ValueType, value);
        }
        break;
      case kFnMaximum:
        // The comparison is strict, so among values that compare equal the earliest one stays.
        if (item.Compare(value, result) > 0) std::memcpy(result, value, len);
        break;
      case kFnMinimum:
        if (item.Compare(value, result) < 0) std::memcpy(result, value, len);
        break;
      case kFnCountDistinct:
        // Counts changes between neighbouring rows: the sorted values 3, 3, 5 give 1, 1, 2. The
        // first row is left out because previous_ still holds a row of the group before.
        if (!first && std::memcmp(value, previous_.data() + item.ValueAt, len) != 0) {
          EncodeFixed32(result, DecodeFixed32(result) + 1);
        }
        break;
      case kFnLast:
        std::memcpy(result, value, len);
        break;
      default:
        break;
    }
  }
  // Must follow the loop, which still needs the preceding row.
  if (distinct_) std::memcpy(previous_.data(), row, previous_.size());
  // From here on only the collecting of records is concerned. The aggregates already include the
  // row, whatever the record filter says about it.
  if (!collect_ || (firstOnly_ && !first)) return;
  if (recordFilter_) {
    const int32_t verdict = recordFilter_(row);
    CheckFilter(verdict);
    if (verdict == 0) return;
  }
  // Records wait here because the group can still be refused when it ends.
  pending_.insert(pending_.end(), row + ownAt_, row + ownAt_ + ownLen_);
}

// Completes the group row first, then asks the filters, and last hands over the waiting records.
// The group filter therefore sees finished results.
void tGrpObj::EndGroup() {
  inGroup_ = false;
  for (tAggItem& item : items_) {
    char* result = groupRow_.data() + item.ResultAt;
    switch (item.Func) {
      case kFnCount:
        EncodeFixed32(result, static_cast<uint32_t>(rowsInGroup_));
        break;
      case kFnSum:
        if (IsFloatType(item.ValueType)) {
          EncodeFixed64(result, std::bit_cast<uint64_t>(item.FloatSum));
        } else {
          EncodeFixed32(result, static_cast<uint32_t>(item.IntSum));
        }
        break;
      case kFnAverage: {
        const double sum =
            IsFloatType(item.ValueType) ? item.FloatSum : static_cast<double>(item.IntSum);
        // A walked group has at least one row, so the divisor is not zero. The integers 3 and 4
        // give 7 / 2 = 3.5, since the sum is converted to double first.
        EncodeFixed64(result, std::bit_cast<uint64_t>(sum / rowsInGroup_));
        break;
      }
      default:
        break;
    }
  }
  bool accepted = true;
  if (groupFilter_) {
    const int32_t verdict = groupFilter_(groupRow_.data());
    CheckFilter(verdict);
    accepted = verdict > 0;
  }
  // Written before the record filter's closing call below, so a zero from that call holds back the
  // group's records but not its group row.
  if (accepted && groupRows_ != nullptr) groupRows_->PutNext(groupRow_.data());
  if (recordFilter_) {
    // A null row tells the record filter that the group has ended. This call is made even when no
    // records are collected, so a filter must be ready for null.
    const int32_t verdict = recordFilter_(nullptr);
    CheckFilter(verdict);
    if (verdict == 0) accepted = false;
  }
  if (!collect_ || !accepted) return;
  for (size_t at = 0; at < pending_.size(); at += static_cast<size_t>(ownLen_)) {
    if (oneTable_) {
      // Setting bits loses the order of the walk: the records of a one-table result are marked by
      // position, while the rows in the other branch are appended group by group.
      PutBit(bits_, RecNumToPos(pending_.data() + at), true);
    } else {
      recordRows_->PutNext(pending_.data() + at);
    }
  }
}

}  // namespace

tKsStatus ksGroupBy(tReqResult* result, const tColNum* groupCols, int32_t groupHigh,
                    const tFuncNum* funcs, int32_t funcHigh, const tCmpMethod& sortCompare,
                    const tCmpMethod& diffCompare, const tGroupFilter& recordFilter,
                    const tGroupFilter& groupFilter, tReqResult** records, tReqResult** groups) {
  // Cleared ahead of the guarded call, so the outputs are null on every failing path, including an
  // exception.
  if (records != nullptr) *records = nullptr;
  if (groups != nullptr) *groups = nullptr;
  return KsApiCall([&]() -> tKsStatus {
    if (result == nullptr) return kKsBadOperand;
    tGrpObj grp(*result);
    const tKsStatus st = grp.Prepare(groupCols, groupHigh, funcs, funcHigh);
    if (st != kKsOk) return st;
    grp.SetSortCompare(sortCompare);
    grp.SetDiffCompare(diffCompare);
    grp.SetFilters(recordFilter, groupFilter);
    grp.Run(records != nullptr, groups != nullptr);
    // Ownership passes to the caller. Both outputs are set after Run has finished, so a failure
    // cannot leave just one of them filled.
    if (records != nullptr) *records = grp.TakeRecords().release();
    if (groups != nullptr) *groups = grp.TakeGroups().release();
    return kKsOk;
  });
}

tKsStatus ksCalcKeyValues(tReqResult* result, tColNum col, int32_t func, void* buffer) {
  return KsApiCall([&]() -> tKsStatus {
    if (result == nullptr || buffer == nullptr || func < kFnCount || func > kFnLast) {
      return kKsBadOperand;
    }
    // Answered from the record count without reading rows. A distinct count of column 0 is treated
    // as a count of all records.
    if (func == kFnCount || (func == kFnCountDistinct && col == 0)) {
      EncodeFixed32(static_cast<char*>(buffer), static_cast<uint32_t>(result->RecCount()));
      return kKsOk;
    }
    tGrpObj grp(*result);
    const tFuncNum f{func, col};
    // No group columns and a single function: the group row then consists of that function's
    // result alone, at offset 0.
    const tKsStatus st = grp.Prepare(nullptr, -1, &f, 0);
    if (st != kKsOk) return st;
    // No output is requested; the result is picked up from the group row, which stays in place
    // after the group has ended.
    grp.Run(false, false);
    // Without rows no group was made: the row stays zeroed.
    std::memcpy(buffer, grp.GroupRow().data(), grp.GroupRow().size());
    return kKsOk;
  });
}

tKsStatus ksDistinctResults(tReqResult*& out, tReqResult* result, const tColNum* cols,
                            int32_t high) {
  out = nullptr;
  return KsApiCall([&]() -> tKsStatus {
    if (result == nullptr) return kKsBadOperand;
    tGrpObj grp(*result);
    const tKsStatus st = grp.Prepare(cols, high, nullptr, -1);
    if (st != kKsOk) return st;
    // Each group keeps the first row that reaches it. Without columns (`high` of -1) the whole
    // result is one group and yields one record.
    grp.SetFirstOnly(true);
    grp.Run(true, false);
    out = grp.TakeRecords().release();
    return kKsOk;
  });
}

tKsStatus ksDistinctResultsByCount(tReqResult*& out, tReqResult* result, const tColNum* cols,
                                   int32_t high, int32_t minCount, int32_t maxCount) {
  out = nullptr;
  return KsApiCall([&]() -> tKsStatus {
    if (result == nullptr) return kKsBadOperand;
    tGrpObj grp(*result);
    // The column of a plain count is not looked at, so 0 serves as a filler.
    const tFuncNum count{kFnCount, 0};
    const tKsStatus st = grp.Prepare(cols, high, &count, 0);
    if (st != kKsOk) return st;
    // Refers to grp and is bound into its filter by address, so both must stay alive until Run
    // returns.
    struct tRange {
      int32_t Min;
      int32_t Max;
      const tGrpObj* Grp;
      int32_t Accept(const void* row) {
        // The group row: the group values, then the count.
        const auto at = static_cast<ptrdiff_t>(Grp->GroupRow().size()) - 4;
        const auto n = static_cast<int32_t>(DecodeFixed32(static_cast<const char*>(row) + at));
        // Both bounds are inclusive: 2 and 2 keep the records of combinations that occur exactly
        // twice, and a minimum above the maximum keeps none.
        return n >= Min && n <= Max ? 1 : 0;
      }
    } range{minCount, maxCount, &grp};
    grp.SetFilters(tGroupFilter(), tGroupFilter::Bind<&tRange::Accept>(&range));
    grp.Run(true, false);
    out = grp.TakeRecords().release();
    return kKsOk;
  });
}
