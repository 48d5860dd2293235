// Datasets, data sources and data links.
//
// `TDataSet` keeps a window of record buffers over a cursor that its
// descendant keeps in its storage: the descendant fills a buffer with
// GetRecord (current, next or prior record), positions its cursor
// (InternalFirst, InternalLast, InternalSetToRecord, InternalGotoBookmark),
// and stores changes (InternalPost, InternalDelete, InternalCancel, ...).
// The base runs navigation, the states (browse, edit, insert ...),
// bookmarks, calculated and lookup fields, and tells its data sources, which
// tell their data links.
//
// The window holds BufferCount buffers (the largest BufferCount of the
// links, at least 1) plus one spare. ActiveRecord is the current record's
// place in the window; the links of a grid see the window's other records.
//
// Every notification is raised on the bus, on the object named, with the
// class library's own behaviour as the default handler: the dataset's
// before/after events (data: TEvent_DataSet_Notify, default: the event
// property), its data events, field binding, browse-mode check and the
// disabling and enabling of its controls; a data source's change of dataset
// and of data; a data link's change of source and read-only state and its
// browse-mode check; a field data link's record change. Sends go through
// entries kept current by EventListChange, so they cost one call while
// nobody listens.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/classes/fields.h"

class TDataSource;
class TDataLink;

enum TDataSetState : uint8_t {
  dsInactive,
  dsBrowse,
  dsEdit,
  dsInsert,
  dsSetKey,
  dsCalcFields,
  dsFilter,
  dsNewValue,
  dsOldValue,
  dsCurValue,
  dsBlockRead,
  dsInternalCalc,
  dsOpening,
};

enum TDataEvent : uint8_t {
  deFieldChange,
  deRecordChange,
  deDataSetChange,
  deDataSetScroll,
  deLayoutChange,
  deUpdateRecord,
  deUpdateState,
  deCheckBrowseMode,
  dePropertyChange,
  deFieldListChange,
  deFocusControl,
  deParentScroll,
  deConnectChange,
  deReconcileError,
  deDisabledStateChange,
};

enum TGetMode : uint8_t { gmCurrent, gmNext, gmPrior };
enum TGetResult : uint8_t { grOK, grBOF, grEOF, grError };
enum TBookmarkFlag : uint8_t { bfCurrent, bfBOF, bfEOF, bfInserted };
// Resync options.
enum : uint8_t { rmExact = 1, rmCenter = 2 };
// Locate options.
enum : uint8_t { loCaseInsensitive = 1, loPartialKey = 2 };
enum TDataAction : uint8_t { daFail, daAbort, daRetry };

using TRecordBuffer = char*;
// A bookmark's bytes; empty is no bookmark.
using TBookmark = std::string;

using TDataSetNotifyEvent = Delegate<void(TDataSet* DataSet)>;
using TDataSetErrorEvent =
    Delegate<void(TDataSet* DataSet, EDatabaseError& E, TDataAction& Action)>;
using TFilterRecordEvent = Delegate<void(TDataSet* DataSet, bool& Accept)>;
using TDataChangeEvent = Delegate<void(TObject* Sender, TField* Field)>;

inline constexpr char _SDataSetClosed[] = "Невозможно выполнить операцию на закрытом наборе данных";
inline constexpr char _SDataSetEmpty[] = "Невозможно выполнить операцию на пустом наборе данных";
inline constexpr char _SDataSetReadOnly[] =
    "Невозможно изменить набор данных, открытый только для чтения";
inline constexpr char _SRecordNotFound[] = "Запись не найдена";
inline constexpr char _SBookmarkNotFound[] = "Закладка не найдена";
inline constexpr char _SCircularDataLink[] = "Циклические связи данных недопустимы";
inline constexpr char _SDataSourceChange[] = "Источник данных не может быть изменён";

// The dataset's notifications (data: TEvent_DataSet_Notify; default: the
// event property of that name).
inline constexpr std::string_view kEvAfterCancel = "389Q3H2IX";
inline constexpr std::string_view kEvAfterClose = "C6LX7Y155";
inline constexpr std::string_view kEvAfterDelete = "CJDBE4JEX";
inline constexpr std::string_view kEvAfterEdit = "4C32Y0SC9";
inline constexpr std::string_view kEvAfterInsert = "CW4PKB1OP";
inline constexpr std::string_view kEvAfterOpen = "74WDSJ22H";
inline constexpr std::string_view kEvAfterPost = "6IB5XT53S";
inline constexpr std::string_view kEvAfterRefresh = "D8W3QHJYH";
inline constexpr std::string_view kEvAfterScroll = "DLNHWO289";
inline constexpr std::string_view kEvBeforeCancel = "DYEW2UKI1";
inline constexpr std::string_view kEvBeforeClose = "EB6A912RT";
inline constexpr std::string_view kEvBeforeDelete = "ENXOF7L1L";
inline constexpr std::string_view kEvBeforeEdit = "HJOTQXWVC";
inline constexpr std::string_view kEvBeforeInsert = "DTTRXIJ13";
inline constexpr std::string_view kEvBeforeOpen = "EKMGRMMPL";
inline constexpr std::string_view kEvBeforePost = "DU2TRKJT4";
inline constexpr std::string_view kEvBeforeRefresh = "F0P2LE3BD";
inline constexpr std::string_view kEvBeforeScroll = "FDGGRKLL5";
inline constexpr std::string_view kEvCalcFields = "FQ7UXR3UX";
inline constexpr std::string_view kEvNewRecord = "E7V0KUIXJ";
// A data event (data: TEvent_DataSet_DataEvent; default: the dataset's
// processing, which tells the data sources).
inline constexpr std::string_view kEvDataEvent = "12T2D7J15";
// Field binding (data: TEvent_DataSet_BindFields; default: the binding).
inline constexpr std::string_view kEvBindFields = "DHFUMHV6X";
// The browse-mode check (no data; default: post or cancel pending changes).
inline constexpr std::string_view kEvCheckBrowseMode = "4DHGX32EI";
// Controls disabled (first DisableControls) and enabled again (last
// EnableControls); data: TEvent_DataSet_Notify; no default.
inline constexpr std::string_view kEvControlsDisabled = "51V20PF0T";
inline constexpr std::string_view kEvControlsEnabled = "8INU71JSQ";
// On a data link: another data source (data: TEvent_DataLink_SetDataSource;
// default: leave the old source, join the new), a new read-only state (no
// data, no default), the dataset's browse-mode check (no data, no default).
inline constexpr std::string_view kEvLinkSetDataSource = "H54SDHY7U";
inline constexpr std::string_view kEvLinkReadOnlyChange = "JKODEQQJC";
inline constexpr std::string_view kEvLinkCheckBrowseMode = "G59Y1PBQI";
// On a data source: another dataset (data: TEvent_DataSource_SetDataSet;
// default: the change), its data changed (data: TEvent_DataSource_DataChange;
// default: OnDataChange).
inline constexpr std::string_view kEvSourceSetDataSet = "HDJW9DSHM";
inline constexpr std::string_view kEvSourceDataChange = "2A2JY10EF";
// On a field data link: a change of its field or of the whole record (no
// data; default: the link's OnDataChange).
inline constexpr std::string_view kEvFieldLinkDataChange = "1VEAFQRN2";

// The names of a ";"-separated field list, blanks around them dropped.
std::vector<std::string> SplitFieldNames(const std::string& Names);

struct TEvent_DataSet_Notify {
  TDataSet* DataSet;
};
struct TEvent_DataSet_DataEvent {
  TDataEvent Event;
  intptr_t Info;
};
struct TEvent_DataSet_BindFields {
  bool Binding;
  TDataSet* DataSet;
};
struct TEvent_DataLink_SetDataSource {
  TDataSource* DataSource;
};
struct TEvent_DataSource_SetDataSet {
  TDataSet* DataSet;
};
struct TEvent_DataSource_DataChange {
  TField* Field;
};

class TDataSet : public TComponent {
  KALO_CLASS(TDataSet, TComponent)
 public:
  explicit TDataSet(TComponent* AOwner = nullptr);
  // Closes (a failure is logged), lets the data sources go and frees the
  // fields it owns.
  ~TDataSet() override;

  // --- State ---
  bool Active() const { return state_ != dsInactive && state_ != dsOpening; }
  // While the dataset is read from a stream the value waits for Loaded.
  virtual void SetActive(bool Value);
  void Loaded() override;
  void Open() { SetActive(true); }
  void Close() { SetActive(false); }
  TDataSetState State() const { return state_; }
  bool Bof() const { return bof_; }
  bool Eof() const { return eof_; }
  bool Modified() const { return modified_; }
  // Marks the pending change as modified (or not) without changing a field.
  void SetModified(bool Value) { modified_ = Value; }
  bool IsEmpty() const { return Active() && recordCount_ == 0 && state_ != dsInsert; }
  // Whether the storage accepts changes.
  virtual bool CanModify() const { return true; }
  virtual int RecordCount() const { return GetRecordCount(); }
  // The current record's number (from 1), 0 when unknown; setting moves.
  int RecNo() const { return GetRecNo(); }
  // Moves to the record of that number (nothing here: the storage knows).
  virtual void SetRecNo(int /*Value*/) {}

  // Raise EDatabaseError when the dataset is closed (open).
  void CheckActive() const;
  void CheckInactive() const;

  // --- Navigation ---
  void First();
  void Last();
  void Next() { MoveBy(1); }
  void Prior() { MoveBy(-1); }
  // Moves Distance records; the count moved.
  int MoveBy(int Distance);
  virtual bool Locate(const std::string& KeyFields, const std::vector<Variant>& KeyValues,
                      uint8_t Options);
  // The ResultFields' value (one field: the value; several: not supported
  // here, Null) at the record whose KeyFields equal KeyValues, without
  // moving; Null when none.
  virtual Variant Lookup(const std::string& KeyFields, const std::vector<Variant>& KeyValues,
                         const std::string& ResultFields);
  // Re-reads the records around the current one.
  void Refresh();
  void Resync(uint8_t Mode);

  // --- Changes ---
  void Edit();
  void Insert();
  void Append();
  void Post();
  void Cancel();
  void Delete();
  // Insert (Append), the values into the fields in their order (an Empty
  // value leaves its field alone), Post.
  void InsertRecord(const std::vector<Variant>& Values);
  void AppendRecord(const std::vector<Variant>& Values);
  // The values into the fields in their order (an Empty value leaves its
  // field alone); the dataset must edit or insert.
  void SetFields(const std::vector<Variant>& Values);
  // The value of the named field, and setting it.
  Variant FieldValues(const std::string& FieldName) const {
    return FieldByName(FieldName)->Value();
  }
  void SetFieldValues(const std::string& FieldName, const Variant& Value) {
    FieldByName(FieldName)->SetValue(Value);
  }
  // Field's value as the dataset sees it in State (dsOldValue: as stored
  // before the pending change; Null for a record being inserted).
  Variant GetStateFieldValue(TDataSetState State, const TField* Field);
  // Posts or cancels pending changes (through kEvCheckBrowseMode).
  void CheckBrowseMode();
  // Asks the data links to write their controls' values into the fields.
  void UpdateRecord();
  void ClearFields();

  // --- Bookmarks ---
  TBookmark GetBookmark();
  void GotoBookmark(const TBookmark& Bookmark);
  virtual bool BookmarkValid(const TBookmark& Bookmark);
  // <0, 0, >0 by the records' order; an empty bookmark sorts first.
  virtual int CompareBookmarks(const TBookmark& A, const TBookmark& B);
  int BookmarkSize() const { return bookmarkSize_; }

  // --- Fields ---
  TFieldDefs* FieldDefs() { return &fieldDefs_; }
  TFields* Fields() { return &fields_; }
  int FieldCount() const { return fields_.Count(); }
  TField* FindField(const std::string& Name) const { return fields_.FindField(Name); }
  TField* FieldByName(const std::string& Name) const { return fields_.FieldByName(Name); }
  // Whether the fields were made from the definitions at open (none was
  // made before).
  bool DefaultFields() const { return defaultFields_; }
  // The field class for a data type; descendants choose their own.
  virtual TField* CreateFieldOfType(TFieldType DataType, TComponent* AOwner);
  // The byte count of the calculated and lookup fields' area.
  int CalcFieldsSize() const { return calcFieldsSize_; }

  // --- Controls ---
  void DisableControls();
  void EnableControls();
  bool ControlsDisabled() const { return disableCount_ != 0; }
  // Raises kEvDataEvent; its default tells the data sources.
  void DataEvent(TDataEvent Event, intptr_t Info) {
    // A scroll, a change of the whole set and the browse-mode check are
    // only told to the data sources: with no source and no listener there
    // is nothing to do (every move of the cursor comes here).
    if (entries_[kEntryDataEvent] == nullptr && dataSources_.empty() &&
        (Event == deDataSetScroll || Event == deDataSetChange || Event == deCheckBrowseMode)) {
      return;
    }
    SendDataEvent(Event, Info);
  }

  // --- Filters ---
  bool Filtered() const { return filtered_; }
  virtual void SetFiltered(bool Value);
  TFilterRecordEvent OnFilterRecord() const { return onFilterRecord_; }
  void SetOnFilterRecord(TFilterRecordEvent Value);

  // --- Window of buffers ---
  TRecordBuffer ActiveBuffer() const {
    return buffers_.empty() ? nullptr : buffers_[activeRecord_];
  }
  int ActiveRecord() const { return activeRecord_; }
  int BufferCount() const { return bufferCount_; }
  // The records in the window.
  int WindowRecordCount() const { return recordCount_; }
  // The data source of a master this dataset follows (none here).
  virtual TDataSource* GetDataSource() const { return nullptr; }

  // --- Field data (called by the fields) ---
  // The native buffer of Field's value in the current record; false when
  // none. A nil Buffer only asks.
  virtual bool GetFieldData(const TField* Field, void* Buffer) = 0;
  // Where the dataset keeps Field's native value in the current record,
  // for readers that would otherwise copy it for every record: true with
  // Bytes at the value (nil: no value), valid until the record or the
  // state changes; false when the value can only be copied (GetFieldData).
  virtual bool PeekFieldData(const TField* Field, const char*& Bytes);
  virtual void SetFieldData(TField* Field, const void* Buffer) = 0;
  // A stream over a blob field's value; the caller frees it.
  virtual TStream* CreateBlobStream(TField* Field, TBlobStreamMode Mode);

  // --- Events ---
#define KALO_DATASET_EVENT(Name)                                 \
  TDataSetNotifyEvent Name() const { return events_[ev##Name]; } \
  void Set##Name(TDataSetNotifyEvent Value) { events_[ev##Name] = Value; }
  KALO_DATASET_EVENT(AfterCancel)
  KALO_DATASET_EVENT(AfterClose)
  KALO_DATASET_EVENT(AfterDelete)
  KALO_DATASET_EVENT(AfterEdit)
  KALO_DATASET_EVENT(AfterInsert)
  KALO_DATASET_EVENT(AfterOpen)
  KALO_DATASET_EVENT(AfterPost)
  KALO_DATASET_EVENT(AfterRefresh)
  KALO_DATASET_EVENT(AfterScroll)
  KALO_DATASET_EVENT(BeforeCancel)
  KALO_DATASET_EVENT(BeforeClose)
  KALO_DATASET_EVENT(BeforeDelete)
  KALO_DATASET_EVENT(BeforeEdit)
  KALO_DATASET_EVENT(BeforeInsert)
  KALO_DATASET_EVENT(BeforeOpen)
  KALO_DATASET_EVENT(BeforePost)
  KALO_DATASET_EVENT(BeforeRefresh)
  KALO_DATASET_EVENT(BeforeScroll)
  KALO_DATASET_EVENT(OnCalcFields)
  KALO_DATASET_EVENT(OnNewRecord)
#undef KALO_DATASET_EVENT
  // Called when InternalPost (InternalEdit, InternalDelete) fails with an
  // EDatabaseError: daFail raises it, daAbort aborts silently, daRetry
  // tries again.
  TDataSetErrorEvent OnPostError() const { return onPostError_; }
  void SetOnPostError(TDataSetErrorEvent Value) { onPostError_ = Value; }
  TDataSetErrorEvent OnEditError() const { return onEditError_; }
  void SetOnEditError(TDataSetErrorEvent Value) { onEditError_ = Value; }
  TDataSetErrorEvent OnDeleteError() const { return onDeleteError_; }
  void SetOnDeleteError(TDataSetErrorEvent Value) { onDeleteError_ = Value; }

  void EventListChange(const std::string& id, TEventInfo* entry) override;

  // --- Notification methods (each raises its bus event) ---
  virtual void DoAfterCancel();
  virtual void DoAfterClose();
  virtual void DoAfterDelete();
  virtual void DoAfterEdit();
  virtual void DoAfterInsert();
  // Also raises DoAfterScroll when the dataset is not empty.
  virtual void DoAfterOpen();
  virtual void DoAfterPost();
  virtual void DoAfterRefresh();
  virtual void DoAfterScroll();
  virtual void DoBeforeCancel();
  virtual void DoBeforeClose();
  virtual void DoBeforeDelete();
  virtual void DoBeforeEdit();
  virtual void DoBeforeInsert();
  virtual void DoBeforeOpen();
  virtual void DoBeforePost();
  virtual void DoBeforeRefresh();
  virtual void DoBeforeScroll();
  virtual void DoOnCalcFields();
  virtual void DoOnNewRecord();

 protected:
  // --- What descendants implement for their storage ---
  virtual TRecordBuffer AllocRecordBuffer() = 0;
  virtual void FreeRecordBuffer(TRecordBuffer& Buffer) = 0;
  virtual TGetResult GetRecord(TRecordBuffer Buffer, TGetMode GetMode, bool DoCheck) = 0;
  virtual void InternalOpen() = 0;
  virtual void InternalClose() = 0;
  virtual bool IsCursorOpen() const = 0;
  virtual void InternalInitFieldDefs() = 0;
  virtual void InternalFirst() = 0;
  virtual void InternalLast() = 0;
  virtual void InternalSetToRecord(TRecordBuffer Buffer) = 0;
  virtual void InternalInitRecord(TRecordBuffer Buffer) = 0;
  virtual void InternalGotoBookmark(const TBookmark& Bookmark) = 0;
  virtual void GetBookmarkData(TRecordBuffer Buffer, TBookmark& Data) = 0;
  virtual void SetBookmarkData(TRecordBuffer Buffer, const TBookmark& Data) = 0;
  virtual TBookmarkFlag GetBookmarkFlag(TRecordBuffer Buffer) = 0;
  virtual void SetBookmarkFlag(TRecordBuffer Buffer, TBookmarkFlag Value) = 0;
  virtual void InternalDelete() = 0;
  // Checks the required fields; descendants store the record after it.
  virtual void InternalPost();
  virtual void InternalEdit() {}
  virtual void InternalInsert() {}
  virtual void InternalCancel() {}
  virtual void InternalRefresh() {}
  virtual int GetRecordCount() const { return -1; }
  virtual int GetRecNo() const { return -1; }
  virtual void ClearCalcFields(TRecordBuffer) {}
  // Sets the state and tells the links (deUpdateState).
  void SetState(TDataSetState Value);
  void SetBookmarkSize(int Value) { bookmarkSize_ = Value; }

  // Binds (or unbinds) the fields to the definitions through
  // kEvBindFields: field numbers, the calculated area's offsets and size.
  void BindFields(bool Binding);
  // A field for every definition (owned by the dataset).
  void CreateFields();
  // Frees the fields the dataset owns.
  void DestroyFields();
  void InitFieldDefs();

  // Fills the calculated and lookup fields of Buffer (state dsCalcFields),
  // raising DoOnCalcFields; nothing without such fields (every record read
  // comes here).
  void GetCalcFields(TRecordBuffer Buffer) {
    if (hasCalcFields_) CalculateFields(Buffer);
  }
  // The buffer that the fields read in the current state: the active buffer
  // (none in an empty browse), the buffer being calculated or filtered.
  TRecordBuffer GetActiveRecordBuffer() const {
    if (state_ == dsBrowse) return recordCount_ == 0 ? nullptr : ActiveBuffer();
    return StateRecordBuffer();
  }
  // OnFilterRecord's answer for Buffer (true when there is no filter).
  bool FilterRecord(TRecordBuffer Buffer) {
    return !filtered_ || !onFilterRecord_ || AskFilter(Buffer);
  }
  // Sets a state for reading another buffer; RestoreState returns to the
  // state and buffer it gave.
  struct TTempState {
    TDataSetState State;
    TRecordBuffer Buffer;
  };
  TTempState SetTempState(TDataSetState Value, TRecordBuffer Buffer);
  void RestoreState(const TTempState& Saved);

  // Reads and writes a calculated field in the calculated area that starts
  // at Area.
  bool GetCalcFieldData(const char* Area, const TField* Field, void* Buffer) const;
  void SetCalcFieldData(char* Area, const TField* Field, const void* Buffer);

  void UpdateCursorPos();
  void CursorPosChanged() { currentRecord_ = -1; }

 private:
  friend class TDataSource;
  friend class TDataLink;
  enum EventIndex {
    evAfterCancel,
    evAfterClose,
    evAfterDelete,
    evAfterEdit,
    evAfterInsert,
    evAfterOpen,
    evAfterPost,
    evAfterRefresh,
    evAfterScroll,
    evBeforeCancel,
    evBeforeClose,
    evBeforeDelete,
    evBeforeEdit,
    evBeforeInsert,
    evBeforeOpen,
    evBeforePost,
    evBeforeRefresh,
    evBeforeScroll,
    evOnCalcFields,
    evOnNewRecord,
    kEventCount
  };
  // The cached entries: the notifications, then the other ids of the
  // dataset.
  enum {
    kEntryDataEvent = kEventCount,
    kEntryBindFields,
    kEntryCheckBrowseMode,
    kEntryDisabled,
    kEntryEnabled,
    kEntryCount
  };
  void Notify(int Index);
  void CalculateFields(TRecordBuffer Buffer);
  TRecordBuffer StateRecordBuffer() const;
  bool AskFilter(TRecordBuffer Buffer);
  void SendNotify(int EntryIndex, const TDataSetNotifyEvent& handler);
  void SendDataEvent(TDataEvent Event, intptr_t Info);
  static void DefaultDataEvent(void* self, TComEvent& event);
  static void DefaultBindFields(void* self, TComEvent& event);
  static void DefaultCheckBrowseMode(void* self, TComEvent& event);
  void ProcessDataEvent(TDataEvent Event, intptr_t Info);
  void DoBindFields(bool Binding);

  void OpenCursor();
  void CloseCursor();
  void SetBufferCount(int Value);
  // The largest BufferCount of the links, at least 1.
  int WantedBufferCount() const;
  // Follows the links' BufferCount while the dataset is open.
  void UpdateBufferCount();
  void FreeBuffers();
  void ClearBuffers();
  void ActivateBuffers();
  bool GetNextRecord();
  bool GetPriorRecord();
  int GetNextRecords();
  int GetPriorRecords();
  void MoveBuffer(int CurIndex, int NewIndex);
  void SetCurrentRecord(int Index);
  void InitRecord(TRecordBuffer Buffer);
  void BeginInsertAppend();
  void EndInsertAppend();
  void CheckCanModify();
  void CheckOperation(void (TDataSet::*Operation)(), const TDataSetErrorEvent& ErrorEvent);
  void UpdateCalcFields();
  void CalculateLookupFields();
  void AddDataSource(TDataSource* Source);
  void RemoveDataSource(TDataSource* Source);

  TFieldDefs fieldDefs_{this};
  TFields fields_{this};
  std::vector<TDataSource*> dataSources_;
  std::vector<TRecordBuffer> buffers_;  // bufferCount_ + 1 once open
  TRecordBuffer calcBuffer_ = nullptr;  // the buffer being calculated or filtered
  TDataSetState state_ = dsInactive;
  TDataSetState disableState_ = dsInactive;
  TDataEvent enableEvent_ = deDataSetChange;
  int bufferCount_ = 0;
  int recordCount_ = 0;
  int activeRecord_ = 0;
  int currentRecord_ = -1;
  int bookmarkSize_ = 0;
  int calcFieldsSize_ = 0;
  int disableCount_ = 0;
  bool bof_ = true, eof_ = true;
  bool modified_ = false;
  bool defaultFields_ = false;
  bool filtered_ = false;
  bool hasCalcFields_ = false;
  bool streamedActive_ = false;
  TDataSetNotifyEvent events_[kEventCount];
  TEventInfo* entries_[kEntryCount] = {};
  TDataSetErrorEvent onPostError_, onEditError_, onDeleteError_;
  TFilterRecordEvent onFilterRecord_;
};

class TDataSource : public TComponent {
  KALO_CLASS(TDataSource, TComponent)
 public:
  explicit TDataSource(TComponent* AOwner = nullptr);
  // Leaves its dataset and lets its links go, without bus events.
  ~TDataSource() override;

  TDataSet* DataSet() const { return dataSet_; }
  // Raises EDatabaseError for a dataset whose master chain leads back here;
  // then kEvSourceSetDataSet.
  void SetDataSet(TDataSet* Value);
  // A disabled source shows its links an inactive dataset.
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool Value);
  // Whether controls put the dataset into edit when the user types.
  bool AutoEdit() const { return autoEdit_; }
  void SetAutoEdit(bool Value) { autoEdit_ = Value; }
  TDataSetState State() const { return state_; }
  // Puts the dataset into edit when AutoEdit allows and it browses.
  void Edit();
  bool IsLinkedTo(TDataSet* DataSet) const;
  int DataLinkCount() const { return static_cast<int>(dataLinks_.size()); }
  TDataLink* DataLinks(int Index) const { return dataLinks_[Index]; }

  TNotifyEvent OnStateChange() const { return onStateChange_; }
  void SetOnStateChange(TNotifyEvent Value) { onStateChange_ = Value; }
  TDataChangeEvent OnDataChange() const { return onDataChange_; }
  void SetOnDataChange(TDataChangeEvent Value) { onDataChange_ = Value; }
  TNotifyEvent OnUpdateData() const { return onUpdateData_; }
  void SetOnUpdateData(TNotifyEvent Value) { onUpdateData_ = Value; }

  void EventListChange(const std::string& id, TEventInfo* entry) override;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  friend class TDataSet;
  friend class TDataLink;
  void DataEvent(TDataEvent Event, intptr_t Info);
  void NotifyState();
  void NotifyLinks(TDataEvent Event, intptr_t Info);
  void AddDataLink(TDataLink* Link);
  void RemoveDataLink(TDataLink* Link);
  static void DefaultSetDataSet(void* self, TComEvent& event);
  static void DefaultDataChange(void* self, TComEvent& event);

  TDataSet* dataSet_ = nullptr;
  std::vector<TDataLink*> dataLinks_;
  TDataSetState state_ = dsInactive;
  bool enabled_ = true;
  bool autoEdit_ = true;
  TNotifyEvent onStateChange_, onUpdateData_;
  TDataChangeEvent onDataChange_;
  TEventInfo* dataChangeEntry_ = nullptr;
};

// What a control (or any follower) sees of a dataset through a data source:
// the overridable reactions below are called as the dataset moves and
// changes.
class TDataLink : public TPersistent {
  KALO_CLASS(TDataLink, TPersistent)
 public:
  TDataLink() = default;
  // Leaves its data source, without bus events.
  ~TDataLink() override;

  TDataSource* DataSource() const { return dataSource_; }
  // Raises EDatabaseError when the source is fixed; then
  // kEvLinkSetDataSource.
  void SetDataSource(TDataSource* Value);
  bool DataSourceFixed() const { return dataSourceFixed_; }
  void SetDataSourceFixed(bool Value) { dataSourceFixed_ = Value; }
  TDataSet* DataSet() const { return dataSource_ != nullptr ? dataSource_->DataSet() : nullptr; }
  bool Active() const { return active_; }
  bool Editing() const { return editing_; }
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool Value);
  // The records of the window this link shows.
  int BufferCount() const { return bufferCount_; }
  void SetBufferCount(int Value);
  // The current record's place among the link's records; setting moves the
  // dataset's active record within the window (for drawing).
  int ActiveRecord() const;
  void SetActiveRecord(int Value);
  int RecordCount() const;
  // Puts the dataset into edit (when the source allows); whether it edits.
  bool Edit();
  // Asks the link to write its control's value (UpdateData) once.
  void UpdateRecord();

 protected:
  virtual void ActiveChanged() {}
  // Raises kEvLinkCheckBrowseMode.
  virtual void CheckBrowseMode();
  virtual void DataSetChanged() { RecordChanged(nullptr); }
  virtual void DataSetScrolled(int /*Distance*/) { DataSetChanged(); }
  virtual void EditingChanged() {}
  virtual void FocusControl(TField** /*Field*/) {}
  virtual void LayoutChanged() { DataSetChanged(); }
  virtual void RecordChanged(TField* /*Field*/) {}
  virtual void UpdateData() {}

 private:
  friend class TDataSource;
  friend class TDataSet;
  void DataEvent(TDataEvent Event, intptr_t Info);
  void UpdateState();
  void SetActive(bool Value);
  void SetEditing(bool Value);
  static void DefaultSetDataSource(void* self, TComEvent& event);

  TDataSource* dataSource_ = nullptr;
  int firstRecord_ = 0;
  int bufferCount_ = 1;
  bool active_ = false;
  bool editing_ = false;
  bool readOnly_ = false;
  bool updating_ = false;
  bool dataSourceFixed_ = false;
};

// Sender: the link; the answer: whether its control took the focus.
using TFocusControlEvent = Delegate<bool(TObject* Sender)>;

// The link of a control that shows one field.
class TFieldDataLink : public TDataLink {
  KALO_CLASS(TFieldDataLink, TDataLink)
 public:
  TFieldDataLink() = default;

  TField* Field() const { return field_; }
  const std::string& FieldName() const { return fieldName_; }
  void SetFieldName(const std::string& Value);
  TComponent* Control() const { return control_; }
  void SetControl(TComponent* Value) { control_ = Value; }
  // Set by the control when the user changed its text; cleared after the
  // value went into the field or the record changed.
  bool IsModified() const { return modified_; }
  void Modified() { modified_ = true; }
  // Drops the control's change and shows the field's value again.
  void Reset();
  bool CanModify() const;
  bool Editing() const { return fieldEditing_; }

  TNotifyEvent OnDataChange() const { return onDataChange_; }
  void SetOnDataChange(TNotifyEvent Value) { onDataChange_ = Value; }
  TNotifyEvent OnEditingChange() const { return onEditingChange_; }
  void SetOnEditingChange(TNotifyEvent Value) { onEditingChange_ = Value; }
  TNotifyEvent OnUpdateData() const { return onUpdateData_; }
  void SetOnUpdateData(TNotifyEvent Value) { onUpdateData_ = Value; }
  TNotifyEvent OnActiveChange() const { return onActiveChange_; }
  void SetOnActiveChange(TNotifyEvent Value) { onActiveChange_ = Value; }
  // Asked when the link's field is to be focused; answers whether the
  // control took the focus (then no later link of the field is asked).
  TFocusControlEvent OnFocusControl() const { return onFocusControl_; }
  void SetOnFocusControl(TFocusControlEvent Value) { onFocusControl_ = Value; }

  void EventListChange(const std::string& id, TEventInfo* entry) override;

 protected:
  void ActiveChanged() override;
  void EditingChanged() override;
  void FocusControl(TField** Field) override;
  void LayoutChanged() override;
  // Raises kEvFieldLinkDataChange for its own field or the whole record.
  void RecordChanged(TField* Field) override;
  void UpdateData() override;

 private:
  void UpdateField();
  void SetField(TField* Value);
  void SetFieldEditing(bool Value);

  TField* field_ = nullptr;
  std::string fieldName_;
  TComponent* control_ = nullptr;
  bool modified_ = false;
  bool fieldEditing_ = false;
  TNotifyEvent onDataChange_, onEditingChange_, onUpdateData_, onActiveChange_;
  TFocusControlEvent onFocusControl_;
  TEventInfo* dataChangeEntry_ = nullptr;
};
