#include "dblayer/requests/joiner.h"

#include <algorithm>

#include "core/exceptions/exceptions.h"
#include "dblayer/requests/join_acc.h"
#include "dblayer/requests/mdbapi.h"
#include "dblayer/requests/result_holder.h"
#include "dblayer/tables/database_base.h"
#include "dblayer/tables/ks_table.h"

namespace {

[[noreturn]] void RaiseLoggedError(const std::string& text) { throw ELog(EError(text), 1); }

tKsTable HandleOf(tTable* table) {
  auto* t = dynamic_cast<TAKsTable*>(table);
  return t != nullptr ? t->TableHandle() : nullptr;
}

// `duplicate` (over another handle of the same engine table) gets the
// selection of `source`: the engine combines results only of one handle,
// so a copy of the selection is put on the duplicate's handle.
void TakeSelection(TAKsTable* duplicate, TAKsTable* source) {
  source->AccessClose();
  tResultHolder copy;
  int32_t st = ksCopyResults(copy.Ref(), source->GetRelBCB());
  if (st == 0) st = ksReplaceResultsTable(copy.Get(), 0, duplicate->TableHandle());
  if (st != 0) source->RaiseAccError(st < 0 ? st : -st);
  duplicate->AccessClose();
  duplicate->ChangeResetClearBCB(copy.Release());
}

}  // namespace

tJoiner::tJoiner(tTable* firstTable) {
  if (firstTable == nullptr) {
    RaiseLoggedError(
        "Ошибка инициализации объекта чтения \"слитого результата\": некорректная таблица");
  }
  try {
    tables_.push_back(firstTable);
  } catch (...) {
    FreeObject(firstTable);
    throw;
  }
  first_ = last_ = firstTable;
}

tJoiner::~tJoiner() {
  // The merged result and the tables go before the duplicate handles their
  // results were taken from.
  if (merged_ != nullptr) FreeObject(merged_);
  std::vector<tKsTable> handles;
  for (tTable* t : duplicates_) handles.push_back(HandleOf(t));
  for (tTable* t : tables_) FreeObject(t);
  for (tKsTable h : handles) ksTableClose(h);
}

TAKsTable* tJoiner::InMerge(tKsTable handle) const {
  for (tTable* t : tables_) {
    if (HandleOf(t) == handle) return static_cast<TAKsTable*>(t);
  }
  return nullptr;
}

bool tJoiner::IsDuplicate(tTable* table) const {
  return std::find(duplicates_.begin(), duplicates_.end(), table) != duplicates_.end();
}

void tJoiner::Drop(tTable* table) {
  tables_.erase(std::remove(tables_.begin(), tables_.end(), table), tables_.end());
  tKsTable handle = IsDuplicate(table) ? HandleOf(table) : nullptr;
  duplicates_.erase(std::remove(duplicates_.begin(), duplicates_.end(), table), duplicates_.end());
  FreeObject(table);
  if (handle != nullptr) ksTableClose(handle);
}

void tJoiner::SetLastTable(tTable* table) {
  if (table == nullptr) throw ESException("TJoiner, установка последней таблицы: таблица не задана.");
  TAKsTable* member = InMerge(HandleOf(table));
  if (member == nullptr) {
    throw ESException("TJoiner, установка последней таблицы: таблица не участвует в слиянии.");
  }
  last_ = member;
}

void tJoiner::ResetLastTable() { last_ = first_; }

tJoinResult* tJoiner::JoinResult() {
  if (merged_ == nullptr) merged_ = GetJoinResult(first_);
  return merged_;
}

void tJoiner::AddTable(tTable* table, const std::string& lastField, const std::string& tableField) {
  AddTableEx(table, lastField, tableField, false);
}

void tJoiner::AddTableEx(tTable* table, const std::string& lastField, const std::string& tableField,
                         bool replace) {
  const char* kPrefix = "Ошибка добавления таблицы в \"слитый\" результат: ";
  if (table == nullptr) RaiseLoggedError(std::string(kPrefix) + "некорректная таблица");
  if (built_) RaiseLoggedError(std::string(kPrefix) + "результат уже построен");
  // A table already in the merge (the same object or another one over the
  // same engine table) takes part again through a duplicate handle that
  // keeps its selection; the object passed in is freed afterwards unless it
  // is a member itself.
  tTable* joined = table;
  tTable* duplicate = nullptr;
  if (InMerge(HandleOf(table)) != nullptr) {
    duplicate = DupTableHandle(table);
    try {
      TakeSelection(static_cast<TAKsTable*>(duplicate), static_cast<TAKsTable*>(table));
    } catch (...) {
      tKsTable h = HandleOf(duplicate);
      FreeObject(duplicate);
      ksTableClose(h);
      throw;
    }
    joined = duplicate;
  }
  tJoinResult* next = nullptr;
  try {
    if (merged_ != nullptr) {
      RestrictByJR(merged_, merged_->GetTableNo(HandleOf(last_)), last_);
      Owned<tJoinResult> pair(JoinTables(last_, joined, lastField, tableField, Mode));
      next = LinkTables(merged_, pair.get(), !replace, Mode);
    } else {
      next = JoinTables(first_, joined, lastField, tableField, Mode);
    }
    tables_.push_back(joined);
    if (duplicate != nullptr) duplicates_.push_back(duplicate);
  } catch (...) {
    if (next != nullptr) FreeObject(next);
    if (duplicate != nullptr) {
      tKsTable h = HandleOf(duplicate);
      FreeObject(duplicate);
      ksTableClose(h);
    }
    throw;
  }
  if (merged_ != nullptr) FreeObject(merged_);
  merged_ = next;
  if (replace && last_ != first_) Drop(last_);
  last_ = joined;
  if (duplicate != nullptr && std::find(tables_.begin(), tables_.end(), table) == tables_.end()) {
    FreeObject(table);
  }
}

void tJoiner::AddTableByName(const std::string& tableName, const std::string& lastField,
                             const std::string& tableField, bool replace) {
  tASubd* db = mdbapi::GetOwnDataBase(first_);
  tTable* table = db != nullptr ? db->GetSubNotVirtTable(tableName) : nullptr;
  AddTableEx(table, lastField, tableField, replace);
}

void tJoiner::AddTransInfo(const tTransferInfo* path) { AddTransInfoEx(path, nullptr, false); }

void tJoiner::AddTransInfoEx(const tTransferInfo* path, tTable* lastTable, bool replace) {
  const char* kPrefix = "Ошибка добавления \"пути\" в результат слияния: ";
  if (path == nullptr || path->Count() < 2) RaiseLoggedError(std::string(kPrefix) + "некорректный путь");
  if (built_) RaiseLoggedError(std::string(kPrefix) + "результат уже построен");
  tASubd* db = mdbapi::GetOwnDataBase(first_);
  for (size_t k = 1; k < path->Items.size(); ++k) {
    const tTransferEntry& previous = path->Items[k - 1];
    const tTransferEntry& step = path->Items[k];
    tTable* table = nullptr;
    if (k + 1 == path->Items.size() && lastTable != nullptr) {
      table = lastTable;
    } else if (db != nullptr && step.Table != nullptr) {
      table = db->GetSubNotVirtTable(mdbapi::GetName(step.Table));
    }
    if (table == nullptr) RaiseLoggedError(std::string(kPrefix) + "некорректная таблица");
    const std::string from = mdbapi::FieldName(previous.Table, previous.DstField);
    const std::string to = mdbapi::FieldName(step.Table, step.SrcField);
    AddTableEx(table, from, to, k == 1 ? false : replace);
  }
}

void tJoiner::AddField(int16_t* position, tKsTable handle, const std::string& fieldName) {
  if (built_) {
    RaiseLoggedError("Ошибка добавления поля доступа в результат слияния: результат уже построен");
  }
  requests_.push_back({position, handle, fieldName});
}

void tJoiner::OpenAccess() {
  if (built_) return;
  if (merged_ == nullptr) RaiseLoggedError("Ошибка построения \"слитого\" результата");
  for (const Request& r : requests_) {
    int16_t at = merged_->AddField(r.Handle, r.FieldName);
    if (r.Position != nullptr) *r.Position = at;
  }
  merged_->OpenAccess();
  merged_->SetAccessVirtualParms(1, 32768);
  built_ = true;
}
