/*
 * Gives packing and restoring their view of a table with binary data. A table object is opened
 * over all records, can be narrowed to the records of one volume that hold data, and is read
 * record by record into plain reference values. The table object belongs to the caller through
 * `tOwnedSelect`, while the references are copies that outlive it and do not follow later edits.
 */
#include "dblayer/bindata/bindata_refs.h"

#include "core/exceptions/exceptions.h"
#include "dblayer/bindata/bindata_def.h"
#include "dblayer/bindata/bindata_fields.h"
#include "dblayer/records/int_record.h"
#include "dblayer/requests/mdbapi.h"
#include "dblayer/tables/database_base.h"
#include "dblayer/tables/tab_select.h"
#include "descriptions/schema/sub_schema.h"
#include "platform/os/file.h"

void tFreeTable::operator()(tTabSelect* t) const { FreeObject(t); }

tOwnedSelect BinDataAllRecords(tBinDataDef& def) {
  tASubd* db = mdbapi::GetOwnDataBase(def.Table());
  if (db == nullptr) throw ELog(EError("Ошибка упаковки бинарных данных. Не найдена СУБД"), 1);
  auto* t = dynamic_cast<tTabSelect*>(db->GetSubNotVirtTable(def.TableName()));
  if (t == nullptr) throw ELog(EError("Не удалось открыть таблицу " + def.TableName() + "."), 1);
  return tOwnedSelect(t);
}

tOwnedSelect BinDataVolumeSelection(tBinDataDef& def, int32_t v) {
  tOwnedSelect selection = BinDataAllRecords(def);
  tIARecord* record = selection->Record();
  if (def.VolumeField() > 0) {
    // The key has the field's own width, low byte first: volume 5 in a two-byte field gives 05 00.
    // Bytes past the fourth stay zero, because `v` has no more to give.
    std::string key(record->FieldLen(def.VolumeField()), '\0');
    for (size_t i = 0; i < key.size() && i < 4; ++i) key[i] = static_cast<char>(v >> (8 * i));
    selection->KeySelect(opAnd, ftEqual, kBinDataVolumeField, key.data());
  }
  const std::string zero(record->FieldLen(def.StoredSizeField()), '\0');
  selection->KeySelect(opAnd, ftNotEqual, kBinDataStoredSizeField, zero.data());
  return selection;
}

// A field number of 0 or below means the table has no such field, and the reference keeps its 0.
// So every record of a single-volume table names volume 0.
tBinDataRef BinDataRefOf(tBinDataDef& def, tIARecord* r) {
  tBinDataRef ref;
  if (def.VolumeField() > 0) ref.Volume = static_cast<int32_t>(r->GetAsIntegerByNumber(def.VolumeField()));
  ref.Start = r->GetAsIntegerByNumber(def.StartField());
  ref.Stored = r->GetAsIntegerByNumber(def.StoredSizeField());
  if (def.SizeField() > 0) ref.Size = r->GetAsIntegerByNumber(def.SizeField());
  if (def.CrcField() > 0) ref.CRC = static_cast<int32_t>(r->GetAsIntegerByNumber(def.CrcField()));
  return ref;
}

std::vector<tBinDataRef> BinDataRefs(tBinDataDef& def) {
  tOwnedSelect t = BinDataAllRecords(def);
  std::vector<tBinDataRef> refs;
  const int32_t count = t->tItemNum();
  refs.reserve(static_cast<size_t>(count));
  for (int32_t i = 1; i <= count; ++i) {
    t->tGotoNum(i);
    t->ItemRead();
    tBinDataRef ref = BinDataRefOf(def, t->Record());
    // The loop counts positions from 1, but later steps address records by number, so the number
    // is asked for while the table stands on the record.
    ref.RecNo = t->ConvPosToFiz();
    refs.push_back(ref);
  }
  return refs;
}

bool StoreFileExists(const std::string& name) {
  os::FileStat st;
  return os::CurrentFileSystem()->Stat(name, &st) == 0;
}

uint64_t StoreFileSize(const std::string& name) {
  os::FileStat st;
  // A result of 0 stands for an empty file as well as a missing one; `StoreFileExists` tells them
  // apart.
  return os::CurrentFileSystem()->Stat(name, &st) == 0 ? st.size : 0;
}
