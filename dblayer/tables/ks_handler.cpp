/*
 * Opens an engine table, checks it against its description and turns engine results into table
 * objects. A result travels through pending_: GetTablePrimitive puts it there, CreateRec and
 * InitTable choose the record and the table class by its type, and InitTable hands it to the new
 * table object. TabSubJoin uses the same field for the joined pairs until they are installed, so
 * pending_ has one user at a time. Reads by unique key go through the key cache first and fall
 * back to the engine's search.
 */
#include "dblayer/tables/ks_handler.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/exceptions/exceptions.h"
#include "dblayer/records/schema_record.h"
#include "dblayer/records/ks_repeat.h"
#include "dblayer/records/mem_record.h"
#include "dblayer/startup/table_files.h"
#include "dblayer/startup/trans_man.h"
#include "dblayer/tables/tab_select.h"
#include "engine/api/result_handles.h"
#include "engine/results/req_result.h"
#include "descriptions/schema/schema_def.h"
#include "descriptions/schema/sub_schema.h"
#include "platform/rtl/format.h"

namespace {

std::string DatabaseKeyOf(const TSubSchema* table) {
  return table->Schema() != nullptr ? table->Schema()->GetDBCryptoKey() : std::string();
}

// Engine open flags from the description's open mode.
int32_t OpenFlags(const TSubSchema* table, const std::string& name) {
  // Modes with either of the two low bits set give the flags directly: mode 5 gives 1 + 2, so
  // 0x203; mode 6 gives 1 + 8, so 0x209. Otherwise the table's head decides: a nonzero DataState
  // gives 4 + 1, so 0x205, and zero gives 0x203.
  const uint16_t mode = table->GetModeOpen();
  int32_t flags;
  if ((mode & 3) != 0) {
    flags = ((mode & 4) != 0 ? 1 : 0) + ((mode & 2) != 0 ? 8 : 2);
  } else {
    THEAD head{};
    const std::string key = table->GetSubSchCryptoKey();
    int16_t st = ksTableHeadOpen(name, key, DatabaseKeyOf(table), key, 0, head);
    if (st != 0) throw EKSException(st, name);
    flags = head.DataState != 0 ? 4 : 2;
    ksTableHeadClose(head);
    flags += 1;
  }
  return flags + 0x200;
}

}  // namespace

// The cache only stores the handler pointer at this point, so it may be made before the table is
// open.
TKsHandler::TKsHandler(TSubSchema* table)
    : TKsHandler1(table), cache_(MakeOwned<tRecKeyCache>(this)) {
  Open();
  try {
    CheckStructure();
  } catch (...) {
    // The destructor doesn't run when the constructor throws, so the handle has to be closed here.
    ksTableClose(handle_);
    throw;
  }
}

TKsHandler::~TKsHandler() {
  // Table objects work on the engine handle and must be gone before it is closed.
  DisposeSubjects();
  ksClearResults(pending_);
  if (handle_ != nullptr) ksTableClose(handle_);
}

void TKsHandler::Open() {
  TSubSchema* table = SubSchema();
  const std::string name = SubSchFullName(true, table);
  const int32_t flags = OpenFlags(table, name);
  // The handle is not known before the open: the handler itself is kept
  // while unused handlers make room.
  int32_t st = RetryOnFewHandles(this, [&] {
    return repksTableOpen(name, table->GetSubSchCryptoKey(), DatabaseKeyOf(table), flags, handle_);
  });
  if (st != 0) throw EKSException(st, GetFileName());
  tTableInfo info;
  st = ksTableInfo(handle_, info);
  if (st != 0) {
    // Open runs outside the constructor's try block, so it closes the handle itself on each
    // failure after the open.
    ksTableClose(handle_);
    throw EKSException(st, GetFileName());
  }
  recordLength_ = info.RecordLength;
  st = ksTableElementList(handle_, elements_);
  if (st != 0) {
    ksTableClose(handle_);
    throw EKSException(st, GetFileName());
  }
}

void TKsHandler::CheckStructure() {
  tElementArray described, stored;
  TSubSchema* table = SubSchema();
  // When either element list can't be had, the comparison is left out and the table is accepted.
  if (!PSubToElements(table, described) || !ReadTableDef(true, table, stored)) return;
  if (!EqualDefs(described, stored)) {
    throw ELog(EError(Format("Описатель таблицы \"%s\" не соответствует описанию в KST",
                             table->GetSubSchemaName().c_str())),
               1);
  }
}

int32_t TKsHandler::DataCount() {
  STATT state;
  int32_t st = ksTableState(handle_, state);
  if (st < 0) RaiseKsError(st);
  // Permanent records plus added ones less deleted ones: 100 + 5 - 2 gives 103.
  return state.PermCount + state.AddCount - state.DelCount;
}

// A result of type 4 is a key list, whose rows hold one field instead of a whole record, so its
// record is built from that field alone. Nil when KeyListField names no known field.
tIARecord* TKsHandler::CreateRec() {
  if (ksResultsType(pending_) != 4) return tAHandler::CreateRec();
  Owned<tRecord> record = MakeOwned<tRecord>(1, GetFileName(), GetFileName());
  return AddVerField(record.get()) ? record.release() : nullptr;
}

// KeyListField must be set before the table object is made, since the field's type, length and
// titles come from it. The four text and binary types take their declared size, the others their
// stored length.
bool TKsHandler::AddVerField(tRecord* record) {
  tElementArray row;
  int32_t st = ksLResultsItemParm(pending_, row);
  if (st < 0) RaiseKsError(st);
  tpSubSchemaField* field = GetPSubF(KeyListField);
  tpSchemaField* domain = GetPSchF(KeyListField);
  if (field == nullptr || domain == nullptr) return false;
  const DataType type = domain->GetFieldType();
  const bool sized = type == indASCII || type == indMemo || type == indStr || type == indBinary;
  const uint16_t length = static_cast<uint16_t>(sized ? domain->GetFieldSize() : domain->GetFieldLength());
  record->AddField(type, length, domain->GetFieldName(), domain->GetFieldTitle(), "");
  record->SetSpecific(1, static_cast<int32_t>(field->GetFieldFlag()));
  return true;
}

// Takes over the result and leaves the caller's variable nil. InUse is raised while the table
// object is being made, and each way out puts back the earlier value, so nested calls keep it
// intact.
tTable* TKsHandler::GetTablePrimitive(tKsResult& result) {
  const bool wasInUse = InUse;
  InUse = true;
  ksClearResults(pending_);
  pending_ = result;
  result = nullptr;
  tTable* table = nullptr;
  try {
    Owned<tIARecord> record(CreateRec());
    if (record == nullptr) {
      ksClearResults(pending_);
      InUse = wasInUse;
      return nullptr;
    }
    table = InitTable(record.get());
    // Until this release the local owner frees the record, whether InitTable answers nil or
    // throws.
    if (table != nullptr) record.release();
    // Frees the result when InitTable made no table; after a success pending_ is already nil.
    ksClearResults(pending_);
    if (table != nullptr) {
      Insert(table);
      // A table object made while the handle is in a transaction gets its update signal and
      // SetChSel switched off.
      if (::HandlInTrans(handle_)) {
        table->NoUpdateSignal = true;
        if (auto* ks = dynamic_cast<TKsTable*>(table)) ks->SetChSel(false);
      }
    }
  } catch (...) {
    ksClearResults(pending_);
    InUse = wasInUse;
    throw;
  }
  InUse = wasInUse;
  return table;
}

tTable* TKsHandler::InitTable(tIARecord* record) {
  TAKsTable* table = nullptr;
  switch (ksResultsType(pending_)) {
    case 1:
    case 3:
      table = new tTabSelect(record, handle_);
      break;
    case 4:
      table = new TVKsTable(record, handle_);
      break;
    default:
      return nullptr;
  }
  // pending_ is emptied before the hand-over, so that the clearing in GetTablePrimitive can't free
  // a result the table object has received.
  tKsResult result = pending_;
  pending_ = nullptr;
  try {
    table->ChangeResetClearBCB(result);
  } catch (...) {
    // The record stays the caller's, as when no table is made.
    table->Delete(record);
    FreeObject(table);
    throw;
  }
  return table;
}

tTable* TKsHandler::GetNotVirtTable() {
  tKsResult all = nullptr;
  GetAllRecBCB(handle_, all);
  return GetTablePrimitive(all);
}

// Builds the view at once for table kinds that have one; other kinds are returned as they are. A
// failed build frees the new table object before the error goes on.
tTable* TKsHandler::GetTable() {
  tTable* table = GetNotVirtTable();
  if (auto* s = dynamic_cast<tStrSubdTable*>(table)) {
    try {
      s->ViewWanted = true;
      s->BuildIfMust(false);
    } catch (...) {
      FreeObject(table);
      throw;
    }
  }
  return table;
}

tTable* TKsHandler::GetEmptyTable() {
  tKsResult empty = nullptr;
  GetEmptyBCB(handle_, empty);
  return GetTablePrimitive(empty);
}

tTable* TKsHandler::TabFromLogicOper(lOperation operation, TAKsTable* a, TAKsTable* b) {
  if (a == nullptr || b == nullptr) throw EDBException(kDbeBadParam, GetFileName());
  tKsResult out = nullptr;
  // The combination goes into a new result, which the new table object then owns.
  a->AddResult(out, b->GetRelBCB(), operation);
  return GetTablePrimitive(out);
}

tTable* TKsHandler::NotTable(TAKsTable* a) {
  if (a == nullptr) throw EDBException(kDbeBadParam, GetFileName());
  tKsResult out = nullptr;
  int32_t st = ksNotResults(out, a->GetRelBCB());
  if (st < 0) RaiseKsError(st);
  return GetTablePrimitive(out);
}

// Fields count from 1. With a record length of 10, Pos 4 and Size 4 give offset 7 and length 4,
// ending at 11 within 13; Pos 8 would end at 15 and be refused. The outputs may already be set
// when the answer is false.
bool TKsHandler::FieldPlace(int16_t field, size_t& offset, size_t& length) {
  if (field < 1 || field > static_cast<int16_t>(elements_.size())) return false;
  const ELEMENT& e = elements_[field - 1];
  offset = 3 + e.Pos;
  length = e.Size;
  return offset + length <= 3 + static_cast<size_t>(recordLength_);
}

// A nil key or a field without a place in the record reads as not found. For types other than
// text, `key` must supply the field's full length in bytes.
int32_t TKsHandler::GetFromKey(int16_t field, const void* key, void* buffer, tKsResult within) {
  size_t offset = 0, length = 0;
  if (field < 0 || key == nullptr || !FieldPlace(field, offset, length)) return 0;
  tpSchemaField* domain = GetPSchF(field);
  const DataType type = domain != nullptr ? domain->GetFieldType() : indNone;
  const char* bytes = static_cast<const char*>(key);
  std::vector<char>& value = keyArea_;
  if (type == indASCII || type == indMemo) {
    // A zero-terminated text, blank-padded to the field as stored.
    value.assign(length, ' ');
    std::memcpy(value.data(), bytes, strnlen(bytes, length));
  } else {
    value.assign(bytes, bytes + length);
  }
  recordArea_.resize(3 + static_cast<size_t>(recordLength_));
  // A cached number has to be checked against the record itself, so the record is read even when
  // the caller wants no copy.
  char* record = buffer != nullptr ? static_cast<char*>(buffer) : recordArea_.data();
  bool stale = false;
  int32_t recNo = cache_->SearchInCache(field, value.data());
  if (recNo > 0) {
    // The hit counts only if the record can be read as of `within` and still holds the key; a
    // record since changed or deleted fails here and the engine searches anew.
    if (ksReadRecord(within, handle_, recNo, record) == 0 &&
        std::memcmp(record + offset, value.data(), length) == 0) {
      return recNo;
    }
    // The outdated entry stays for now: Accept overwrites its number if the search finds the key
    // elsewhere, otherwise it is dropped below.
    stale = true;
  }
  recNo = ksRecordByUniq(within, handle_, field, value.data(), nullptr);
  if (recNo > 0) {
    if (buffer != nullptr) {
      int32_t st = ksReadRecord(within, handle_, recNo, record);
      if (st < 0) return st;
    }
    cache_->Accept(field, value.data(), recNo);
  } else if (stale) {
    cache_->DelFromCache(field, value.data());
  }
  return recNo;
}

namespace {

// `pairs` (rows of two tables) with the table of `table` in the first
// column: the engine puts the side it drives by first.
void OwnTableFirst(tKsResult& pairs, TAKsTable* table) {
  if ((ResultOf(pairs)->Flags() & kResExchanged) == 0) return;
  const tColNum handles[2] = {ColNum(-1, 1), ColNum(-1, 0)};
  tKsResult swapped = nullptr;
  int32_t st = ksTransformResult(pairs, handles, 1, swapped);
  // The old pairs are freed whether or not the transformation succeeded.
  ksClearResults(pairs);
  if (st < 0) table->RaiseAccError(st);
  pairs = swapped;
}

}  // namespace

tTable* TKsHandler::TabSubJoin(tTable* table, const std::string& fieldName,
                               const std::string& subFieldName, const std::string& subName,
                               int16_t joinMode) {
  auto* joined = dynamic_cast<TTabSelect1*>(table);
  if (joined == nullptr || table->Master() != this) throw EDBException(kDbeMergeOwnHandler, GetFileName());
  if (table->Record()->IsCompaund()) throw EError("Запрещено слияние Kestar для слитой таблицы");
  auto* db = dynamic_cast<tASubd*>(Master());
  // Owns the sub-table until the end of the installation, so any error before the release frees
  // it.
  Owned<tTable> held(db != nullptr ? db->GetSubNotVirtTable(subName) : nullptr);
  auto* sub = dynamic_cast<TAKsTable*>(held.get());
  if (sub == nullptr) throw EDBException(kDbeBadParam, subName);
  joined->AccessClose();
  joined->UnSort();
  sub->AutomaticKey = false;
  const int16_t field = table->Record()->FieldFromName(fieldName);
  ExistField(table->Record()->DataFName(), fieldName, field);
  const int16_t subField = sub->Record()->FieldFromName(subFieldName);
  ExistField(sub->Record()->DataFName(), subFieldName, subField);
  sub->AccessClose();
  joined->HoldTable(sub->TableHandle());
  ksClearResults(pending_);
  int32_t st = ksTablesJoin(&pending_, nullptr, nullptr, joined->GetRelBCB(), field, sub->GetRelBCB(),
                            subField, joinMode);
  if (st < 0) joined->RaiseAccError(st);
  try {
    OwnTableFirst(pending_, joined);
    joined->FreeSortTbl();
    joined->Joined = true;
    try {
      // Makes the record a compound of both tables. If that fails, the Joined mark and the sort
      // table are put back before the error goes on.
      table->AddTable(field, subField, "", sub);
    } catch (...) {
      joined->Joined = false;
      joined->SetSortTbl();
      throw;
    }
  } catch (...) {
    ksClearResults(pending_);
    throw;
  }
  held.release();  // the table owns it now
  // The compound record is longer than the table's own, so the buffer has to grow before rows are
  // read into it.
  table->FitBufferToRecord();
  joined->SetSortTbl();
  joined->ClearVirtual();
  tKsResult pairs = pending_;
  pending_ = nullptr;
  // The current selection must be kept as the relation result before the pairs replace it; in the
  // other order the pairs themselves would be stored there.
  joined->BCBRelChange(joined->GetPBCB());
  joined->BCBChange(pairs);
  joined->BuildIfMust(joined->Sorted);
  return sub;
}

tTable* TKsHandler::fnKsMerge(tTable* table, const std::string& fieldName, const std::string& subName) {
  // Checked here because the record is used before TabSubJoin makes its own checks.
  if (table == nullptr) throw EDBException(kDbeBadParam, GetFileName());
  const int16_t field = table->Record()->FieldFromName(fieldName);
  ExistField(table->Record()->DataFName(), fieldName, field);
  return TabSubJoin(table, fieldName, table->Record()->FieldSelfName(field).substr(0, 10), subName, 0);
}

// Accepts the handler itself or a subject owned by one, such as a table object; nil for a nil
// object.
tRecKeyCache* GetRecKeyCache(TObject* obj) {
  auto* subject = dynamic_cast<objlib::tSubject*>(obj);
  if (subject == nullptr) return nullptr;
  auto* handler = dynamic_cast<TKsHandler*>(obj);
  if (handler == nullptr) handler = dynamic_cast<TKsHandler*>(subject->GetMaskOwner(0x40));
  return handler != nullptr ? &handler->KeyCache() : nullptr;
}
