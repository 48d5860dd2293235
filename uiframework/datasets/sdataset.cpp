/*
 * Translates the class library's buffer calls into operations on record numbers and change
 * handles. Navigation moves FCurrentRec, GetRecord stamps that number into a buffer's head, and
 * later reads, edits and deletes take the number from the buffer, not from the cursor.
 * InternalEdit or InternalInitRecord obtains FChangeHandle, SetFieldData writes through it, and
 * InternalPost or InternalCancel ends it. The virtual operations at the end do nothing by default,
 * so a descendant overrides those it supports.
 */
#include "uiframework/datasets/sdataset.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "core/bus/bus.h"
#include "descriptions/schema/schema_intf.h"
#include "platform/rtl/coding.h"
#include "platform/rtl/logging.h"
#include "uiframework/datasets/data_wait.h"
#include "uiframework/datasets/intf_accessors.h"

TSDataSet::TSDataSet(TComponent* AOwner) : TDataSet(AOwner) {}

TSDataSet::~TSDataSet() = default;

// Read for every value of every record: on a little-endian machine the
// stored order is the machine's, one load.
int32_t TSDataSet::BufferRecNo(const char* Buffer) {
  if constexpr (std::endian::native == std::endian::little) {
    int32_t v;
    // Copied bytewise because a char buffer promises no int32 alignment.
    std::memcpy(&v, Buffer + kRecHeadRecNo, 4);
    return v;
  }
  return static_cast<int32_t>(DecodeFixed32(Buffer + kRecHeadRecNo));
}

void TSDataSet::SetBufferRecNo(char* Buffer, int32_t RecNo) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(Buffer + kRecHeadRecNo, &RecNo, 4);
  } else {
    EncodeFixed32(Buffer + kRecHeadRecNo, static_cast<uint32_t>(RecNo));
  }
}

// --- Open, close, navigation ---

void TSDataSet::SetActive(bool Value) {
  // The pending change is cancelled while the dataset is still open, as the base call below closes
  // it. During component loading this is skipped.
  if (Value != Active() && !Value && (ComponentState() & csLoading) == 0) Finalize();
  if (!Value || Active()) {
    TDataSet::SetActive(Value);
    return;
  }
  // Opening reads the selection over the database: the user sees the wait.
  TDataWait wait;
  TDataSet::SetActive(Value);
}

void TSDataSet::InternalOpen() {
  FCurrentRec = 0;
  SetBookmarkSize(_GetBookmarkSize());
  InitFieldDefs();
  if (DefaultFields()) CreateFields();
  BindFields(true);
}

// Undoes InternalOpen in reverse: fields are unbound before the automatically created ones are
// destroyed.
void TSDataSet::InternalClose() {
  FCurrentRec = -1;
  SetBookmarkSize(0);
  BindFields(false);
  if (DefaultFields()) DestroyFields();
}

TRecordBuffer TSDataSet::AllocRecordBuffer() {
  // Zeroed, so that a buffer never filled reads as record 0.
  return new char[static_cast<size_t>(CalcFieldsSize() + kRecHeadSize)]();
}

void TSDataSet::FreeRecordBuffer(TRecordBuffer& Buffer) {
  delete[] Buffer;
  Buffer = nullptr;
}

// Moves the cursor first, then fills the buffer for the new position. With 3 records, gmNext from
// 0 gives record 1, while from 3 it gives grEOF and the cursor stays at 3; gmPrior from 4 gives
// record 3, and from 1 it gives grBOF. A failed move leaves the buffer untouched.
TGetResult TSDataSet::GetRecord(TRecordBuffer Buffer, TGetMode GetMode, bool DoCheck) {
  TGetResult result = grOK;
  int count = RecordCount();
  switch (GetMode) {
    case gmCurrent:
      if (FCurrentRec < 1 || FCurrentRec > count) result = grError;
      break;
    case gmNext:
      if (FCurrentRec >= 0 && FCurrentRec < count) {
        ++FCurrentRec;
      } else {
        result = grEOF;
      }
      break;
    case gmPrior:
      if (FCurrentRec > 1) {
        --FCurrentRec;
      } else {
        result = grBOF;
      }
      break;
  }
  if (result == grOK) {
    // The number must be in the head before GetCalcFields, because calculations read other fields
    // through GetFieldData, which takes its key from this head.
    SetBufferRecNo(Buffer, FCurrentRec);
    Buffer[kRecHeadFlag] = static_cast<char>(bfCurrent);
    GetCalcFields(Buffer);
  } else if (result == grError && DoCheck) {
    DatabaseError(_SGetRecordError, this);
  }
  return result;
}

int TSDataSet::GetRecNo() const {
  if (!Active() || IsEmpty() || ActiveBuffer() == nullptr) return 0;
  return BufferRecNo(ActiveBuffer());
}

void TSDataSet::SetRecNo(int Value) {
  CheckBrowseMode();
  // With 10 records, 10 is accepted and 11 ignored. The browse check comes first because ending a
  // pending change can alter both the current number and the count.
  if (Value == GetRecNo() || Value >= RecordCount() + 1) return;
  DoBeforeScroll();
  UpdateCursor(Value);
  DoAfterScroll();
}

void TSDataSet::UpdateCursor(int32_t Value) {
  FCurrentRec = Value;
  Resync(0);
}

void TSDataSet::Requery() {
  CheckBrowseMode();
  FCurrentRec = 0;
}

void TSDataSet::Finalize() { Cancel(); }

// --- Field data ---

bool TSDataSet::GetActiveRecBuf(TRecordBuffer& Buffer) const {
  Buffer = nullptr;
  switch (State()) {
    case dsBrowse:
    case dsBlockRead:
      if (!IsEmpty()) Buffer = ActiveBuffer();
      return Buffer != nullptr;
    case dsEdit:
    case dsInsert:
      Buffer = ActiveBuffer();
      return true;
    case dsCalcFields:
    case dsInternalCalc:
      Buffer = GetActiveRecordBuffer();
      return true;
    case dsOldValue:
      // The old value belongs to no buffer, so nil goes with true; GetFieldData then uses key -1,
      // and calculated fields report no value.
      return true;
    default:
      return false;
  }
}

static bool IsCalculated(const TField* Field) {
  return Field->FieldKind() == fkCalculated || Field->FieldKind() == fkLookup;
}

bool TSDataSet::GetFieldData(const TField* Field, void* Buffer) {
  TRecordBuffer rec;
  if (State() == dsBrowse) {
    // GetActiveRecBuf's answer while browsing, for every value read.
    rec = IsEmpty() ? nullptr : ActiveBuffer();
    if (rec == nullptr) return false;
  } else if (!GetActiveRecBuf(rec)) {
    return false;
  }
  if (IsCalculated(Field)) {
    return rec != nullptr && GetCalcFieldData(rec + kRecHeadSize, Field, Buffer);
  }
  int32_t key;
  TDataSetState state = State();
  // Only the buffer under edit reads from the pending change; calculation states fall through to
  // the record number in their own buffer.
  if ((state == dsEdit || state == dsInsert || state == dsSetKey) && rec == FEditBuffer) {
    key = FChangeHandle;
  } else if (state == dsOldValue) {
    key = -1;
  } else {
    key = BufferRecNo(rec);
  }
  return _GetFieldData(key, Field, Buffer);
}

void TSDataSet::SetFieldData(TField* Field, const void* Buffer) {
  if (IsCalculated(Field)) {
    TRecordBuffer rec;
    if (GetActiveRecBuf(rec) && rec != nullptr) {
      SetCalcFieldData(rec + kRecHeadSize, Field, Buffer);
    }
  } else {
    _SetFieldData(FChangeHandle, Field, Buffer);
  }
  // Sent after the value is stored, so that listeners reading the field get the new one.
  DataEvent(deFieldChange, reinterpret_cast<intptr_t>(Field));
}

void TSDataSet::ClearCalcFields(TRecordBuffer Buffer) {
  std::memset(Buffer + kRecHeadSize, 0, static_cast<size_t>(CalcFieldsSize()));
}

// --- Changes ---

void TSDataSet::DoBeforeInsert() {
  TDataSet::DoBeforeInsert();
  // Remembered now, while the active buffer still shows the record before which the new one goes;
  // InternalInsert uses it. An empty window gives 0.
  FInsertPosition = ActiveBuffer() != nullptr ? BufferRecNo(ActiveBuffer()) : 0;
}

void TSDataSet::InternalInitRecord(TRecordBuffer) {
  TDataSetState state = State();
  // A new change, with record number 0, is opened only when none of these states is active; within
  // them the existing handle is kept rather than replaced.
  if (state != dsEdit && state != dsInsert && state != dsSetKey) {
    FChangeHandle = _PrepareDataChange(0);
  }
  _ClearFields(BufferRecNo(ActiveBuffer()));
}

void TSDataSet::InternalInsert() {
  FEditBuffer = ActiveBuffer();
  // A buffer with another flag, such as one appended at the end, keeps the number it has.
  if (GetBookmarkFlag(FEditBuffer) == bfInserted) SetBufferRecNo(FEditBuffer, FInsertPosition);
}

void TSDataSet::InternalEdit() {
  FEditBuffer = ActiveBuffer();
  FChangeHandle = _PrepareDataChange(BufferRecNo(FEditBuffer));
}

void TSDataSet::InternalPost() {
  TDataSet::InternalPost();
  if (State() == dsEdit) {
    _CommitDataChange(FChangeHandle, FCurrentRec, dmOverwrite);
  } else if (State() == dsInsert) {
    _CommitDataChange(FChangeHandle, FCurrentRec, dmInsert);
    // Must follow the commit, which may have moved the cursor to the stored record: if that became
    // 8, the buffer now holds 8 and reads as an ordinary record.
    SetBufferRecNo(ActiveBuffer(), FCurrentRec);
    ActiveBuffer()[kRecHeadFlag] = static_cast<char>(bfCurrent);
  }
}

void TSDataSet::InternalCancel() { _CancelDataChange(FChangeHandle); }

void TSDataSet::InternalDelete() {
  _DeleteRecord(BufferRecNo(ActiveBuffer()));
  // Deleting record 5 of 5 puts the cursor on 4, deleting 2 of 5 leaves it on 2, and deleting the
  // sole record gives 0.
  FCurrentRec = std::min(FCurrentRec, static_cast<int32_t>(RecordCount()));
}

// --- Bookmarks ---

void TSDataSet::GetBookmarkData(TRecordBuffer Buffer, TBookmark& Data) {
  // Without bookmarks Data is left as the caller passed it.
  if (BookmarkSize() > 0) _GetBookmark(BufferRecNo(Buffer), Data);
}

void TSDataSet::SetBookmarkData(TRecordBuffer Buffer, const TBookmark& Data) {
  _SetBookmark(BufferRecNo(Buffer), Data);
}

TBookmarkFlag TSDataSet::GetBookmarkFlag(TRecordBuffer Buffer) {
  return static_cast<TBookmarkFlag>(Buffer[kRecHeadFlag]);
}

void TSDataSet::SetBookmarkFlag(TRecordBuffer Buffer, TBookmarkFlag Value) {
  Buffer[kRecHeadFlag] = static_cast<char>(Value);
}

void TSDataSet::InternalGotoBookmark(const TBookmark& Bookmark) {
  int32_t n = _FindBookmark(Bookmark);
  // An unknown bookmark leaves the cursor where it was.
  if (n >= 0) FCurrentRec = n;
}

bool TSDataSet::BookmarkValid(const TBookmark& Bookmark) { return _FindBookmark(Bookmark) >= 0; }

// --- Empty defaults ---

int32_t TSDataSet::_PrepareDataChange(int32_t) { return -1; }
void TSDataSet::_DeleteRecord(int32_t) {}
void TSDataSet::_CancelDataChange(int32_t) {}
void TSDataSet::_CommitDataChange(int32_t, int32_t, TDefloatMode) {}
void TSDataSet::_GetBookmark(int32_t, TBookmark&) {}
int32_t TSDataSet::_FindBookmark(const TBookmark&) { return -1; }
int32_t TSDataSet::_GetBookmarkSize() { return 0; }
void TSDataSet::_SetBookmark(int32_t, const TBookmark&) {}
void TSDataSet::_ClearFields(int32_t) {}
bool TSDataSet::_GetFieldData(int32_t, const TField*, void*) { return false; }
void TSDataSet::_SetFieldData(int32_t, TField*, const void*) {}

// --- Free routines ---

bool TryExtractFieldSpecFromField(TField* Field, ComPtr<IFieldSpec>& FieldSpec) {
  // Emptied before the event, so a handler that raises cannot leave the caller with an earlier
  // spec.
  FieldSpec.Reset();
  TEvent_DataSet_ExtractFieldSpecFromField data{Field, nullptr};
  SendEvent(Field->DataSet(), kEvExtractFieldSpecFromField, &data);
  FieldSpec = data.FieldSpec;
  return static_cast<bool>(FieldSpec);
}

void UpdateRowState(TDataSet* DataSet, TDataSetState State) {
  if (State != dsEdit && State != dsInsert) return;
  // Values are held by field position and read before the refresh, which would otherwise replace
  // unsaved input.
  std::vector<Variant> values;
  values.reserve(static_cast<size_t>(DataSet->FieldCount()));
  for (int i = 0; i < DataSet->FieldCount(); ++i) {
    values.push_back(DataSet->Fields()->Fields(i)->Value());
  }
  SafeRefresh(DataSet);
  if (State == dsEdit) {
    DataSet->Edit();
  } else {
    DataSet->Insert();
  }
  // Both bounds are checked because the refresh may change the number of fields; only positions
  // present before and after are written back.
  for (int i = 0; i < DataSet->FieldCount() && i < static_cast<int>(values.size()); ++i) {
    TField* field = DataSet->Fields()->Fields(i);
    if (!field->ReadOnly()) field->SetValue(values[i]);
  }
}
