#include "dblayer/records/table_utils.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "core/exceptions/exceptions.h"
#include "dblayer/records/db_utils.h"
#include "dblayer/records/mem_record.h"
#include "dblayer/records/schema_record.h"
#include "dblayer/requests/mdbapi.h"
#include "dblayer/tables/ks_handler.h"
#include "dblayer/tables/sim_table.h"
#include "dblayer/tables/tab_select.h"
#include "descriptions/schema/schema_def.h"
#include "descriptions/schema/sub_schema.h"
#include "platform/rtl/format.h"

namespace {

[[noreturn]] void RaiseLogged(const std::string& message) { throw ELog(EError(message), 1); }

struct ObjectDeleter {
  void operator()(TObject* o) const { FreeObject(o); }
};
template <class T>
using Holder = std::unique_ptr<T, ObjectDeleter>;

constexpr int32_t kKsNoRecord = -44;
constexpr int32_t kKsDeletedRecord = -45;

int32_t RecNoOf3Bytes(const void* key) {
  const auto* b = static_cast<const uint8_t*>(key);
  return b[0] | (b[1] << 8) | (b[2] << 16);
}

TKsHandler* EngineHandlerOf(TAKsTable* t) { return dynamic_cast<TKsHandler*>(t->GetMaskOwner(0x40)); }

void CheckOperand(TObject* t) {
  if (t == nullptr) throw EDBException(kDbeBadParam, "");
}

// The record of table `name` found by the key, in a record table (nil when
// there is none); the record number, at most 0 when none.
int32_t SearchByKey(tASubd* db, const std::string& name, const std::string& keyField, const void* key,
                    tSimTable*& out) {
  out = nullptr;
  if (db == nullptr) RaiseLogged("SearchByKey: Неверный параметр \"СУБД\" (nil).");
  TSubSchema* descr = db->Schema()->FindSubSchemaAddr(name);
  if (descr == nullptr) RaiseLogged("Не найдена подсхема " + name);
  Holder<tSimTable> record(GetDBRecord(descr));
  if (record == nullptr) RaiseLogged("Ошибка создания инт. записи таблицы " + name);
  if (key == nullptr) RaiseLogged("SearchByKey: не указано значение ключа");
  const int16_t field = keyField.empty() ? 0 : FieldNumber(record.get(), keyField);
  int32_t number = -1;
  if (field == 0) {
    const int32_t recNo = RecNoOf3Bytes(key);
    number = GetFromKey(record.get(), 0, &recNo);
  } else if (field > 0 && (record->Record()->FieldSpecific(field) & kSfUnique) != 0) {
    number = GetFromKey(record.get(), field, key);
  } else {
    Holder<tTable> table(OpenTable(db, name));
    number = table->GetFromKey(field, key);
    if (number > 0) {
      std::memcpy(record->Buffer(), table->Buffer(), table->OwnPIRec()->RecordLen());
    }
  }
  if (number > 0) out = record.release();
  return number;
}

[[noreturn]] void RaiseNotFound(tASubd* db, const std::string& name, const std::string& keyField,
                                const void* key) {
  if (keyField.empty()) {
    RaiseLogged(Format("Не удалось найти запись по физическому номеру.\rТаблица: \"%s\", значение: %d.",
                       name.c_str(), RecNoOf3Bytes(key)));
  }
  // The key is shown as its field shows it.
  Holder<tSimTable> shown(GetDBRecord(db->Schema()->FindSubSchemaAddr(name)));
  const int16_t field = FieldNumber(shown.get(), keyField);
  shown->Record()->SetField(field, key);
  RaiseLogged(Format("Не удалось найти запись в таблице \"%s\". Поиск производился по полю \"%s\" для "
                     "значения %s. Возможно, в БД нарушена ссылочная целостность, поэтому "
                     "рекомендуется выполнить соответствующий пункт контроля целостности. Если "
                     "ошибка будет повторяться - обратитесь к разработчикам.",
                     name.c_str(), keyField.c_str(), shown->Record()->FieldToStr(field).c_str()));
}

}  // namespace

// ---- Records of a description ----

tSimTable* GetDBRecord(TSubSchema* descr) {
  tASubd* db = mdbapi::GetOwnDataBase(descr);
  const std::string name = descr != nullptr ? descr->GetSubSchemaName() : std::string();
  if (db == nullptr) RaiseLogged(Format("Запись таблицы \"%s\": база данных не открыта", name.c_str()));
  tAHandler* handler = db->SubSchemaOpen(name.substr(0, 8));
  if (handler == nullptr) RaiseLogged(Format("Запись таблицы \"%s\": нет обработчика таблицы", name.c_str()));
  Owned<tIARecord> record(handler->CreateRec());
  auto* table = new tSimTable(record.get());
  record.release();
  handler->Insert(table);
  return table;
}

tRecord* CreatePartDBRec(TSubSchema* descr, const std::vector<int16_t>& fields) {
  Owned<tSRecord> full = MakeOwned<tSRecord>(descr);
  Owned<tRecord> part =
      MakeOwned<tRecord>(static_cast<int16_t>(fields.size()), full->DataName(), full->DataFName());
  for (int16_t f : fields) part->CopyFieldDef(full.get(), f);
  return part.release();
}

int32_t GetFromKey(tSimTable* record, int16_t field, const void* value) {
  auto* handler = record != nullptr ? dynamic_cast<TKsHandler1*>(record->GetMaskOwner(0x40)) : nullptr;
  if (handler == nullptr) RaiseLogged("Поиск по уникальному ключу: не удалось получить обработчик таблицы");
  tTableInfo info;
  int32_t st = ksTableInfo(handler->GetHandle(), info);
  if (st < 0) handler->RaiseKsError(st);
  std::vector<char> buffer(3 + static_cast<size_t>(info.RecordLength), '\0');
  auto* engine = dynamic_cast<TKsHandler*>(handler);
  int32_t recNo;
  if (engine != nullptr && field > 0 && (record->Record()->FieldSpecific(field) & kSfUnique) != 0) {
    recNo = engine->GetFromKey(field, value, buffer.data(), nullptr);
    if (recNo < 0) handler->RaiseKsError(recNo);
  } else {
    recNo = ksRecordByUniq(nullptr, handler->GetHandle(), field, value, nullptr);
    // A record number that no live record has is not found, as a key value.
    if (field == 0 && (recNo == kKsNoRecord || recNo == kKsDeletedRecord)) recNo = 0;
    if (recNo < 0) handler->RaiseKsError(recNo);
    if (recNo > 0 && (st = ksReadRecord(nullptr, handler->GetHandle(), recNo, buffer.data())) < 0) {
      handler->RaiseKsError(st);
    }
  }
  if (recNo > 0) {
    std::memcpy(record->Buffer(), buffer.data() + 3,
                std::min<size_t>(record->Record()->RecordLen(), info.RecordLength));
  }
  return recNo;
}

// ---- Tables by name ----

tTable* OpenTable(tASubd* db, const std::string& name) {
  if (db == nullptr) RaiseLogged("OpenTable: Неверный параметр \"СУБД\" (nil).");
  tTable* table = db->GetSubTable(name);
  if (table == nullptr) RaiseLogged(Format("OpenTable: Не могу открыть таблицу Подсхема \"%s\".", name.c_str()));
  PrepareForChange(table);
  return table;
}

tTable* OpenTable(const std::string& name) { return OpenTable(GetMainSUBD(), name); }

tTable* OpenEmptyTable(tASubd* db, const std::string& name) {
  if (db == nullptr) RaiseLogged("OpenEmptyTable: Неверный параметр \"СУБД\" (nil).");
  auto* handler = dynamic_cast<TKsHandler*>(db->SubSchemaOpen(name));
  tTable* table = handler != nullptr ? handler->GetEmptyTable() : nullptr;
  if (table == nullptr) {
    RaiseLogged(Format("OpenEmptyTable: Не могу открыть таблицу Подсхема \"%s\".", name.c_str()));
  }
  PrepareForChange(table);
  return table;
}

tTable* OpenEmptyTable(const std::string& name) { return OpenEmptyTable(GetMainSUBD(), name); }

void OpenEmptyTable(tASubd* db, const std::string& name, tTable*& table) {
  table = nullptr;
  table = OpenEmptyTable(db, name);
}

void OpenEmptyTable(const std::string& name, tTable*& table) { OpenEmptyTable(GetMainSUBD(), name, table); }

void OpenTables(const std::string& names, std::vector<tTable*>& tables) {
  tables.clear();
  tASubd* db = GetMainSUBD();
  try {
    for (size_t from = 0; from < names.size();) {
      const size_t end = std::min(names.find('\0', from), names.size());
      const std::string name = names.substr(from, end - from);
      if (name.empty()) break;
      from = end + 1;
      const bool known = db != nullptr && db->Schema()->FindSubSchemaAddr(name.substr(0, 8)) != nullptr;
      tTable* table = known ? db->GetSubNotVirtTable(name) : nullptr;
      if (table == nullptr) RaiseLogged(Format("OpenTables: Не могу открыть таблицу Подсхема \"%s\".", name.c_str()));
      tables.push_back(table);
      PrepareForChange(table);
    }
  } catch (...) {
    for (tTable* t : tables) FreeObject(t);
    tables.clear();
    throw;
  }
}

void CloseTable(tTable* table) {
  if (table == nullptr) return;
  table->SendUpdateSignal();
  FreeObject(table);
}

void PrepareForChange(TObject* obj) {
  auto* t = dynamic_cast<TKsTable*>(obj);
  if (t == nullptr) return;
  t->NoUpdateSignal = true;
  t->SetRefreshSelection(false);
  t->SetUpdateMode(udmNone);
}

void MakeVirtual(TObject* obj) {
  auto* t = dynamic_cast<tStrSubdTable*>(obj);
  if (t == nullptr) return;
  t->ViewWanted = true;
  auto* engine = dynamic_cast<TAKsTable*>(t);
  t->BuildIfMust(engine != nullptr && engine->Sorted);
}

uint8_t GetChngStatus(TObject* obj) {
  auto* t = dynamic_cast<TKsTable*>(obj);
  if (t == nullptr) return 0;
  return static_cast<uint8_t>((t->NoUpdateSignal ? 0 : 1) | (t->ChSel() ? 2 : 0) | (t->Total() ? 4 : 0) |
                              (8 << t->GetUpdateMode()));
}

void SetChngStatus(TObject* obj, uint8_t status) {
  auto* t = dynamic_cast<TKsTable*>(obj);
  if (t == nullptr) return;
  t->NoUpdateSignal = (status & 1) == 0;
  t->SetRefreshSelection((status & 2) != 0);
  t->SetTotalFlag((status & 4) != 0);
  for (uint8_t mode : {udmRecovery, udmTouch, udmNone}) {
    if ((status & (8 << mode)) != 0) {
      t->SetUpdateMode(static_cast<tUpdateMode>(mode));
      break;
    }
  }
}

// ---- Selections ----

TAKsTable* TableCopy(TAKsTable* selection) {
  CheckOperand(selection);
  auto* select = dynamic_cast<TTabSelect1*>(selection);
  TAKsTable* copy = select != nullptr ? select->CopyTable() : nullptr;
  if (copy != nullptr) PrepareForChange(copy);
  return copy;
}

void TableCopy(TAKsTable* selection, TAKsTable*& copy) {
  copy = nullptr;
  copy = TableCopy(selection);
}

void resNOT(TAKsTable* a, TAKsTable*& result) {
  result = nullptr;
  CheckOperand(a);
  result = dynamic_cast<TAKsTable*>(EngineHandlerOf(a)->NotTable(a));
  PrepareForChange(result);
}

void resOR(TAKsTable* a, TAKsTable* b, TAKsTable*& result) {
  result = nullptr;
  CheckOperand(a);
  CheckOperand(b);
  result = dynamic_cast<TAKsTable*>(EngineHandlerOf(a)->OrTable(a, b));
  PrepareForChange(result);
}

void resAND(TAKsTable* a, TAKsTable* b, TAKsTable*& result) {
  result = nullptr;
  CheckOperand(a);
  CheckOperand(b);
  result = dynamic_cast<TAKsTable*>(EngineHandlerOf(a)->AndTable(a, b));
  PrepareForChange(result);
}

void resSUB(TAKsTable* a, TAKsTable* b, TAKsTable*& result) {
  result = nullptr;
  TAKsTable* notB = nullptr;
  resNOT(b, notB);
  Holder<TAKsTable> complement(notB);
  resAND(a, notB, result);
}

int32_t posPhysToLog(TAKsTable* table, int32_t recNo) {
  CheckOperand(table);
  return table->ConvFizToPoz(recNo);
}

int32_t posLogToPhys(TAKsTable* table, int32_t position) {
  CheckOperand(table);
  if (position <= 0 || position > table->tItemNum()) return -1;
  table->tGotoNum(position);
  return table->ConvPosToFiz();
}

void DeleteItem(tTable* table, int32_t position) {
  CheckOperand(table);
  table->DeleteDomain(position);
}

// ---- Change images ----

void sfCreate(tTable* table, tSimTable*& image) {
  image = table != nullptr ? table->CreateChangeTab(-1) : nullptr;
  if (image == nullptr) {
    const std::string name = table != nullptr ? table->OwnPIRec()->DataFName() : std::string();
    RaiseLogged(Format("Ошибка подготовки к изменению данных. Подсхема \"%s\".", name.c_str()));
  }
}

tTable* sfOwner(tSimTable* image) {
  return image != nullptr ? dynamic_cast<tTable*>(image->Master()) : nullptr;
}

void sfFresh(tSimTable* image) {
  tTable* owner = sfOwner(image);
  if (owner == nullptr) return;
  std::memcpy(image->Buffer(), owner->Buffer(), owner->OwnPIRec()->RecordLen());
}

void sfClear(tSimTable* image) {
  tTable* owner = sfOwner(image);
  if (owner == nullptr) return;
  owner->ClearDomain();
  sfFresh(image);
}

bool sfPutItemNum(tSimTable* image, int32_t& number) {
  tTable* owner = sfOwner(image);
  if (owner == nullptr) return false;
  number = owner->AddSimDomain(image);
  if (number <= 0) {
    RaiseLogged(Format("Ошибка добавления записи. Подсхема \"%s\".", owner->OwnPIRec()->DataFName().c_str()));
  }
  return true;
}

bool sfPutItem(tSimTable* image) {
  int32_t number = 0;
  return sfPutItemNum(image, number);
}

void sfEditItem(tSimTable* image, int32_t position) {
  tTable* owner = sfOwner(image);
  if (owner == nullptr) throw EDBException(kDbeBadParam, "");
  owner->EditSimDomain(image, position);
}

// ---- Search in an open selection ----

bool Search(tTable* selection, int16_t field, const void* key) {
  int32_t number = 0;
  return SearchIndex(selection, field, key, number);
}

bool NameSearch(tTable* selection, const std::string& field, const void* key) {
  int32_t number = 0;
  return NameSearchIndex(selection, field, key, number);
}

bool SearchIndex(tTable* selection, int16_t field, const void* key, int32_t& number) {
  CheckOperand(selection);
  number = selection->GetFromKey(field, key);
  return number > 0;
}

bool NameSearchIndex(tTable* selection, const std::string& field, const void* key, int32_t& number) {
  CheckOperand(selection);
  return SearchIndex(selection, FieldNumber(selection, field), key, number);
}

// ---- Existence checks ----

TSubSchema* GetExistentTableDef(TSchemaDef* schema, const std::string& name) {
  if (schema == nullptr) RaiseLogged("Получение подсхемы по имени: не указана схема БД");
  TSubSchema* table = schema->FindSubSchemaAddr(name);
  if (table == nullptr) RaiseLogged("Не найдена подсхема " + name);
  return table;
}

void ExistTablesE(TSchemaDef* schema, const std::vector<std::string>& names) {
  for (const std::string& name : names) GetExistentTableDef(schema, name);
}

bool ExistSchemaFields(TSubSchema* table, const std::vector<std::string>& names) {
  if (table == nullptr) RaiseLogged("ExistSchemaFields: не указана подсхема");
  for (const std::string& name : names) {
    if (table->FindField(name) < 0) return false;
  }
  return true;
}

void ExistSchemaFieldsE(TSubSchema* table, const std::vector<std::string>& names) {
  if (table == nullptr) RaiseLogged("ExistSchemaFields: не указана подсхема");
  for (const std::string& name : names) {
    if (table->FindField(name) < 0) {
      RaiseLogged("Не найдено поле схемы " + name + " подсхемы " + table->GetSubSchemaName());
    }
  }
}

bool ExistFields(TSubSchema* table, const std::vector<std::string>& names) {
  if (table == nullptr) RaiseLogged("ExistFields: не указана подсхема");
  Owned<tSRecord> record = MakeOwned<tSRecord>(table);
  for (const std::string& name : names) {
    if (record->FieldFromName(name) < 1) return false;
  }
  return true;
}

void ExistFieldsE(TSubSchema* table, const std::vector<std::string>& names) {
  if (table == nullptr) RaiseLogged("ExistFields: не указана подсхема");
  Owned<tSRecord> record = MakeOwned<tSRecord>(table);
  for (const std::string& name : names) {
    const int16_t n = record->FieldFromName(name);
    ExistField(table->GetSubSchemaName(), name, n < 1 ? -1 : n);
  }
}

// ---- Search by key ----

int32_t GetRecByKey(tASubd* db, const std::string& name, const std::string& keyField, const void* key,
                    tSimTable*& record) {
  return SearchByKey(db, name, keyField, key, record);
}

int32_t GetRecByKeyE(tASubd* db, const std::string& name, const std::string& keyField, const void* key,
                     tSimTable*& record) {
  int32_t number = SearchByKey(db, name, keyField, key, record);
  if (number <= 0) RaiseNotFound(db, name, keyField, key);
  return number;
}

bool GetRecByKey(tASubd* db, const std::string& name, const std::string& keyField, int32_t& number,
                 tSimTable*& record, const void* key) {
  number = GetRecByKey(db, name, keyField, key, record);
  return number > 0;
}

bool GetRecByKeyE(tASubd* db, const std::string& name, const std::string& keyField, int32_t& number,
                  tSimTable*& record, const void* key) {
  number = GetRecByKeyE(db, name, keyField, key, record);
  return number > 0;
}

int32_t FindRecByKey(tASubd* db, const std::string& name, const std::string& keyField, const void* key) {
  tSimTable* record = nullptr;
  int32_t number = SearchByKey(db, name, keyField, key, record);
  FreeObject(record);
  return number;
}

int32_t FindRecByKeyE(tASubd* db, const std::string& name, const std::string& keyField, const void* key) {
  tSimTable* record = nullptr;
  int32_t number = GetRecByKeyE(db, name, keyField, key, record);
  FreeObject(record);
  return number;
}

bool FindRecByKey(tASubd* db, const std::string& name, const std::string& keyField, const void* key,
                  int32_t& number) {
  number = FindRecByKey(db, name, keyField, key);
  return number > 0;
}

int32_t GetRecByKey(const std::string& name, const std::string& keyField, const void* key, tSimTable*& record) {
  return GetRecByKey(GetMainSUBD(), name, keyField, key, record);
}

bool GetRecByKey(const std::string& name, const std::string& keyField, int32_t& number, tSimTable*& record,
                 const void* key) {
  return GetRecByKey(GetMainSUBD(), name, keyField, number, record, key);
}

int32_t GetRecByKeyE(const std::string& name, const std::string& keyField, const void* key,
                     tSimTable*& record) {
  return GetRecByKeyE(GetMainSUBD(), name, keyField, key, record);
}

bool GetRecByKeyE(const std::string& name, const std::string& keyField, int32_t& number, tSimTable*& record,
                  const void* key) {
  return GetRecByKeyE(GetMainSUBD(), name, keyField, number, record, key);
}

int32_t FindRecByKey(const std::string& name, const std::string& keyField, const void* key) {
  return FindRecByKey(GetMainSUBD(), name, keyField, key);
}

bool FindRecByKey(const std::string& name, const std::string& keyField, const void* key, int32_t& number) {
  return FindRecByKey(GetMainSUBD(), name, keyField, key, number);
}

int32_t FindRecByKeyE(const std::string& name, const std::string& keyField, const void* key) {
  return FindRecByKeyE(GetMainSUBD(), name, keyField, key);
}

void SearchRecByKey(const std::string& name, const std::string& keyField, const void* key, bool& found,
                    tSimTable*& record) {
  found = GetRecByKey(GetMainSUBD(), name, keyField, key, record) > 0;
}

// ---- Records for a table by name ----

tIARecord* CreateRecord(tASubd* db, const std::string& name) {
  TSubSchema* descr = db != nullptr ? db->Schema()->FindSubSchemaAddr(name) : nullptr;
  if (descr == nullptr) RaiseLogged(Format("CreateRecord: Не найдена подсхема \"%s\"", name.c_str()));
  return new tSRecord(descr);
}

tIARecord* CreateRecord(const std::string& name) { return CreateRecord(GetMainSUBD(), name); }

tSimTable* CreateDBRec(tASubd* db, const std::string& name) {
  TSubSchema* descr = db != nullptr ? db->Schema()->FindSubSchemaAddr(name) : nullptr;
  if (descr == nullptr) {
    RaiseLogged(std::string("Не удалось построить запись для таблицы.") + _stCallToAdm + "\r" +
                Format("Таблица: \"%s\".", name.c_str()));
  }
  return GetDBRecord(descr);
}

tSimTable* CreateDBRec(const std::string& name) { return CreateDBRec(GetMainSUBD(), name); }

void CreateDBRec(tASubd* db, const std::string& name, tSimTable*& record) {
  record = nullptr;
  record = CreateDBRec(db, name);
}

void CreateDBRec(const std::string& name, tSimTable*& record) { CreateDBRec(GetMainSUBD(), name, record); }

tIARecord* CreateRecordBySubSchema(TSubSchema* table, const std::vector<std::string>& names,
                                   int highIndex) {
  if (highIndex == -1) return new tSRecord(table);
  Owned<tSRecord> full = MakeOwned<tSRecord>(table);
  Owned<tRecord> part = MakeOwned<tRecord>(static_cast<int16_t>(highIndex + 1), full->DataName(), full->DataFName());
  for (int i = 0; i <= highIndex && i < static_cast<int>(names.size()); ++i) {
    const int16_t n = full->FieldFromName(names[i]);
    if (n < 1) {
      RaiseLogged(Format("Поле \"%s\" - не найдено. Подсхема \"%s\".", names[i].c_str(),
                         table->GetSubSchemaName().c_str()));
    }
    part->CopyFieldDef(full.get(), n);
  }
  return part.release();
}
