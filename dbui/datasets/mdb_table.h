// The datasets over engine tables.
//
// TMeridDB_DataSet binds a framework dataset to a TMeridDB_Connection: it
// closes when the connection closes and forgets the connection when that is
// destroyed; blob fields read and write through TMeridDB_BlobData.
//
// TMeridDB_Table shows a selection of one table (the data layer's
// tTabSelect): record numbers of the table in an order, narrowed by the
// requests of its request list. The cursor is the logical position 1..count
// in the selection; a bookmark is the 4-byte physical record number.
//
// A change is prepared with the data layer's record changer (-2 is the
// handle of the record being edited; the old values are a copy of the
// changer's record taken when the change was prepared). Posting and
// deleting pass the connection's trigger container (outside the
// transaction), then, inside a transaction over the table, the connection's
// data-change chain (mdb_connection.h) whose last stage writes through the
// changer. A posted record joins the selection and becomes current even when
// it does not match the requests.
//
// Selection work (requests as filter, requery, joins and sorts, Locate,
// Exclude, SetTable, storing in forms) is in mdb_table_select.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dblayer/tables/tab_select.h"
#include "descriptions/components/fields_layout.h"
#include "platform/classes/lists.h"
#include "uiframework/datasets/blob_stream.h"
#include "uiframework/datasets/mdb_datasets.h"
#include "uiframework/datasets/merid_db_intf.h"
#include "uiframework/datasets/trigger_container.h"
#include "uiframework/requests/request_list.h"

class TMeridDB_Connection;
class tChangerBase;
class tBinDataDef;

KALO_CLASSES_EXCEPTION(EMeridDB_DataSet_NoDatabaseConnection, EMeridDB_DataSet)
KALO_CLASSES_EXCEPTION(EMeridDB_Table, EMeridDB_DataSet)
KALO_CLASSES_EXCEPTION(EMeridDB_Table_NeedTableName, EMeridDB_Table)
KALO_CLASSES_EXCEPTION(EMeridDB_Table_DataChangeUnprepared, EMeridDB_Table)
// Spelled as the callers know it.
KALO_CLASSES_EXCEPTION(EMeridDB_Table_Locate_InavlidField, EMeridDB_Table)

inline constexpr char _SNoDatabaseConnection[] = "Нет соединения с БД.";
inline constexpr char _SNeedTableName[] = "Не указано имя таблицы.";
inline constexpr char _SLocateInvalidField[] =
    "Locate: указано недопустимое поле для выполнения операции.\rИмя поля: \"%s\".";

// On the dataset (data: TEvent_MeridDB_DataChange): a change was prepared
// (default: the connection's PrepareDataChange), a change is committed
// (default: the connection's CommitDataChange).
inline constexpr std::string_view kEvDataSetPrepareChange = "C8S5IT5OQ";
inline constexpr std::string_view kEvDataSetCommitChange = "GONPH7K88";
// On the dataset, no data: filter the selection by the requests (default:
// the composite request of the request list narrows it).
inline constexpr std::string_view kEvTableFilter = "CENFE7LAY";
// On the dataset, no data: SetTable installed another selection.
inline constexpr std::string_view kEvTableSet = "3BBXKJZPZ";
// The request list's name of the access-category restriction.
inline constexpr char kAccessCategoryRequest[] = "TMeridDB_Table_5DQDW5F0Q";
// The handle of the record being edited.
inline constexpr int32_t kEditedRecord = -2;

class TMeridDB_DataSet : public TMeridDB_BaseDataSet {
  KALO_CLASS(TMeridDB_DataSet, TMeridDB_BaseDataSet)
 public:
  explicit TMeridDB_DataSet(TComponent* AOwner = nullptr) : TMeridDB_BaseDataSet(AOwner) {}
  // Detaches from the connection.
  ~TMeridDB_DataSet() override;

  TMeridDB_Connection* Connection() const { return FConnection; }
  // Leaves the old connection (closing the dataset) and follows the new
  // one's close and destruction.
  void SetConnection(TMeridDB_Connection* Value);
  // EMeridDB_DataSet_NoDatabaseSpecified without a connection,
  // EMeridDB_DataSet_NoDatabaseConnection while it is closed.
  void CheckConnection() const;

  // A framework blob stream over the field's TMeridDB_BlobData.
  TStream* CreateBlobStream(TField* Field, TBlobStreamMode Mode) override;

 private:
  static void hnd_ConnectionGone(void* self, TComEvent& event);
  TMeridDB_Connection* FConnection = nullptr;
};

class TMeridDB_Table : public TMeridDB_DataSet,
                       public IMeridDataSet,
                       public IMeridRequests,
                       public ISDataSetLayout,
                       public ICommitDataChange,
                       public IScrollSynchronize,
                       public IDataSetOthersCommits {
  KALO_CLASS(TMeridDB_Table, TMeridDB_DataSet)
 public:
  explicit TMeridDB_Table(TComponent* AOwner = nullptr);
  ~TMeridDB_Table() override;
  HRESULT QueryInterface(const TGUID& iid, void** out) override;

  // --- IDataSetWithConnection ---
  TCustomConnection* GetDBConnection() override;
  // The connection must be a TMeridDB_Connection (or nil).
  void SetDBConnection(TCustomConnection* Value) override;
  std::string GetTableName() override { return FTableName; }
  void SetTableName(const std::string& Value) override { FTableName = Value; }
  // --- IDataSetRecId ---
  // The physical number of the current record as decimal text.
  std::string GetRecId() override;
  // Adds physical record RecId to the selection; its logical position.
  int32_t AddRecByRecId(const std::string& RecId, bool MoveTo) override;
  void SafeRefresh() override { Refresh(); }
  // --- IMeridDataSet ---
  bool GetEmptyTable() override { return openEmpty_; }
  void OpenEmpty() override;
  void PositionOnMainkeyvalue(const Variant& Value) override;
  void Rebuild() override { Rebuild(GetState()); }
  void Requery() override;
  void ExcludeRow() override { Exclude(0, 0); }
  bool GetFullAccessRights() override { return fullAccess_; }
  void SetFullAccessRights(bool Value) override { fullAccess_ = Value; }
  // --- IDataSetOthersCommits ---
  bool TakeOthersCommits() override;
  // --- IMeridRequests ---
  tRootReq* CreateCompositeRequest() override;
  // Request objects under their names (each name once, compared without
  // regard to case); the list owns them, and a request added under a
  // present name takes the old one's place. An added request's limits
  // bound to a window's data source get this dataset as their detail, so
  // that the window is its master.
  TStringList* GetRequests() override { return requests_.get(); }
  void ValidateRequests() override {}
  // --- ISDataSetLayout ---
  TSDataSetLayoutStateSet GetState() override { return layoutState_; }
  ComPtr<IMeridRequests> GetIMeridRequests() override { return ComPtr<IMeridRequests>(this); }
  TJoinInfo* GetJoinInfo() override { return joinInfo_; }
  TSortInfo* GetSortInfo() override { return sortInfo_; }
  void SetJoinInfo(TJoinInfo* Value) override;
  void SetSortInfo(TSortInfo* Value) override;
  void ApplyNewInfo(TSDataSetLayoutState State) override { Rebuild(LayoutStateBit(State)); }
  // --- ICommitDataChange: the end of the trigger container's chain ---
  void DoCommitDataChange(TMeridDB_DataChange_Operation Operation) override;
  // --- IScrollSynchronize ---
  // Opened when closed; an empty RecId (no current record) moves nothing.
  void SyncByRecID(const std::string& RecId) override;
  void SyncByKeyValue(const std::string& KeyField, const Variant& Value) override;

  // The selection's current record; nil while closed.
  tIARecord* GetDBRecord() override;
  tTabSelect* Selection() const { return sel_.get(); }
  // The number of the record the selection last read, -1 when unknown.
  int32_t ScannedRecord() const { return scanned_; }

  // What the layout reports as changed: nothing for an empty set; a join
  // change reopens (Update), a sort change re-sorts, a request change
  // requeries; then "KMYLGMPQY".
  void Rebuild(TSDataSetLayoutStateSet Changed);
  // Reopens over a copy of its own selection, keeping the position.
  void Update();
  // Replaces the selection (taken over by the dataset). Another table's
  // selection clears the requests; the same table's keeps the position.
  void SetTable(tTabSelect* Selection);
  void ApplySortInfo();
  bool Locate(const std::string& KeyFields, const std::vector<Variant>& KeyValues,
              uint8_t Options) override;
  // Removes logical positions First..Last from the view (0: the current).
  void Exclude(int32_t First, int32_t Last);
  // The cursor follows a selection changed from outside.
  void ResyncDataAfterSelect();

  // The change road's last stage (the "EWCD3C7C8" handler calls it).
  void ExecDataChangeCommand(TMeridDB_DataChange_Operation Operation);

  // Storing in forms: the stored requests as children; "Joins" and "Sorts".
  void WriteState(TWriter* Writer) override;
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  TComponent* GetChildOwner() override { return nullptr; }
  void Loaded() override;

  // --- TSDataSet ---
  int32_t _PrepareDataChange(int32_t RecNo) override;
  void _DeleteRecord(int32_t RecNo) override;
  void _CancelDataChange(int32_t Handle) override;
  void _CommitDataChange(int32_t Handle, int32_t RecNo, TDefloatMode Mode) override;
  void _GetBookmark(int32_t RecNo, TBookmark& Data) override;
  int32_t _FindBookmark(const TBookmark& Data) override;
  int32_t _GetBookmarkSize() override { return 4; }
  void _SetBookmark(int32_t, const TBookmark&) override {}
  bool _GetFieldData(int32_t Key, const TField* Field, void* Buffer) override;
  void _SetFieldData(int32_t Handle, TField* Field, const void* Buffer) override;

  // Puts the access-category request into the request list when the user's
  // category restricts the table and the dataset lacks full access.
  void PrepareInternalRequests();

  // The changer of the change in progress; nil when none.
  tChangerBase* Changer() const { return changer_.get(); }

 protected:
  bool CanModify() const override { return true; }
  int GetRecordCount() const override;
  bool IsCursorOpen() const override { return sel_ != nullptr; }
  void InternalOpen() override;
  void InternalClose() override;
  void InternalPost() override;
  void InternalDelete() override;
  void InternalRefresh() override;

 private:
  friend class TMeridDB_BlobData;
  // Step 4 of opening: moves the scan handlers, applies joins and sorts and
  // (unless open-empty or reopening) the requests.
  void InstallSelection(tTabSelect* Selection);
  void Filter();
  static void DefaultFilter(void* self, TComEvent& event);
  static void DefaultRequery(void* self, TComEvent& event);
  void RequerySelection();
  void ApplyJoinInfo();
  void FreeEditBuffers();
  // Runs the framework transaction over the table around `step`.
  template <class Step>
  void InTransaction(Step&& step);
  bool ReadBlobNull(const TField* Field, int32_t Key);
  void WriteBlobs();
  void MoveTo(int32_t Position);
  // Reads the record at the logical position into the selection's buffer
  // unless it is there already (the scanned record).
  void ReadRecord(int32_t Position);
  static void hnd_ResultChanged(void* self, TComEvent& event);
  static void DefaultPrepareChange(void* self, TComEvent& event);

  TBookmark requeryBookmark_;  // the current record when a requery began
  Owned<tTabSelect> sel_;
  Owned<tChangerBase> changer_;
  std::vector<char> saved_;  // the changer record's data when prepared
  std::string oemText_;      // the OEM form of the text being written
  Owned<TDataSetRequestList> requests_;
  TJoinInfo* joinInfo_ = nullptr;  // owned
  TSortInfo* sortInfo_ = nullptr;  // owned
  TSDataSetLayoutStateSet layoutState_ = 0;
  int32_t scanned_ = -1;
  bool openEmpty_ = false;
  bool fullAccess_ = false;
  bool reopening_ = false;
  // The selection was handed over (SetTable), not chosen by the requests,
  // until the next requery chooses it.
  bool selectionHanded_ = false;
};

// Sort information of the selection's sort keys: items "Item1", ... with
// the field's qualified name and its order.
TSortInfo* CreateSortInfoByTable(TComponent* Owner, tTabSelect* Selection);
// Join information of the tables merged into the selection, one item
// "Item1", ... a merge: the local field's qualified name, the joined table
// alone when the merge meets its main key (else the table and the field),
// and the merge's name as the alias.
TJoinInfo* CreateNewJoinInfo(TComponent* Owner, tTabSelect* Selection);

// Sends "GONPH7K88" on the dataset; its default runs the commit chain of the
// dataset's engine connection.
void SendCommitDataChange(TDataSet* DataSet, TMeridDB_DataChange_Operation Operation);

// The binary data of the blob field of an engine dataset: reads the stored
// value of the record under the cursor through the table's binary-data
// definition.
class TMeridDB_BlobData : public TSBlobData {
  KALO_CLASS(TMeridDB_BlobData, TSBlobData)
 public:
  TMeridDB_BlobData(TBlobField* Field, tBinDataDef* Definition)
      : TSBlobData(Field), definition_(Definition) {}
  tBinDataDef* Definition() const { return definition_; }
  TStream* OpenStoredData() override;

 private:
  tBinDataDef* definition_;
};
