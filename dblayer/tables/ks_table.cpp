/*
 * Keeps a cursor over an engine selection and replaces that selection as conditions, refreshes and
 * writes demand. A new result normally arrives through ChangeResetClearBCB and BCBChange, which
 * close the reader, free the old result, fit the row stream to the new rows and go to row 1. Scans
 * open the reader on demand with AccessOp and read through the stream; code that moves the engine
 * reader directly must call Unsync afterwards. Set operations work on the relation result if there
 * is one, while counting and reading use the own result. Negative engine statuses are turned into
 * exceptions.
 */
#include "dblayer/tables/ks_table.h"

#include <algorithm>
#include <cstring>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "dblayer/records/group_record.h"
#include "dblayer/records/int_record.h"
#include "dblayer/records/schema_record.h"
#include "dblayer/tables/database_base.h"
#include "dblayer/tables/ks_read_stream.h"
#include "descriptions/schema/sub_schema.h"
#include "platform/rtl/format.h"
#include "platform/rtl/logging.h"
#include "platform/rtl/text_compare.h"

namespace {

// Engine status: too few handles.
constexpr int32_t kKsFewHandles = -60;
// Engine functions of ksCalcKeyValues.
constexpr int32_t kFuncLargest = 4;
constexpr int32_t kFuncSmallest = 5;
// Condition of ksSearch: greater than.
constexpr int16_t kCondGreater = 3;

tAHandler* HandlerOfTable(tKsTable table) {
  if (PDBApp == nullptr || table == nullptr) return nullptr;
  // The first handler that holds exactly this engine handle wins. A null answer makes the retry
  // return the first status with nothing closed.
  for (tASubd* db : PDBApp->Databases()) {
    objlib::tCollection* list = db->Subjects();
    for (int16_t i = 0; list != nullptr && i < list->Count(); ++i) {
      auto* h = dynamic_cast<tAHandler*>(static_cast<objlib::tSubject*>(list->At(i)));
      if (h != nullptr && h->GetHandle() == table) return h;
    }
  }
  return nullptr;
}

tASubd* DatabaseOf(objlib::tSubject* s) { return dynamic_cast<tASubd*>(s->GetMaskOwner(0x10)); }

std::string TableNameOf(tTable* t) { return t->OwnPIRec()->DataFName(); }

// Closes unused handlers (keeping `handler`) with falling limits while `call`
// answers too few handles.
int32_t RetryAfterCloses(tAHandler* handler, const std::function<int32_t()>& call, int32_t st) {
  if (st != kKsFewHandles || handler == nullptr || PDBApp == nullptr) return st;
  for (int32_t limit = 64; st == kKsFewHandles && limit >= 35; --limit) {
    bool wasInUse = handler->InUse;
    // CloseHandles looks for unused handlers, so the one being worked for is marked as in use
    // during the call. The flag and the global limit are put back on the exception path too;
    // otherwise the handler would stay marked and the limit would remain set for later callers.
    handler->InUse = true;
    CloseUnUsHanLimit = limit;
    try {
      PDBApp->CloseHandles();
    } catch (...) {
      CloseUnUsHanLimit = 0;
      handler->InUse = wasInUse;
      throw;
    }
    CloseUnUsHanLimit = 0;
    handler->InUse = wasInUse;
    st = call();
  }
  return st;
}

}  // namespace

// ---- Free routines ----

int32_t RetryOnFewHandles(tKsTable table, const std::function<int32_t()>& call) {
  int32_t st = call();
  // The handler is looked up only after a failure, because the search walks the subjects of all
  // open databases.
  if (st != kKsFewHandles) return st;
  return RetryAfterCloses(HandlerOfTable(table), call, st);
}

int32_t RetryOnFewHandles(tAHandler* keep, const std::function<int32_t()>& call) {
  return RetryAfterCloses(keep, call, call());
}

void GetAllRecBCB(tKsTable table, tKsResult& result) {
  int32_t zero = 0;
  // All records are obtained by a search with the greater-than condition and a key value of zero,
  // starting from no earlier result.
  int32_t st = RetryOnFewHandles(table, [&] {
    return ksSearch(tKsResult(), result, table, 0, kCondGreater, &zero, nullptr, true);
  });
  if (st < 0) RaiseKSTableError(st, table);
}

void GetEmptyBCB(tKsTable table, tKsResult& result) {
  int32_t st = RetryOnFewHandles(
      table, [&] { return ksCreateEmptyMAB(result, nullptr, 0, &table, 1, nullptr, 0, true); });
  if (st < 0) RaiseKSTableError(st, table);
}

std::string GetTableName(tKsTable table) {
  tTableInfo info;
  // A handle that cannot be described gives an empty name, so the error routines below can still
  // raise the original status.
  return ksTableInfo(table, info) == 0 ? info.Name : std::string();
}

void RaiseKSTableError(int32_t status, tKsTable table) {
  throw EKSException(status, GetTableName(table));
}

void RaiseMabError(int32_t status, tKsResult result) {
  std::string names;
  tHandleAr tables;
  // If the tables cannot be listed, the exception still carries the status, with an empty list of
  // names.
  if (ksResultsTables(result, tables) == 0) {
    for (size_t i = 0; i < tables.size(); ++i)
      names += (i > 0 ? "," : "") + GetTableName(tables[i]);
  }
  throw EKSException(status, names);
}

void DirtyTouch(TAKsTable* table) {
  table->AccessClose();
  tKsResult all = nullptr;
  GetAllRecBCB(table->TableHandle(), all);
  tKsResult out = nullptr;
  int32_t st = ksTransferRSet(out, true, all, 0, table->GetRelBCB(), 0);
  // The set of all records is only an operand, so it is freed before the status is looked at, on
  // success and failure alike. The transferred result passes to the table object in
  // ChangeResetClearBCB.
  ksClearResults(all);
  if (st < 0) {
    ksClearResults(out);
    table->RaiseAccError(st);
  }
  table->ChangeResetClearBCB(out);
}

// ---- TAKsTable ----

TAKsTable::TAKsTable(tIARecord* record, tKsTable handle)
    : tStrSubdTable(record), tableHandle_(handle) {}

TAKsTable::~TAKsTable() {
  // A failing close is logged, since an exception must not leave a destructor. The stream goes
  // before the results because it reads through a pointer to ownResult_, and the held tables go
  // last because joined results read their records.
  LogFailureOf("закрытие результата таблицы", [&] { AccessClose(); });
  if (ReadStream != nullptr) FreeObject(ReadStream);
  ReadStream = nullptr;
  ksClearResults(ownResult_);
  ksClearResults(relResult_);
  for (tKsTable& held : heldTables_) ksTableClose(held);
}

void TAKsTable::HoldTable(tKsTable handle) {
  tKsTable held = nullptr;
  int32_t st = ksDupTableHandle(handle, held);
  // The duplicate is stored only after the engine has granted it, so the destructor closes just
  // the handles that were really obtained.
  if (st < 0) RaiseAccError(st);
  heldTables_.push_back(held);
}

void TAKsTable::RaiseAccError(int32_t status) const {
  auto* self = const_cast<TAKsTable*>(this);
  if (auto* h = dynamic_cast<tAHandler*>(self->GetMaskOwner(0x40))) {
    h->RaiseKsError(status);
    return;
  }
  if (status != 0) throw EKSException(status, "");
}

int32_t TAKsTable::AddDomain() { throw EDBException(kDbeCannotDelete, TableNameOf(this)); }

void TAKsTable::DeleteDomain(int32_t) { throw EDBException(kDbeCannotDelete, TableNameOf(this)); }

void TAKsTable::EditDomain(int32_t) { throw EDBException(kDbeCannotDelete, TableNameOf(this)); }

int32_t TAKsTable::tItemNum() {
  if (ownResult_ == nullptr) return 0;
  int32_t n = ksResultsRecCount(ownResult_);
  // A negative status counts as no rows, so callers see a failed count as an empty selection.
  return n > 0 ? n : 0;
}

void TAKsTable::AccessOp() {
  // Safe to repeat: an open reader is left where it is, and an empty selection is never opened.
  if (resultOpen_ || ReadStream == nullptr || tItemNum() == 0) return;
  // Rows of values are read whole; rows of tables as their records.
  int32_t st = ksResultsType(ownResult_) == 4 ? ksOpenResults(ownResult_, nullptr, -1)
                                              : ksOldOpenResults(ownResult_);
  if (st < 0) RaiseAccError(st);
  resultOpen_ = true;
  // A newly opened reader does not stand where the stream last left it. Forgetting that place
  // forces an engine seek before the next read; with Position 5 and rows of 100 bytes the stream
  // is set to byte 400.
  rowStream_->Unsync();
  ReadStream->Seek((Position - 1) * rowStream_->RowLength());
}

void TAKsTable::AccessClose() {
  // This must run while ownResult_ is still the result that was opened, so it comes before a
  // replacement.
  if (!resultOpen_) return;
  ksCloseResults(ownResult_);
  resultOpen_ = false;
  if (rowStream_ != nullptr) rowStream_->Unsync();
}

void TAKsTable::ItemScan() {
  AccessOp();
  // The row must be in the buffer before the base scan runs.
  if (ReadStream != nullptr && ReadStream->GetSize() > 0) ReadRows(Position, 1, buffer_.data());
  tTable::ItemScan();
}

uint16_t TAKsTable::RowBytes() const { return rowStream_ != nullptr ? rowStream_->RowLength() : 0; }

void TAKsTable::ReadRows(int32_t first, int32_t count, char* out) {
  AccessOp();
  const uint16_t length = RowBytes();
  if (length == 0 || count <= 0) return;
  if (length > buffer_.size()) {
    throw ELog(EError(Format("Строка результата таблицы \"%s\" длиннее её записи",
                             TableNameOf(this).c_str())),
               1);
  }
  // Whole rows a read, so that a stream without the view reads no part row.
  const int32_t rowsPerRead = 65535 / length;
  ReadStream->Seek((first - 1) * length);
  while (count > 0) {
    const int32_t rows = std::min(count, rowsPerRead);
    ReadStream->Read(out, static_cast<uint16_t>(rows * length));
    out += static_cast<size_t>(rows) * length;
    count -= rows;
  }
}

int32_t TAKsTable::RowLength() {
  switch (ksResultsType(ownResult_)) {
    case 1:
    case 2:
    case 3:
    case 5: {
      // A row of these types is the records of its tables laid end to end: tables with records of
      // 40 and 60 bytes give rows of 100.
      tHandleAr tables;
      int32_t st = ksResultsTables(ownResult_, tables);
      if (st < 0) RaiseAccError(st);
      int32_t length = 0;
      for (tKsTable t : tables) {
        tTableInfo info;
        st = ksTableInfo(t, info);
        if (st < 0) RaiseAccError(st);
        length += info.RecordLength;
      }
      return length;
    }
    case 4: {
      int32_t length = ksLResultsItemLen(ownResult_);
      if (length < 0) RaiseAccError(length);
      return length;
    }
    default:
      return 0;
  }
}

void TAKsTable::SetReadStream(uint16_t rowLength) {
  if (rowStream_ != nullptr && rowStream_->RowLength() != rowLength) {
    // The row length of a stream is fixed when it is built, so another length needs a new one.
    // Both pointers are cleared together, because rowStream_ is either ReadStream itself or the
    // stream beneath it.
    FreeObject(ReadStream);
    ReadStream = nullptr;
    rowStream_ = nullptr;
  }
  if (rowStream_ != nullptr) {
    uint16_t mode = ReadStream->GetStreamMode();
    // The reset runs with write-through switched off, and the caller's mode is restored
    // afterwards.
    ReadStream->SetStreamMode(mode & ~objlib::kSmWriteThrough);
    ReadStream->Reset();
    ReadStream->SetStreamMode(mode);
    return;
  }
  rowStream_ = new tksReadStream(&ownResult_, rowLength);
  ReadStream = rowStream_;
  BuildIfMust(Sorted);
}

void TAKsTable::BCBChange(tKsResult result) {
  // The reader is closed on the old result before that result is freed. Passing the current result
  // again is allowed: it is kept, and only the stream and the position start afresh. The event
  // goes out last, when the row length, row count and Position already match the new selection.
  AccessClose();
  ++resultChanges_;
  if (result != ownResult_) {
    ksClearResults(ownResult_);
    ownResult_ = result;
  }
  SetReadStream(static_cast<uint16_t>(RowLength()));
  Position = 1;
  if (TEventInfo* info = GetEventInfo(this, kEvTableResultChanged)) SendEventDirectly(info, this);
}

bool TAKsTable::AdvanceOwn(int32_t added) {
  // A sorted selection keeps its order only through a new sort.
  if (Sorted || TwoBCBActive() || Joined || ownResult_ == nullptr || rowStream_ == nullptr) {
    return false;
  }
  const int32_t st = ksAdvanceResults(ownResult_, added);
  if (st < 0) RaiseAccError(st);
  if (st == 0) return false;
  // The result is advanced in place, so comparing result handles would not show that rows read
  // ahead are stale. Passing the unchanged row length makes SetReadStream reset the stream instead
  // of rebuilding it, which counts the rows again and drops those read ahead.
  ++resultChanges_;
  // The open reader stays: it reads the advanced set from its next seek.
  SetReadStream(rowStream_->RowLength());
  Position = 1;
  if (TEventInfo* info = GetEventInfo(this, kEvTableResultChanged)) SendEventDirectly(info, this);
  return true;
}

void TAKsTable::SetRelResult(tKsResult result) {
  ++resultChanges_;
  if (relResult_ != result) ksClearResults(relResult_);
  // A result must have one owner, or the destructor would free it twice. When the current
  // selection moves here, the own field becomes null, and a following BCBChange can install the
  // sorted result without freeing the unsorted one.
  if (result == ownResult_) ownResult_ = nullptr;
  relResult_ = result;
}

tKsResult TAKsTable::TakeRelResult() {
  tKsResult r = relResult_;
  relResult_ = nullptr;
  ++resultChanges_;
  return r;
}

int32_t TAKsTable::ConvPosToFiz() {
  if (Joined || tItemNum() == 0) return -1;
  AccessOp();
  int32_t st = ksSeekResults(ownResult_, Position - 1, 0);
  if (st < 0) RaiseAccError(st);
  uint8_t bytes[4] = {0, 0, 0, 0};
  st = ksLReadResults(ownResult_, bytes, sizeof bytes);
  // The seek and read above bypassed the stream. Its idea of the reader's place is dropped before
  // the status check, so it also holds no stale place when the read fails.
  rowStream_->Unsync();
  if (st < 0) RaiseAccError(st);
  int32_t value = 0;
  std::memcpy(&value, bytes, sizeof value);
  // With a relation result present the row yields a record handle, not a record number, and the
  // engine has to translate it. ConvFizToPoz does the opposite conversion.
  if (relResult_ != nullptr) {
    value = ksRecNoFromHandle(tableHandle_, value);
    if (value < 0) RaiseAccError(value);
  }
  return value;
}

int32_t TAKsTable::ConvFizToPoz(int32_t recNo) {
  if (Joined) return -1;
  // Only the low 24 bits are the record number, the same three bytes that EditDomain writes:
  // 0x05000012 becomes 0x12.
  int32_t item = recNo & 0xFFFFFF;
  if (relResult_ != nullptr) {
    int32_t st = ksHandleFromRecNo(ownResult_, tableHandle_, recNo, item);
    if (st < 0) return st;
  }
  if (tItemNum() == 0) return -1;
  AccessOp();
  bool found = false;
  int32_t row = ksLSeekResults(ownResult_, &item, found);
  rowStream_->Unsync();
  if (row < 0) return row;
  // Engine rows count from 0 and positions from 1, so a record found in row 4 is at position 5.
  return found ? row + 1 : -1;
}

void TAKsTable::AddResult(tKsResult& out, tKsResult operand, lOperation operation) {
  out = nullptr;
  // The layer's NOT joins a condition as "the selection without its rows",
  // which the engine calls AND-NOT (4); its other codes are the engine's own.
  constexpr int32_t kEngineAndNot = 4;
  const int32_t op = (operation & 3) == opNot ? kEngineAndNot : (operation & 3);
  int32_t st = ksLogicSyncResults(out, GetRelBCB(), operand, op);
  if (st < 0) RaiseAccError(st);
}

bool TAKsTable::Obsolete() const {
  const int32_t st = ksIsResultObsolete(GetRelBCB());
  // These two statuses are an answer here, not an error: there is no snapshot to compare with.
  if (st == -5 || st == -6) return false;
  if (st < 0) RaiseAccError(st);
  return st == 1;
}

bool TAKsTable::Touch() {
  int32_t st = ksIsResultObsolete(GetRelBCB());
  if (st < 0) RaiseAccError(st);
  bool changed = false;
  if (st == 1) {
    // Advancing in place is tried first because it needs no new result. If it is refused, the
    // reader is closed and a synchronised copy replaces the selection.
    if (!AdvanceOwn(0)) {
      AccessClose();
      tKsResult out = nullptr;
      st = ksSyncResults(out, tKsResult(), GetRelBCB());
      if (st < 0) RaiseAccError(st);
      ChangeResetClearBCB(out);
    }
    changed = true;
  }
  if (Joined) return changed;
  for (tTable* sub : SubjectTables()) {
    if (changed) break;
    if (auto* engineSub = dynamic_cast<TAKsTable*>(sub)) changed = engineSub->Touch();
  }
  return changed;
}

void TAKsTable::KeyRecovery() {
  if (Joined) return;
  tKsResult all = nullptr;
  // The new result is made first, so a failing search raises before this selection or a merged one
  // has changed. Merged tables are restored before this table announces its own change.
  GetAllRecBCB(tableHandle_, all);
  for (tTable* sub : SubjectTables()) {
    auto* engineSub = dynamic_cast<TAKsTable*>(sub);
    if (engineSub != nullptr &&
        (sub->WhatData() == kDataEngine || sub->WhatData() == kDataCodifier)) {
      engineSub->KeyRecovery();
    }
  }
  ChangeResetClearBCB(all);
  // Only a table without an owner table rebuilds here; merged tables reached by the recursion skip
  // this step.
  if (!HasOwnerTable()) BuildIfMust(Sorted);
}

void TAKsTable::Complement() {
  if (tItemNum() == 0) {
    KeyRecovery();
    return;
  }
  AccessClose();
  tKsResult out = nullptr;
  // If 3 of 10 records are selected, the other 7 become the selection.
  int32_t st = ksNotResults(out, GetRelBCB());
  if (st < 0) RaiseAccError(st);
  ChangeResetClearBCB(out);
}

void TAKsTable::MaxKeyValue(void* buffer, int16_t field) {
  // The engine computes the value over the relation result, so neither the reader nor Position
  // moves.
  int32_t st = ksCalcKeyValues(GetRelBCB(), ColNum(field, 0), kFuncLargest, buffer);
  if (st < 0) RaiseAccError(st);
}

void TAKsTable::MinKeyValue(void* buffer, int16_t field) {
  int32_t st = ksCalcKeyValues(GetRelBCB(), ColNum(field, 0), kFuncSmallest, buffer);
  if (st < 0) RaiseAccError(st);
}

void TAKsTable::UpdateChange() {
  switch (GetUpdateMode()) {
    case udmRecovery:
      // Recovery mode passes the update on every time, while touch mode does so only if Touch
      // found a change.
      Filters();
      tTable::UpdateChange();
      break;
    case udmTouch:
      if (Touch()) tTable::UpdateChange();
      break;
    case udmNone:
      break;
  }
}

void TAKsTable::CopyMerge(TAKsTable* source) {
  const std::string own = TableNameOf(this);
  // The null test comes first because the checks after it read the source's name and database.
  if (source == nullptr) {
    throw EError(Format("Ошибка копирования слияния: Таблица-источник не задана. Таблица: \"%s\".",
                        own.c_str()));
  }
  const std::string other = TableNameOf(source);
  if (DatabaseOf(source) != DatabaseOf(this)) {
    throw EError(
        Format("Ошибка копирования слияния: Таблица-источник из другой БД. Источник: \"%s\", "
               "приёмник: \"%s\".",
               other.c_str(), own.c_str()));
  }
  if (!AnsiSameText(other, own)) {
    throw EError(
        Format("Ошибка копирования слияния: Таблица-источник по другой подсхеме. Источник: \"%s\", "
               "приёмник: \"%s\".",
               other.c_str(), own.c_str()));
  }
  if (!source->HasSubjectsTable() || source->Joined) return;
  for (tTable* sub : source->SubjectTables()) {
    tASubd* db = DatabaseOf(sub);
    // Each merged table is obtained anew by name from its own database, and one that cannot be
    // obtained is skipped. If AddTable raises, the copy is freed here.
    tTable* copy = db != nullptr ? db->GetSubNotVirtTable(TableNameOf(sub)) : nullptr;
    if (copy == nullptr) continue;
    try {
      AddTable(sub->OwnerLinkField, sub->OwnLinkField, "", copy);
    } catch (...) {
      FreeObject(copy);
      throw;
    }
  }
}

// ---- TKsTable ----

TKsTable::TKsTable(tIARecord* record, tKsTable handle) : TAKsTable(record, handle) {
  SetTotal();
  SetSortTbl();
}

void TKsTable::EditDomain(int32_t position) {
  if (Joined) return;
  CheckTableWrite(this, twkChange);
  AccessOp();
  int32_t recNo = position;
  // A position must be made current first, because ConvPosToFiz translates the row at Position.
  // With NotConvertEdit the argument already is the record number.
  if (!NotConvertEdit) {
    tGotoNum(position);
    recNo = ConvPosToFiz();
  }
  if (recNo < 0) RaiseAccError(recNo);
  tTableInfo info;
  int32_t st = ksTableInfo(TableHandle(), info);
  if (st < 0) RaiseAccError(st);
  // The engine expects a 3-byte record number, low byte first, ahead of the record data. Number
  // 70000 (0x011170) is stored as 0x70, 0x11, 0x01.
  std::vector<char> record(3 + static_cast<size_t>(info.RecordLength), '\0');
  record[0] = static_cast<char>(recNo & 0xFF);
  record[1] = static_cast<char>((recNo >> 8) & 0xFF);
  record[2] = static_cast<char>((recNo >> 16) & 0xFF);
  // The smaller of the two sizes bounds the copy; if the buffer is shorter than the record, the
  // tail stays zero.
  std::memcpy(record.data() + 3, buffer_.data(),
              std::min<size_t>(buffer_.size(), info.RecordLength));
  st = ksRecordUpdate(TableHandle(), record.data());
  if (st < 0) RaiseAccError(st);
  Position = NotConvertEdit ? position + 1 : ConvFizToPoz(recNo) + 1;
  if (!NoUpdateSignal) SendUpdateSignal();
  if (refreshSelection_) Touch();
}

void TKsTable::SetChSel(bool value) {
  refreshSelection_ = value;
  if (value) Touch();
}

void TKsTable::SetOneBCB() {
  if (relResult_ == nullptr) return;
  // TakeRelResult empties its field before BCBChange stores the result as the own one and frees
  // the sorted result, so two fields never own the same result.
  BCBChange(TakeRelResult());
}

void TKsTable::SetTotal() {
  auto* rec = dynamic_cast<tSRecord*>(OwnPIRec());
  // A record that is not a tSRecord has no such flags and leaves the switch off.
  total_ = rec != nullptr && (rec->SubSchema()->GetSubFlag() & 8) != 0;
}

int TKsTable::CalcNumSortField() {
  // Every field of the record may be a key (not only its data fields).
  int n = Record()->FieldNum();
  // A compound record adds its item count less one: 5 fields and 3 items make room for 7 keys.
  if (auto* compound = dynamic_cast<tGRecord*>(Record())) n += compound->GetItemCount() - 1;
  return n;
}

void TKsTable::SetSortTbl() {
  sortKeys_.clear();
  sortRoom_ = CalcNumSortField();
  Sorted = false;
}

void TKsTable::FreeSortTbl() {
  // Sorted is left as it stands here, unlike in SetSortTbl.
  sortKeys_.clear();
  sortRoom_ = 0;
}

void TKsTable::phItemGet(int32_t recNo) {
  tHandleAr tables;
  int32_t st = ksResultsTables(GetRelBCB(), tables);
  if (st < 0) RaiseAccError(st);
  // An empty list raises before its first entry is used; the record is then read from the first
  // table of the selection.
  if (tables.empty()) RaiseAccError(-5);
  tTableInfo info;
  st = ksTableInfo(tables[0], info);
  if (st < 0) RaiseAccError(st);
  std::vector<char> record(3 + static_cast<size_t>(info.RecordLength), '\0');
  st = ksReadRecord(GetRelBCB(), tables[0], recNo, record.data());
  if (st < 0) RaiseAccError(st);
  // The 3-byte record number in front is skipped. The row stream and Position are not moved, so
  // the buffer may hold a record other than the one at Position.
  std::memcpy(buffer_.data(), record.data() + 3,
              std::min<size_t>(buffer_.size(), info.RecordLength));
  UpDateSub();
}
