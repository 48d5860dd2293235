/*
 * Narrows a table by asking the engine for a new result and putting it in place of the table's old
 * one. The distinct and filter functions share one path: check the table, resolve the columns,
 * close the access, call the engine, raise on a negative status, then Install. The two-key
 * selection instead intersects the table with a temporary one, and the min-max search only reads a
 * value and leaves the selection alone.
 */
#include "dblayer/tables/selection_utils.h"

#include <algorithm>

#include "core/exceptions/exceptions.h"
#include "dblayer/records/mem_record.h"
#include "dblayer/tables/ks_handler.h"
#include "dblayer/tables/tab_select.h"

namespace {

void CheckTable(tTabSelect* table) {
  if (table == nullptr) throw EDBException(kDbeBadParam, "");
}

void Install(tTabSelect* table, tKsResult out) {
  // The new result goes in first, because BuildIfMust sizes the read-ahead view from the table's
  // row count.
  table->ChangeResetClearBCB(out);
  table->BuildIfMust(table->Sorted);
}

// The filter row seen through a record: one field per filter column.
struct tFilterParm {
  tFilterFunc Function = nullptr;
  void* Data = nullptr;
  Owned<tRecord> Record;

  static int32_t Hook(void* self, const void* row) {
    auto* parm = static_cast<tFilterParm*>(self);
    // The filter record is laid over the engine's row for the call instead of copying it, so the
    // caller's function must not keep the record's data afterwards.
    parm->Record->SetData(static_cast<char*>(const_cast<void*>(row)));
    return parm->Function(parm->Data, parm->Record.get()) ? 1 : 0;
  }
};

}  // namespace

void SetColNums(std::vector<tColNum>& columns, tTabSelect* table, const std::string& names) {
  CheckTable(table);
  columns.clear();
  size_t start = 0;
  while (start < names.size()) {
    // The explicit length 2 keeps the zero byte in the separator set; a plain literal would end
    // before it. Empty parts are skipped, so "A;;B" gives two columns.
    size_t end = names.find_first_of(std::string(";\0", 2), start);
    if (end == std::string::npos) end = names.size();
    const std::string name = names.substr(start, end - start);
    if (!name.empty()) columns.push_back(ColNum(table->GetExistFieldFN(name), 0));
    start = end + 1;
  }
  // Tests the text, not the column list: ";" names nothing and leaves the list empty, while ""
  // takes each field from 1 to FieldNum.
  if (names.empty()) {
    for (int16_t f = 1; f <= table->Record()->FieldNum(); ++f) columns.push_back(ColNum(f, 0));
  }
}

void DistinctSelect(tTabSelect* table, const std::string& names) {
  CheckTable(table);
  std::vector<tColNum> cols;
  SetColNums(cols, table, names);
  table->AccessClose();
  tKsResult out = nullptr;
  // The engine is given the index of the last column, not the count: three columns pass 2.
  int32_t st = ksDistinctResults(out, table->GetRelBCB(), cols.data(), static_cast<int32_t>(cols.size()) - 1);
  if (st < 0) table->RaiseAccError(st);
  Install(table, out);
}

void DistinctSelectByCount(tTabSelect* table, const std::string& names, int32_t low, int32_t high) {
  CheckTable(table);
  std::vector<tColNum> cols;
  SetColNums(cols, table, names);
  table->AccessClose();
  tKsResult out = nullptr;
  int32_t st = ksDistinctResultsByCount(out, table->GetRelBCB(), cols.data(),
                                        static_cast<int32_t>(cols.size()) - 1, low, std::max(low, high));
  if (st < 0) table->RaiseAccError(st);
  Install(table, out);
}

void MinMaxSubSearch(tTabSelect* table, int16_t key, bool maximum, const void* bound, void* value,
                     int32_t& result) {
  CheckTable(table);
  // The engine's flag has the opposite sense, hence the negation. A negative result has already
  // reached the caller's variable when the error is raised.
  result = ksMinMaxSubSearch(table->GetRelBCB(), key, !maximum, bound, value);
  if (result < 0) table->RaiseAccError(result);
}

void SelectRecordsForTwoKeys(tTabSelect* table, int16_t keyA, int16_t keyB) {
  CheckTable(table);
  auto* handler = dynamic_cast<TKsHandler*>(table->GetMaskOwner(0x40));
  if (handler == nullptr) throw EDBException(kDbeBadParam, table->OwnPIRec()->DataFName());
  tKsResult out = nullptr;
  int32_t st = ksRecordsForTwoKeys(out, table->GetRelBCB(), keyA, keyB);
  if (st < 0) throw EKSException(st, table->OwnPIRec()->DataFName());
  // The engine's result is wrapped in a temporary table only to be the second operand of
  // LogicOper, and is freed on both paths.
  tTable* kept = handler->GetTablePrimitive(out);
  auto* keptSelect = dynamic_cast<TAKsTable*>(kept);
  try {
    table->LogicOper(opAnd, keptSelect);
  } catch (...) {
    FreeObject(kept);
    throw;
  }
  FreeObject(kept);
}

void Filter(tTabSelect* table, const std::vector<int16_t>& columns, int last, tFilterFunc function,
            void* data) {
  CheckTable(table);
  tIARecord* own = table->Record();
  std::vector<int16_t> fields;
  if (last < 0) {
    for (int16_t f = 1; f <= own->FieldNum(); ++f) fields.push_back(f);
  } else {
    // Cut to what the list holds: two columns with last = 5 give min(2, 6) = 2 fields.
    fields.assign(columns.begin(), columns.begin() + std::min<size_t>(columns.size(), last + 1));
  }
  tFilterParm parm;
  parm.Function = function;
  parm.Data = data;
  parm.Record = MakeOwned<tRecord>(static_cast<int16_t>(fields.size()), own->DataName(), own->DataFName());
  std::vector<tColNum> cols;
  for (int16_t f : fields) {
    // The three special columns have no field in the table's record, so their definitions are made
    // here; the others are copied from it.
    switch (f) {
      case 0: parm.Record->AddField(indCode, 3, "RowID", "RowID", ""); break;
      case -1: parm.Record->AddField(indLongInt, 1, "RowAddr", "RowAddr", ""); break;
      case -2: parm.Record->AddField(indLongInt, 1, "RowPos", "RowPos", ""); break;
      default: parm.Record->CopyFieldDef(own, f); break;
    }
    // Filled in the same loop as the filter record, so that the n-th field and the n-th column
    // stay paired.
    cols.push_back(ColNum(f, 0));
  }
  tFilterMethod method;
  FilterMethod(&tFilterParm::Hook, &parm, method);
  table->AccessClose();
  tKsResult out = nullptr;
  int32_t st = ksFilterRecordsEx(out, table->GetPBCB(), cols.data(), static_cast<int32_t>(cols.size()) - 1,
                                 method);
  // Detached ahead of the status check, so that the raising path also lets go of the row before
  // the record is destroyed.
  parm.Record->SetData(nullptr);  // the row is the engine's
  if (st < 0) table->RaiseAccError(st);
  Install(table, out);
}
