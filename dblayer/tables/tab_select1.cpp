/*
 * Narrows, widens, combines and sorts the selection of an engine table. A relational operation
 * resolves its field, lets the engine compute a result, and passes it through AfterRelation and
 * ChangeResetClearBCB, which install it and sort it again when the table is sorted. A field of a
 * merged table takes a detour: the operation runs on that table, whose selection is then carried
 * up to the owner along the link fields. A sorted table holds two results, the unsorted one that
 * relations work on and the sorted one that rows are read from. Adding a record and reapplying
 * standing restrictions build on the same steps.
 */
#include "dblayer/tables/tab_select1.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "core/exceptions/exceptions.h"
#include "dblayer/records/group_record.h"
#include "dblayer/records/int_record.h"
#include "dblayer/requests/join_acc.h"
#include "dblayer/requests/join_ops.h"
#include "dblayer/requests/joiner.h"
#include "dblayer/tables/database_base.h"
#include "dblayer/tables/ks_handler.h"
#include "dblayer/tables/res_master.h"
#include "platform/rtl/format.h"

// Qualifier for the next field lookup: GetFieldFN takes it and leaves it empty, so it serves one
// lookup and has to be set again before another.
std::string dbase3_SubName;

namespace {

// Condition codes of the engine search.
int16_t SelectCode(Select s) {
  // The numbers mean what tRowPosCondition::Holds spells out for row positions. There ftNotGreat
  // acts as ftLessEqual and ftNotLess as ftGreatEqual, though their codes differ; the two wildcard
  // codes have no case there and match no position.
  switch (s) {
    case ftEqual:
      return 2;
    case ftNotEqual:
      return 9;
    case ftGreat:
      return 3;
    case ftGreatEqual:
      return 4;
    case ftLess:
      return 6;
    case ftLessEqual:
      return 7;
    case ftNotGreat:
      return 10;
    case ftNotLess:
      return 12;
    case ftWildCard:
      return 13;
    case ftWildCase:
      return 14;
  }
  return 0;
}

// The four ranges differ in whether the bounds count. With bounds 3 and 7 over whole numbers,
// ftBetween takes 4 to 6, ftInside 3 to 7, ftOutside those below 3 or above 7, and ftOutWard those
// up to 3 or from 7 on.
int16_t RangeCode(Range r) {
  switch (r) {
    case ftBetween:
      return 1;
    case ftOutside:
      return 11;
    case ftInside:
      return 5;
    case ftOutWard:
      return 8;
  }
  return 0;
}

constexpr int16_t kRowPosKey = -2;
constexpr int16_t kCondEqual = 2;

std::string TableName(tTable* t) { return t->OwnPIRec()->DataFName(); }

// The table among `root` and the tables merged into it whose own record is
// `record`.
tTable* TableOfRecord(tTable* root, tIARecord* record) {
  // Records are compared by address, not by name, so the same table merged twice is still told
  // apart. The search goes depth first through merged tables of merged tables.
  if (root->OwnPIRec() == record) return root;
  for (tTable* sub : root->SubjectTables()) {
    if (tTable* t = TableOfRecord(sub, record)) return t;
  }
  return nullptr;
}

// The table whose record holds the field that `merged` is merged through
// (the top owner or a table merged into it); nil when it cannot be found.
tTable* LinkOwner(tTable* merged) {
  tTable* top = merged->OwnerTable();
  // OwnerLinkField is a number in the top owner's whole record, which also covers the fields of
  // merged tables. The sub-record holding that number therefore tells whether the link starts at
  // the top table or at one merged into it.
  tIARecord* holder = top->Record()->GetOwnRecFromNum(merged->OwnerLinkField);
  return holder != nullptr ? TableOfRecord(top, holder) : nullptr;
}

// A search condition over row positions (int32), as the engine's search
// codes read them.
struct tRowPosCondition {
  // Same numbers as SelectCode and RangeCode give. A is the single operand or the lower bound; B
  // is read by the range codes alone.
  int16_t Code;
  int32_t A;
  int32_t B;

  bool Holds(int32_t x) const {
    switch (Code) {
      case 1:
        return A < x && x < B;
      case 2:
        return x == A;
      case 3:
        return x > A;
      case 4:
      case 12:
        return x >= A;
      case 5:
        return A <= x && x <= B;
      case 6:
        return x < A;
      case 7:
      case 10:
        return x <= A;
      case 8:
        return !(A < x && x < B);
      case 9:
        return x != A;
      case 11:
        return !(A <= x && x <= B);
      default:
        return false;
    }
  }
  // Callback form of Holds for the engine's filter: `self` is the condition handed to FilterMethod
  // and must outlive the filter call. The value is copied out by memcpy, so it need not be
  // aligned.
  static int32_t Test(void* self, const void* value) {
    int32_t x = 0;
    std::memcpy(&x, value, sizeof x);
    return static_cast<tRowPosCondition*>(self)->Holds(x) ? 1 : 0;
  }
};

}  // namespace

int16_t TTabSelect1::GetFieldFN(const std::string& name) {
  const std::string field = name.substr(0, 10);
  if (dbase3_SubName.empty()) return Record()->FieldFromName(field);
  std::string sub;
  // The swap empties the global before the lookup, so a qualifier cannot leak into a later call
  // even if this lookup throws. When the qualified search finds nothing, the plain name is tried.
  sub.swap(dbase3_SubName);
  int16_t n = Record()->CvalFieldFromName(field, sub);
  return n >= 1 ? n : Record()->FieldFromName(field);
}

int16_t TTabSelect1::GetExistFieldFN(const std::string& name) {
  int16_t n = GetFieldFN(name);
  ExistField(TableName(this), name, n);
  return n;
}

bool TTabSelect1::OnMergedField(int16_t field, lOperation operation,
                                const std::function<void(TTabSelect1*, const std::string&)>& run) {
  // False means the field belongs to this table, or to no sub-record, and the caller must do the
  // work itself. True means everything is done, the final BuildIfMust included.
  if (field < 1) return false;
  tIARecord* own = Record()->GetOwnRecFromNum(field);
  if (own == nullptr || own == OwnPIRec()) return false;
  tTable* owner = TableOfRecord(this, own);
  if (owner == nullptr) throw EError("Не найдена таблица для выполнения реляционной операции");
  auto* sub = dynamic_cast<TTabSelect1*>(owner);
  if (sub == nullptr || (owner->WhatData() != kDataEngine && owner->WhatData() != kDataCodifier)) {
    throw EError("Реляционная операция допустима только для таблицы Kestar");
  }
  // `run` gets the field's own name, because the number is valid only in the compound record. The
  // callers narrow the merged table with opAnd whatever the operation is; the real operation is
  // applied on the way up. For opOr, the merged table is cut to its matching rows, and the owner's
  // records linked to them are then added.
  run(sub, Record()->FieldSelfName(field));
  // The transfer reads the merged table's narrowed selection, so it has to come before
  // KeyRecovery.
  sub->TransferToOwnerTable(operation);
  sub->KeyRecovery();
  BuildIfMust(Sorted);
  return true;
}

// Common body of KeySelect, KeyRange and KeyWildCard, with three routes: row positions are
// filtered here, a field of a merged table goes through `onMerged`, and an own field goes to the
// engine search. An empty field name leaves key 0, the record number.
void TTabSelect1::Search(lOperation operation, int16_t condition, const std::string& fieldName,
                         const void* first, const void* second,
                         const std::function<void(TTabSelect1*, const std::string&)>& onMerged) {
  int16_t key = 0;
  if (fieldName == "RowPos") {
    key = kRowPosKey;
  } else if (!fieldName.empty()) {
    key = GetExistFieldFN(fieldName);
    if (OnMergedField(key, operation, onMerged)) return;
  }
  // An AND can find nothing outside the selection, so searching within it is enough. The other
  // operations may bring in further records and need the search to cover the whole table.
  const bool whole = operation != opAnd;
  tKsResult out = nullptr;
  if (key == kRowPosKey) {
    // Positions are the rows' own: the rows of the own result (of all
    // records for a widening operation) are filtered by their position.
    AccessClose();
    tRowPosCondition test{condition, 0, 0};
    if (first != nullptr) std::memcpy(&test.A, first, sizeof test.A);
    if (second != nullptr) std::memcpy(&test.B, second, sizeof test.B);
    tFilterMethod filter;
    FilterMethod(&tRowPosCondition::Test, &test, filter);
    tKsResult all = nullptr;
    if (whole) GetAllRecBCB(TableHandle(), all);
    const tColNum position = ColNum(-2, 0);
    int32_t st = ksFilterRecordsEx(out, whole ? all : GetPBCB(), &position, 0, filter);
    // Released before the status is looked at, so that an error does not leave it behind; for
    // opAnd it is still null here.
    ksClearResults(all);
    if (st < 0) RaiseAccError(st);
    BCBChange(out);
    // The filter worked on the displayed rows. With two results active, the relation result is
    // rebuilt from the record numbers of the remaining rows, so that both hold the same records.
    if (TwoBCBActive()) {
      const tColNum recNo = ColNum(0, 0);
      tKsResult rel = nullptr;
      st = ksTransformResult(GetPBCB(), &recNo, 0, rel);
      if (st < 0) RaiseAccError(st);
      BCBRelChange(rel);
    }
  } else {
    if (!TwoBCBActive() && operation == opAnd) AccessClose();
    int32_t st = ksSearch(GetRelBCB(), out, TableHandle(), key, condition, first, second, whole);
    if (st < 0) RaiseAccError(st);
    AfterRelation(out, operation);
  }
  BuildIfMust(Sorted);
}

void TTabSelect1::KeySelect(lOperation operation, Select condition, const std::string& fieldName,
                            const void* key) {
  // The same selection is repeated on the merged table under the field's name there. It is always
  // opAnd, since OnMergedField applies `operation` when it transfers the outcome.
  Search(operation, SelectCode(condition), fieldName, key, nullptr,
         [&](TTabSelect1* sub, const std::string& name) {
           sub->KeySelect(opAnd, condition, name, key);
         });
}

void TTabSelect1::KeyRange(lOperation operation, Range range, const std::string& fieldName,
                           const void* first, const void* second) {
  Search(operation, RangeCode(range), fieldName, first, second,
         [&](TTabSelect1* sub, const std::string& name) {
           sub->KeyRange(opAnd, range, name, first, second);
         });
}

void TTabSelect1::KeyWildCard(lOperation operation, const std::string& fieldName,
                              const std::string& pattern, bool ignoreCase) {
  // The mask is a local that Search uses only during the call. The merged route passes the full
  // pattern on, and it is cut to 255 again there.
  const std::string mask = pattern.substr(0, 255);  // c_str() adds the closing zero
  Search(operation, SelectCode(ignoreCase ? ftWildCase : ftWildCard), fieldName, mask.c_str(),
         nullptr, [&](TTabSelect1* sub, const std::string& name) {
           sub->KeyWildCard(opAnd, name, pattern, ignoreCase);
         });
}

// Answers the first matching record's number without changing the selection: 0 when nothing
// matches, -1 when this shortcut does not apply and the caller has to find the record another way.
// It applies to an own field of a plain selection, neither joined nor sorted.
int32_t TTabSelect1::FirstWildCard(const std::string& fieldName, const std::string& pattern,
                                   bool ignoreCase) {
  if (Joined || Sorted || TwoBCBActive()) return -1;
  const int16_t field = GetExistFieldFN(fieldName);
  tIARecord* own = Record()->GetOwnRecFromNum(field);
  if (own == nullptr || own != OwnPIRec()) return -1;
  // Tested before the result type, so an empty selection answers 0 and not -1.
  if (tItemNum() == 0) return 0;
  if (ksResultsType(GetRelBCB()) != 1) return -1;  // rows in record-number order only
  const std::string mask = pattern.substr(0, 255);
  AccessClose();
  tKsResult found = nullptr;
  int32_t st =
      ksSearch(GetRelBCB(), found, TableHandle(), field,
               SelectCode(ignoreCase ? ftWildCase : ftWildCard), mask.c_str(), nullptr, false);
  if (st < 0) RaiseAccError(st);
  int32_t first = 0;
  if (ksResultsRecCount(found) > 0) {
    // The number is read from the start of the first found row. Starting from zeros keeps the
    // bytes that a shorter read does not fill at zero.
    uint8_t bytes[4] = {0, 0, 0, 0};
    st = ksOldOpenResults(found);
    if (st >= 0) st = ksSeekResults(found, 0, 0);
    if (st >= 0) st = ksLReadResults(found, bytes, sizeof bytes);
    ksCloseResults(found);
    std::memcpy(&first, bytes, sizeof first);
  }
  // `st` still holds the outcome of the read, so the found rows are released first and the error
  // is raised afterwards.
  ksClearResults(found);
  if (st < 0) RaiseAccError(st);
  return first;
}

void TTabSelect1::KeyValuesByCount(lOperation operation, const std::string& fieldName, int32_t low,
                                   int32_t high) {
  int16_t field = GetExistFieldFN(fieldName);
  if (OnMergedField(field, operation, [&](TTabSelect1* sub, const std::string& name) {
        sub->KeyValuesByCount(opAnd, name, low, high);
      })) {
    return;
  }
  AccessClose();
  tKsResult all = nullptr;
  // The operation also decides where the counting takes place: within the selection for opAnd,
  // over all records otherwise. A value held by three records, one of them selected, counts once
  // for opAnd and three times for opOr.
  if (operation != opAnd) GetAllRecBCB(TableHandle(), all);
  const tColNum col = ColNum(field, 0);
  tKsResult out = nullptr;
  int32_t st =
      ksDistinctResultsByCount(out, operation == opAnd ? GetRelBCB() : all, &col, 0, low, high);
  ksClearResults(all);
  if (st < 0) RaiseAccError(st);
  AfterRelation(out, operation);
  BuildIfMust(Sorted);
}

// Groups the current selection by the field and wraps the groups in a new table, which the caller
// frees, as TransferPrim does. Null comes back for an unknown field, for a merged table that is
// not an engine table, and when no engine handler is found.
TAKsTable* TTabSelect1::KeyList(const std::string& fieldName) {
  int16_t field = GetFieldFN(fieldName);
  if (field < 1) return nullptr;
  TTabSelect1* table = this;
  tIARecord* own = Record()->GetOwnRecFromNum(field);
  if (own != OwnPIRec()) {
    table = dynamic_cast<TTabSelect1*>(TableOfRecord(this, own));
    if (table == nullptr) return nullptr;
    // A merged table numbers its fields from its own record, so the compound number is translated
    // through the field's name before the engine sees it.
    field = table->Record()->FieldFromName(Record()->FieldSelfName(field));
    if (field < 1) return nullptr;
  }
  auto* handler = dynamic_cast<TKsHandler1*>(table->GetMaskOwner(0x40));
  if (handler == nullptr) return nullptr;
  table->AccessClose();
  const tColNum col = ColNum(field, 0);
  tKsResult groups = nullptr;
  int32_t st = ksGroupBy(table->GetRelBCB(), &col, 0, nullptr, -1, tCompareMethod(),
                         tCompareMethod(), tGroupFilter(), tGroupFilter(), nullptr, &groups);
  if (st < 0) table->RaiseAccError(st);
  // The field reaches the new table through the handler, not as an argument, so it has to be set
  // before GetTablePrimitive is called.
  handler->KeyListField = field;
  return dynamic_cast<TAKsTable*>(handler->GetTablePrimitive(groups));
}

// Takes over `outcome`: it is either installed or released here, also when combining throws, and
// the caller must not use it afterwards. With records 3 and 5 selected, an outcome of 5 and 9
// gives 3, 5 and 9 for opOr.
void TTabSelect1::AfterRelation(tKsResult outcome, lOperation operation) {
  // The outcome is taken as it is where combining would give it back: it
  // was found within the selection, or is added to an empty one (it was
  // searched at the selection's snapshot, so nothing needs bringing up).
  if (operation == opAnd || (operation == opOr && ksResultsRecCount(GetRelBCB()) == 0)) {
    ChangeResetClearBCB(outcome);
    return;
  }
  tKsResult combined = nullptr;
  try {
    AddResult(combined, outcome, operation);
  } catch (...) {
    ksClearResults(outcome);
    throw;
  }
  ksClearResults(outcome);
  ChangeResetClearBCB(combined);
}

void TTabSelect1::KeyFromList(lOperation operation, const std::string& fieldName,
                              TAKsTable* keyList) {
  if (keyList == nullptr) throw EDBException(kDbeBadParam, TableName(this));
  int16_t field = GetExistFieldFN(fieldName);
  if (OnMergedField(field, operation, [&](TTabSelect1* sub, const std::string& name) {
        sub->KeyFromList(opAnd, name, keyList);
      })) {
    return;
  }
  AccessClose();
  tKsResult all = nullptr;
  if (operation != opAnd) GetAllRecBCB(TableHandle(), all);
  tKsResult out = nullptr;
  // The 1 is the list's first column, which holds the distinct values. TransferPrim passes the
  // other table's field number in the same place.
  int32_t st = ksTransferRSet(out, operation != opAnd, operation == opAnd ? GetRelBCB() : all, 1,
                              keyList->GetRelBCB(), field);
  ksClearResults(all);
  if (st < 0) RaiseAccError(st);
  AfterRelation(out, operation);
  BuildIfMust(Sorted);
}

// AddResult is called directly and not through AfterRelation, which would release the result it is
// given; here that result still belongs to `other`.
void TTabSelect1::LogicOper(lOperation operation, TAKsTable* other) {
  if (other == nullptr) throw EDBException(kDbeBadParam, TableName(this));
  AccessClose();
  tKsResult out = nullptr;
  AddResult(out, other->GetRelBCB(), operation);
  ChangeResetClearBCB(out);
  BuildIfMust(Sorted);
}

// Selects this table's records whose `ownField` value occurs as `otherField` in the selection of
// `other`. The selection of `other` serves as the source of values.
void TTabSelect1::TransferPrim(lOperation operation, const std::string& otherField,
                               const std::string& ownField, TTabSelect1* other) {
  if (other == nullptr) throw EDBException(kDbeBadParam, TableName(this));
  int16_t own = GetExistFieldFN(ownField);
  int16_t theirs = other->GetExistFieldFN(otherField);
  // The engine transfer knows only the tables' own fields. If either side is a merged field,
  // KeyList resolves the other table's side and KeyFromList this one's.
  if (Record()->GetOwnRecFromNum(own) != OwnPIRec() ||
      other->Record()->GetOwnRecFromNum(theirs) != other->OwnPIRec()) {
    // Through a merged table: the other side's distinct values as a key list.
    TAKsTable* list = other->KeyList(otherField);
    if (list == nullptr) ExistField(TableName(other), otherField, -1);
    try {
      KeyFromList(operation, ownField, list);
    } catch (...) {
      FreeObject(list);
      throw;
    }
    FreeObject(list);
    return;
  }
  AccessClose();
  other->AccessClose();
  tKsResult all = nullptr;
  if (operation != opAnd) GetAllRecBCB(TableHandle(), all);
  tKsResult out = nullptr;
  int32_t st = ksTransferRSet(out, operation != opAnd, operation == opAnd ? GetRelBCB() : all,
                              theirs, other->GetRelBCB(), own);
  ksClearResults(all);
  if (st < 0) RaiseAccError(st);
  AfterRelation(out, operation);
  BuildIfMust(Sorted);
}

void TTabSelect1::TransferList(lOperation operation, const std::string& fieldName,
                               TTabSelect1* other) {
  int16_t field = GetExistFieldFN(fieldName);
  // The name is resolved in this table first and its own name then used on both sides, so `other`
  // must have a field of the same name.
  const std::string name = Record()->FieldSelfName(field).substr(0, 10);
  TransferPrim(operation, name, name, other);
}

TTabSelect1* TTabSelect1::NewTransferPrim(lOperation operation, const std::string& otherField,
                                          const std::string& ownField, TTabSelect1* other) {
  // The operation runs on the copy, so this table's selection stays as it was. The copy belongs to
  // the caller; it is freed here when the transfer throws, and null is returned when the table
  // cannot be copied.
  TTabSelect1* copy = CopyTable();
  if (copy == nullptr) return nullptr;
  try {
    copy->TransferPrim(operation, otherField, ownField, other);
  } catch (...) {
    FreeObject(copy);
    throw;
  }
  return copy;
}

TTabSelect1* TTabSelect1::NewTransferList(lOperation operation, const std::string& fieldName,
                                          TTabSelect1* other) {
  int16_t field = GetExistFieldFN(fieldName);
  const std::string name = Record()->FieldSelfName(field).substr(0, 10);
  return NewTransferPrim(operation, name, name, other);
}

void TTabSelect1::TransferToOwnerTable(lOperation operation) {
  // Climbs one link at a time. With C merged through B into A, the selection of C is applied to B
  // and the changed selection of B then to A, so each step depends on the one before. Both link
  // fields go by their own names, since the target looks them up in its own record. A table
  // without an owner is left alone.
  TTabSelect1* current = this;
  while (current->HasOwnerTable()) {
    tTable* owner = current->OwnerTable();
    const std::string ownerLink =
        owner->Record()->FieldSelfName(current->OwnerLinkField).substr(0, 10);
    const std::string ownLink =
        current->Record()->FieldSelfName(current->OwnLinkField).substr(0, 10);
    auto* target = dynamic_cast<TTabSelect1*>(LinkOwner(current));
    if (target == nullptr) throw EError("Не найдена таблица для выполнения реляционной операции");
    target->TransferPrim(operation, ownLink, ownerLink, current);
    current = target;
  }
}

std::vector<tSubPathEntry> TTabSelect1::GetSubPath() {
  // Runs from this table upwards: C merged through B into A gives (B, C) and then (A, B). The path
  // is empty for a table that is not merged.
  std::vector<tSubPathEntry> path;
  for (tTable* current = this; current->HasOwnerTable();) {
    tTable* owner = LinkOwner(current);
    if (owner == nullptr) throw EError("Не найдена таблица для выполнения реляционной операции");
    path.push_back({owner, current});
    current = owner;
  }
  return path;
}

// ---- Sorting ----

int16_t TTabSelect1::GetShift(int16_t field) {
  if (!Joined) return 0;
  // Sort keys of a joined table count one extra number per preceding sub-record, which KsSort
  // takes off again. With sub-records of 5 and 4 fields, compound field 7 is field 2 of the
  // second: the shift is 1, the key 8, and KsSort gets 8 - 6 = 2 in table 1.
  return static_cast<int16_t>(Record()->GetFieldOwnRecNum(field) - 1);
}

int TTabSelect1::IsInArray(int16_t field) const {
  for (size_t i = 0; i < sortKeys_.size(); ++i) {
    // The sign only marks a descending key, so a field already listed in one direction is found
    // for the other too.
    if (std::abs(sortKeys_[i]) == field) return static_cast<int>(i);
  }
  return -1;
}

void TTabSelect1::SetSortFieldByNum(int16_t field, SortType direction) {
  const std::string name = TableName(this);
  if (Sorted) {
    throw EError(Format(
        "Таблица %s. Установка ключа сортировки допустима только для несортированной таблицы",
        name.c_str()));
  }
  if (field < 0 || field > Record()->FieldNum()) {
    throw EError(
        Format("Установка номера поля для сортировки таблицы %s: подан неверный номер поля (%d),",
               name.c_str(), field));
  }
  const std::string fieldName = field > 0 ? Record()->FieldName(field) : std::string();
  // Shifted before the duplicate check, because the stored keys are shifted numbers as well.
  field = static_cast<int16_t>(field + GetShift(field));
  if (IsInArray(field) >= 0) {
    throw EError(
        Format("Таблица %s Поле %s. Запрещено повторение ключа в списке ключей для сортировки",
               name.c_str(), fieldName.c_str()));
  }
  if (static_cast<int>(sortKeys_.size()) >= sortRoom_) {
    throw EError(
        Format("Таблица %s. Ключей сортировки больше, чем полей (%d)", name.c_str(), sortRoom_));
  }
  sortKeys_.push_back(direction == stDescend ? static_cast<int16_t>(-field) : field);
}

void TTabSelect1::SetSortField(const std::string& name, SortType direction) {
  SetSortFieldByNum(GetExistFieldFN(name), direction);
}

// Sorts `source` by the stored keys into `out` and leaves `source` as it is. Engine errors come
// back as a negative status, but the route through merged fields can also throw, so callers have
// to handle both.
int32_t TTabSelect1::KsSort(tKsResult source, tKsResult& out) {
  AccessClose();
  std::vector<tColNum> cols;
  for (int16_t key : sortKeys_) {
    int16_t field = static_cast<int16_t>(std::abs(key));
    int16_t table = 0;
    auto* compound = dynamic_cast<tGRecord*>(Record());
    if (Joined && compound != nullptr) {
      // Each sub-record takes its field count plus one numbers.
      for (int i = 0; i < compound->GetItemCount() - 1; ++i) {
        // The loop stops short of the last sub-record, so whatever number remains after the others
        // belongs to it.
        int16_t span = static_cast<int16_t>(compound->GetItem(i)->FieldNum() + 1);
        if (field <= span) break;
        field = static_cast<int16_t>(field - span);
        ++table;
      }
    } else if (field > OwnPIRec()->FieldNum()) {
      // One key beyond the own fields is enough to send the whole sort this way. The columns
      // gathered so far are dropped, and all keys are read again there.
      return SortByMergedFields(source, out);
    }
    cols.push_back(ColNum(static_cast<int16_t>(key < 0 ? -field : field), table));
  }
  out = nullptr;
  // The engine takes the index of the last column and not the count, as the 0 passed for single
  // columns elsewhere shows.
  return ksSortResults(out, source, cols.data(), static_cast<int32_t>(cols.size()) - 1);
}

// Builds a temporary join of this table and its merged ones, sorts the join, and reads this
// table's records back out of it. The merged tables take part as copies.
int32_t TTabSelect1::SortByMergedFields(tKsResult source, tKsResult& out) {
  out = nullptr;
  auto* handler = dynamic_cast<TKsHandler1*>(GetMaskOwner(0x40));
  if (handler == nullptr) throw EDBException(kDbeBadParam, TableName(this));
  // The engine finds the columns of a merge's rows by their table: a table
  // that takes part twice cannot be told apart from itself.
  std::set<std::string> names{TableName(this)};
  for (tTable* sub : SubjectTables()) {
    if (!names.insert(TableName(sub)).second) {
      throw EError(
          Format("Таблица %s. Сортировка по полям присоединённых таблиц невозможна: "
                 "таблица %s присоединена повторно",
                 TableName(this).c_str(), TableName(sub).c_str()));
    }
  }
  // The joiner's first table is made over a copy, because the caller still needs `source` as the
  // unsorted result after the sort.
  tKsResult copy = nullptr;
  int32_t st = ksCopyResults(copy, source);
  if (st < 0) throw EKSException(st, TableName(this));
  tTable* first = handler->GetTablePrimitive(copy);
  if (first == nullptr) throw EDBException(kDbeBadParam, TableName(this));
  Owned<tJoiner> joiner = MakeOwned<tJoiner>(first);
  // Records of this table without a partner keep their row (the merged
  // fields read empty), so that the sorted list holds every record.
  joiner->Mode = kJoinKeepLeft;
  // The joiner's table standing for this table and each merged one. A table
  // is merged through a field of the top table or of one merged before it.
  std::map<tTable*, tTable*> members{{this, first}};
  for (tTable* sub : SubjectTables()) {
    auto owner = members.find(LinkOwner(sub));
    auto* engineSub = dynamic_cast<TTabSelect1*>(sub);
    if (owner == members.end() || engineSub == nullptr) {
      throw EError("Реляционная операция допустима только для таблицы Kestar");
    }
    joiner->SetLastTable(owner->second);
    TTabSelect1* subCopy = engineSub->CopyTable();
    if (subCopy == nullptr)
      throw EError("Реляционная операция допустима только для таблицы Kestar");
    joiner->AddTable(subCopy, Record()->FieldSelfName(sub->OwnerLinkField).substr(0, 10),
                     sub->Record()->FieldSelfName(sub->OwnLinkField).substr(0, 10));
    members[sub] = joiner->LastTable();
  }
  tJoinResult* merged = joiner->JoinResult();
  Owned<tJoinResultSort> sort = MakeOwned<tJoinResultSort>(merged);
  auto* compound = dynamic_cast<tGRecord*>(Record());
  for (int16_t key : sortKeys_) {
    int16_t field = static_cast<int16_t>(std::abs(key));
    tTable* table = this;
    if (field > OwnPIRec()->FieldNum() && compound != nullptr) {
      table = TableOfRecord(this, Record()->GetOwnRecFromNum(field));
      // The join is sorted by table and field, so the compound number is reduced to the number
      // within its sub-record. An own field keeps its number.
      field = compound->FieldInSubRec(field);
    }
    auto* member = dynamic_cast<TAKsTable*>(members[table]);
    if (member == nullptr) throw EError("Не найдена таблица для выполнения реляционной операции");
    sort->AddField(merged->GetTableNo(member->TableHandle()), field, key >= 0, "");
  }
  sort->Sort();
  // This table's record handles in the sorted order.
  const tColNum own = ColNum(-1, merged->GetTableNo(static_cast<TAKsTable*>(first)->TableHandle()));
  return ksTransformResult(merged->Result(), &own, 0, out);
}

void TTabSelect1::Sort() {
  if (Sorted) return;
  if (sortKeys_.empty()) {
    UnSort();
    return;
  }
  tKsResult sorted = nullptr;
  int32_t st = KsSort(GetPBCB(), sorted);
  if (st < 0) {
    Sorted = false;
    RaiseAccError(st);
  }
  Sorted = true;
  // The displayed result becomes the relation result before the sorted one replaces it. In the
  // other order the unsorted rows would no longer be at hand.
  BCBRelChange(GetPBCB());
  BCBChange(sorted);
  BuildIfMust(true);
}

void TTabSelect1::UnSort() {
  // The keys go even if the table was never sorted, so a caller that wants them back must save
  // them first, as Filters does.
  sortKeys_.clear();
  if (!Sorted) return;
  Sorted = false;
  SetOneBCB();
}

// Installs a new selection and keeps the sort order: for a sorted table the result becomes the
// relation result and a sorted version of it is displayed. An empty result is installed alone
// without clearing Sorted, so the next result with rows is sorted again.
void TTabSelect1::ChangeResetClearBCB(tKsResult result) {
  if (!Sorted || ksResultsRecCount(result) <= 0) {
    SetOneBCB();
    BCBChange(result);
    return;
  }
  // A failed sort keeps the result unsorted and passes its error on.
  const auto keepUnsorted = [&] {
    // The flag has to match what is installed, or later calls would expect a sorted result beside
    // this one. The keys are kept.
    Sorted = false;
    SetOneBCB();
    BCBChange(result);
  };
  tKsResult sorted = nullptr;
  int32_t st = 0;
  try {
    st = KsSort(result, sorted);
  } catch (...) {
    keepUnsorted();
    throw;
  }
  if (st < 0) {
    keepUnsorted();
    RaiseAccError(st);
  }
  BCBRelChange(result);
  BCBChange(sorted);
}

// Writes the record buffer as a new record and returns its number, or -1 for a joined table, which
// has no single record to add.
int32_t TTabSelect1::AddDomain() {
  if (Joined) return -1;
  CheckTableWrite(this, twkInput);
  tTableInfo info;
  int32_t st = ksTableInfo(TableHandle(), info);
  if (st < 0) RaiseAccError(st);
  // The engine's image is a three-byte record number followed by the data. The number goes in as
  // zero and is read back after the update. A buffer shorter than the record leaves zeros at the
  // end, and a longer one is cut.
  std::vector<char> record(3 + static_cast<size_t>(info.RecordLength), '\0');
  std::memcpy(record.data() + 3, buffer_.data(),
              std::min<size_t>(buffer_.size(), info.RecordLength));
  st = ksRecordUpdate(TableHandle(), record.data());
  if (st < 0) RaiseAccError(st);
  // Lowest byte first: the bytes 44, 1, 0 give 44 + 256 = 300. The casts keep bytes above 127 from
  // turning negative.
  int32_t recNo = static_cast<uint8_t>(record[0]) | (static_cast<uint8_t>(record[1]) << 8) |
                  (static_cast<uint8_t>(record[2]) << 16);
  // Counted before JoinRecord adds the record to the selection: with 10 rows the position becomes
  // 11.
  Position = tItemNum() + 1;
  if (!NoUpdateSignal) SendUpdateSignal();
  if (ChSel()) JoinRecord(recNo);
  return recNo;
}

void TTabSelect1::JoinRecord(int32_t recNo) {
  // True means the record has already been dealt with, and the search and the OR are spared.
  if (AdvanceOwn(recNo)) return;
  // Searched now; the OR brings the selection to the snapshot of the
  // search (ksLogicSyncResults), which is what touching it first would do:
  // one sync instead of two.
  tKsResult added = nullptr;
  const int32_t st =
      ksSearch(tKsResult(), added, TableHandle(), 0, kCondEqual, &recNo, nullptr, true);
  if (st < 0) RaiseAccError(st);
  AfterRelation(added, opOr);
  BuildIfMust(Sorted);
}

// ---- Standing restrictions ----

bool TTabSelect1::IsUpdate() {
  if (ResMaster != nullptr) {
    bool changed = false;
    for (TAbsRestrictor* r : ResMaster->Restrictors()) {
      if ((r->Mask() & kMaskRestrictorOnTable) == 0) continue;
      // No early exit at the first change: asking a source can itself bring that source up to
      // date, as this very method does, so each one has to be asked.
      if (tTable* source = r->SourceTable(); source != nullptr && source->IsUpdate())
        changed = true;
    }
    if (changed) UpdateChange();
  }
  return TKsTable::IsUpdate();
}

void TTabSelect1::Filters() {
  if (ResMaster == nullptr) return;
  // UnSort drops the keys, so they are saved first. While Sorted is set, each restriction would
  // sort its outcome anew; working unsorted leaves a single sort at the end.
  const std::vector<int16_t> keys = sortKeys_;
  UnSort();
  KeyRecovery();
  ResMaster->DoAllRestrict(this);
  // Put back directly, as these numbers were checked and shifted when first set. With no keys,
  // Sort just leaves the table unsorted.
  sortKeys_ = keys;
  Sort();
}
