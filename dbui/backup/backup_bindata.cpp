#include "dbui/backup/backup_bindata.h"

#include <cstring>

#include "core/exceptions/exceptions.h"
#include "dblayer/bindata/bindata_def.h"
#include "dblayer/bindata/bindata_files.h"
#include "dblayer/bindata/bindata_storage.h"
#include "dblayer/records/batch_opr.h"
#include "dblayer/records/batch_tech_fields.h"
#include "dblayer/records/int_record.h"
#include "dblayer/startup/bd_operation.h"
#include "dblayer/startup/subd.h"
#include "dblayer/tables/ks_table.h"
#include "dblayer/tables/tab_select.h"
#include "dbui/backup/backup_stage.h"
#include "descriptions/schema/sub_schema.h"
#include "platform/classes/memory_stream.h"
#include "platform/rtl/coding.h"

namespace {

constexpr char kSizeField[] = "Размер";
constexpr char kStoredSizeField[] = "СохрРазмер";

// The field whose value above zero marks a record with data.
int16_t SizeFieldOf(tBinDataDef* Def) { return Def->SizeField() > 0 ? Def->SizeField() : Def->StoredSizeField(); }

// A reused record place holds another record: the main keys tell them apart.
bool SameMainKey(const TSubSchema* Table, const tIARecord* A, const tIARecord* B) {
  for (int16_t k = 1; k <= A->FieldNum(); ++k) {
    if ((Table->get_SubSchemaField(k - 1)->GetFieldFlag() & kSfMain) == 0) continue;
    if (std::memcmp(A->GetFieldAddr(k), B->GetFieldAddr(k), A->FieldLen(k)) != 0) return false;
  }
  return true;
}

void WriteFixed64(TStream* s, uint64_t v) {
  char b[8];
  EncodeFixed64(b, v);
  s->WriteBuffer(b, 8);
}

uint64_t ReadFixed64(TStream* s) {
  char b[8];
  s->ReadBuffer(b, 8);
  return DecodeFixed64(b);
}

struct PutContext {
  TStream* Source;
  tBinDataDef* Def;
  tBackupStage* Stage;
  int32_t Done = 0;
  int32_t Count = 0;
};

bool PutOne(int32_t, tIARecord* Record, void* UserData) {
  auto* c = static_cast<PutContext*>(UserData);
  const uint64_t size = ReadFixed64(c->Source);
  if (size == 0) {
    // Data gone while the backup ran: the record keeps none.
    for (int16_t f : {c->Def->StartField(), c->Def->SizeField(), c->Def->StoredSizeField(), c->Def->CrcField()})
      if (f > 0) Record->SetAsIntegerByNumber(f, 0);
  } else {
    TMemoryStream data;
    data.CopyFrom(c->Source, int64_t(size));  // a short member raises the read error
    data.SetPosition(0);
    c->Def->PutData(&data, int64_t(size), false, Record);
  }
  c->Stage->Ratio(++c->Done, c->Count);
  return true;
}

}  // namespace

TSubSchema* BinDataTableOf(TAKsTable* Snapshot) {
  tBinDataDef* def = GetBinDataDef(Snapshot);
  return def != nullptr ? def->Table() : nullptr;
}

void WriteBinDataMember(TSubd* Database, TAKsTable* Snapshot, TStream* Member, tBackupStage& Stage) {
  tBinDataDef* def = GetBinDataDef(Snapshot);
  const int16_t sizeField = SizeFieldOf(def);
  Owned<tTable> liveTable(Database->GetSubNotVirtTable(def->Table()->GetSubSchemaName()));
  auto* live = dynamic_cast<TAKsTable*>(liveTable.get());
  const int32_t count = Snapshot->tItemNum();
  for (int32_t r = 1; r <= count; ++r) {
    // The record number first: reading a row moves the position on.
    Snapshot->tGotoNum(r);
    const int32_t recNo = Snapshot->ConvPosToFiz();
    Snapshot->ItemGet(r);
    if (Snapshot->Record()->GetAsIntegerByNumber(sizeField) <= 0) continue;
    Owned<TStream> data;
    const int32_t pos = live != nullptr ? live->ConvFizToPoz(recNo) : -1;
    if (pos > 0) {
      live->ItemGet(pos);
      if (SameMainKey(def->Table(), Snapshot->Record(), live->Record()) &&
          live->Record()->GetAsIntegerByNumber(sizeField) > 0)
        data.reset(def->GetData(live->Record(), true));
    }
    if (!data) {
      WriteFixed64(Member, 0);
    } else {
      data->SetPosition(0);
      WriteFixed64(Member, uint64_t(data->Size()));
      Member->CopyFrom(data.get(), 0);
    }
    Stage.Ratio(r, count);
  }
  def->FreeStorage();
}

bool ReadBinDataMember(TSubd* Database, TSubSchema* Table, TStream* Member, tBackupStage& Stage) {
  tBinDataDef* def = GetBinDataDef(Table);
  if (def == nullptr) return false;
  CreateBinDataLockFile(def->FileName(true));
  {
    tBinDataStorageLock lock(*def->GetStorage());
    Owned<tTable> table(Database->GetSubNotVirtTable(Table->GetSubSchemaName()));
    auto* selection = dynamic_cast<tTabSelect*>(table.get());
    if (selection == nullptr) return false;
    const int32_t zero = 0;
    selection->KeySelect(opAnd, ftGreat, def->SizeField() > 0 ? kSizeField : kStoredSizeField, &zero);
    PutContext context{Member, def, &Stage, 0, selection->tItemNum()};
    // Only the control sum is made again: the records keep their dates.
    if (context.Count > 0) UpdateRecordsRecEx(selection, &PutOne, &context, kTechRCV);
  }
  def->FreeStorage();
  ReglamUpdateTable(true, Table);
  return true;
}
