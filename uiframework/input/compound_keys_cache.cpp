/*
 * Connects the duplicate search to the storing of records. When a link is prepared,
 * hnd_PrepareDBLink makes its TDictionaryCache and registers DuplicateTrigger once per connection.
 * On a post the trigger opens a transaction and CheckDuplicates finds the cache by an event sent
 * to the link; the cache then gathers the table's keys and checks them one after another. An error
 * from any check passes back through the trigger, which rolls back before the store has run.
 */
#include "uiframework/input/compound_keys_cache.h"

#include <set>

#include "core/bus/bus.h"
#include "core/sys/message_box.h"
#include "core/text/strings.h"
#include "descriptions/schema/schema_intf.h"
#include "descriptions/schema/schema_utils.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/os/codepage.h"
#include "platform/rtl/format.h"
#include "uiframework/datasets/dataset_utils.h"
#include "uiframework/datasets/db_object_defs.h"
#include "uiframework/datasets/db_transactions.h"
#include "uiframework/datasets/fconfig.h"
#include "uiframework/datasets/handle_post_error.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/datasets/sconnection.h"
#include "uiframework/input/compound_keys_crc.h"
#include "uiframework/input/compound_keys_errors.h"
#include "uiframework/input/record_control.h"

namespace {

// Presence is what counts, not the value: an attribute set to false still switches its control
// off.
bool HasAttr(TSBaseClass* Object, std::string_view Name) {
  return !Object->get_Attr(Name).IsNull();
}

// Rule maps are keyed by this form, so table names differing only in case share one entry. Every
// lookup and insertion must go through it.
std::string Upper(const std::string& Name) { return os::UpperCase1251(Name); }

bool TryGetSchemaTable(TMeridConnection* Connection, const std::string& Name,
                       ComPtr<ITableSpec>& Table) {
  ComPtr<IDBSchemaSpec> schema;
  return TryExtractDBSchemaSpec(Connection, schema) && schema->TryGetTableSpecByName(Name, Table);
}

// A nil list adds nothing, which lets the result of DBRules be passed straight in. The array
// receives borrowed pointers.
void AppendAll(TDictionaryCacheItemList* List, TCompoundKeyDynArray& Keys) {
  for (int i = 0; List != nullptr && i < List->GetCount(); ++i) Keys.push_back(List->GetItem(i));
}

}  // namespace

// Keys handed out by FindTableKeys point into these lists and must not be used after the cache is
// gone.
TDictionaryCacheItemList::~TDictionaryCacheItemList() {
  for (TCompoundKey* key : items_) FreeObject(key);
}

// The cache is stored nowhere else: the handlers installed on the link are what makes it findable
// and what closes it before the link is freed.
TDictionaryCache::TDictionaryCache(TDBLink* Link) : link_(Link), connection_(Link->Connection()) {
  InstallEventHandler(Link, kEvBeforeFree, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  InstallEventHandler(Link, kEvFindDictionaryCache, ProcToEventHandler(this, &AnswerFind));
  InstallAppEventHandler(kEvPrjConfigUpdated, ProcToEventHandler(this, &ConfigUpdated));
}

// Each handler is bound to this object, so all three must go before it does. link_ is still used
// here, which is why the cache has to close before the link itself is destroyed.
TDictionaryCache::~TDictionaryCache() {
  RemoveAppEventHandler(kEvPrjConfigUpdated, ProcToEventHandler(this, &ConfigUpdated));
  RemoveEventHandler(link_, kEvFindDictionaryCache, ProcToEventHandler(this, &AnswerFind));
  RemoveEventHandler(link_, kEvBeforeFree, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  for (auto& [name, list] : dbRules_) FreeObject(list);
  for (auto& [name, list] : staticRules_) FreeObject(list);
}

void TDictionaryCache::AnswerFind(void* self, TComEvent& event) {
  static_cast<TEvent_FindDictionaryCache*>(event.Data)->Cache =
      static_cast<TDictionaryCache*>(self);
  event.Handled = true;
}

void TDictionaryCache::ConfigUpdated(void* self, TComEvent&) {
  uint8_t value = 0;
  // If the setting cannot be read, Enabled keeps the value it had.
  if (TryGetDefaults(kDuplicateControlSetting, &value)) {
    static_cast<TDictionaryCache*>(self)->Enabled = value != 0;
  }
}

void TDictionaryCache::AddStaticRule(const std::string& TableName, TCompoundKey* Key) {
  // The reference is to the map's own slot, so the list created for a table's first rule is stored
  // by the assignment.
  TDictionaryCacheItemList*& list = staticRules_[Upper(TableName)];
  if (list == nullptr) list = new TDictionaryCacheItemList;
  list->AddDictionaryItem(Key);
}

// Returns nil when there are no rules to apply. What was read is kept for the life of the cache,
// so later changes in the dictionary tables do not show until the link has a new one.
TDictionaryCacheItemList* TDictionaryCache::DBRules(const std::string& TableName) {
  // Tested before the stored results, so switching the setting off also silences rules already
  // read, and switching it on again brings them back without another read.
  if (!Enabled) return nullptr;
  const std::string name = Upper(TableName);
  if (auto it = dbRules_.find(name); it != dbRules_.end()) return it->second;
  if (withoutDBRules_.count(name) != 0) return nullptr;
  ComPtr<ITableSpec> rules, fields;
  if (!TryGetSchemaTable(connection_, kRulesTable, rules) ||
      !TryGetSchemaTable(connection_, kRuleFieldsTable, fields))
    return nullptr;
  // Both conditions apply to the S_TABLES record of each SLV_CLN row.
  const std::string limits = GetListSelects(
      opAnd, false,
      GetSelectStr("Таблица", slEqual, TableName) + GetSelectStr("КонтрКлюч", slEqual, true),
      GetTransferInfo({kRuleFieldsTable, kRuleTableKeyField, kRuleTableKeyField, kRulesTable}));
  Owned<TDataSet> rows(SelectByReqStr(connection_, kRuleFieldsTable, limits));
  // All rows found make one key, not one each: rows for "Серия" and "Номер" forbid only a repeat
  // of both values together.
  std::vector<TCompoundFieldSpec*> items;
  for (rows->First(); !rows->Eof(); rows->Next()) {
    items.push_back(
        new TCompoundFieldSpec(TrimRightSp(rows->FieldByName("Поле")->AsString()), false));
  }
  if (items.empty()) {
    // Without this entry every post to a table with no rules would query the dictionary again.
    withoutDBRules_.insert(name);
    return nullptr;
  }
  auto* list = new TDictionaryCacheItemList;
  list->AddDictionaryItem(new TCompoundKey(std::move(items), TableName));
  dbRules_[name] = list;
  return list;
}

void TDictionaryCache::FindTableKeys(const std::string& TableName, TCompoundKeyDynArray& Keys) {
  Keys.clear();
  if (TableName.empty()) return;
  // Static rules do not depend on Enabled; only the dictionary rules added after them do.
  if (auto it = staticRules_.find(Upper(TableName)); it != staticRules_.end()) {
    AppendAll(it->second, Keys);
  }
  AppendAll(DBRules(TableName), Keys);
}

void TDictionaryCache::CheckDuplicates(TDataSet* DataSet) {
  // This attribute stops the whole check, unique fields included. kNoDuplicateControlAttr is
  // tested by the trigger instead, so it has no effect on a direct call.
  if (HasAttr(DataSet, kDuplicateAttr)) return;
  TCompoundKeyDynArray keys;
  FindTableKeys(GetTableName(DataSet), keys);
  // The first duplicate raises an error and ends the loop, so the order of the keys decides which
  // one the user is told about.
  for (TCompoundKey* key : keys) {
    CalculateCRC(DataSet, key);
    CheckKeyDuplicatesCRC(DataSet, key);
  }
  if (!IsDBObject(DataSet)) CheckUniqueFields(DataSet);
}

// Uses the same search as the dictionary keys by making a temporary key of one field for each
// unique field that the user could have changed in this post.
void TDictionaryCache::CheckUniqueFields(TDataSet* DataSet) {
  ComPtr<ITableSpec> table;
  if (!TryGetDataSetTableSpec(DataSet, table)) return;
  const bool inserting = DataSet->State() == dsInsert;
  for (int i = 0; i < table->GetFieldSpecCount(); ++i) {
    ComPtr<IFieldSpec> spec = table->GetFieldSpec(i);
    if (spec->GetIndexType() != IndexType_Unique) continue;
    TField* field = DataSet->FindField(spec->GetName());
    if (field == nullptr || !GetFieldEnabled(field)) continue;
    // A key the engine assigns (not enterable) is never the user's repeat.
    const TDBFieldEnableRules rules = GetDBFieldEnableRules(field);
    // An insert needs the field to be enterable on insertion. An edit needs it to be editable and
    // really changed. In any other state of the dataset nothing is checked.
    if (inserting ? !rules.Insert
                  : !(DataSet->State() == dsEdit && rules.Edit && IsFieldChanged(field)))
      continue;
    // The key may live on the stack because the error copies its message, table name and flags,
    // and keeps no pointer to the key. Its destructor frees the spec.
    TCompoundKey key({new TCompoundFieldSpec(spec->GetName(), false)}, table->GetName());
    key.ErrorMessage = Format(_SUniqueFieldRepeated, GetDisplayFieldName(spec.get(), false).c_str(),
                              table->GetTitle(false).c_str());
    // Forced, since the test above has already decided that this field is to be checked.
    CheckKeyDuplicates(DataSet, &key, true);
  }
}

TDictionaryCache* GetDictionaryCache(TDBLink* Link) {
  TDictionaryCache* cache = nullptr;
  // The new cache is not leaked: its constructor makes it answer kEvFindDictionaryCache on this
  // link, so the next call finds the same one, and the link's end closes it.
  if (!FindDictionaryCache(Link, cache)) cache = new TDictionaryCache(Link);
  return cache;
}

bool FindDictionaryCache(TDBLink* Link, TDictionaryCache*& Cache) {
  // Cache starts as nil and only a cache's own handler sets it, so an unanswered event means the
  // link has none.
  TEvent_FindDictionaryCache data;
  SendEvent(Link, kEvFindDictionaryCache, &data);
  Cache = data.Cache;
  return Cache != nullptr;
}

// Each step needs the one before it; a dataset without a connection, a link or a cache is passed
// over silently and its post goes on unchecked.
void CheckDuplicates(TDataSet* DataSet) {
  ComPtr<IDataSetWithConnection> intf;
  TDBLink* link = nullptr;
  TDictionaryCache* cache = nullptr;
  if (TryGetIDataSetWithConnection(DataSet, intf) && TryGetDBLink(intf->GetDBConnection(), link) &&
      FindDictionaryCache(link, cache)) {
    cache->CheckDuplicates(DataSet);
  }
}

namespace {

// Each missing dictionary table or field is told once per preparation;
// duplicate control goes on with what remains.
void CheckDictionaryTables(TMeridConnection* Connection) {
  ComPtr<ITableSpec> rules, fields;
  std::vector<std::string> missing;
  if (!TryGetSchemaTable(Connection, kRulesTable, rules)) missing.push_back(kRulesTable);
  if (!TryGetSchemaTable(Connection, kRuleFieldsTable, fields)) missing.push_back(kRuleFieldsTable);
  std::string text;
  if (!missing.empty()) {
    // The ending serves both the participle and the noun: one name gives "не обнаружена таблица",
    // two give "не обнаружены таблицы".
    const char* ending = missing.size() == 1 ? "а" : "ы";
    text = Format(_SDictionaryTablesMissing, ending, ending, Join(missing, ", ").c_str());
  } else {
    // The field is looked up only when both tables were found, because fields is filled only then.
    ComPtr<IFieldSpec> key;
    if (!fields->TryGetFieldSpecByName(kRuleTableKeyField, key)) {
      text = Format(_SDictionaryFieldMissing, kRuleFieldsTable, kRuleTableKeyField);
    }
  }
  if (!text.empty()) MessageBox(os::AnsiToOem(text), kMbKindError | kMbOk);
}

// Runs the check inside a transaction of its own around the store, so that
// the search sees the database as the store does.
void DuplicateTrigger(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_DataChange*>(event.Data);
  // Deleting cannot create a repeat, so it returns before any transaction is opened.
  if (data->Operation == DC_DELETE || HasAttr(data->DataSet, kNoDuplicateControlAttr)) return;
  ComPtr<IDataSetWithConnection> intf = GetIDataSetWithConnection(data->DataSet);
  ComPtr<IDBTransaction> transaction =
      Transaction(intf->GetDBConnection(), {GetTableName(data->DataSet)});
  try {
    // The check must come before PassEvent, which lets the store run: a duplicate then raises
    // while nothing has been written.
    CheckDuplicates(data->DataSet);
    PassEvent(event);
    transaction->Commit();
  } catch (...) {
    transaction->Rollback();
    // The error goes on after the rollback, so the handling of failed posts receives the
    // ECompoundError with its search.
    throw;
  }
}

// Connections whose trigger container has the duplicate trigger.
std::set<TMeridConnection*>& Registered() {
  static std::set<TMeridConnection*> connections;
  return connections;
}

// A later connection may be created at the same address; with the old entry left in the set it
// would pass for registered and never get the trigger.
void ForgetConnection(void* connection, TComEvent&) {
  Registered().erase(static_cast<TMeridConnection*>(connection));
}

void hnd_PrepareDBLink(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_MeridConnection_Prepare*>(event.Data);
  TMeridConnection* connection = data->Connection;
  // Leaves before the cache is made and the trigger registered, so links prepared on such a
  // connection get neither.
  if (HasAttr(connection, kNoConnectionDuplicateControlAttr)) return;
  if (!HasAttr(connection, kNoDictionaryCheckAttr)) CheckDictionaryTables(connection);
  if (auto* link = As<TDBLink>(data->Object)) GetDictionaryCache(link);
  // insert reports true only for a connection not yet in the set. Preparing it again therefore
  // adds no second trigger, which would check every post twice.
  if (Registered().insert(connection).second) {
    connection->TriggerContainer()->RegisterGeneralTrigger(ProcToEventHandler(&DuplicateTrigger));
    InstallEventHandler(connection, kEvDestroying,
                        ProcToEventHandler(connection, &ForgetConnection));
  }
}

}  // namespace

void InstallDuplicatesControl() {
  SetupAppEventHandler(kEvPrepareDBLink, ProcToEventHandler(&hnd_PrepareDBLink), true);
  SetupAppEventHandler(kEvHandlePostError, ProcToEventHandler(&hnd_HandlePostError), true);
}

// Takes back only the two application handlers. Caches already made and triggers already
// registered stay with their links and connections and go on checking.
void RemoveDuplicatesControl() {
  SetupAppEventHandler(kEvPrepareDBLink, ProcToEventHandler(&hnd_PrepareDBLink), false);
  SetupAppEventHandler(kEvHandlePostError, ProcToEventHandler(&hnd_HandlePostError), false);
}
