/*
 * Drives batch additions, loads and modifications from the creation of a batch object to the
 * engine's final result. A public method sends an operation event whose default handler checks
 * write access and starts the engine through RunEngine; each engine call-back then passes through
 * RecordCallback, which sends a per-record event and turns its status into an answer. One record
 * object, one user data pointer and one kept exception are shared by all rows of a run, so a batch
 * handles one operation at a time. The procedural functions wrap a plain call-back as the
 * per-record handler, which has to be installed before the operation starts. Result-set transfer
 * is built on the same append path, with a buffered reader as the call-back, while index building
 * calls the engine directly.
 */
#include "dblayer/records/batch_opr.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "dblayer/records/batch_tech_fields.h"
#include "dblayer/records/schema_record.h"
#include "dblayer/startup/table_files.h"
#include "dblayer/tables/database_base.h"
#include "dblayer/tables/tab_select.h"
#include "descriptions/db_const.h"
#include "descriptions/schema/schema_def.h"
#include "descriptions/schema/sub_schema.h"
#include "engine/api/ks_modify.h"
#include "engine/api/result_handles.h"
#include "engine/base/ks_types.h"
#include "platform/rtl/format.h"
#include "platform/rtl/logging.h"

namespace {

constexpr int32_t kAddFlags = 1;  // duplicates dropped and counted
// BuildIndexes accepts this code with either sign as a normal outcome.
constexpr int32_t kIndexNothingToDo = 29;
constexpr int32_t kDuplicateKey = 25;
constexpr int16_t kUserBreakClass = 1;
// DoModify raises EAbort only when this status and kUserBreakClass occur together.
constexpr int32_t kUserBreak = -1;

// Since this never returns, callers need no return or break after it; the default case in
// RecordCallback relies on that.
[[noreturn]] void RaiseLogged(const std::string& message) { throw ELog(EError(message), 1); }

// Gives null both for a null table and for an owner that is not a tASubd, so constructors can pass
// an unchecked selection and leave the error to the null checks that follow.
tASubd* DatabaseOfTable(tTable* table) {
  return table != nullptr ? dynamic_cast<tASubd*>(table->GetMaskOwner(0x10)) : nullptr;
}

// Null at any step of the chain gives null, which the tBatchOperation constructor reports as a
// missing object.
TSubSchema* DescriptionOf(tTable* table) {
  auto* record = table != nullptr ? dynamic_cast<tSRecord*>(table->OwnPIRec()) : nullptr;
  return record != nullptr ? record->SubSchema() : nullptr;
}

std::string DatabaseKeyOf(const TSubSchema* table) {
  return table->Schema() != nullptr ? table->Schema()->GetDBCryptoKey() : std::string();
}

// A positive engine result counts rejected records.
void RaiseRejected(const std::string& table, const char* process, int32_t count) {
  RaiseLogged(Format("Таблица %s. В процессе %s %d записей было отвергнуто.", table.c_str(),
                     process, count));
}

// Zero passes silently. A result of 3 raises the message that 3 records were rejected, while a
// negative one is an engine status and is raised as such.
void RaiseAddResult(int32_t result, const std::string& table, const char* process) {
  if (result < 0) throw EKSException(result, table);
  if (result > 0) RaiseRejected(table, process, result);
}

}  // namespace

// ---- tBatchOperation ----

tBatchOperation::tBatchOperation(tASubd* database, TSubSchema* table) {
  // The description is checked first because the name check below reads from it. Nothing is stored
  // until all three checks have passed.
  if (table == nullptr) RaiseLogged("tBatchOperation.Create: Объект не задан.");
  if (database == nullptr) RaiseLogged("tBatchOperation.Create: Не удалось определить СУБД.");
  if (table->GetSubSchemaName().empty()) {
    RaiseLogged("tBatchOperation.Create: Не удалось получить имя подсхемы.");
  }
  database_ = database;
  subSchema_ = table;
  tableName_ = table->GetSubSchemaName();
  // One record is built here and reused for every row: RecordCallback only moves its data pointer,
  // so no record is created per row.
  record_.reset(new tSRecord(table));
}

tBatchOperation::~tBatchOperation() = default;

// Called by the engine in the middle of its loop, so no exception may leave this method. Each path
// restores the record's own data pointer, and the answer is 1, 0 or -1.
int32_t tBatchOperation::RecordCallback(char* row, TEventInfo* entry, const char* what) {
  tIARecord* record = record_.get();
  // Remembered because the record is about to point into the engine's row, which it must not go on
  // using after this call.
  char* saved = record->GetDataPtr();
  try {
    // The row starts with a 3-byte record number, and the fields begin right after it. Code that
    // needs the number steps back by the same 3 bytes.
    record->SetData(row + 3);
    tEvent_BatchRecord data;
    data.Position = RecNumToPos(row);
    data.Record = record;
    data.UserData = userData_;
    SendEventDirectly(entry, &data);
    record->SetData(saved);
    switch (data.Status) {
      // Status 0 becomes 1, 1 becomes 0 and 2 becomes -1. What 0 means to the engine depends on
      // the operation: it finishes an add but skips a record in a modification. Status 2 keeps no
      // exception, so the caller sees just the engine's own result.
      case 0:
        return 1;
      case 1:
        return 0;
      case 2:
        return -1;
      default:
        // Thrown inside the try block on purpose: the handlers below catch it, so a status such as
        // 3 is kept like a handler's own error and answered with -1.
        RaiseLogged(Format("%s. Недопустимый статус операции - %d", what, data.Status));
    }
  } catch (Exception& e) {
    // Logged now, raised once the engine has rolled the loop back.
    LogException(e);
    record->SetData(saved);
    kept_ = std::current_exception();
    return -1;
  } catch (...) {
    // Exceptions outside the Exception hierarchy are kept in the same way, but without a log
    // entry.
    record->SetData(saved);
    kept_ = std::current_exception();
    return -1;
  }
}

// Brackets one engine call. The kept error is cleared first so that a failure from an earlier run
// cannot surface in this one, and the user data pointer is reset on both exits because it belongs
// to the caller.
int32_t tBatchOperation::RunEngine(void* userData, const std::function<int32_t()>& call) {
  userData_ = userData;
  kept_ = nullptr;
  int32_t result = 0;
  try {
    result = call();
  } catch (...) {
    userData_ = nullptr;
    throw;
  }
  userData_ = nullptr;
  // A kept error takes precedence over the engine's result, which is dropped. The exchange empties
  // kept_ before the throw, leaving the batch without a stale error.
  if (kept_) std::rethrow_exception(std::exchange(kept_, nullptr));
  return result;
}

// ---- tBatchAdd ----

tBatchAdd::tBatchAdd(tTabSelect* selection)
    : tBatchOperation(DatabaseOfTable(selection), DescriptionOf(selection)), selection_(selection) {
  // The entry is looked up once here and then reused for every row; EventListChange replaces it
  // when a new entry is reported for this event.
  filled_ = GetEventInfo(this, kEvBatchRecordFilled);
}

tBatchAdd::tBatchAdd(tASubd* database, TSubSchema* table) : tBatchOperation(database, table) {
  filled_ = GetEventInfo(this, kEvBatchRecordFilled);
}

void tBatchAdd::EventListChange(const std::string& id, TEventInfo* entry) {
  // AddFunc sends through the cached pointer without looking it up again, so a missed update here
  // would leave rows going to the former entry. Other ids are just passed on to the base class.
  if (id == kEvBatchRecordFilled) filled_ = entry;
  tBatchOperation::EventListChange(id, entry);
}

int32_t tBatchAdd::AddFunc(char* row) {
  return RecordCallback(row, filled_, "Пакетное добавление");
}

int32_t tBatchAdd::Flags() const { return kAddFlags | (WriteRejected ? kBatchToProblemTable : 0); }

// The operation travels as an event, so another handler can take part, with `def` as the default.
// The outcome comes back through data.Result, which stays 0 if no handler sets it.
int32_t tBatchAdd::RunOperation(std::string_view id, int32_t count, void* userData,
                                const TComEventHandler& def) {
  tEvent_BatchOperation data;
  data.Count = count;
  data.UserData = userData;
  SendEventEx(this, id, &data, def);
  return data.Result;
}

void tBatchAdd::DoAppend(TComEvent& event) {
  auto* data = static_cast<tEvent_BatchOperation*>(event.Data);
  data->Result = 0;
  // With nothing to add, the write check, the opening of the table and the engine call are all
  // left out, and the result is 0.
  if (data->Count == 0) return;
  Database()->CheckWrite(TableName(), twkInput);
  tKsTable handle = nullptr;
  // A batch made over a selection adds through that selection's handle; one made from a
  // description has no selection and opens the table by name.
  if (selection_ != nullptr) {
    handle = selection_->TableHandle();
  } else if (tAHandler* handler = Database()->SubSchemaOpen(TableName())) {
    handle = handler->GetHandle();
  }
  // If a row handler failed, RunEngine throws here and Result keeps the 0 set above; the caller
  // gets the exception instead of a count.
  data->Result = RunEngine(data->UserData, [&] {
    return ksAddRecords(handle, data->Count, tAddFunc::Bind<&tBatchAdd::AddFunc>(this), Flags());
  });
}

void tBatchAdd::DoLoad(TComEvent& event) {
  auto* data = static_cast<tEvent_BatchOperation*>(event.Data);
  data->Result = 0;
  // The description is looked up again by name in the database's schema, and that one supplies the
  // file name and keys below. A database without a schema ends in the same error as an unknown
  // name.
  TSubSchema* table = Database()->Schema() != nullptr
                          ? Database()->Schema()->FindSubSchemaAddr(TableName())
                          : nullptr;
  if (table == nullptr) {
    RaiseLogged(Format("Загрузка записей в постоянную часть. Не удалось найти подсхему \"%s\".",
                       TableName().c_str()));
  }
  Database()->CheckWrite(TableName(), twkInput);
  // The load needs the table's files to itself.
  Database()->SubSchemaClose(TableName());
  data->Result = RunEngine(data->UserData, [&] {
    return ksLoadRecords(SubSchFullName(true, table), table->GetSubSchCryptoKey(),
                         DatabaseKeyOf(table), Flags(), tAddFunc::Bind<&tBatchAdd::AddFunc>(this),
                         data->Count);
  });
}

int32_t tBatchAdd::TryAppendRecords(int32_t count, void* userData) {
  return RunOperation(kEvBatchAppend, count, userData,
                      TComEventHandler::Bind<&tBatchAdd::DoAppend>(this));
}

void tBatchAdd::AppendRecords(int32_t count, void* userData) {
  // Only engine results are translated here. An error raised by a row handler has already left
  // TryAppendRecords as its own exception.
  RaiseAddResult(TryAppendRecords(count, userData), TableName(), "добавления");
}

int32_t tBatchAdd::TryLoadRecords(int32_t count, void* userData) {
  return RunOperation(kEvBatchLoad, count, userData,
                      TComEventHandler::Bind<&tBatchAdd::DoLoad>(this));
}

void tBatchAdd::LoadRecords(int32_t count, void* userData) {
  RaiseAddResult(TryLoadRecords(count, userData), TableName(), "загрузки данных");
}

// ---- tBatchModify ----

tBatchModify::tBatchModify(tTabSelect* selection)
    : tBatchOperation(DatabaseOfTable(selection), DescriptionOf(selection)), selection_(selection) {
  changed_ = GetEventInfo(this, kEvBatchRecordChanged);
}

void tBatchModify::EventListChange(const std::string& id, TEventInfo* entry) {
  if (id == kEvBatchRecordChanged) changed_ = entry;
  tBatchOperation::EventListChange(id, entry);
}

int32_t tBatchModify::ModifyFunc(char* row) {
  return RecordCallback(row, changed_, "Пакетное редактирование");
}

// Reports failure by exception alone, as the event data has no result field. A kept row-handler
// error leaves RunEngine before the status checks below are reached.
void tBatchModify::DoModify(TComEvent& event) {
  auto* data = static_cast<tEvent_BatchModify*>(event.Data);
  if (selection_ == nullptr) throw EDBException(1, TableName());
  Database()->CheckWrite(TableName(), twkChange);
  // Access is closed before the engine works on the selection's result, and the result handle is
  // fetched inside the call, after the closing.
  selection_->AccessClose();
  const int32_t result = RunEngine(data->UserData, [&] {
    return ksModifyRecords(ResultOf(selection_->GetRelBCB()),
                           tModifyFunc::Bind<&tBatchModify::ModifyFunc>(this), 0);
  });
  if (result < 0) {
    // The error record may still hold an earlier call's class: only the
    // break status itself counts.
    if (result == kUserBreak && ksErrorInfo() == kUserBreakClass) throw EAbort();
    throw EKSException(result, TableName());
  }
  // Unlike in an add, a positive result is not reported as a count of rejected records: 1 and 7
  // alike are raised as duplicate key code 25.
  if (result > 0) throw EKSException(kDuplicateKey, TableName());
}

void tBatchModify::ModifyRecords(void* userData) {
  tEvent_BatchModify data;
  data.UserData = userData;
  SendEventEx(this, kEvBatchModify, &data, TComEventHandler::Bind<&tBatchModify::DoModify>(this));
}

// ---- Creation ----

namespace {

// The `id` argument is really a pointer to the application event's name. The event data is passed
// on unchanged, so application handlers receive the same batch object.
void ResendAsAppEvent(void* id, TComEvent& event) {
  SendEvent(GetAppEventList(), *static_cast<const std::string_view*>(id), event.Data);
}

template <class Batch>
Owned<Batch> Announce(Batch* made, std::string_view id, const std::string_view* appId) {
  // Ownership is taken before the event goes out, so the batch is freed if a handler throws.
  Owned<Batch> batch(made);
  // The const_cast only fits the handler's void* argument; ResendAsAppEvent just reads through it.
  // The pointer has to stay valid during the send, which holds for the global constants passed in.
  SendEventEx(batch->Database(), id, batch.get(),
              ProcToEventHandler(const_cast<std::string_view*>(appId), &ResendAsAppEvent));
  return batch;
}

// Checks the database before construction so that the error names the kind of batch being built. A
// null selection is therefore reported here as a missing database, before the constructor could
// report a missing object.
template <class Batch, class... Args>
Batch* MakeBatch(const char* noDatabase, tASubd* database, Args... args) {
  if (database == nullptr) RaiseLogged(noDatabase);
  return new Batch(args...);
}

}  // namespace

tBatchAddPtr CreateBatchAdd(tTabSelect* selection) {
  return Announce(
      MakeBatch<tBatchAdd>("Построение объекта пакетного добавления. Не удалось получить СУБД.",
                           DatabaseOfTable(selection), selection),
      kEvBatchAddCreated, &kEvAppBatchAddCreated);
}

tBatchAddPtr CreateBatchAdd(tASubd* database, TSubSchema* table) {
  return Announce(
      MakeBatch<tBatchAdd>("Построение объекта пакетного добавления. Не удалось получить СУБД.",
                           database, database, table),
      kEvBatchAddCreated, &kEvAppBatchAddCreated);
}

tBatchModifyPtr CreateBatchModify(tTabSelect* selection) {
  return Announce(MakeBatch<tBatchModify>(
                      "Построение объекта пакетного редактирования. Не удалось получить СУБД.",
                      DatabaseOfTable(selection), selection),
                  kEvBatchModifyCreated, &kEvAppBatchModifyCreated);
}

// ---- Procedural forms ----

namespace {

// A plain call-back and its caller's data, as the per-record handler's
// object.
template <class Func>
struct PlainCall {
  Func func;
  void* userData;
  // The length of the last record handed over: a batch hands over the one
  // record of its table, whose length is a sum over its fields.
  const tIARecord* lengthOf = nullptr;
  uint16_t length = 0;
  // The record's address is the cache key, so over 1000 rows of one batch RecordLen runs once.
  // This relies on the length not changing during the run; each procedural call starts with a
  // fresh PlainCall.
  uint16_t LengthOf(const tIARecord* record) {
    if (record != lengthOf) {
      lengthOf = record;
      length = record->RecordLen();
    }
    return length;
  }
};

void AddByData(void* call, TComEvent& event) {
  auto* c = static_cast<PlainCall<TBatchAddData>*>(call);
  auto* data = static_cast<tEvent_BatchRecord*>(event.Data);
  data->Status = c->func(data->Record->GetDataPtr(), c->LengthOf(data->Record), c->userData)
                     ? BatchAdd_Add
                     : BatchAdd_Finish;
}

void AddByRecord(void* call, TComEvent& event) {
  auto* c = static_cast<PlainCall<TBatchRecordFunc>*>(call);
  auto* data = static_cast<tEvent_BatchRecord*>(event.Data);
  // Stepping back 3 bytes undoes the offset applied in RecordCallback and gives the call-back the
  // start of the row, where the record number lies.
  const int32_t answer = c->func(data->Record->GetDataPtr() - 3, data->Record, c->userData);
  data->Status = answer > 0 ? BatchAdd_Add : answer == 0 ? BatchAdd_Finish : BatchAdd_Error;
}

// There is no way to skip here: false is an error that stops the whole modification.
// ModifyByRecord is the form that can pass over a record.
void ModifyByData(void* call, TComEvent& event) {
  auto* c = static_cast<PlainCall<TBatchModifyData>*>(call);
  auto* data = static_cast<tEvent_BatchRecord*>(event.Data);
  data->Status = c->func(data->Position, data->Record->GetDataPtr(), c->userData)
                     ? BatchModify_Modify
                     : BatchModify_Error;
}

// Reads the answer's sign as AddByRecord does, except that 0 leaves this record alone and the loop
// continues, instead of finishing.
void ModifyByRecord(void* call, TComEvent& event) {
  auto* c = static_cast<PlainCall<TBatchRecordFunc>*>(call);
  auto* data = static_cast<tEvent_BatchRecord*>(event.Data);
  const int32_t answer = c->func(data->Record->GetDataPtr() - 3, data->Record, c->userData);
  data->Status = answer > 0    ? BatchModify_Modify
                 : answer == 0 ? BatchModify_Skip
                               : BatchModify_Error;
}

// The call-back of UpdateRecordsRecEx with the selection's own record.
struct OwnRecordCall {
  TBatchModifyRec func;
  void* userData;
  Owned<tIARecord> record;
};

void ModifyOwnRecord(void* call, TComEvent& event) {
  auto* c = static_cast<OwnRecordCall*>(call);
  auto* data = static_cast<tEvent_BatchRecord*>(event.Data);
  // The selection's copy is laid over the same bytes as the batch's record, so a field written
  // through it changes the engine's row directly.
  c->record->SetData(data->Record->GetDataPtr());
  const bool modify = c->func(data->Position, c->record.get(), c->userData);
  c->record->SetData(nullptr);
  data->Status = modify ? BatchModify_Modify : BatchModify_Error;
}

// The batch with `handler` on its per-record event.
tBatchAddPtr AddWith(tBatchAddPtr batch, bool writeRejected, const TComEventHandler& handler,
                     int32_t fields) {
  batch->WriteRejected = writeRejected;
  // The creation event has already been sent, and the technical fields handler attaches itself to
  // the batch during it, so it can be configured now.
  thBatch_TechFields::GetSelf(batch.get())->SetFieldsToSet(fields);
  // The handler refers to the caller's local call object, so the returned batch must be run and
  // released before that object goes out of scope.
  InstallEventHandler(batch.get(), kEvBatchRecordFilled, handler);
  return batch;
}
tBatchModifyPtr ModifyWith(tBatchModifyPtr batch, const TComEventHandler& handler, int32_t fields) {
  thBatch_TechFields::GetSelf(batch.get())->SetFieldsToSet(fields);
  InstallEventHandler(batch.get(), kEvBatchRecordChanged, handler);
  return batch;
}

}  // namespace

int32_t AppendRecordsPrimEx(tTabSelect* selection, int32_t count, TBatchAddData func,
                            void* userData, bool writeRejected, int32_t fields) {
  // Lives on the stack and outlasts the temporary batch, which is destroyed at the end of the
  // return expression. The user data travels inside it, which is why the operation itself gets
  // nullptr.
  PlainCall<TBatchAddData> call{func, userData};
  return AddWith(CreateBatchAdd(selection), writeRejected, ProcToEventHandler(&call, &AddByData),
                 fields)
      ->TryAppendRecords(count, nullptr);
}

int32_t AppendRecordsPrim(tTabSelect* selection, int32_t count, TBatchAddData func, void* userData,
                          bool writeRejected) {
  return AppendRecordsPrimEx(selection, count, func, userData, writeRejected, kBatchDefaultFields);
}

void AppendRecordsEx(tTabSelect* selection, int32_t count, TBatchAddData func, void* userData,
                     bool writeRejected, int32_t fields) {
  PlainCall<TBatchAddData> call{func, userData};
  AddWith(CreateBatchAdd(selection), writeRejected, ProcToEventHandler(&call, &AddByData), fields)
      ->AppendRecords(count, nullptr);
}

void AppendRecords(tTabSelect* selection, int32_t count, TBatchAddData func, void* userData,
                   bool writeRejected) {
  AppendRecordsEx(selection, count, func, userData, writeRejected, kBatchDefaultFields);
}

// `fields` comes before `writeRejected` here, the reverse of AppendRecordsEx. Swapped arguments
// would still compile, since int and bool convert to each other.
void AppendRecordsRec(tTabSelect* selection, int32_t count, TBatchRecordFunc func, void* userData,
                      int32_t fields, bool writeRejected) {
  PlainCall<TBatchRecordFunc> call{func, userData};
  AddWith(CreateBatchAdd(selection), writeRejected, ProcToEventHandler(&call, &AddByRecord), fields)
      ->AppendRecords(count, nullptr);
}

int32_t LoadRecordsPrimEx(tASubd* database, TSubSchema* table, int32_t count, TBatchAddData func,
                          void* userData, bool writeRejected, int32_t fields) {
  PlainCall<TBatchAddData> call{func, userData};
  return AddWith(CreateBatchAdd(database, table), writeRejected,
                 ProcToEventHandler(&call, &AddByData), fields)
      ->TryLoadRecords(count, nullptr);
}

void LoadRecordsEx(tASubd* database, TSubSchema* table, int32_t count, TBatchAddData func,
                   void* userData, bool writeRejected, int32_t fields) {
  PlainCall<TBatchAddData> call{func, userData};
  AddWith(CreateBatchAdd(database, table), writeRejected, ProcToEventHandler(&call, &AddByData),
          fields)
      ->LoadRecords(count, nullptr);
}

void LoadRecords(tASubd* database, TSubSchema* table, int32_t count, TBatchAddData func,
                 void* userData, bool writeRejected) {
  LoadRecordsEx(database, table, count, func, userData, writeRejected, kBatchDefaultFields);
}

void UpdateRecordsEx(tTabSelect* selection, TBatchModifyData func, void* userData, int32_t fields) {
  PlainCall<TBatchModifyData> call{func, userData};
  ModifyWith(CreateBatchModify(selection), ProcToEventHandler(&call, &ModifyByData), fields)
      ->ModifyRecords(nullptr);
}

void UpdateRecords(tTabSelect* selection, TBatchModifyData func, void* userData) {
  UpdateRecordsEx(selection, func, userData, kBatchDefaultFields);
}

void UpdateRecords1(tTabSelect* selection, TBatchRecordFunc func, void* userData, int32_t fields) {
  PlainCall<TBatchRecordFunc> call{func, userData};
  ModifyWith(CreateBatchModify(selection), ProcToEventHandler(&call, &ModifyByRecord), fields)
      ->ModifyRecords(nullptr);
}

void UpdateRecordsRecEx(tTabSelect* selection, TBatchModifyRec func, void* userData,
                        int32_t fields) {
  // Without a call-back no handler is installed from here, so the event's Status stays at its
  // initial 0, which is BatchModify_Modify. The requested technical fields are still configured.
  if (func == nullptr) {
    tBatchModifyPtr batch = CreateBatchModify(selection);
    thBatch_TechFields::GetSelf(batch.get())->SetFieldsToSet(fields);
    batch->ModifyRecords(nullptr);
    return;
  }
  OwnRecordCall call{func, userData, selection->Record()->CopyIRec()};
  ModifyWith(CreateBatchModify(selection), ProcToEventHandler(&call, &ModifyOwnRecord), fields)
      ->ModifyRecords(nullptr);
}

void UpdateRecordsRec(tTabSelect* selection, TBatchModifyRec func, void* userData) {
  UpdateRecordsRecEx(selection, func, userData, kBatchDefaultFields);
}

namespace {

constexpr int32_t kReadBufferBytes = 1048576;

// The reader side of a transfer: rows are read in blocks and handed out
// one item at a time.
struct TransferState {
  tKsResult result;
  TResultsFunc func;
  void* userData;
  std::vector<char> buffer;
  int32_t filled = 0;  // bytes in the buffer
  int32_t offset = 0;  // of the next item
  // Kept between calls so that the item numbers continue across rows and buffer refills.
  RPARM parm;
};

// Fills one destination row per call, reading as many items as it takes to find one that is
// accepted. AddByData calls it as a plain data call-back, so false finishes the add.
bool NextRow(char* row, uint16_t length, void* data) {
  auto* t = static_cast<TransferState*>(data);
  const int32_t itemLen = t->parm.ItemLength;
  for (;;) {
    // Both counters start at 0, so the first call always reads. With items of 100 bytes and 300
    // filled, offsets 0, 100 and 200 are served from the buffer and offset 300 triggers the next
    // read.
    if (t->offset + itemLen > t->filled) {
      t->filled =
          ksReadResults(t->result, t->buffer.data(), static_cast<int32_t>(t->buffer.size()));
      t->offset = 0;
      if (t->filled < itemLen) return false;
    }
    const char* item = t->buffer.data() + t->offset;
    // The position and item numbers advance before the item is offered, so a skipped item still
    // counts and is not offered twice.
    t->offset += itemLen;
    ++t->parm.ItemNo;
    ++t->parm.ItemNo2;
    t->parm.Item = item;
    t->parm.Record = row;
    t->parm.RecordLength = length;
    const int32_t answer = t->func != nullptr ? t->func(t->parm, t->userData) : 1;
    // The shorter length limits the copy: an item of 120 bytes fills a 100-byte record and loses
    // its last 20, while one of 80 leaves the row's last 20 bytes untouched.
    if (t->func == nullptr)
      std::memcpy(row, item, static_cast<size_t>(std::min<int32_t>(itemLen, length)));
    // A negative answer matches neither test, so the loop goes on and offers the next item for the
    // same row.
    if (answer == 0) return false;
    if (answer > 0) return true;
  }
}

}  // namespace

int32_t ResultsToTablePrimEx(tKsResult result, tTabSelect* destination, TResultsFunc func,
                             void* userData, const tColNum* cols, int32_t high, bool writeRejected,
                             int32_t fields) {
  if (destination == nullptr) return -5;
  const int16_t opened = high == -1 ? ksOldOpenResults(result) : ksOpenResults(result, cols, high);
  if (opened < 0) return opened;
  // Declared only after a successful open, so a failed one is not closed. From here on the result
  // is closed on every return and also when the append throws.
  struct Closer {
    tKsResult r;
    ~Closer() { ksCloseResults(r); }
  } closer{result};
  const int32_t itemLen = ksResultsItemLen(result);
  // A zero length is turned into -5 here, which also protects the division by itemLen below.
  if (itemLen <= 0) return itemLen < 0 ? itemLen : -5;
  const int32_t rows = ksResultsRecCount(result);
  if (rows <= 0) return rows;
  TransferState state{result, func, userData, {}, 0, 0, {}};
  state.parm.ItemLength = itemLen;
  // Sized in whole items, up to 1 MiB and no more than the result holds. With 100-byte items,
  // 1048576 / 100 gives 10485, so 500 rows need 50000 bytes. For an item larger than the limit the
  // quotient is 0, and the lower bound of 1 still makes room for it.
  state.buffer.resize(static_cast<size_t>(std::max(1, std::min(kReadBufferBytes / itemLen, rows))) *
                      static_cast<size_t>(itemLen));
  // The row count is an upper bound. If the call-back skips 3 of 10 items, 7 rows are added and
  // the eighth request finds no more data and finishes the add.
  return AppendRecordsPrimEx(destination, rows, &NextRow, &state, writeRejected, fields);
}

int32_t ResultsToTablePrim(tKsResult result, tTabSelect* destination, TResultsFunc func,
                           void* userData, const tColNum* cols, int32_t high, bool writeRejected) {
  return ResultsToTablePrimEx(result, destination, func, userData, cols, high, writeRejected,
                              kBatchDefaultFields);
}

void MabToTableEx(tKsResult result, tTabSelect* destination, TResultsFunc func, void* userData,
                  const tColNum* cols, int32_t high, bool writeRejected, int32_t fields) {
  const int32_t got =
      ResultsToTablePrimEx(result, destination, func, userData, cols, high, writeRejected, fields);
  // A null destination has already produced -5 by now, so the name must be obtained without
  // dereferencing it; the error is then raised with an empty name.
  const std::string name =
      destination != nullptr ? destination->OwnPIRec()->DataFName() : std::string();
  if (got < 0) throw EKSException(-got, name);
  if (got > 0) RaiseRejected(name, "вывода записей в таблицу", got);
}

void MabToTable(tKsResult result, tTabSelect* destination, TResultsFunc func, void* userData,
                const tColNum* cols, int32_t high, bool writeRejected) {
  MabToTableEx(result, destination, func, userData, cols, high, writeRejected, kBatchDefaultFields);
}

void ResultsToTableEx(tTabSelect* source, tTabSelect* destination, TResultsFunc func,
                      void* userData, const tColNum* cols, int32_t high, bool writeRejected,
                      int32_t fields) {
  if (source == nullptr) throw EDBException(1, std::string());
  // The null check has to precede this call, and access is closed before the physical result is
  // taken for reading.
  source->AccessClose();
  MabToTableEx(source->GetRelBCB(), destination, func, userData, cols, high, writeRejected, fields);
}

void ResultsToTable(tTabSelect* source, tTabSelect* destination, TResultsFunc func, void* userData,
                    const tColNum* cols, int32_t high, bool writeRejected) {
  ResultsToTableEx(source, destination, func, userData, cols, high, writeRejected,
                   kBatchDefaultFields);
}

void BuildIndexes(TSubSchema* table, const std::string& fileName, bool checkSpace, bool toProblem) {
  // The two switches are independent bits: with both set, 32 and 8 combine to 40.
  const int32_t flags = (checkSpace ? kKsmCheckSpace : 0) | (toProblem ? kKsmToProblem : 0);
  const int32_t result =
      ksBuildIndexes(fileName, table->GetSubSchCryptoKey(), DatabaseKeyOf(table), flags);
  // Tested before the sign checks, which would otherwise raise -29 as an engine error and report
  // 29 as that many rejected records.
  if (result == kIndexNothingToDo || result == -kIndexNothingToDo) return;
  const std::string name = table->GetSubSchemaName();
  if (result < 0) throw EKSException(-result, name);
  if (result > 0) RaiseRejected(name, "индексирования", result);
}
