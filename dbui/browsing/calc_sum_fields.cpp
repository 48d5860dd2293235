#include "dbui/browsing/calc_sum_fields.h"

#include <cinttypes>
#include <cstdio>
#include <vector>

#include "dblayer/records/int_record.h"
#include "dblayer/tables/tab_select.h"
#include "dbui/datasets/mdb_table.h"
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
  const int32_t count = rows->tItemNum();
  for (int32_t row = 1; row <= count; ++row) {
    rows->ItemGet(row);
    for (TSum& sum : sums) {
      if (IsIntegerType(sum.Type))
        sum.Integer += record->GetAsIntegerByNumber(sum.Field);
      else
        sum.Real += record->GetAsDoubleByNumber(sum.Field);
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
