/*
 * Wraps an engine result that spans several tables and lets its rows be read as one flat record.
 * JoinTables, LinkTables and GetJoinResult obtain such a result and give it to a tJoinResult,
 * which finds the description of each table in it. Callers then choose fields with AddField, call
 * OpenAccess to build the record and its stream, and fetch rows with ItemGet, which opens the
 * engine's reader on demand. The reader and the last row read are shared state, so operations that
 * use or replace the result close the reader first. The remaining functions narrow tables by a
 * result, duplicate table handles and build sets from plain values.
 */
#include "dblayer/requests/join_acc.h"

#include <algorithm>
#include <cstring>

#include "core/exceptions/exceptions.h"
#include "dblayer/records/mem_record.h"
#include "dblayer/records/schema_record.h"
#include "dblayer/requests/mdbapi.h"
#include "dblayer/requests/result_holder.h"
#include "dblayer/startup/table_files.h"
#include "dblayer/tables/ks_handler.h"
#include "dblayer/tables/ks_read_stream.h"
#include "dblayer/tables/ks_table.h"
#include "descriptions/schema/sub_schema.h"
#include "engine/base/ks_types.h"
#include "lib/objects/paged_stream.h"
#include "platform/rtl/format.h"

using JoinAcc::tJoinItem;

namespace {

constexpr uint16_t kMaskHandlerOwner = 0x40;
constexpr int32_t kKindValues = 4;

[[noreturn]] void RaiseKs(int32_t status, const std::string& name = {}) {
  throw EKSException(status, name);
}

[[noreturn]] void RaiseLoggedError(const std::string& text) { throw ELog(EError(text), 1); }

tAHandler* HandlerOf(TObject* obj) {
  auto* subject = dynamic_cast<objlib::tSubject*>(obj);
  return subject != nullptr ? dynamic_cast<tAHandler*>(subject->GetMaskOwner(kMaskHandlerOwner))
                            : nullptr;
}

// The table's name for messages.
std::string NameOf(tTable* table) { return table->OwnPIRec()->DataFName(); }

// A null table fails the cast as well and raises kDbeBadParam with an empty name, so callers need
// no null check of their own.
TAKsTable* EngineTable(tTable* table) {
  auto* t = dynamic_cast<TAKsTable*>(table);
  if (t == nullptr) throw EDBException(kDbeBadParam, table != nullptr ? NameOf(table) : "");
  return t;
}

// Stored lengths that a declared text length adds a NUL or a length byte to.
bool HasTerminator(DataType type) {
  return type == indASCII || type == indMemo || type == indStr || type == indBinary;
}

}  // namespace

// ---- tJoinResult ----

tJoinResult::tJoinResult(tKsResult& result, const std::vector<TObject*>& tables) {
  // The result is taken over and the caller's variable nulled, so it has one owner even when this
  // fails.
  result_ = result;
  result = nullptr;
  try {
    TakeTables(result_, tables);
  } catch (...) {
    // The destructor does not run for an object whose constructor throws, so the result is cleared
    // here.
    ksClearResults(result_);
    throw;
  }
}

void tJoinResult::TakeTables(tKsResult result, const std::vector<TObject*>& tables) {
  tHandleAr handles;
  int16_t st = ksResultsTables(result, handles);
  if (st < 0) RaiseKs(st);
  // Entries follow the engine's order of handles, which makes an index in tables_ the table number
  // used in columns and joined field numbers. The first object that can describe a handle wins; a
  // merged result among the inputs answers for the tables it was made from.
  for (tKsTable handle : handles) {
    tJoinItem item;
    for (TObject* obj : tables) {
      if (auto* jr = dynamic_cast<tJoinResult*>(obj)) {
        item = jr->GetJoinItem(handle);
      } else if (auto* table = dynamic_cast<TAKsTable*>(obj)) {
        if (table->TableHandle() == handle) item = {handle, mdbapi::GetOwnTableDescr(table)};
      }
      if (item.Descr != nullptr) break;
    }
    if (item.Descr == nullptr) {
      std::string name = handle != nullptr ? GetTableName(handle) : std::string();
      RaiseLoggedError(Format("Не найдено описание таблицы.%s",
                              name.empty() ? "" : Format(" Имя: \"%s\"", name.c_str()).c_str()));
    }
    tables_.push_back(item);
  }
  // One empty slot per table, filled by TableRecord when that table's field properties are first
  // needed.
  tableRecords_.resize(tables_.size());
}

tJoinResult::~tJoinResult() {
  // The reader and the stream work on result_, so they must go before it is cleared.
  CloseAccess();
  ClearFields();
  ksClearResults(result_);
}

// The former result is not cleared, so somebody else must still hold it. Tables and chosen fields
// stay, hence the new result must have the same tables in the same order. Access is closed, and
// OpenAccess is needed before reading again.
void tJoinResult::ReplaceBCBWithoutFree(tKsResult& result) {
  CloseAccess();
  result_ = result;
  result = nullptr;
}

void tJoinResult::SetBCB(tKsResult& result) {
  tKsResult old = result_;
  ReplaceBCBWithoutFree(result);
  // Setting the result already held must not clear it.
  if (old != result_) ksClearResults(old);
}

int32_t tJoinResult::ItemsCount() const {
  // A negative status from the engine counts as no rows.
  int32_t n = ksResultsRecCount(result_);
  return n > 0 ? n : 0;
}

tJoinResult* tJoinResult::Clone() const {
  tKsResult copy = nullptr;
  int16_t st = ksCopyResults(copy, result_);
  if (st != 0) RaiseKs(st);
  // The original serves as the source of table descriptions for the copy. Its chosen fields are
  // duplicated below, but its streams are not, so the clone needs its own OpenAccess.
  tJoinResult* out = new tJoinResult(copy, {const_cast<tJoinResult*>(this)});
  for (TObject* f : fields_) {
    if (auto* t = dynamic_cast<tTableAccessField*>(f)) {
      out->fields_.push_back(new tTableAccessField(t->Table, t->Field, t->Alias));
    } else {
      auto* c = static_cast<tFuncAccessField*>(f);
      out->fields_.push_back(
          new tFuncAccessField(c->Position, c->Name, c->LongName, c->Alias, c->Type, c->Length));
    }
  }
  return out;
}

// ---- Access fields ----

tTableAccessField* tJoinResult::TableField(int i) const {
  return dynamic_cast<tTableAccessField*>(fields_[static_cast<size_t>(i)]);
}

int16_t tJoinResult::AddField(tKsTable handle, const std::string& fieldName) {
  int16_t table = GetTableNo(handle);
  if (table < 0) return -1;
  int16_t field = 0;
  // An empty name leaves field at 0, which stands for the record number.
  if (!fieldName.empty()) {
    TSubSchema* descr = tables_[static_cast<size_t>(table)].Descr;
    field = static_cast<int16_t>(mdbapi::FieldNum(descr, fieldName));
    ExistField(descr->GetSubSchemaName(), fieldName, field);
  }
  return AddField(table, field, "");
}

int16_t tJoinResult::AddField(int32_t joined, const std::string& alias) {
  // Table and field come packed in one number: 0x10003 is table 1, field 3.
  int32_t info = FieldInfo(joined);
  return AddField(static_cast<int16_t>(info >> 16), static_cast<int16_t>(info & 0xFFFF), alias);
}

// Returns a position counted from 1. A table field already chosen is not added again: its present
// position is returned and the new alias is ignored.
int16_t tJoinResult::AddField(int16_t table, int16_t field, const std::string& alias) {
  for (int i = 0; i < FieldsCount(); ++i) {
    tTableAccessField* f = TableField(i);
    if (f != nullptr && f->Table == table && f->Field == field) return static_cast<int16_t>(i + 1);
  }
  fields_.push_back(new tTableAccessField(table, field, alias));
  return static_cast<int16_t>(fields_.size());
}

int16_t tJoinResult::AddField(const std::string& name, const std::string& longName,
                              const std::string& alias, uint8_t type, uint16_t length) {
  // Computed fields are appended without a search for duplicates, and each remembers its own
  // position.
  auto position = static_cast<int16_t>(fields_.size() + 1);
  fields_.push_back(new tFuncAccessField(position, name, longName, alias, type, length));
  return position;
}

void tJoinResult::ClearFields() {
  for (TObject* f : fields_) FreeObject(f);
  fields_.clear();
}

// Brings the access fields into the order in which CreateFields lays out the record, table fields
// first. Computed C1, C2 and table T1, T2 standing as C1, T1, C2, T2 become T1, T2, C1, C2, and C1
// moves from position 1 to 3. Positions returned by AddField earlier may no longer hold.
void tJoinResult::GroupFields() {
  std::stable_partition(fields_.begin(), fields_.end(),
                        [](TObject* f) { return dynamic_cast<tTableAccessField*>(f) != nullptr; });
  for (size_t i = 0; i < fields_.size(); ++i) {
    if (auto* c = dynamic_cast<tFuncAccessField*>(fields_[i])) {
      c->Position = static_cast<int16_t>(i + 1);
    }
  }
}

// ---- Tables and numbers ----

int16_t tJoinResult::GetTableNo(tKsTable handle) const {
  // Numbers start at 0, and a handle that occurs twice is found at its first place.
  for (size_t i = 0; i < tables_.size(); ++i) {
    if (tables_[i].Handle == handle) return static_cast<int16_t>(i);
  }
  return -1;
}

tJoinItem tJoinResult::GetJoinItem(tKsTable handle) const {
  int16_t i = GetTableNo(handle);
  return i < 0 ? tJoinItem{} : tables_[static_cast<size_t>(i)];
}

int16_t tJoinResult::TableFieldCount(int16_t index) const {
  TSubSchema* descr = tables_[static_cast<size_t>(index)].Descr;
  return descr != nullptr ? static_cast<int16_t>(descr->GetFieldsNumber()) : 0;
}

// Joined numbers run through the tables in order, each taking one slot for its record number and
// one per field. With tables of 3 and 5 fields, field 2 of table 1 is 3 + 1 + 2 = 6.
int32_t tJoinResult::GetFieldNo(int16_t table, int16_t field) const {
  if (table < 0) return -1;
  int32_t number = 0;
  for (int16_t t = 0; t < table && t < static_cast<int16_t>(tables_.size()); ++t) {
    number += TableFieldCount(t) + 1;
  }
  return number + field;
}

int32_t tJoinResult::GetFieldNo(tKsTable handle, int16_t field) const {
  return GetFieldNo(GetTableNo(handle), field);
}

int32_t tJoinResult::GetFieldNo(tKsTable handle, const std::string& fieldName) const {
  int16_t table = GetTableNo(handle);
  if (table < 0) return -1;
  if (fieldName.empty()) return GetFieldNo(table, 0);
  int field = mdbapi::FieldNum(tables_[static_cast<size_t>(table)].Descr, fieldName);
  // An unknown name answers -1 and raises nothing, unlike AddField's lookup.
  return field < 1 ? -1 : GetFieldNo(table, static_cast<int16_t>(field));
}

// The inverse of GetFieldNo. For tables of 3 and 5 fields, 6 passes the first span of 4 with 2
// left and gives 0x10002. Negative numbers, and those from 10 on in this case, raise.
int32_t tJoinResult::FieldInfo(int32_t joined) const {
  int32_t rest = joined;
  if (rest >= 0) {
    for (size_t t = 0; t < tables_.size(); ++t) {
      int32_t span = TableFieldCount(static_cast<int16_t>(t)) + 1;
      if (rest < span) return static_cast<int32_t>(t << 16) | rest;
      rest -= span;
    }
  }
  RaiseLoggedError("В \"слитом\" результате не найдено поле с номером " + std::to_string(joined));
}

tKsResult tJoinResult::JoinedTable(int16_t index) const {
  if (index < 0 || index >= static_cast<int16_t>(tables_.size())) return nullptr;
  TSubSchema* descr = tables_[static_cast<size_t>(index)].Descr;
  if (descr == nullptr || tables_[static_cast<size_t>(index)].Handle == nullptr) return nullptr;
  // Field 0 of the table is its record-number column, so the new result holds that table's records
  // alone. It is not kept here and passes to the caller.
  const tColNum column = ColNum(0, index);
  tKsResult out = nullptr;
  int16_t st = ksTransformResult(result_, &column, 0, out);
  if (st < 0) RaiseKs(st, descr->GetSubSchemaName());
  return out;
}

// ---- Reading ----

tIARecord* tJoinResult::TableRecord(int16_t index) const {
  Owned<tIARecord>& record = tableRecords_[static_cast<size_t>(index)];
  // Made once per table and kept for later calls; CreateFields reads field properties from it, not
  // row data.
  if (record == nullptr) record.reset(new tSRecord(tables_[static_cast<size_t>(index)].Descr));
  return record.get();
}

// Table fields first: the record number as "ItemNo", other fields as their
// description gives them (texts and binary data declared one shorter, as
// the record adds their terminator) with the full name "table.field", the
// access field's alias and the description's title; then the computed
// fields with their own names.
void tJoinResult::CreateFields(tRecord* record, const tJoinResult* from) const {
  for (TObject* obj : from->fields_) {
    auto* f = dynamic_cast<tTableAccessField*>(obj);
    if (f == nullptr) continue;
    // The record number has no entry in the table's description, so its field is declared by hand.
    if (f->Field == 0) {
      record->AddField(indLongInt, 11, "ItemNo", "ItemNo", "");
      continue;
    }
    tIARecord* source = from->TableRecord(f->Table);
    TSubSchema* descr = from->tables_[static_cast<size_t>(f->Table)].Descr;
    const int16_t n = f->Field;
    const auto type = static_cast<DataType>(source->FieldType(n));
    uint16_t length = source->FieldLen(n);
    // A text stored in 21 bytes is declared with 20. Code and RecordId fields keep their stored
    // length, and the other types take the length from FieldVLength.
    if (HasTerminator(type)) {
      --length;
    } else if (type != indCode && type != indRecordId) {
      length = static_cast<uint16_t>(mdbapi::FieldVLength(descr, n));
    }
    const std::string name = source->FieldSelfName(n);
    record->AddField(type, length, name,
                     Format("%s.%s", descr->GetSubSchemaName().c_str(), name.c_str()),
                     source->GetFieldPicture(n));
    // The field just added is the last one, so the count is its number for the setters below.
    const auto k = static_cast<int16_t>(record->FieldNum());
    record->SetAlias(k, f->Alias, mdbapi::FieldTitle(descr, n));
    record->SetFullSize(k, static_cast<uint8_t>(mdbapi::FieldVLength(descr, n)));
    record->SetVis(k, source->FieldVis(n));
    if (type == indCode || type == indRecordId) {
      FieldInfoType info;
      source->FieldInfo(n, info);
      record->SetInfo(k, info);
    }
    record->SetDecimal(k, source->GetFieldDecimals(n));
  }
  // A second pass keeps computed fields behind the table fields, whatever their order in fields_.
  // chkAccess matches record fields to engine columns by position and relies on this order.
  for (TObject* obj : from->fields_) {
    auto* c = dynamic_cast<tFuncAccessField*>(obj);
    if (c == nullptr) continue;
    record->AddField(c->Type, c->Length, c->Name, c->LongName, "");
    const auto k = static_cast<int16_t>(record->FieldNum());
    record->SetAlias(k, c->Alias, "");
    record->SetFullSize(k, static_cast<uint8_t>(c->Length));
  }
}

// Gives the joined numbers of the chosen table fields in their order; computed fields have none
// and are skipped.
void tJoinResult::CreateAccessFields(std::vector<int16_t>& numbers) const {
  numbers.clear();
  for (int i = 0; i < FieldsCount(); ++i) {
    if (tTableAccessField* f = TableField(i)) {
      numbers.push_back(static_cast<int16_t>(GetFieldNo(f->Table, f->Field)));
    }
  }
}

tIARecord* tJoinResult::Record() const { return record_.get(); }

// Fields must be chosen before this call, since the record is laid out from them once. An error
// while building it is replaced by one logged message, after whatever was set up has been closed.
void tJoinResult::OpenAccess() {
  CloseAccess();
  try {
    record_.reset(new tMemRecord(static_cast<int16_t>(fields_.size()), "", ""));
    CreateFields(record_.get(), this);
    record_->AllocateRecord();
  } catch (const Exception&) {
    CloseAccess();
    RaiseLoggedError("Ошибка открытия \"слитого\" результата");
  }
  // The stream gets the address of result_, not a copy, and a row length that is known only after
  // AllocateRecord. The engine's reader stays closed until the first ItemGet.
  readStream_ = new tksReadStream(&result_, record_->RecordLen());
  stream_ = readStream_;
  // Rows count from 1, so -1 cannot be the row before one and the next read has to seek.
  lastRead_ = -1;
}

// Takes access down from the outside in: the reader, then a buffering layer if there is one, then
// the base stream and the record. It does nothing harmful when access is already closed, so other
// methods call it freely.
void tJoinResult::CloseAccess() {
  chkAccess(false);
  // The two pointers differ only while SetAccessVirtualParms has put a buffer over the base
  // stream.
  if (stream_ != nullptr && stream_ != readStream_) {
    objlib::DevirtualizeStream(stream_);
  }
  if (readStream_ != nullptr) FreeObject(readStream_);
  readStream_ = nullptr;
  stream_ = nullptr;
  record_.reset();
  lastRead_ = -1;
}

void tJoinResult::ResetAccess() {
  if (readStream_ == nullptr) return;
  readStream_->Reset();
  if (stream_ != readStream_) stream_->Reset();
  lastRead_ = -1;
}

// With true the engine's reader is opened if it is closed; with false it is closed and the column
// map dropped. Other engine operations on the result call it with false first, and ItemGet reopens
// the reader when next needed.
void tJoinResult::chkAccess(bool open) {
  if (!open) {
    if (readerOpen_) ksCloseResults(result_);
    readerOpen_ = false;
    columns_.clear();
    return;
  }
  if (readerOpen_) return;
  std::vector<tColNum> cols;
  if (ksResultsType(result_) != kKindValues) {
    for (int i = 0; i < FieldsCount(); ++i) {
      if (tTableAccessField* f = TableField(i)) cols.push_back(ColNum(f->Field, f->Table));
    }
  }
  // The last argument is the index of the last column, so it is -1 when no columns are named.
  int16_t st = cols.empty() ? ksOpenResults(result_, nullptr, -1)
                            : ksOpenResults(result_, cols.data(), static_cast<int32_t>(cols.size()) - 1);
  if (st != 0) RaiseKs(st);
  readerOpen_ = true;
  // A reader just opened does not stand where the stream last left it, so the remembered positions
  // are dropped.
  if (readStream_ != nullptr) readStream_->Unsync();
  lastRead_ = -1;
  // Where the engine's columns do not lie as the record's fields do, the
  // row is read aside and copied column by column.
  columns_.clear();
  std::vector<tColDesc> desc;
  if (record_ == nullptr || ksResultsItemParm(result_, desc) != 0) return;
  // Rows can be read straight into the record only if the total length and the offset and length
  // of each compared column agree. Engine columns of 4 and 20 bytes against record fields of 4 and
  // 21 differ, 24 to 25, so both are copied, the second with 20 bytes.
  bool same = static_cast<int32_t>(record_->RecordLen()) == ksResultsItemLen(result_);
  const int16_t count = std::min<int16_t>(record_->FieldNum(), static_cast<int16_t>(desc.size()));
  std::vector<ColumnCopy> copies;
  for (int16_t k = 1; k <= count; ++k) {
    const tColDesc& d = desc[static_cast<size_t>(k - 1)];
    auto to = static_cast<int32_t>(record_->IntGetFieldAddr(k) - record_->GetDataPtr());
    // The shorter length bounds the copy, so neither the engine's row nor the record's field is
    // overrun.
    int32_t length = std::min<int32_t>(d.Length, record_->FieldLen(k));
    same = same && to == d.Offset && d.Length == record_->FieldLen(k);
    copies.push_back({d.Offset, to, length});
  }
  if (!same) {
    columns_ = std::move(copies);
    row_.assign(static_cast<size_t>(std::max(ksResultsItemLen(result_), 0)), 0);
  }
}

void tJoinResult::ReadRow(int32_t row) {
  const uint16_t rowLength = readStream_->RowLength();
  // Rows read in sequence need no seek, because the stream already stands at the next one.
  // Otherwise row 3 with a row length of 24 starts at 3 * 24 - 24 = 48.
  if (lastRead_ != row - 1) stream_->Seek(row * rowLength - rowLength);
  if (columns_.empty()) {
    stream_->Read(record_->GetDataPtr(), rowLength);
  } else {
    // The stream's rows are the engine's; the record gets each column.
    std::vector<char> engineRow(row_.size());
    stream_->Read(engineRow.data(), static_cast<uint16_t>(engineRow.size()));
    // Zeroed first, so the bytes that no column fills, such as a text's added terminator, do not
    // keep data of the previous row.
    std::memset(record_->GetDataPtr(), 0, record_->RecordLen());
    for (const ColumnCopy& c : columns_) {
      std::memcpy(record_->GetDataPtr() + c.to, engineRow.data() + c.from, static_cast<size_t>(c.length));
    }
  }
  lastRead_ = row;
}

// Returns the number of rows and not a status. With n out of range, or before OpenAccess, the
// record keeps its former contents, yet n is still remembered in lastRow_.
int32_t tJoinResult::ItemGet(int32_t n) {
  const int32_t count = ItemsCount();
  if (n >= 1 && n <= count && readStream_ != nullptr) {
    chkAccess(true);
    ReadRow(n);
  }
  lastRow_ = n;
  return count;
}

void tJoinResult::SetAccessVirtualParms(int32_t start, int32_t size) {
  if (readStream_ == nullptr) return;
  // Removes an earlier buffer first, so layers do not pile up.
  ClearAccessVirtualParms();
  const uint16_t rowLength = std::max<uint16_t>(readStream_->RowLength(), 1);
  // The buffer holds whole rows, at least one, within 65535 bytes. With rows of 100 bytes, a size
  // of 1050 gives 10 rows and 1000 bytes; a size of 100000 is cut to 655 rows and 65500 bytes.
  int32_t rows = std::clamp<int32_t>(size / rowLength, 1, 65535 / rowLength);
  objlib::BuildStream(stream_, 2, static_cast<uint16_t>(rows * rowLength));
  // Start counts from 1, and a start of 0 or 1 is already the beginning of the stream.
  if (start > 1) stream_->Seek((start - 1) * rowLength);
  lastRead_ = -1;
}

void tJoinResult::ClearAccessVirtualParms() {
  if (stream_ == nullptr || stream_ == readStream_) return;
  objlib::DevirtualizeStream(stream_);
  // The buffer may have read ahead, so the base stream is set back, and the next read seeks.
  readStream_->Reset();
  lastRead_ = -1;
}

// ---- Making merged results ----

tJoinResult* JoinTables(tTable* first, tTable* second, const std::string& firstField,
                        const std::string& secondField, int16_t mode) {
  TAKsTable* a = EngineTable(first);
  TAKsTable* b = EngineTable(second);
  const int firstNo = mdbapi::FieldNum(a, firstField);
  ExistField(NameOf(a), firstField, firstNo);
  const int secondNo = mdbapi::FieldNum(b, secondField);
  ExistField(NameOf(b), secondField, secondNo);
  // Both tables stop reading before the engine works on their results; the field names are checked
  // earlier, so a wrong name leaves access open.
  a->AccessClose();
  b->AccessClose();
  tKsResult pairs = nullptr;
  int16_t st = ksTablesJoin(&pairs, nullptr, nullptr, a->GetRelBCB(), static_cast<int16_t>(firstNo),
                            b->GetRelBCB(), static_cast<int16_t>(secondNo), mode);
  if (st < 0) {
    // A failed join may have left a partial result, which has no owner yet.
    ksClearResults(pairs);
    RaiseKs(st, NameOf(a));
  }
  return new tJoinResult(pairs, {a, b});
}

tJoinResult* LinkTables(tJoinResult* first, tJoinResult* second, bool kind, int16_t mode) {
  if (first == nullptr || second == nullptr) {
    RaiseLoggedError("LinkTables: параметр функции неопределён.");
  }
  first->chkAccess(false);
  second->chkAccess(false);
  tKsResult out = nullptr;
  // Note the inversion: the engine receives the opposite of kind.
  int16_t st = ksTablesLink(out, first->Result(), second->Result(), !kind, mode);
  if (st < 0) {
    ksClearResults(out);
    RaiseKs(st);
  }
  return new tJoinResult(out, {first, second});
}

tJoinResult* GetJoinResult(tTable* table) {
  TAKsTable* t = EngineTable(table);
  if (t->Joined) {
    throw EError("GetJoinResult: параметром функции не может быть физически слитая таблица.");
  }
  t->AccessClose();
  tKsResult copy = nullptr;
  // The merged result owns this copy, so the table keeps its own result and either can be freed
  // first.
  int16_t st = ksCopyResults(copy, t->GetPBCB());
  if (st != 0) RaiseKs(st < 0 ? -st : st, NameOf(t));
  return new tJoinResult(copy, {t});
}

// Accepts a table, a handler or a table description. A description works only if its database
// already has a handler for that table, since none is opened here.
tTable* DupTableHandle(TObject* obj) {
  tAHandler* handler = nullptr;
  if (auto* table = dynamic_cast<TAKsTable*>(obj)) {
    handler = HandlerOf(table);
  } else if (auto* h = dynamic_cast<tAHandler*>(obj)) {
    handler = h;
  } else if (auto* descr = dynamic_cast<TSubSchema*>(obj)) {
    if (tASubd* db = mdbapi::GetOwnDataBase(descr)) {
      handler = db->GetHandlerIfExist(descr->GetSubSchemaName());
    }
  }
  auto* ks = dynamic_cast<TKsHandler1*>(handler);
  if (ks == nullptr || ks->GetHandle() == nullptr) {
    RaiseLoggedError("Ошибка дублирования обработчика таблицы");
  }
  tKsTable dup = nullptr;
  int16_t st = ksDupTableHandle(ks->GetHandle(), dup);
  if (st != 0) RaiseKs(st, ks->GetFileName());
  // The handler holds the duplicate just while GetTable runs, so that the new table is made over
  // it; then it gets its own handle back. If GetTable raises, the handle is restored and the
  // duplicate closed.
  tKsTable own = ks->SwapHandle(dup);
  try {
    tTable* table = ks->GetTable();
    ks->SwapHandle(own);
    return table;
  } catch (...) {
    ks->SwapHandle(own);
    ksTableClose(dup);
    throw;
  }
}

// Index is the table's number in the merged result, from 0. The records of that table are taken
// out as a set of their own, which narrows the given table.
void RestrictByJR(tJoinResult* jr, int16_t index, tTable* table) {
  TAKsTable* t = EngineTable(table);
  const tColNum column = ColNum(0, index);
  jr->chkAccess(false);
  tResultHolder one;
  int16_t st = ksTransformResult(jr->Result(), &column, 0, one.Ref());
  if (st < 0) RaiseKs(st, NameOf(t));
  RestrictTable(t, one.Get());
}

tKsResult NewEmptySet(tKsTable table) {
  const tKsResult fresh[1] = {nullptr};
  tKsResult out = nullptr;
  const int16_t st = ksCreateEmptyMAB(out, nullptr, 0, &table, 1, fresh, 1, true);
  if (st < 0) RaiseKSTableError(st, table);
  return out;
}

void RestrictTable(TAKsTable* table, tKsResult records) {
  table->AccessClose();
  tKsResult narrowed = nullptr;
  // The new set combines the table's present records with the given ones by AND, so a restriction
  // can remove records but not add them. The given set is not cleared here and stays with the
  // caller.
  table->AddResult(narrowed, records, opAnd);
  table->ChangeResetClearBCB(narrowed);
}

void tMABFields::Add(uint16_t length, uint8_t type) {
  // Lengths and types are parallel lists; both grow here so that one index serves both.
  lengths_.push_back(length);
  types_.push_back(type);
}

// Values go row by row, field by field, as pointers to raw bytes. Each must be non-null and point
// to at least its field's length. The field lengths must add up to no more than 65535, as the row
// length is kept in 16 bits.
tKsResult CreateDefaultMAB(const tMABFields& fields, const std::vector<const void*>& values) {
  const int count = fields.Count();
  // The zero test comes first because the remainder by zero is undefined.
  if (count == 0 || values.size() % static_cast<size_t>(count) != 0) {
    throw EDBException(kDbeBadParam, "");
  }
  std::vector<ELEMENT> elements(static_cast<size_t>(count));
  uint16_t offset = 0;
  for (int i = 0; i < count; ++i) {
    ELEMENT& e = elements[static_cast<size_t>(i)];
    e.Size = fields.FieldLength(i);
    // Fields are packed without gaps: lengths 4, 10 and 2 get positions 0, 4 and 14, and offset
    // ends as the row length, 16.
    e.Pos = offset;
    e.Kind = 0;
    e.Type = FieldTypeConv(static_cast<DataType>(fields.FieldType(i)));
    offset = static_cast<uint16_t>(offset + e.Size);
  }
  tResultHolder out;
  int16_t st = ksCreateEmptyMAB(out.Ref(), elements.data(), count, nullptr, 0, nullptr, 0, false);
  if (st < 0) RaiseKs(st);
  const size_t rows = values.size() / static_cast<size_t>(count);
  // With no values the empty set is already the answer, and no array is made.
  if (rows == 0) return out.Release();
  tKsVArray array = nullptr;
  st = ksCreateVArray(KestarService, array, offset, static_cast<int32_t>(rows));
  if (st < 0) RaiseKs(st);
  std::vector<char> row(offset);
  for (size_t r = 0; r < rows; ++r) {
    for (int i = 0; i < count; ++i) {
      const ELEMENT& e = elements[static_cast<size_t>(i)];
      // With 3 fields, field 1 of row 2 is values[2 * 3 + 1], the eighth pointer.
      std::memcpy(row.data() + e.Pos, values[r * static_cast<size_t>(count) + static_cast<size_t>(i)],
                  e.Size);
    }
    st = ksWriteVArray(array, row.data(), 1);
    if (st < 0) {
      // The array has no holder, so it is cleared by hand before the error is raised; the result
      // set is left to its holder.
      ksClearVArray(array);
      RaiseKs(st);
    }
  }
  st = ksVArrayToResults(array, out.Get());
  if (st < 0) RaiseKs(st);
  return out.Release();
}
