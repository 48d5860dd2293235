/*
 * Each restrictor keeps plain copies of its field's names, type and length, taken once from the
 * table's record, so DoRestrict can later narrow or widen a TTabSelect1 without the original
 * table. DoRestrict either calls the table's own selection methods directly or builds a separate
 * result and merges it with LogicOper under Op. CopyRestrict makes an independent duplicate that
 * the caller receives through its reference argument. Construction runs base first: field data is
 * filled in before a derived class sizes a value or takes a list table.
 */
#include "dblayer/requests/restrict.h"

#include <cstring>
#include <memory>

#include "core/exceptions/exceptions.h"
#include "dblayer/records/mem_record.h"
#include "dblayer/records/schema_record.h"
#include "dblayer/tables/code_table.h"
#include "dblayer/tables/database_base.h"
#include "dblayer/tables/ks_handler.h"
#include "dblayer/tables/sim_table.h"
#include "dblayer/tables/tab_select1.h"
#include "descriptions/schema/schema_def.h"
#include "descriptions/schema/sub_schema.h"
#include "engine/base/ks_types.h"
#include "platform/rtl/object.h"

namespace {

constexpr uint16_t kMaskHandlerOwner = 0x40;
constexpr uint16_t kMaskDatabaseOwner = 0x10;

TKsHandler1* HandlerOf(TTabSelect1* table) {
  auto* handler = dynamic_cast<TKsHandler1*>(table->GetMaskOwner(kMaskHandlerOwner));
  if (handler == nullptr) throw EDBException(kDbeBadParam, table->OwnPIRec()->DataFName());
  return handler;
}

// The table's records whose field value occurs from `minCount` to
// `maxCount` times (among the selection for opAnd, else among all its
// records), combined into the selection by `op`.
void KeyValuesByCount(TTabSelect1* table, lOperation op, const std::string& fieldName, int32_t minCount,
                      int32_t maxCount) {
  // For opAnd the count is taken within the current selection; otherwise within a fresh full
  // table, since OR must be able to bring in records now outside the selection. With values A, A,
  // B, one A and the B selected, and a count of 2 to 2, opAnd finds nothing because A occurs once
  // there, while opOr finds both A records and the selection grows to three.
  TKsHandler1* handler = HandlerOf(table);
  const tColNum column = ColNum(table->GetExistFieldFN(fieldName), 0);
  table->AccessClose();
  Owned<tTable> all;
  tKsResult source = table->GetRelBCB();
  // The full table is held until the function ends because source is taken from it and is still
  // needed by the engine call below.
  if (op != opAnd) {
    all.reset(handler->GetNotVirtTable());
    source = dynamic_cast<TAKsTable*>(all.get())->GetRelBCB();
  }
  tKsResult outcome = nullptr;
  const int16_t st = ksDistinctResultsByCount(outcome, source, &column, 0, minCount, maxCount);
  if (st < 0) table->RaiseAccError(st);
  Owned<tTable> found(handler->GetTablePrimitive(outcome));
  table->LogicOper(op, dynamic_cast<TAKsTable*>(found.get()));
}

// The restrictor owns its list table even when its field is refused.
int16_t FreeListOnBadField(int16_t fieldNo, TTabSelect1* projTable) {
  // The base constructor throws on such a number before projTable_ exists, so no destructor would
  // free the list; it has to go while the argument is still being evaluated. The number is passed
  // on unchanged for the base to refuse.
  if (fieldNo <= 0) FreeObject(projTable);
  return fieldNo;
}

}  // namespace

// The names are cut to 8 and 10 characters, so a 12-character field name is kept, and later looked
// up, by its first 10. For a compound record, TableName is the component that holds the field, not
// the whole record.
tRestrictorField AssignDataType(tTable* table, int16_t fieldNo) {
  tIARecord* record = table->Record();
  tRestrictorField field;
  field.FieldNo = fieldNo;
  field.TableName = record->GetOwnRecFromNum(fieldNo)->DataFName().substr(0, 8);
  field.FieldName = record->FieldName(fieldNo).substr(0, 10);
  field.Type = record->FieldType(fieldNo);
  field.Length = record->FieldLen(fieldNo);
  return field;
}

// ---- tFieldRestrictor ----

tFieldRestrictor::tFieldRestrictor(tTable* table, lOperation op, int16_t fieldNo, uint16_t extraMask)
    : TAbsRestrictor(extraMask), Op(op) {
  // Tested before AssignDataType, which dereferences the table and uses the number as it stands.
  if (fieldNo <= 0 || table == nullptr) {
    throw ELog(EError("Ошибка инициализации \"рестриктора\" поля"), 1);
  }
  Field = AssignDataType(table, fieldNo);
}

tFieldRestrictor::tFieldRestrictor(const tRestrictorField& field, lOperation op, uint16_t extraMask)
    : TAbsRestrictor(extraMask), Op(op), Field(field) {}

// ---- tOneLimit ----

tOneLimit::tOneLimit(tTable* table, lOperation op, Select select, int16_t fieldNo, const void* value)
    : tFieldRestrictor(table, op, fieldNo), SelectOp(select), value_(Field.Length, '\0') {
  SetLLimit(value);
}

// Works from the stored field data, so copying needs no table; the value bytes are duplicated and
// later SetLLimit calls on one object leave the other alone.
tOneLimit::tOneLimit(const tOneLimit& source)
    : tFieldRestrictor(source.Field, source.Op, 0), SelectOp(source.SelectOp), value_(source.value_) {}

void tOneLimit::SetLLimit(const void* value) {
  std::fill(value_.begin(), value_.end(), '\0');
  // Copies the full stored length whatever the bytes contain, so the caller's buffer must hold at
  // least Field.Length bytes: 4 for a 4-byte field, even if the text in it is shorter. A null
  // value leaves all zeros.
  if (value != nullptr) std::memcpy(value_.data(), value, value_.size());
}

void tOneLimit::DoRestrict(TTabSelect1* table) {
  // KeySelect receives the field by name alone, so the component record it belongs to is put in
  // this global first.
  dbase3_SubName = Field.TableName;
  table->KeySelect(Op, SelectOp, Field.FieldName, value_.data());
}

bool tOneLimit::CopyRestrict(TAbsRestrictor*& copy) {
  copy = new tOneLimit(*this);
  return true;
}

bool tOneLimit::STConstruct(tSimTable*& table) {
  // Cleared first so that every early false return leaves the caller with nil; the record built so
  // far is freed by its Owned holder.
  table = nullptr;
  Owned<tRecord> record(new tRecord(1, "", ""));
  record->AddField(Field.Type, Field.Length, Field.FieldName, "", "");
  // Type and length describe other fields fully, but a code field also needs its layout, which the
  // restrictor does not keep and so reads from the schema of the main database.
  if (Field.Type == indCode) {
    tASubd* main = GetMainSUBD();
    TSubSchema* sub = main != nullptr && main->Schema() != nullptr
                          ? main->Schema()->FindSubSchemaAddr(Field.TableName)
                          : nullptr;
    if (sub == nullptr) return false;
    int n = sub->FindField(Field.FieldName);
    // The stored name may be an alias, so aliases are tried when the direct lookup gives a number
    // below 1.
    if (n < 1) n = sub->FindAliasField(Field.FieldName);
    if (n < 1) return false;
    tSRecord described(sub);
    if (described.FieldType(static_cast<int16_t>(n)) != indCode) return false;
    FieldInfoType info;
    described.FieldInfo(static_cast<int16_t>(n), info);
    // The layout moves from the field's position in the schema to position 1, the only field here:
    // field 7 there becomes field 1.
    record->SetInfo(1, info);
  }
  table = new tSimTable(record.release());
  return true;
}

// ---- tCodeLimit ----

tCodeLimit::tCodeLimit(tCode* code, lOperation op, uint8_t flags, const void* value)
    : tOneLimit(code, op, static_cast<Select>(flags), code != nullptr ? code->CodeNumber() : 0, value) {}

// SelectOp carries the Subordinate flags here rather than a comparison, hence the cast back to the
// number given to the constructor.
void tCodeLimit::DoRestrict(TTabSelect1* table) {
  auto* code = dynamic_cast<tCode*>(table);
  if (code == nullptr) throw EDBException(kDbeBadParam, table->OwnPIRec()->DataFName());
  code->Subordinate(Op, static_cast<uint8_t>(SelectOp), reinterpret_cast<const uint8_t*>(Value().data()));
}

bool tCodeLimit::CopyRestrict(TAbsRestrictor*& copy) {
  copy = new tCodeLimit(*this);
  return true;
}

// ---- tCountLimit ----

tCountLimit::tCountLimit(tTable* table, lOperation op, int16_t fieldNo, int32_t minCount, int32_t maxCount)
    : tFieldRestrictor(table, op, fieldNo) {
  SetCount(minCount, maxCount);
}

tCountLimit::tCountLimit(const tCountLimit& source)
    : tFieldRestrictor(source.Field, source.Op, 0), MinCount(source.MinCount), MaxCount(source.MaxCount) {}

void tCountLimit::SetCount(int32_t minCount, int32_t maxCount) {
  MinCount = minCount;
  MaxCount = maxCount;
}

// Both bounds are inclusive: 2 to 3 takes values that occur twice or three times.
void tCountLimit::DoRestrict(TTabSelect1* table) {
  dbase3_SubName = Field.TableName;
  KeyValuesByCount(table, Op, Field.FieldName, MinCount, MaxCount);
}

bool tCountLimit::CopyRestrict(TAbsRestrictor*& copy) {
  copy = new tCountLimit(*this);
  return true;
}

// ---- tTransfer ----

tTransfer::tTransfer(tTable* table, lOperation op, int16_t fieldNo, int16_t projFieldNo,
                     TTabSelect1* projTable, bool complement)
    : tFieldRestrictor(table, op, FreeListOnBadField(fieldNo, projTable), kMaskRestrictorOnTable),
      Complement(complement) {
  SetProjTable(projFieldNo, projTable);
}

// The copy must be given a list of its own, because each restrictor's destructor frees its list.
tTransfer::tTransfer(const tTransfer& source, TTabSelect1* projTable)
    : tFieldRestrictor(source.Field, source.Op, kMaskRestrictorOnTable),
      ProjField(source.ProjField),
      Complement(source.Complement),
      projTable_(projTable) {}

tTransfer::~tTransfer() { FreeObject(projTable_); }

// The previous list is freed before the new one is checked, so it is gone even when the call
// raises; passing the list already held would leave a freed pointer.
void tTransfer::SetProjTable(int16_t projFieldNo, TTabSelect1* projTable) {
  FreeObject(projTable_);
  projTable_ = projTable;
  if (projTable == nullptr || projFieldNo <= 0) {
    throw ELog(EError("Ошибка инициализации \"рестриктора\" вида \"в списке\""), 1);
  }
  ProjField = AssignDataType(projTable, projFieldNo);
}

// The list is lent, not handed over; the restrictor still owns it.
tTable* tTransfer::SourceTable() { return projTable_; }

void tTransfer::DoRestrict(TTabSelect1* table) {
  dbase3_SubName = Field.TableName;
  if (!Complement) {
    table->TransferPrim(Op, ProjField.FieldName, Field.FieldName, projTable_);
    return;
  }
  // Complementing the table itself would invert its current selection too, so the inversion is
  // done on a separate full table and only then merged. With records 1 to 5, a list matching 2 and
  // 3 and a selection of 1 and 2, the temporary holds 1, 4, 5; opAnd leaves 1, opOr gives 1, 2, 4,
  // 5.
  if (table->GetMaskOwner(kMaskDatabaseOwner) == nullptr) {
    throw ELog(EError("Не найдена СУБД для таблицы"), 1);
  }
  tASubd* main = GetMainSUBD();
  Owned<tTable> all(main != nullptr ? main->GetSubNotVirtTable(table->OwnPIRec()->DataFName()) : nullptr);
  auto* temporary = dynamic_cast<TTabSelect1*>(all.get());
  if (temporary == nullptr) throw ELog(EError("Не найдена СУБД для таблицы"), 1);
  // opAnd regardless of Op: the temporary starts as the whole table and must shrink to the matches
  // before it is inverted. Op applies only in the final merge.
  temporary->TransferPrim(opAnd, ProjField.FieldName, Field.FieldName, projTable_);
  temporary->Complement();
  table->LogicOper(Op, temporary);
}

bool tTransfer::CopyRestrict(TAbsRestrictor*& copy) {
  copy = nullptr;
  TTabSelect1* list = projTable_->CopyTable();
  if (list == nullptr) return false;
  // Held by Owned until the end, so an exception while the masters are copied frees both the new
  // restrictor and its list.
  Owned<tTransfer> made(new tTransfer(*this, list));
  if (projTable_->ResMaster != nullptr) {
    tResMaster* masters = nullptr;
    if (projTable_->ResMaster->CopyAllRestrict(masters)) {
      // The list may have standing restrictions of its own, which are copied as well; the copied
      // master is pointed at the new list and replaces any master that list already had.
      masters->Table = list;
      FreeObject(list->ResMaster);
      list->ResMaster = masters;
    }
  }
  copy = made.release();
  return true;
}

// ---- tComplement ----

void tComplement::DoRestrict(TTabSelect1* table) { table->Complement(); }

// It has no field, operation or value, so a new object is already a full copy.
bool tComplement::CopyRestrict(TAbsRestrictor*& copy) {
  copy = new tComplement;
  return true;
}
