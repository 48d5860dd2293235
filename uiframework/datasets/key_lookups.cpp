#include "uiframework/datasets/key_lookups.h"

#include <algorithm>
#include <cstring>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "dblayer/records/db_utils.h"
#include "dblayer/records/mem_record.h"
#include "dblayer/tables/sim_table.h"
#include "descriptions/common_db_utils.h"
#include "descriptions/schema/ks_descr.h"
#include "descriptions/schema/schema_def.h"
#include "descriptions/schema/schema_intf.h"
#include "platform/rtl/format.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/mdb_field_data.h"
#include "uiframework/datasets/mdb_values.h"

namespace {

// Key bytes zero-padded to at least the stored size of the table's key
// field: the engine reads that many bytes whatever field the key came from.
std::string PadToKeyField(TCustomConnection* Connection, const std::string& TableName,
                          const std::string& KeyField, std::string Key) {
  ComPtr<ITableSpec> table = GetTableSpecByName(ExtractSchemaDef(Connection), TableName);
  ComPtr<IFieldSpec> field = GetFieldSpecByName(table.get(), KeyField);
  size_t size = mdb_variant_to_field_buffer(field.get(), Null()).size();
  if (Key.size() < size) Key.resize(size, '\0');
  return Key;
}

std::string SourceKey(TCustomConnection* Connection, const std::string& TableName,
                      const std::string& KeyField, TDataSet* SourceDataSet,
                      const std::string& SourceField) {
  return PadToKeyField(Connection, TableName, KeyField,
                       mdb_get_vcl_field_data(SourceDataSet->FieldByName(SourceField)));
}

// The connection of Dest when it has one with IMeridConnection.
bool TryGetDestConnection(TDataSet* Dest, TCustomConnection*& Connection,
                          ComPtr<IMeridConnection>& Intf) {
  ComPtr<IDataSetWithConnection> withConnection;
  if (!TryGetIDataSetWithConnection(Dest, withConnection)) return false;
  Connection = withConnection->GetDBConnection();
  return Connection != nullptr && TryGetIConnection(Connection, Intf);
}

// Copies each field of Record into Dest's field of the same name; a field
// that does not take its value is skipped.
void CopyRecordFields(tIARecord* Record, TDataSet* Dest) {
  for (int16_t n = 1; n <= Record->FieldNum(); ++n) {
    TField* field = Dest->FindField(Record->FieldName(n));
    if (field == nullptr) continue;
    try {
      mdb_field_to_vcl_field(Record, n, field);
    } catch (const Exception&) {
      // One field's value is not worth the record: the next is copied.
    }
  }
}

bool FillByKeyBytes(const std::string& TableName, const std::string& KeyField,
                    const std::string& Key, const std::vector<std::string>& Fields,
                    TDataSet* Dest) {
  TCustomConnection* connection = nullptr;
  ComPtr<IMeridConnection> intf;
  if (!TryGetDestConnection(Dest, connection, intf)) return false;
  const std::string key = PadToKeyField(connection, TableName, KeyField, Key);
  tSimTable* found = nullptr;
  if (!intf->FindRecByKey(TableName, KeyField, key.data(), Fields, found, false)) return false;
  Owned<tSimTable> holder(found);
  CopyRecordFields(holder->Record(), Dest);
  return true;
}

// Rec is filled in an edit of its own, kept only when a record was found.
bool FillOwnRec(const std::string& TableName, const std::string& KeyField, const std::string& Key,
                const std::vector<std::string>& Fields, TMeridDB_Record*& Rec) {
  try {
    Rec->Edit();
    if (FillByKeyBytes(TableName, KeyField, Key, Fields, Rec)) {
      Rec->Post();
      return true;
    }
    Rec->Cancel();
  } catch (...) {
    FreeAndNil(Rec);
    throw;
  }
  FreeAndNil(Rec);
  return false;
}

// A record dataset of the table limited to Fields, opened.
TMeridDB_Record* CreateTableRec(TCustomConnection* Connection, const std::string& TableName,
                                const std::vector<std::string>& Fields) {
  Owned<TMeridDB_Record> rec = MakeOwned<TMeridDB_Record>();
  rec->SetDbConnection(Connection);
  rec->SetTableName(TableName);
  rec->SetFieldNames(Fields);
  rec->Open();
  return rec.release();
}

std::vector<std::string> WithKeyField(std::vector<std::string> Fields, const std::string& KeyField) {
  if (std::find(Fields.begin(), Fields.end(), KeyField) == Fields.end()) Fields.push_back(KeyField);
  return Fields;
}

// The key value in the stored form of Rec's KeyField.
std::string VariantKey(TMeridDB_Record* Rec, const std::string& KeyField, const Variant& KeyValue) {
  return mdb_variant_to_field_buffer(Rec->FieldByName(KeyField), KeyValue);
}

// Reads ResultField of the record with the key (given by MakeKey over the
// two-field record dataset); Null when there is none.
template <typename MakeKey>
bool ReadFieldByKey(TCustomConnection* Connection, const std::string& TableName,
                    const std::string& KeyField, const std::string& ResultField, MakeKey makeKey,
                    Variant& Value) {
  std::vector<std::string> fields = WithKeyField({ResultField}, KeyField);
  TMeridDB_Record* rec = CreateDBRec(Connection, fields, TableName);
  Owned<TMeridDB_Record> owner(rec);
  std::string key = makeKey(rec);
  owner.release();
  bool found = FillOwnRec(TableName, KeyField, key, fields, rec);
  if (!found) {
    // The empty record's value: Null.
    Value = Null();
    return false;
  }
  Owned<TMeridDB_Record> done(rec);
  Value = rec->FieldByName(ResultField)->Value();
  return true;
}

}  // namespace

TCustomConnection* ConnectionOfDataSet(TDataSet* DataSet) {
  TCustomConnection* connection = nullptr;
  if (TryConnectionOfDataSet(DataSet, connection)) return connection;
  return dynamic_cast<TCustomConnection*>(ExtractConnection(DataSet));
}

bool TryConnectionOfDataSet(TDataSet* DataSet, TCustomConnection*& Connection) {
  ComPtr<IDataSetWithConnection> intf;
  Connection = nullptr;
  if (TryGetIDataSetWithConnection(DataSet, intf)) Connection = intf->GetDBConnection();
  TObject* extracted = nullptr;
  if (Connection == nullptr && TryExtractConnection(DataSet, extracted))
    Connection = dynamic_cast<TCustomConnection*>(extracted);
  return Connection != nullptr;
}

TMeridDB_Record* CreateDBRec(TCustomConnection* Connection, const std::string& TableName) {
  return CreateTableRec(Connection, TableName, {});
}

TMeridDB_Record* CreateDBRec(TCustomConnection* Connection, const std::vector<std::string>& Fields,
                             const std::string& TableName) {
  TSchemaDef* schema = ExtractSchemaDef(Connection);
  ComPtr<ITableSpec> table;
  if (!TableName.empty()) table = GetTableSpecByName(schema, TableName);
  Owned<tMemRecord> record = MakeOwned<tMemRecord>(static_cast<int16_t>(Fields.size()), "", "");
  for (const std::string& name : Fields) {
    std::string domain = table ? GetFieldSpecByName(table.get(), name)->GetName() : name;
    DomainsToRec(schema, record.get(), {domain});
    auto n = static_cast<int16_t>(record->FieldNum());
    record->SetSpecific(n, record->FieldSpecific(n) | 3);
    if (name != domain) record->SetAlias(n, name, name);
  }
  record->AllocateRecord();
  Owned<TMeridDB_Record> rec = MakeOwned<TMeridDB_Record>();
  rec->SetDbConnection(Connection);
  rec->SetDBRecord(record.get());
  InstallEventHandler(rec.get(), kEvDestroying,
                      TComEventHandler::Bind<&TSBaseClass::CloseSelf>(record.release()));
  rec->Open();
  return rec.release();
}

bool FillRecByKey(const std::string& TableName, const std::string& KeyField, TDataSet* SourceDataSet,
                  const std::string& SourceField, const std::vector<std::string>& Fields,
                  TDataSet* DestDataSet) {
  return FillByKeyBytes(TableName, KeyField,
                        mdb_get_vcl_field_data(SourceDataSet->FieldByName(SourceField)), Fields,
                        DestDataSet);
}

bool FillRecByKey(const std::string& TableName, const std::string& KeyField, const Variant& KeyValue,
                  const std::vector<std::string>& Fields, TDataSet* DestDataSet) {
  return FillByKeyBytes(TableName, KeyField,
                        mdb_variant_to_field_buffer(DestDataSet->FieldByName(KeyField), KeyValue),
                        Fields, DestDataSet);
}

bool GetRecByKey(const std::string& TableName, const std::string& KeyField, TDataSet* SourceDataSet,
                 const std::string& SourceField, const std::vector<std::string>& Fields,
                 TMeridDB_Record*& Rec) {
  TCustomConnection* connection = ConnectionOfDataSet(SourceDataSet);
  std::vector<std::string> fields = WithKeyField(Fields, KeyField);
  Rec = CreateTableRec(connection, TableName, fields);
  std::string key;
  try {
    key = SourceKey(connection, TableName, KeyField, SourceDataSet, SourceField);
  } catch (...) {
    FreeAndNil(Rec);
    throw;
  }
  return FillOwnRec(TableName, KeyField, key, fields, Rec);
}

bool GetRecByKey(TCustomConnection* Connection, const std::string& TableName,
                 const std::string& KeyField, const Variant& KeyValue,
                 const std::vector<std::string>& Fields, TMeridDB_Record*& Rec) {
  std::vector<std::string> fields = WithKeyField(Fields, KeyField);
  Rec = CreateTableRec(Connection, TableName, fields);
  std::string key;
  try {
    key = VariantKey(Rec, KeyField, KeyValue);
  } catch (...) {
    FreeAndNil(Rec);
    throw;
  }
  return FillOwnRec(TableName, KeyField, key, fields, Rec);
}

bool GetFullRecByKey(const std::string& TableName, const std::string& KeyField,
                     TDataSet* SourceDataSet, const std::string& SourceField,
                     TMeridDB_Record*& Rec) {
  TCustomConnection* connection = ConnectionOfDataSet(SourceDataSet);
  Rec = CreateTableRec(connection, TableName, {});
  std::string key;
  try {
    key = SourceKey(connection, TableName, KeyField, SourceDataSet, SourceField);
  } catch (...) {
    FreeAndNil(Rec);
    throw;
  }
  return FillOwnRec(TableName, KeyField, key, {}, Rec);
}

bool GetFullRecByKey(TCustomConnection* Connection, const std::string& TableName,
                     const std::string& KeyField, const Variant& KeyValue,
                     TMeridDB_Record*& Rec) {
  Rec = CreateTableRec(Connection, TableName, {});
  std::string key;
  try {
    key = VariantKey(Rec, KeyField, KeyValue);
  } catch (...) {
    FreeAndNil(Rec);
    throw;
  }
  return FillOwnRec(TableName, KeyField, key, {}, Rec);
}

bool FindRecByKey(const std::string& TableName, const std::string& KeyField, TDataSet* SourceDataSet,
                  const std::string& SourceField) {
  TMeridDB_Record* rec = nullptr;
  bool found = GetRecByKey(TableName, KeyField, SourceDataSet, SourceField, {}, rec);
  FreeAndNil(rec);
  return found;
}

bool FindRecByKey(TCustomConnection* Connection, const std::string& TableName,
                  const std::string& KeyField, const Variant& KeyValue) {
  TMeridDB_Record* rec = nullptr;
  bool found = GetRecByKey(Connection, TableName, KeyField, KeyValue, {}, rec);
  FreeAndNil(rec);
  return found;
}

bool GetFieldByKey(const std::string& TableName, const std::string& KeyField,
                   TDataSet* SourceDataSet, const std::string& SourceField,
                   const std::string& ResultField, Variant& Value) {
  Value = Variant();
  TCustomConnection* connection = ConnectionOfDataSet(SourceDataSet);
  Variant read;
  bool found = ReadFieldByKey(
      connection, TableName, KeyField, ResultField,
      [&](TMeridDB_Record*) {
        return SourceKey(connection, TableName, KeyField, SourceDataSet, SourceField);
      },
      read);
  if (found) Value = read;
  return found;
}

bool GetFieldByKey(TCustomConnection* Connection, const std::string& TableName,
                   const std::string& KeyField, const Variant& KeyValue,
                   const std::string& ResultField, Variant& Value) {
  Value = Variant();
  Variant read;
  bool found = ReadFieldByKey(
      Connection, TableName, KeyField, ResultField,
      [&](TMeridDB_Record* rec) { return VariantKey(rec, KeyField, KeyValue); }, read);
  if (found) Value = read;
  return found;
}

Variant GetFieldByKey(const std::string& TableName, const std::string& KeyField,
                      TDataSet* SourceDataSet, const std::string& SourceField,
                      const std::string& ResultField) {
  Variant value;
  if (!GetFieldByKey(TableName, KeyField, SourceDataSet, SourceField, ResultField, value))
    return Null();
  return value;
}

Variant GetFieldByKey(TCustomConnection* Connection, const std::string& TableName,
                      const std::string& KeyField, const Variant& KeyValue,
                      const std::string& ResultField) {
  Variant value;
  if (!GetFieldByKey(Connection, TableName, KeyField, KeyValue, ResultField, value)) return Null();
  return value;
}

TFieldValue GetFieldValueByKey(const std::string& TableName, const std::string& KeyField,
                               TDataSet* SourceDataSet, const std::string& SourceField,
                               const std::string& ResultField) {
  TFieldValue result =
      EmptyFieldValue(ConnectionOfDataSet(SourceDataSet), TableName, ResultField);
  result.Value = GetFieldByKey(TableName, KeyField, SourceDataSet, SourceField, ResultField);
  return result;
}

TFieldValue GetFieldValueByKey(TCustomConnection* Connection, const std::string& TableName,
                               const std::string& KeyField, const TFieldValue& KeyValue,
                               const std::string& ResultField) {
  TFieldValue result = EmptyFieldValue(Connection, TableName, ResultField);
  result.Value = GetFieldByKey(Connection, TableName, KeyField, KeyValue.Value, ResultField);
  return result;
}

bool GetFieldValueByKey(TCustomConnection* Connection, const std::string& TableName,
                        const std::string& KeyField, const TFieldValue& KeyValue,
                        const std::string& ResultField, TFieldValue& Value) {
  Value = EmptyFieldValue(Connection, TableName, ResultField);
  Variant read;
  if (!GetFieldByKey(Connection, TableName, KeyField, KeyValue.Value, ResultField, read))
    return false;
  Value.Value = read;
  return true;
}

namespace {

[[noreturn]] void RaiseNotFound(const std::string& TableName, const std::string& KeyField,
                                const std::string& KeyText) {
  throw ELog(EError(Format(_SRecByKeyNotFound, TableName.c_str(), KeyField.c_str(),
                           KeyText.c_str())),
             1);
}

}  // namespace

Variant GetFieldByKeyE(TCustomConnection* Connection, const std::string& TableName,
                       const std::string& KeyField, const Variant& KeyValue,
                       const std::string& ResultField) {
  Variant value;
  if (!GetFieldByKey(Connection, TableName, KeyField, KeyValue, ResultField, value))
    RaiseNotFound(TableName, KeyField, VarToStr(KeyValue));
  return value;
}

Variant GetFieldByKeyE(const std::string& TableName, const std::string& KeyField,
                       TDataSet* SourceDataSet, const std::string& SourceField,
                       const std::string& ResultField) {
  Variant value;
  if (!GetFieldByKey(TableName, KeyField, SourceDataSet, SourceField, ResultField, value))
    RaiseNotFound(TableName, KeyField, SourceDataSet->FieldByName(SourceField)->AsString());
  return value;
}
