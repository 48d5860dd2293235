/*
 * Sorts, filters, groups and removes duplicates from a merged result, replacing its engine result
 * in place. An operation object first collects fields: the engine column numbers go into `keys_`,
 * and matching access fields go into the `tJoinResult`, which describe a row to the hooks. The run
 * method then closes the engine reader through `Target`, lets the engine build a new result in a
 * holder and installs it with `SetBCB`. Hooks are called through small adapters that point a
 * memory record at the engine's row. An engine failure raises `EKSException` before the install,
 * so the merged result keeps its old rows.
 */
#include "dblayer/requests/join_ops.h"

#include "core/exceptions/exceptions.h"
#include "core/refs/safe_ref.h"
#include "dblayer/records/mem_record.h"
#include "dblayer/requests/join_acc.h"
#include "dblayer/requests/mdbapi.h"
#include "dblayer/requests/mdbapi_sets.h"
#include "dblayer/requests/result_holder.h"
#include "descriptions/schema/sub_schema.h"
#include "engine/base/ks_types.h"
#include "platform/rtl/format.h"

namespace {

// A record laid over engine rows for a hook; nil when no hook needs it.
Owned<tMemRecord> HookRecord(const tJoinResultOperation& op, bool wanted) {
  return Owned<tMemRecord>(wanted ? op.GetIARecord() : nullptr);
}

// The cast is there only because `SetData` takes a writable pointer; the row belongs to the
// engine, so a hook should only read through the record.
void Point(tMemRecord* record, const void* row) {
  record->SetData(const_cast<char*>(static_cast<const char*>(row)));
}

// Adapters from the engine's row calls to the hooks.
struct CompareAdapter {
  // The adapter owns neither the hook nor the records, and the bound engine method holds the
  // adapter's address. All of them must therefore outlive the engine call, which is why the run
  // methods keep them as locals.
  tJRCompareHook* hook;
  tMemRecord* a;
  tMemRecord* b;
  int Call(const void* x, const void* y) {
    // Both records are pointed anew on every call, so `a` and `b` must be two separate records;
    // with a shared one the hook would compare `y` with itself.
    Point(a, x);
    Point(b, y);
    return (*hook)(a, b);
  }
};
struct FilterAdapter {
  tJRFilterHook* hook;
  tMemRecord* record;
  int32_t Call(const void* row) {
    // A null row is passed on as a nil record, so a filter hook must be ready for nil.
    if (row == nullptr) return (*hook)(nullptr) ? 1 : 0;
    Point(record, row);
    return (*hook)(record) ? 1 : 0;
  }
};

}  // namespace

void ProcToCompareMethod(tJRCompareHook::Thunk proc, void* data, tJRCompareHook& method) {
  method = tJRCompareHook::FromFunctionPointer(proc, data);
}

void ProcToFilterMethod(tJRFilterHook::Thunk proc, void* data, tJRFilterHook& method) {
  method = tJRFilterHook::FromFunctionPointer(proc, data);
}

std::string FunCalcName(FunCalcType fun) {
  // Indexed by the function's numeric value, so the order must follow `FunCalcType`; values above
  // `fFirst` give an empty name.
  static const char* const kNames[] = {"",         "Количество", "Сумма",  "Среднее",
                                       "Максимум", "Минимум",    "Разных", "Первый"};
  return fun <= fFirst ? kNames[fun] : "";
}

// ---- tJoinResultOperation ----

tJoinResultOperation::tJoinResultOperation(tJoinResult* jr) : ref_(new TSafeRef(jr)) {
  // Clearing the access fields makes positions start at 1 again, in step with the still empty
  // `keys_`. Fields chosen earlier on the same result are lost. A nil result is accepted here and
  // raises only in `Target`.
  if (jr != nullptr) jr->ClearFields();
}

tJoinResultOperation::~tJoinResultOperation() { FreeObject(ref_); }

tJoinResult* tJoinResultOperation::GetJoinResult() const { return ref_->InstanceAs<tJoinResult>(); }

tJoinResult* tJoinResultOperation::Target() const {
  tJoinResult* jr = GetJoinResult();
  if (jr == nullptr)
    throw ELog(EError("Операция над \"слитым\" результатом: результат не задан"), 1);
  jr->chkAccess(false);
  return jr;
}

// The caller owns the record. It is sized and laid out from the access fields present now, so it
// must be built after the last field is added.
tMemRecord* tJoinResultOperation::GetIARecord() const {
  tJoinResult* jr = GetJoinResult();
  auto* record = new tMemRecord(static_cast<int16_t>(jr->FieldsCount()), "", "");
  try {
    jr->CreateFields(record, jr);
  } catch (...) {
    FreeObject(record);
    throw;
  }
  return record;
}

int16_t tJoinResultOperation::AddField(int32_t joined, const std::string& alias) {
  // `FieldInfo` packs both numbers into one value. With tables of 5 and 3 fields, joined number 8
  // is field 2 of table 1: it arrives as 65538, where the shift gives 1 and the mask gives 2.
  const int32_t info = GetJoinResult()->FieldInfo(joined);
  return AddField(static_cast<int16_t>(info >> 16), static_cast<int16_t>(info & 0xFFFF), alias);
}

int16_t tJoinResultOperation::AddField(int16_t table, int16_t field, const std::string& alias) {
  if (table < 0 || field < 0) {
    throw ELog(EError("Ошибка добавления поля для доступа: отрицательный номер поля"), 1);
  }
  AddFieldDef(table, field);
  return GetJoinResult()->AddField(table, field, alias);
}

void tJoinResultOperation::AddFieldDef(int16_t table, int16_t field) {
  keys_.push_back(ColNum(field, table));
}

// Registers the source column as a key and a computed access field for its value. A sum over field
// `Price` of table `Orders` is named `Сумма(Price)`, with the long name `Сумма(Orders.Price)`.
// `table` must index an entry that has a description, because it is used directly.
int16_t tJoinResultOperation::AddFuncField(int16_t table, int16_t field, const std::string& alias,
                                           FunCalcType fun) {
  tJoinResult* jr = GetJoinResult();
  AddFieldDef(table, field);
  TSubSchema* descr = jr->Tables()[static_cast<size_t>(table)].Descr;
  const std::string tableName = descr->GetSubSchemaName();
  // Field 0 is the record number, which has no entry in the description, so its name, type and
  // length are supplied here.
  const std::string fieldName = field == 0 ? "ItemNo" : mdbapi::FieldName(descr, field);
  const auto type = field == 0 ? indLongInt : mdbapi::FieldType(descr, field);
  const DataType resultType = fun == fFunNone ? type : mdbapi::FieldFunType(type, fun);
  const std::string name = FunCalcName(fun);
  return jr->AddField(Format("%s(%s)", name.c_str(), fieldName.c_str()),
                      Format("%s(%s.%s)", name.c_str(), tableName.c_str(), fieldName.c_str()),
                      alias, resultType,
                      static_cast<uint16_t>(field == 0 ? 11 : mdbapi::FieldVLength(descr, field)));
}

// ---- Sort, unique, filter ----

int16_t tJoinResultSort::AddField(int32_t joined, bool ascending, const std::string& alias) {
  const int32_t info = GetJoinResult()->FieldInfo(joined);
  return AddField(static_cast<int16_t>(info >> 16), static_cast<int16_t>(info & 0xFFFF), ascending,
                  alias);
}

int16_t tJoinResultSort::AddField(int16_t table, int16_t field, bool ascending,
                                  const std::string& alias) {
  const int16_t at = tJoinResultOperation::AddField(table, field, alias);
  // The engine takes a negative field number as descending order: field 3 is stored as -3. The
  // base method has just appended this key, so `back()` is the right one to replace.
  if (!ascending) keys_.back() = ColNum(static_cast<int16_t>(-field), table);
  return at;
}

void tJoinResultSort::Sort() {
  tJoinResult* jr = Target();
  Owned<tMemRecord> a = HookRecord(*this, static_cast<bool>(Compare));
  Owned<tMemRecord> b = HookRecord(*this, static_cast<bool>(Compare));
  CompareAdapter adapter{&Compare, a.get(), b.get()};
  tCompareMethod compare;
  if (Compare) compare = tCompareMethod::Bind<&CompareAdapter::Call>(&adapter);
  tResultHolder out;
  // Without a hook the engine orders by the columns themselves (its faster
  // byte-form sort where the columns allow it).
  const int32_t high = static_cast<int32_t>(keys_.size()) - 1;
  const int16_t st = Compare
                         ? ksSortResultsByUser(out.Ref(), jr->Result(), keys_.data(), high, compare)
                         : ksSortResults(out.Ref(), jr->Result(), keys_.data(), high);
  if (st < 0) throw EKSException(st, "");
  jr->SetBCB(out.Ref());
}

void tJoinResultUnique::Unique() {
  tJoinResult* jr = Target();
  tResultHolder out;
  // The keys alone decide which rows count as equal; columns that were not added play no part.
  const int16_t st = ksDistinctResults(out.Ref(), jr->Result(), keys_.data(),
                                       static_cast<int32_t>(keys_.size()) - 1);
  if (st < 0) throw EKSException(st, "");
  jr->SetBCB(out.Ref());
}

void tJoinResultFilter::Filter() {
  tJoinResult* jr = Target();
  // Unlike sorting, filtering has no path without a hook, so the record is always built and `Test`
  // always bound.
  Owned<tMemRecord> record(GetIARecord());
  FilterAdapter adapter{&Test, record.get()};
  tResultHolder out;
  const int16_t st = ksFilterRecordsEx(out.Ref(), jr->Result(), keys_.data(),
                                       static_cast<int32_t>(keys_.size()) - 1,
                                       tFilterMethod::Bind<&FilterAdapter::Call>(&adapter));
  if (st < 0) throw EKSException(st, "");
  jr->SetBCB(out.Ref());
}

// ---- Group ----

int16_t tJoinResultGroup::AddField(int16_t table, int16_t field, FunCalcType fun,
                                   const std::string& alias) {
  const int16_t at = fun != fFunNone ? AddFuncField(table, field, alias, fun)
                                     : tJoinResultOperation::AddField(table, field, alias);
  // The position is kept with the function because `keys_` holds only the column; `Group` needs
  // the pair to tell group columns from computed ones.
  entries_.push_back({fun, at});
  return at;
}

int16_t tJoinResultGroup::AddField(int32_t joined, FunCalcType fun, const std::string& alias) {
  const int32_t info = GetJoinResult()->FieldInfo(joined);
  return AddField(static_cast<int16_t>(info >> 16), static_cast<int16_t>(info & 0xFFFF), fun,
                  alias);
}

// Answers -1 when the column is already present with the same function. The same column under
// another function is still added, so a sum and a maximum of one field can stand side by side.
int16_t tJoinResultGroup::AddFieldWithCheck(int16_t table, int16_t field, FunCalcType fun,
                                            const std::string& alias) {
  const tColNum key = ColNum(field, table);
  for (size_t i = 0; i < keys_.size(); ++i) {
    if (keys_[i] != key) continue;
    for (const Entry& e : entries_) {
      if (e.Position == static_cast<int16_t>(i + 1) && e.Fun == fun) return -1;
    }
  }
  return AddField(table, field, fun, alias);
}

void tJoinResultGroup::Group() {
  tJoinResult* jr = Target();
  std::vector<tColNum> groupCols;
  std::vector<tFuncNum> funcs;
  // Splits the keys by matching `keys_[i]` with the entry at position i + 1. Keys added as A, sum
  // of B, C give group columns A and C and one function over B. This relies on the positions
  // recorded when the fields were added, before `GroupFields` renumbers the computed ones.
  for (size_t i = 0; i < keys_.size(); ++i) {
    FunCalcType fun = fFunNone;
    for (const Entry& e : entries_) {
      if (e.Position == static_cast<int16_t>(i + 1)) fun = e.Fun;
    }
    if (fun != fFunNone) {
      funcs.push_back({static_cast<int32_t>(fun), keys_[i]});
    } else {
      groupCols.push_back(keys_[i]);
    }
  }
  // The hooks see rows laid out as the access fields will be after the
  // grouping: group fields first.
  jr->GroupFields();
  const bool hooks = Having || RowFilter || Difference || SortHook;
  Owned<tMemRecord> one = HookRecord(*this, hooks);
  Owned<tMemRecord> two = HookRecord(*this, hooks);
  CompareAdapter sortAdapter{&SortHook, one.get(), two.get()};
  CompareAdapter diffAdapter{&Difference, one.get(), two.get()};
  // `Having` and `RowFilter` look through different records, so a call to one does not repoint the
  // record of the other; the two comparison hooks use both.
  FilterAdapter havingAdapter{&Having, one.get()};
  FilterAdapter rowAdapter{&RowFilter, two.get()};
  tCompareMethod sort, diff;
  tGroupFilter having, rows;
  if (SortHook) sort = tCompareMethod::Bind<&CompareAdapter::Call>(&sortAdapter);
  if (Difference) diff = tCompareMethod::Bind<&CompareAdapter::Call>(&diffAdapter);
  if (Having) having = tGroupFilter::Bind<&FilterAdapter::Call>(&havingAdapter);
  if (RowFilter) rows = tGroupFilter::Bind<&FilterAdapter::Call>(&rowAdapter);
  tResultHolder records, groups;
  const int16_t st =
      ksGroupBy(jr->Result(), groupCols.data(), static_cast<int32_t>(groupCols.size()) - 1,
                funcs.data(), static_cast<int32_t>(funcs.size()) - 1, sort, diff, rows, having,
                &records.Ref(), &groups.Ref());
  // Here a positive status is a failure too, whereas the other operations raise only on a negative
  // one.
  if (st != 0) throw EKSException(st, "");
  // The engine fills both results; `KeepDetail` picks the detail records over the group rows, and
  // the other result stays with its holder.
  jr->SetBCB(KeepDetail ? records.Ref() : groups.Ref());
}
