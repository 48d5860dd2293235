// The binary-data definition of a table on its description: events, store,
// names and look-ups (bindata_def.h). Record operations and the text scan
// are in bindata_def_records.cpp.
#include "dblayer/bindata/bindata_def.h"

#include <algorithm>
#include <cstring>

#include "core/bus/bus.h"
#include "dblayer/bindata/bindata_fields.h"
#include "dblayer/bindata/bindata_storage.h"
#include "dblayer/requests/mdbapi.h"
#include "dblayer/startup/table_files.h"
#include "dblayer/tables/database_base.h"
#include "descriptions/schema/schema_def.h"
#include "descriptions/schema/sub_schema.h"
#include "platform/rtl/format.h"

namespace {

int16_t FieldNumber(const TSubSchema* table, const char* name) {
  return static_cast<int16_t>(table->FindField(name));
}

}  // namespace

tBinDataDef::tBinDataDef(TSubSchema* table)
    : table_(table),
      tableName_(table->GetSubSchemaName()),
      start_(FieldNumber(table, kBinDataStartField)),
      volume_(FieldNumber(table, kBinDataVolumeField)),
      size_(FieldNumber(table, kBinDataSizeField)),
      storedSize_(FieldNumber(table, kBinDataStoredSizeField)),
      crc_(FieldNumber(table, kBinDataCrcField)) {
  const auto& fields = table->Fields();
  const auto key = std::find_if(fields.begin(), fields.end(), [](const tpSubSchemaField* f) {
    return (f->GetFieldFlag() & kSfMain) != 0;
  });
  if (key != fields.end()) mainKey_ = static_cast<int16_t>(key - fields.begin() + 1);
  InstallEventHandler(table, kEvBeforeFree, TComEventHandler::Bind<&tBinDataDef::hnd_TableFree>(this));
  InstallEventHandler(table, kEvCloseSubSchemaHandler,
                      TComEventHandler::Bind<&tBinDataDef::hnd_HandlerClose>(this));
  InstallEventHandler(table, kEvBinDataDef, TComEventHandler::Bind<&tBinDataDef::hnd_Answer>(this));
}

tBinDataDef::~tBinDataDef() {
  RemoveEventHandler(table_, kEvBeforeFree, TComEventHandler::Bind<&tBinDataDef::hnd_TableFree>(this));
  RemoveEventHandler(table_, kEvCloseSubSchemaHandler,
                     TComEventHandler::Bind<&tBinDataDef::hnd_HandlerClose>(this));
  RemoveEventHandler(table_, kEvBinDataDef, TComEventHandler::Bind<&tBinDataDef::hnd_Answer>(this));
  FreeStorage();
}

void tBinDataDef::hnd_Answer(TComEvent& event) {
  *static_cast<tBinDataDef**>(event.Data) = this;
  event.Handled = true;
}

void tBinDataDef::hnd_HandlerClose(TComEvent&) { FreeStorage(); }

void tBinDataDef::hnd_TableFree(TComEvent&) { FreeObject(this); }

void tBinDataDef::hnd_CryptoKey(TComEvent& event) {
  const std::string key = CryptoKey().substr(0, 8);
  auto* out = static_cast<char*>(event.Data);
  out[0] = static_cast<char>(key.size());
  std::memcpy(out + 1, key.data(), key.size());
  event.Handled = true;
}

std::string tBinDataDef::CryptoKey() const { return table_->GetSubSchCryptoKey(); }

void tBinDataDef::FreeStorage() { FreeAndNil(storage_); }

tBinDataStorage* tBinDataDef::GetNewStorage() {
  Owned<tBinDataStorage> store(new tBinDataStorage());
  store->Reset(FileName(true), false, volume_ >= 1);
  InstallEventHandler(store.get(), kEvBinDataCryptoKey,
                      TComEventHandler::Bind<&tBinDataDef::hnd_CryptoKey>(this));
  return store.release();
}

tBinDataStorage* tBinDataDef::GetStorage() {
  if (storage_ == nullptr) storage_ = GetNewStorage();
  return storage_;
}

void tBinDataDef::ResetStorage() { GetStorage()->Reset(FileName(true), false, volume_ >= 1); }

void tBinDataDef::StorageClearVirtual() {
  if (storage_ != nullptr) storage_->ClearVirtual(true);
}

std::string tBinDataDef::FileName(bool ownPath) const {
  return SubSchFullName(ownPath, table_) + ".KVL";
}

std::string tBinDataDef::BakFileName() const { return BinDataBackupName(FileName(true)); }

tTable* tBinDataDef::OpenTable() {
  tASubd* db = mdbapi::GetOwnDataBase(table_);
  if (db == nullptr) throw ELog(EBinDataError("tBinDataDef.OpenTable: Не удалось получить СУБД."), 1);
  return db->GetSubTable(tableName_);
}

void BinData_PrepareSUBD(tASubd* database) {
  if (database != nullptr) BinData_PrepareSchema(database->Schema());
}

void BinData_PrepareSchema(TSchemaDef* schema) {
  if (schema == nullptr) return;
  for (int i = 0; i < schema->get_SubSchemaCount(); ++i) {
    TSubSchema* table = schema->get_SubSchema(i);
    if (SubSchemaHasBinData(table) && GetBinDataDef(table) == nullptr) new tBinDataDef(table);
  }
}

tBinDataDef* GetBinDataDef(TObject* object) {
  TSubSchema* table = mdbapi::DescrOf(object);
  if (table == nullptr) return nullptr;
  tBinDataDef* def = nullptr;
  SendEvent(table, kEvBinDataDef, &def);
  return def;
}

tBinDataDef* GetBinDataDefByName(tASubd* database, const std::string& name) {
  if (database == nullptr) database = GetMainSUBD();
  return database != nullptr ? GetBinDataDefInSchema(database->Schema(), name) : nullptr;
}

tBinDataDef* GetBinDataDefInSchema(TSchemaDef* schema, const std::string& name) {
  return schema != nullptr ? GetBinDataDef(schema->FindSubSchemaAddr(name)) : nullptr;
}

bool CannotHaveEmptyBinData(TSubSchema* table) {
  const tBinDataDef* def = GetBinDataDef(table);
  if (def == nullptr || def->StartField() < 1) return false;
  return (table->get_SubSchemaField(def->StartField() - 1)->GetFieldFlag() & kSfBinDataRequired) !=
         0;
}

tTBDSearchRec::tTBDSearchRec(TObject* table, Callback callback)
    : def_(GetBinDataDef(table)), buffer_(4096), callback_(std::move(callback)) {
  if (table == nullptr) {
    throw ELog(EError("tTBDSearchRec.Create: обязательный параметр-таблица не определён."), 1);
  }
  if (def_ == nullptr) {
    throw ELog(EError(Format("Не удалось получить описание бинарных данных для таблицы \"%s\".",
                             mdbapi::GetName(table).c_str())),
               1);
  }
  storage_ = def_->GetNewStorage();
  storage_->SetVirtual(true);
}

tTBDSearchRec::~tTBDSearchRec() {
  FreeAndNil(storage_);
}
