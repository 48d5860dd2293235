// The dataset of a DB object (db_object_defs.h): one row per object, one
// field per field of its table parts under the object-level names.
//
// Reading goes through an inner dataset: the dataset of the base part's
// table with the joins of the definition, so that each of its rows is one
// object; field n of the object is field n of the inner dataset. An edit or
// insert works on two edit buffers of its own (old and new values; the
// handle TSDataSet passes for them is -2).
//
// Writing is done part by part inside one transaction over the tables of
// all parts: on insert each part's record is appended (masters first, the
// master's key copied into the details' link fields), on edit only the
// records of the parts with a changed field are edited, on delete the
// parts' records found by their links are deleted. Any failure rolls the
// whole transaction back.
#pragma once

#include <string>
#include <vector>

#include "uiframework/datasets/blob_stream.h"
#include "uiframework/datasets/db_object_defs.h"
#include "uiframework/datasets/sdataset.h"
#include "uiframework/datasets/trigger_container.h"

class tRootReq;

class EDBObjects : public ESException {
  KALO_EXCEPTION(EDBObjects, ESException)
 public:
  using ESException::ESException;
};
class EDBObject : public EDBObjects {
  KALO_EXCEPTION(EDBObject, EDBObjects)
 public:
  using EDBObjects::EDBObjects;
};
class EDBObject_DataChangeUnprepared : public EDBObject {
  KALO_EXCEPTION(EDBObject_DataChangeUnprepared, EDBObject)
 public:
  using EDBObject::EDBObject;
};
class EDBObject_CantSetTableName : public EDBObject {
  KALO_EXCEPTION(EDBObject_CantSetTableName, EDBObject)
 public:
  using EDBObject::EDBObject;
};
class EDBObject_DBObjectSpecNotAssigned : public EDBObject {
  KALO_EXCEPTION(EDBObject_DBObjectSpecNotAssigned, EDBObject)
 public:
  using EDBObject::EDBObject;
};
class EDBObjectPart : public EDBObjects {
  KALO_EXCEPTION(EDBObjectPart, EDBObjects)
 public:
  using EDBObjects::EDBObjects;
};
// Keeps the name of the table whose record was not found.
class EDBObjectTablePart_CantFindObjectPart : public EDBObjectPart {
  KALO_EXCEPTION(EDBObjectTablePart_CantFindObjectPart, EDBObjectPart)
 public:
  EDBObjectTablePart_CantFindObjectPart(const std::string& Message, const std::string& TableName)
      : EDBObjectPart(Message), tableName_(TableName) {}
  const std::string& TableName() const { return tableName_; }

 private:
  std::string tableName_;
};

inline constexpr char _SDBObjectSpecNotAssigned[] = "Необходимо указать спецификацию объекта БД.";
inline constexpr char _SCantSetTableName[] = "Нельзя установить имя таблицы объекту класса %s.";
inline constexpr char _SCantFindObjectPart[] = "Часть объекта по таблице %s не найдена.";

class TDBObject : public TSDataSet,
                  public ICommitDataChange,
                  public IScrollSynchronize,
                  public IDataSetSafeRefresh {
  KALO_CLASS(TDBObject, TSDataSet)
 public:
  // The handle of the edit buffers in the data-change protocol.
  static constexpr int32_t kEditBuffers = -2;

  explicit TDBObject(TComponent* AOwner = nullptr);
  // Closes, frees the edit buffers, then the inner dataset.
  ~TDBObject() override;
  HRESULT QueryInterface(const TGUID& iid, void** out) override {
    return QueryInterfaceOf<ICommitDataChange, IScrollSynchronize, IDataSetWithConnection,
                            IDataSetRecId, IDataSetSafeRefresh>(this, iid, out);
  }

  TCustomConnection* Connection() const { return connection_; }
  // The same connection does nothing; outside loading the object closes
  // first. The connection's destruction closes the object and clears it.
  // Either way the inner dataset, made for the old connection, goes.
  void SetConnection(TCustomConnection* Value);
  TDBObjectSpec* DBObjectSpec() const { return spec_; }
  // The same definition does nothing; outside loading the object closes
  // first and the inner dataset goes.
  void SetDBObjectSpec(TDBObjectSpec* Value);
  // Activating without a definition raises
  // EDBObject_DBObjectSpecNotAssigned; activating prepares the inner
  // dataset first. While loading only the value is kept.
  void SetActive(bool Value) override;
  void Loaded() override;
  // The inner dataset (nil before the first activation).
  TDataSet* InnerDataSet() const { return inner_.get(); }

  // IDataSetWithConnection.
  TCustomConnection* GetDBConnection() override { return connection_; }
  void SetDBConnection(TCustomConnection* Value) override { SetConnection(Value); }
  // The definition's ObjectName.
  std::string GetTableName() override;
  // Always EDBObject_CantSetTableName.
  void SetTableName(const std::string& Value) override;
  // IDataSetRecId, IDataSetSafeRefresh over the inner dataset.
  std::string GetRecId() override;
  int32_t AddRecByRecId(const std::string& RecId, bool MoveTo) override;
  void SafeRefresh() override;
  // IScrollSynchronize: positions the inner dataset; an active object is
  // refreshed, an inactive one opened.
  void SyncByRecID(const std::string& RecId) override;
  void SyncByKeyValue(const std::string& KeyField, const Variant& Value) override;
  // ICommitDataChange: where the connection's trigger chain ends.
  void DoCommitDataChange(TMeridDB_DataChange_Operation Operation) override;

  // --- Field helpers ---
  // The object's field of a part's field.
  TField* ObjectField(TDBObjectPartSpec* Part, const std::string& FieldName);
  TField* SourceField(TDBObjectPartLinkSpec* Link, bool Forward, int Index);
  TField* TargetField(TDBObjectPartLinkSpec* Link, bool Forward, int Index);
  // The inner field of a field (FieldNo 0 has none: a contract failure).
  TField* JoinedField(const TField* Field);
  bool TryGetJoinedField(const TField* Field, TField*& Joined);
  // The field's place in the new (Current) or old values; without
  // prepared buffers EDBObject_DataChangeUnprepared.
  char* FieldBuffer(const TField* Field, bool Current);
  bool IsFieldModified(TField* Field);
  // For a table part: whether a field of its table changed; false for
  // virtual parts.
  bool PartModified(TDBObjectPartSpec* Part);
  ComPtr<ITableSpec> GetTableSpecByPartSpec(TDBObjectTablePartSpec* Part);
  // The part's record set, opened; empty with MustExist raises
  // EDBObjectTablePart_CantFindObjectPart. The caller owns it.
  TDataSet* CreateDataSetByPartSpec(TDBObjectTablePartSpec* Part, bool MustExist);
  // The base part (a contract failure when it is not a table part).
  TDBObjectTablePartSpec* GetMainObjectPartSpec();

  // --- Data-change protocol ---
  int32_t _PrepareDataChange(int32_t RecNo) override;
  bool _GetFieldData(int32_t Key, const TField* Field, void* Buffer) override;
  void _SetFieldData(int32_t Handle, TField* Field, const void* Buffer) override;
  void _CancelDataChange(int32_t Handle) override;
  void _CommitDataChange(int32_t Handle, int32_t RecNo, TDefloatMode Mode) override;
  void _DeleteRecord(int32_t RecNo) override;

  TField* CreateFieldOfType(TFieldType DataType, TComponent* AOwner) override;
  TStream* CreateBlobStream(TField* Field, TBlobStreamMode Mode) override;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  bool IsCursorOpen() const override;
  int GetRecordCount() const override;
  void InternalInitFieldDefs() override;
  void InternalOpen() override;
  void InternalClose() override;
  void InternalPost() override;
  void InternalDelete() override;
  void DoAfterOpen() override;

 private:
  // After the inner dataset was positioned: an active object is refreshed,
  // an inactive one opened.
  void ShowSynchronized();
  // Creates the inner dataset with the definition's joins when there is none.
  void PrepareObjectDataSet();
  TJoinInfo* MakeJoinInfo();
  // Runs the operation inside one transaction over all part tables.
  void ExecDataChangeCommand(TMeridDB_DataChange_Operation Operation);
  void InsertParts();
  // Part's dataset for new records (see insertSets_), empty and browsing.
  TDataSet* InsertSetOf(TDBObjectTablePartSpec* Part);
  // Adds Part's record after its masters' (each part once, listed in Added);
  // the base part's record identifier goes to BaseRecId.
  void AddPart(TDBObjectPartSpec* Part, std::vector<TDBObjectPartSpec*>& Added,
               std::string& BaseRecId);
  void EditParts();
  void DeletePart(TDBObjectPartSpec* Part);
  // Every field of the part's table from the object into the part's dataset.
  void CopyPartFields(TDBObjectTablePartSpec* Part, TDataSet* DataSet);
  void CopyToPartField(TField* Source, TField* Dest);
  void FreeEditBuffers();
  // The inner field's value in record RecNo (below 1: the inner dataset's
  // current record) into Buffer, in the form of the object's field.
  bool ReadInnerField(int32_t RecNo, const TField* Field, void* Buffer);
  void hnd_FieldSpec(TComEvent& Event);

  std::vector<int32_t> offsets_;  // by field number - 1
  int32_t editBufferSize_ = 0;
  bool closed_ = true;
  TCustomConnection* connection_ = nullptr;
  std::vector<char> newValues_;
  std::vector<char> oldValues_;
  bool prepared_ = false;
  bool storedActive_ = false;
  TDBObjectSpec* spec_ = nullptr;
  Owned<TDataSet> inner_;
  // The request that empties inner_, made with it (an insert empties it).
  Owned<tRootReq> emptyInner_;
  // Each table part's dataset for new records, opened empty on the first
  // insert and emptied again after each: making and opening one per part and
  // insert was a fifth of saving an object. Dropped on close and after any
  // failed change, since a rolled-back row may still be listed in it.
  std::vector<std::pair<TDBObjectPartSpec*, Owned<TDataSet>>> insertSets_;
};

// The pending content of a blob field of a DB object; its stored value is
// the blob of the inner dataset's field.
class TObjectBlobData : public TSBlobData {
  KALO_CLASS(TObjectBlobData, TSBlobData)
 public:
  TObjectBlobData(TBlobField* Field, TDBObject* DataSet) : TSBlobData(Field), dataSet_(DataSet) {}
  TStream* OpenStoredData() override;

 private:
  TDBObject* dataSet_;
};

// Counted start and stop of the application answers for DB objects: their
// connection ("9YQKITJI1"), definition ("4FNO70157") and table description
// ("II0L3L4FT", the definition).
void StartDBObjects();
void StopDBObjects();
