#include "dbui/browsing/calc_sum_fields.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <vector>

#include "dblayer/records/int_record.h"
#include "dblayer/tables/tab_select.h"
#include "dbui/datasets/mdb_table.h"
#include "engine/ks.h"
#include "uiframework/datasets/qualified_fields.h"

namespace {

bool IsIntegerType(DataType type) {
  return (type >= indShortInt && type <= indLongInt) || type == indLargeInt;
}

struct TSum {
  int16_t Field = 0;
  DataType Type = indNone;
  int64_t Integer = 0;
  long double Real = 0;
};

void Add(TSum& sum, const tIARecord* record) {
  if (IsIntegerType(sum.Type))
    sum.Integer += record->GetAsIntegerByNumber(sum.Field);
  else
    sum.Real += record->GetAsDoubleByNumber(sum.Field);
}

// Reads only the summed fields of the rows through an engine reader, each
// value set into `record` and taken from there as a row read whole would
// give it. False (nothing summed) when a field is not the selection's own
// or the engine's columns do not match the record's fields; then every row
// is read whole.
bool SumOwnFields(tTabSelect& rows, std::vector<TSum>& sums) {
  tIARecord* record = rows.Record();
  std::vector<tColNum> cols;
  int32_t rowLength = 0;
  for (const TSum& sum : sums) {
    if (rows.Joined || sum.Field < 1 || sum.Field > rows.OwnPIRec()->FieldNum()) return false;
    cols.push_back(ColNum(sum.Field, 0));
    rowLength += record->FieldLen(sum.Field);
  }
  tKsResult result = nullptr;
  int32_t st = ksCopyResults(result, rows.GetPBCB());
  if (st < 0) rows.RaiseAccError(st);
  struct Free {
    tKsResult& result;
    ~Free() { ksClearResults(result); }
  } release{result};
  st = ksOpenResults(result, cols.data(), static_cast<int32_t>(cols.size()) - 1);
  if (st < 0) rows.RaiseAccError(st);
  if (ksResultsItemLen(result) != rowLength || rowLength <= 0) return false;
  std::vector<char> buffer(static_cast<size_t>(std::max(1, 65536 / rowLength) * rowLength));
  while (true) {
    const int32_t got = ksReadResults(result, buffer.data(), static_cast<int32_t>(buffer.size()));
    if (got < 0) rows.RaiseAccError(got);
    if (got == 0) break;
    for (const char* row = buffer.data(); row < buffer.data() + got;) {
      for (TSum& sum : sums) {
        record->SetField(sum.Field, row);
        Add(sum, record);
        row += record->FieldLen(sum.Field);
      }
    }
  }
  return true;
}

}  // namespace

void CalcSumFields(TDataSet* DataSet, TFieldsSum& Sums) {
  auto* table = As<TMeridDB_Table>(DataSet);
  if (Sums.empty() || table == nullptr || table->Selection() == nullptr) return;
  // The rows are read through a copy, so that the dataset's cursor and
  // buffer stay where they are. The copy's joined parts go by their table
  // names, not the join's aliases, so the fields are found in the
  // dataset's own selection, whose record has the same layout.
  Owned<tTabSelect> rows(table->Selection()->CopyTableFull(-1));
  tIARecord* record = rows->Record();
  std::vector<TSum> sums(Sums.size());
  for (size_t i = 0; i < Sums.size(); ++i) {
    sums[i].Field = FieldNumberByQualifiedName(table->Selection(), Sums[i].Field);
    sums[i].Type = record->FieldType(sums[i].Field);
  }
  if (!SumOwnFields(*rows, sums)) {
    const int32_t count = rows->tItemNum();
    for (int32_t row = 1; row <= count; ++row) {
      rows->ItemGet(row);
      for (TSum& sum : sums) Add(sum, record);
    }
  }
  for (size_t i = 0; i < Sums.size(); ++i) {
    char text[64];
    if (IsIntegerType(sums[i].Type))
      std::snprintf(text, sizeof text, "%" PRId64, sums[i].Integer);
    else
      std::snprintf(text, sizeof text, "%.2Lf", sums[i].Real);
    Sums[i].Sum = text;
  }
}
