// TSDataSet, the base of every dataset of the framework: it turns the class
// library's record-buffer model into a small protocol of its own, through
// which a descendant stores and reads data without knowing about buffers.
//
// The cursor is a record number: 0 before the first record, 1 .. RecordCount
// on a record, RecordCount + 1 after the last, -1 while closed. Each record
// buffer starts with a 5-byte head (layout below), followed by the
// calculated fields' area.
//
// A pending edit or insert is one data change: `_PrepareDataChange` gives
// its handle, `_SetFieldData` writes into it, `_CommitDataChange` stores it
// (over the edited record or as a new one at the cursor) and
// `_CancelDataChange` drops it. `_GetFieldData` takes one integer key: the
// change handle for the buffer being edited, -1 for the old value, or else
// the record number of the buffer read; a descendant keeps its handles
// apart from record numbers. TSDataSet holds no data: every new operation
// has an empty default, and the descendant overrides the class library's
// GetRecordCount, InternalInitFieldDefs and IsCursorOpen.
#pragma once

#include <cstdint>
#include <string_view>

#include "descriptions/schema/schema_intf.h"
#include "platform/classes/dataset.h"
#include "uiframework/datasets/merid_db_intf.h"

// Record buffer head.
//   offset 0, 4 bytes: int32 record number (the cursor when it was filled)
//   offset 4, 1 byte:  bookmark flag (TBookmarkFlag)
//   offset 5 ...:      the calculated fields' area (CalcFieldsSize bytes)
inline constexpr int kRecHeadRecNo = 0;
inline constexpr int kRecHeadFlag = 4;
inline constexpr int kRecHeadSize = 5;

enum TDefloatMode : uint8_t { dmInsert, dmOverwrite };
// The kind of a committed data change, as the data triggers receive it.
enum TMeridDB_DataChange_Operation : uint8_t { DC_INSERT, DC_MODIFY, DC_DELETE };

// A field's spec asked of whoever knows it (on the field's dataset; data:
// TEvent_DataSet_ExtractFieldSpecFromField; no default).
inline constexpr std::string_view kEvExtractFieldSpecFromField = "I4HJGNDFT";
struct TEvent_DataSet_ExtractFieldSpecFromField {
  TField* Field = nullptr;
  ComPtr<IFieldSpec> FieldSpec;
};

inline constexpr char _SGetRecordError[] = "Ошибка в GetRecord()";

class TSDataSet : public TDataSet, public TUncountedInterface {
  KALO_CLASS(TSDataSet, TDataSet)
 public:
  explicit TSDataSet(TComponent* AOwner = nullptr);
  // Descendants close themselves in their own destructors (the storage
  // operations are theirs).
  ~TSDataSet() override;

  HRESULT QueryInterface(const TGUID& iid, void** out) override {
    return QueryInterfaceOf<>(this, iid, out);
  }

  // Closing finalizes first: a pending change is cancelled with its events.
  // Opening is a long operation of the data layer (data_wait.h).
  void SetActive(bool Value) override;
  // Checks browse mode; nothing for the current record or a number at or
  // beyond RecordCount + 1; otherwise before-scroll, UpdateCursor(Value),
  // after-scroll.
  void SetRecNo(int Value) override;
  // Cursor := Value, then the window is read again around it.
  void UpdateCursor(int32_t Value);

  bool GetFieldData(const TField* Field, void* Buffer) override;
  void SetFieldData(TField* Field, const void* Buffer) override;
  bool BookmarkValid(const TBookmark& Bookmark) override;
  void DoBeforeInsert() override;

  // The cursor (see the top of the file).
  int32_t CurrentRec() const { return FCurrentRec; }
  // The record number a buffer holds.
  static int32_t BufferRecNo(const char* Buffer);

  // --- The new data operations (slot order) ---
  // Called before closing; by default cancels a pending change.
  virtual void Finalize();
  // The handle of a new change of the record (0: a new record); -1 here.
  virtual int32_t _PrepareDataChange(int32_t RecNo);
  virtual void _DeleteRecord(int32_t RecNo);
  virtual void _CancelDataChange(int32_t Handle);
  // Stores the change; a descendant moves the cursor to the stored record.
  virtual void _CommitDataChange(int32_t Handle, int32_t RecNo, TDefloatMode Mode);
  virtual void _GetBookmark(int32_t RecNo, TBookmark& Data);
  // The record number of a bookmark, -1 when not found.
  virtual int32_t _FindBookmark(const TBookmark& Data);
  // 0: the dataset has no bookmarks.
  virtual int32_t _GetBookmarkSize();
  virtual void _SetBookmark(int32_t RecNo, const TBookmark& Data);
  virtual void _ClearFields(int32_t RecNo);
  // Key: a change handle, -1 for the old value, or a record number. Buffer
  // may be nil (only asks); true when a value is present.
  virtual bool _GetFieldData(int32_t Key, const TField* Field, void* Buffer);
  virtual void _SetFieldData(int32_t Handle, TField* Field, const void* Buffer);
  // Checks browse mode and puts the cursor before the first record;
  // descendants re-execute their request and read the window again.
  virtual void Requery();

 protected:
  TRecordBuffer AllocRecordBuffer() override;
  void FreeRecordBuffer(TRecordBuffer& Buffer) override;
  TGetResult GetRecord(TRecordBuffer Buffer, TGetMode GetMode, bool DoCheck) override;
  void InternalOpen() override;
  void InternalClose() override;
  void InternalFirst() override { FCurrentRec = 0; }
  void InternalLast() override { FCurrentRec = RecordCount() + 1; }
  void InternalSetToRecord(TRecordBuffer Buffer) override { FCurrentRec = BufferRecNo(Buffer); }
  void InternalInitRecord(TRecordBuffer Buffer) override;
  void InternalGotoBookmark(const TBookmark& Bookmark) override;
  void GetBookmarkData(TRecordBuffer Buffer, TBookmark& Data) override;
  void SetBookmarkData(TRecordBuffer Buffer, const TBookmark& Data) override;
  TBookmarkFlag GetBookmarkFlag(TRecordBuffer Buffer) override;
  void SetBookmarkFlag(TRecordBuffer Buffer, TBookmarkFlag Value) override;
  void InternalDelete() override;
  void InternalPost() override;
  void InternalEdit() override;
  void InternalInsert() override;
  void InternalCancel() override;
  int GetRecNo() const override;
  void ClearCalcFields(TRecordBuffer Buffer) override;

  static void SetBufferRecNo(char* Buffer, int32_t RecNo);

  int32_t FCurrentRec = -1;
  int32_t FInsertPosition = 0;
  int32_t FChangeHandle = -1;
  TRecordBuffer FEditBuffer = nullptr;

 private:
  // The buffer that fields read in the current state; false when the state
  // gives none (Buffer may be nil with true: the old value).
  bool GetActiveRecBuf(TRecordBuffer& Buffer) const;
};

// Asks the field's dataset for the field's spec (kEvExtractFieldSpecFromField);
// true when a handler gave one.
bool TryExtractFieldSpecFromField(TField* Field, ComPtr<IFieldSpec>& FieldSpec);

// For State edit or insert: keeps every field's value, refreshes the dataset
// (SafeRefresh, raising without IDataSetSafeRefresh), puts it into that
// state again and writes the values back into the fields that are not
// read-only. Any other state: nothing.
void UpdateRowState(TDataSet* DataSet, TDataSetState State);
