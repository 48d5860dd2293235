// Datasets whose field values live in an in-memory DB record: every read
// and write of a data field goes straight to the record through the
// conversions of mdb_values.h. Texts are OEM in the record and 1251 in the
// dataset: reads convert, writes refuse a character OEM cannot hold.
//
// `TMeridDB_Record` shows and edits exactly one record: one given by
// SetDBRecord (not owned) or, with a TableName, a new record of that table
// of the connection's schema made at each opening (kept until the dataset
// goes). An edit or insert keeps a copy of the record's
// bytes from before it, which the old-value state reads and a cancel
// restores.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "dblayer/records/int_record.h"
#include "dblayer/tables/sim_table.h"
#include "descriptions/schema/schema_items.h"
#include "platform/classes/custom_connection.h"
#include "platform/classes/class_errors.h"
#include "uiframework/datasets/merid_db_intf.h"
#include "uiframework/datasets/sdataset.h"

KALO_CLASSES_EXCEPTION(EMeridDB_DataSet, Exception)
KALO_CLASSES_EXCEPTION(EMeridDB_DataSet_NeedRecord, EMeridDB_DataSet)
KALO_CLASSES_EXCEPTION(EMeridDB_DataSet_NoDatabaseSpecified, EMeridDB_DataSet)

inline constexpr char _SNeedRecord[] = "Запись не подготовлена.";
inline constexpr char _SNoDatabaseSpecified[] = "Не указано соединение с БД.";

// Installs (once per process; counted) the application handlers by which a
// record dataset answers the schema of its connection (kEvExtractSchemaDef,
// handled) and, for itself or a data source over it, the table named by its
// TableName (kEvExtractSubSchema, not handled: later handlers still run).
void StartRecordDataSets();
void StopRecordDataSets();

class TMeridDB_BaseDataSet : public TSDataSet {
  KALO_CLASS(TMeridDB_BaseDataSet, TSDataSet)
 public:
  explicit TMeridDB_BaseDataSet(TComponent* AOwner = nullptr) : TSDataSet(AOwner) {}

  const std::string& TableName() const { return FTableName; }
  void SetTableName(const std::string& Value) { FTableName = Value; }
  // The record behind the fields; nil here.
  virtual tIARecord* GetDBRecord() { return nullptr; }
  // The record; EMeridDB_DataSet_NeedRecord "Запись не подготовлена."
  // without one.
  tIARecord* CheckRecord();

  // Date, time and byte fields of the framework's classes.
  TField* CreateFieldOfType(TFieldType DataType, TComponent* AOwner) override;
  bool _GetFieldData(int32_t Key, const TField* Field, void* Buffer) override;
  // A nil buffer zeroes the record field.
  void _SetFieldData(int32_t Handle, TField* Field, const void* Buffer) override;

 protected:
  void InternalInitFieldDefs() override;
  // Labels, widths, alignment, masks, bounds and number formats of the
  // fields from the record (after the base opening made them).
  void SetupRecordFields();
  // Reads the field, from Source when given (a copy of the record's data).
  bool ReadField(const TField* Field, void* Buffer, const char* Source);
  // Reads the type and stored length of every record field once, for the
  // reads and writes of the opened dataset; forgotten when the record goes.
  // A record only ever gains fields, so the numbers read here stay valid
  // and their addresses are taken unchecked.
  void CacheRecordFields();
  void ForgetRecordFields() { FFieldInfo.clear(); }

  std::string FTableName;

 private:
  struct TRecordFieldInfo {
    uint8_t Type;
    int Length;
  };
  // The cached type and length of Field's record field; nil when unknown.
  const TRecordFieldInfo* CachedField(const TField* Field) const;

  std::vector<TRecordFieldInfo> FFieldInfo;  // by field number
  std::string FOemText;  // the OEM form of the text being written
};

class TMeridDB_Record : public TMeridDB_BaseDataSet, public IDataSetWithConnection {
  KALO_CLASS(TMeridDB_Record, TMeridDB_BaseDataSet)
 public:
  explicit TMeridDB_Record(TComponent* AOwner = nullptr) : TMeridDB_BaseDataSet(AOwner) {}
  ~TMeridDB_Record() override;
  HRESULT QueryInterface(const TGUID& iid, void** out) override {
    return QueryInterfaceOf<IDataSetWithConnection>(this, iid, out);
  }

  // IDataSetWithConnection
  TCustomConnection* GetDBConnection() override { return FConnection; }
  void SetDBConnection(TCustomConnection* Value) override { FConnection = Value; }
  std::string GetTableName() override { return std::as_const(*this).GetTableName(); }
  void SetTableName(const std::string& Value) override {
    TMeridDB_BaseDataSet::SetTableName(Value);
  }

  // Binds the dataset to Record (not owned; nil unbinds) and describes it
  // by a new table spec: one customised field spec per record field.
  void SetDBRecord(tIARecord* Record);
  // That table spec (nil before SetDBRecord), its schema object the
  // current connection.
  TTableSpec* get_TableSpec();
  // The fields of the record made by the next opening by table name (empty:
  // all).
  void SetFieldNames(const std::vector<std::string>& Names) { FFieldNames = Names; }
  TCustomConnection* GetDbConnection() const { return FConnection; }
  void SetDbConnection(TCustomConnection* Value) { FConnection = Value; }
  // EMeridDB_DataSet_NoDatabaseSpecified "Не указано соединение с БД."
  // without a connection.
  void CheckConnection() const;
  tIARecord* GetDBRecord() override { return FRecord; }
  // TableName, else the record's data file name, else "".
  std::string GetTableName() const;

  int32_t _PrepareDataChange(int32_t RecNo) override;
  void _CancelDataChange(int32_t Handle) override;
  void _CommitDataChange(int32_t Handle, int32_t RecNo, TDefloatMode Mode) override;
  bool _GetFieldData(int32_t Key, const TField* Field, void* Buffer) override;

 protected:
  bool CanModify() const override { return true; }
  int GetRecordCount() const override { return FRecord != nullptr ? 1 : -1; }
  bool IsCursorOpen() const override { return FRecord != nullptr && !FClosed; }
  void InternalOpen() override;
  void InternalClose() override;

 private:
  // A new record of TableName in a one-record table of its own; a table
  // the schema lacks raises EDBException with code 1.
  void OpenByTableName();

  tIARecord* FRecord = nullptr;
  TCustomConnection* FConnection = nullptr;
  std::vector<std::string> FFieldNames;
  std::vector<Owned<tSimTable>> FHolders;  // the records made by opening
  Owned<TTableSpec> FTableSpec;
  // The record's bytes from before the pending edit or insert; empty when
  // there is none.
  std::vector<char> FSaved;
  bool FClosed = true;
};
