/*
 * Keeps a data set's rows in memory and serves them to the TDataSet base through record buffers.
 * Each row has an id that stays with it while its index shifts; bookmarks carry the id, and
 * buffers carry both. Ordinary values are copied between row and buffer as a presence byte
 * followed by native bytes, while blobs stay outside the buffer, with a working copy during
 * editing. Edits reach the stored rows on posting. Searches and filtered counts load rows into a
 * separate buffer, so they do not move the cursor. Closing discards the rows.
 */
#include "platform/classes/memory_dataset.h"

#include <cstring>

#include "platform/classes/memory_stream.h"
#include "platform/rtl/format.h"
#include "platform/rtl/logging.h"
#include "platform/rtl/text_compare.h"

namespace {

// A record buffer: a header, the record's values, the calculated area.
//   0..3  int32 index of the row the buffer holds
//   4..7  uint32 id of that row (the bookmark)
//   8     TBookmarkFlag
constexpr int kHeader = 12;

// Copying through memcpy avoids reading the char buffer through an int pointer, which alignment
// and aliasing rules would not allow in general.
int32_t BufIndex(const char* b) {
  int32_t v;
  std::memcpy(&v, b, 4);
  return v;
}
uint32_t BufId(const char* b) {
  uint32_t v;
  std::memcpy(&v, b + 4, 4);
  return v;
}
void SetBufIndex(char* b, int32_t v) { std::memcpy(b, &v, 4); }
void SetBufId(char* b, uint32_t v) { std::memcpy(b + 4, &v, 4); }

// A stream whose every write lands in a blob's slot.
class TBlobWriteStream : public TMemoryStream {
 public:
  // Opening the stream already makes the blob an empty, non-null value, even if nothing is
  // written. The slot is not owned and must outlive the stream.
  explicit TBlobWriteStream(std::optional<std::string>* slot) : slot_(slot) {
    *slot_ = std::string();
  }
  int32_t Write(const void* Buffer, int32_t Count) override {
    // The base writes first, then the whole stream content is copied to the slot. Overwriting
    // after a seek back is thus covered, and no final flush is needed, at the cost of a full copy
    // per write.
    int32_t n = TMemoryStream::Write(Buffer, Count);
    *slot_ = std::string(Memory(), static_cast<size_t>(Size()));
    return n;
  }

 private:
  std::optional<std::string>* slot_;
};

// A value's native bytes; the common widths without a call of memcpy
// (every field read comes here).
void CopyValue(void* to, const char* from, int size) {
  switch (size) {
    case 2:
      std::memcpy(to, from, 2);
      break;
    case 4:
      std::memcpy(to, from, 4);
      break;
    case 8:
      std::memcpy(to, from, 8);
      break;
    default:
      std::memcpy(to, from, static_cast<size_t>(size));
  }
}

bool TextMatches(const std::string& value, const std::string& key, uint8_t options) {
  // A partial key matches the beginning of the value: "Mos" finds "Moscow". An empty key with this
  // option matches every text. A value shorter than the key goes on to the full comparison.
  if ((options & loPartialKey) != 0 && value.size() >= key.size()) {
    std::string head = value.substr(0, key.size());
    return (options & loCaseInsensitive) != 0 ? SameText(head, key) : head == key;
  }
  return (options & loCaseInsensitive) != 0 ? SameText(value, key) : value == key;
}

}  // namespace

TInMemoryDataSet::TInMemoryDataSet(TComponent* AOwner) : TDataSet(AOwner) {}

TInMemoryDataSet::~TInMemoryDataSet() {
  // Closing belongs in this destructor: by the time the base destructor runs, virtual calls no
  // longer reach the overrides of this class.
  Destroying();
  LogFailureOf("Набор данных не закрыт", [&] { SetActive(false); });
}

void TInMemoryDataSet::InternalOpen() {
  InitFieldDefs();
  if (DefaultFields()) CreateFields();
  BindFields(true);
  offsets_.clear();
  blobIndex_.clear();
  recordSize_ = 0;
  blobCount_ = 0;
  // Lays out the record. With a 4-byte value, a blob and an 8-byte value, the offsets are 0, 5, 5,
  // the blob indexes -1, 0, -1, and the record size is 5 + 9 = 14. A blob takes no record bytes
  // but still gets an offset entry, so both arrays can be indexed by field definition.
  for (int i = 0; i < FieldDefs()->Count(); ++i) {
    TFieldDef* def = FieldDefs()->Items(i);
    offsets_.push_back(recordSize_);
    if (IsBlobFieldType(def->DataType())) {
      blobIndex_.push_back(blobCount_++);
    } else {
      blobIndex_.push_back(-1);
      recordSize_ += 1 + NativeDataSize(def->DataType(), def->Size());
    }
  }
  // A bookmark is the 4-byte row id, not the index, so it stays valid when other rows are inserted
  // or deleted.
  SetBookmarkSize(4);
  cursor_ = -1;
  // The allocation uses recordSize_, so it has to follow the layout loop.
  searchBuffer_ = AllocRecordBuffer();
  open_ = true;
}

void TInMemoryDataSet::InternalClose() {
  open_ = false;
  rows_.clear();
  editBlobs_.clear();
  FreeRecordBuffer(searchBuffer_);
  BindFields(false);
  if (DefaultFields()) DestroyFields();
  SetBookmarkSize(0);
  cursor_ = -1;
}

void TInMemoryDataSet::EmptyDataSet() {
  CheckActive();
  Cancel();
  rows_.clear();
  cursor_ = -1;
  Resync(0);
}

TRecordBuffer TInMemoryDataSet::AllocRecordBuffer() {
  // The trailing parentheses zero the buffer; zero presence bytes mean that its fields start as
  // null.
  return new char[static_cast<size_t>(kHeader + recordSize_ + CalcFieldsSize())]();
}

void TInMemoryDataSet::FreeRecordBuffer(TRecordBuffer& Buffer) {
  delete[] Buffer;
  Buffer = nullptr;
}

int TInMemoryDataSet::IndexOfId(uint32_t id) const {
  for (size_t i = 0; i < rows_.size(); ++i) {
    if (rows_[i]->id == id) return static_cast<int>(i);
  }
  return -1;
}

// The index must be valid; callers check it. Calculated fields come last because their calculation
// may read the stored values just copied.
void TInMemoryDataSet::FillBuffer(TRecordBuffer Buffer, int index) {
  const Row& row = *rows_[static_cast<size_t>(index)];
  SetBufIndex(Buffer, index);
  SetBufId(Buffer, row.id);
  Buffer[8] = bfCurrent;
  std::memcpy(Buffer + kHeader, row.data.data(), static_cast<size_t>(recordSize_));
  GetCalcFields(Buffer);
}

TGetResult TInMemoryDataSet::GetRecord(TRecordBuffer Buffer, TGetMode GetMode, bool DoCheck) {
  int count = static_cast<int>(rows_.size());
  // Each pass moves the cursor one step and tests the filter. With three rows of which the middle
  // one is rejected, gmNext from 0 loads row 1, loops, and returns row 2. Beyond the ends the
  // cursor rests at -1 or count, so a step in the opposite direction lands on the first or last
  // row.
  for (;;) {
    switch (GetMode) {
      case gmCurrent:
        if (cursor_ < 0 || cursor_ >= count) {
          if (DoCheck) DatabaseError(_SRecordNotFound, this);
          return grError;
        }
        break;
      case gmNext:
        if (cursor_ >= count - 1) {
          cursor_ = count;
          return grEOF;
        }
        ++cursor_;
        break;
      case gmPrior:
        if (cursor_ <= 0) {
          cursor_ = -1;
          return grBOF;
        }
        --cursor_;
        break;
    }
    FillBuffer(Buffer, cursor_);
    if (FilterRecord(Buffer)) return grOK;
    // The current row does not change between passes, so looping on a rejected one would never
    // end.
    if (GetMode == gmCurrent) {
      if (DoCheck) DatabaseError(_SRecordNotFound, this);
      return grError;
    }
  }
}

void TInMemoryDataSet::InternalSetToRecord(TRecordBuffer Buffer) {
  int index = BufIndex(Buffer);
  uint32_t id = BufId(Buffer);
  // The stored index is only a shortcut. If the row there has another id, rows have shifted and
  // the id is searched for; if it is gone, the cursor stays where it was.
  if (index < 0 || index >= static_cast<int>(rows_.size()) || rows_[index]->id != id)
    index = IndexOfId(id);
  if (index >= 0) cursor_ = index;
}

void TInMemoryDataSet::InternalInitRecord(TRecordBuffer Buffer) {
  // Clears only the stored values, making them null; the header with its bookmark and the
  // calculated area are left alone. The blobs get a fresh null working copy.
  std::memset(Buffer + kHeader, 0, static_cast<size_t>(recordSize_));
  editBlobs_.assign(static_cast<size_t>(blobCount_), std::nullopt);
}

void TInMemoryDataSet::ClearCalcFields(TRecordBuffer Buffer) {
  std::memset(Buffer + kHeader + recordSize_, 0, static_cast<size_t>(CalcFieldsSize()));
}

void TInMemoryDataSet::InternalGotoBookmark(const TBookmark& Bookmark) {
  if (Bookmark.size() != 4) return;
  uint32_t id;
  std::memcpy(&id, Bookmark.data(), 4);
  int index = IndexOfId(id);
  if (index >= 0) cursor_ = index;
}

void TInMemoryDataSet::GetBookmarkData(TRecordBuffer Buffer, TBookmark& Data) {
  Data.assign(Buffer + 4, 4);
}

void TInMemoryDataSet::SetBookmarkData(TRecordBuffer Buffer, const TBookmark& Data) {
  if (Data.size() == 4) std::memcpy(Buffer + 4, Data.data(), 4);
}

TBookmarkFlag TInMemoryDataSet::GetBookmarkFlag(TRecordBuffer Buffer) {
  return static_cast<TBookmarkFlag>(Buffer[8]);
}

void TInMemoryDataSet::SetBookmarkFlag(TRecordBuffer Buffer, TBookmarkFlag Value) {
  Buffer[8] = static_cast<char>(Value);
}

bool TInMemoryDataSet::BookmarkValid(const TBookmark& Bookmark) {
  if (Bookmark.size() != 4 || !open_) return false;
  uint32_t id;
  std::memcpy(&id, Bookmark.data(), 4);
  return IndexOfId(id) >= 0;
}

int TInMemoryDataSet::CompareBookmarks(const TBookmark& A, const TBookmark& B) {
  if (A.size() != 4 || B.size() != 4) return TDataSet::CompareBookmarks(A, B);
  uint32_t a, b;
  std::memcpy(&a, A.data(), 4);
  std::memcpy(&b, B.data(), 4);
  // Order is by position, not by id, since a row inserted in the middle has a higher id than those
  // after it. A row that no longer exists has index -1 and comes first.
  int ia = IndexOfId(a), ib = IndexOfId(b);
  return ia < ib ? -1 : ia > ib ? 1 : 0;
}

void TInMemoryDataSet::InternalEdit() {
  int index = IndexOfId(BufId(ActiveBuffer()));
  if (index < 0) DatabaseError(_SRecordNotFound, this);
  // Blobs are not in the record buffer, so they need their own copy to edit. Cancelling only has
  // to drop that copy; the stored row was not touched.
  editBlobs_ = rows_[static_cast<size_t>(index)]->blobs;
}

// Nothing is stored at this point: the row and its id are created in InternalPost.
void TInMemoryDataSet::InternalInsert() {}

void TInMemoryDataSet::InternalCancel() { editBlobs_.clear(); }

void TInMemoryDataSet::InternalPost() {
  // The base step runs before any row is changed, so an exception from it leaves the stored data
  // as it was.
  TDataSet::InternalPost();
  TRecordBuffer buffer = ActiveBuffer();
  std::string data(buffer + kHeader, static_cast<size_t>(recordSize_));
  if (State() == dsEdit) {
    int index = IndexOfId(BufId(buffer));
    if (index < 0) DatabaseError(_SRecordNotFound, this);
    rows_[static_cast<size_t>(index)]->data = std::move(data);
    rows_[static_cast<size_t>(index)]->blobs = editBlobs_;
    cursor_ = index;
  } else {
    auto row = std::make_unique<Row>(Row{nextId_, std::move(data), editBlobs_});
    int index;
    switch (GetBookmarkFlag(buffer)) {
      case bfEOF:
        index = static_cast<int>(rows_.size());
        break;
      case bfBOF:
        index = 0;
        break;
      default: {
        // The new row goes before the one whose id the buffer carries. With ids 10, 11, 12, a
        // buffer holding 11 and the next id 13, the result is 10, 13, 11, 12. If that row is gone,
        // the new one is appended.
        index = IndexOfId(BufId(buffer));
        if (index < 0) index = static_cast<int>(rows_.size());
      }
    }
    rows_.insert(rows_.begin() + index, std::move(row));
    // The id is used up only after the insertion has succeeded.
    ++nextId_;
    cursor_ = index;
  }
  editBlobs_.clear();
}

void TInMemoryDataSet::InternalDelete() {
  int index = IndexOfId(BufId(ActiveBuffer()));
  if (index < 0) DatabaseError(_SRecordNotFound, this);
  rows_.erase(rows_.begin() + index);
  // The cursor now points at the row that followed the deleted one, or equals the row count when
  // the last row was deleted.
  cursor_ = index;
}

int TInMemoryDataSet::GetRecordCount() const {
  if (!open_) return 0;
  if (!Filtered() || !OnFilterRecord()) return static_cast<int>(rows_.size());
  // Filling and filtering are non-const, but they work on searchBuffer_ here, so the cursor and
  // the active record stay put.
  auto* self = const_cast<TInMemoryDataSet*>(this);
  int n = 0;
  for (size_t i = 0; i < rows_.size(); ++i) {
    self->FillBuffer(self->searchBuffer_, static_cast<int>(i));
    if (self->FilterRecord(self->searchBuffer_)) ++n;
  }
  return n;
}

int TInMemoryDataSet::GetRecNo() const {
  if (State() == dsInsert) return -1;
  TRecordBuffer b = ActiveBuffer();
  if (IsEmpty() || b == nullptr) return 0;
  // The number is the 1-based place among all rows, including those the filter hides, so it can
  // exceed GetRecordCount.
  return BufIndex(b) + 1;
}

void TInMemoryDataSet::SetRecNo(int Value) {
  CheckBrowseMode();
  if (Value < 1 || Value > static_cast<int>(rows_.size()) || Value == GetRecNo()) return;
  DoBeforeScroll();
  // The cursor must be set before Resync, which reloads the buffers around it.
  cursor_ = Value - 1;
  Resync(rmExact | rmCenter);
  DoAfterScroll();
}

char* TInMemoryDataSet::FieldPtr(TRecordBuffer Buffer, int defIndex) const {
  // Points at the presence byte; the value itself starts one byte later.
  return Buffer + kHeader + offsets_[static_cast<size_t>(defIndex)];
}

std::optional<std::string>* TInMemoryDataSet::BlobSlot(const TField* Field) {
  // The old value of an edited record is the stored row's.
  TRecordBuffer b = State() == dsOldValue ? ActiveBuffer() : GetActiveRecordBuffer();
  int def = Field->FieldNo() - 1;
  if (b == nullptr || def < 0 || def >= static_cast<int>(blobIndex_.size()) ||
      blobIndex_[def] < 0) {
    return nullptr;
  }
  size_t slot = static_cast<size_t>(blobIndex_[def]);
  // Only the record being edited uses the working copy. Other visible records, and the old value
  // of the edited one, come from the stored rows. The pointer returned is valid only while its row
  // or the working copy stays in place.
  if ((State() == dsEdit || State() == dsInsert) && b == ActiveBuffer()) {
    if (editBlobs_.size() != static_cast<size_t>(blobCount_)) editBlobs_.resize(blobCount_);
    return &editBlobs_[slot];
  }
  int index = BufIndex(b);
  if (index < 0 || index >= static_cast<int>(rows_.size()) || rows_[index]->id != BufId(b)) {
    index = IndexOfId(BufId(b));
  }
  return index >= 0 ? &rows_[static_cast<size_t>(index)]->blobs[slot] : nullptr;
}

bool TInMemoryDataSet::GetFieldData(const TField* Field, void* Buffer) {
  if (State() == dsOldValue) return GetOldFieldData(Field, Buffer);
  TRecordBuffer b = GetActiveRecordBuffer();
  if (b == nullptr) return false;
  if (Field->FieldKind() == fkCalculated || Field->FieldKind() == fkLookup) {
    return GetCalcFieldData(b + kHeader + recordSize_, Field, Buffer);
  }
  int def = Field->FieldNo() - 1;
  if (def < 0 || def >= static_cast<int>(offsets_.size())) return false;
  if (blobIndex_[def] >= 0) {
    std::optional<std::string>* slot = BlobSlot(Field);
    // For a blob only presence is reported and Buffer is not filled; the content is read through
    // CreateBlobStream.
    return slot != nullptr && slot->has_value();
  }
  const char* p = FieldPtr(b, def);
  if (p[0] == 0) return false;
  // A null Buffer asks just whether the field has a value.
  if (Buffer != nullptr) CopyValue(Buffer, p + 1, Field->DataSize());
  return true;
}

// False means the value cannot be read in place and GetFieldData must be used. True with Bytes set
// to nullptr means a null value. Otherwise Bytes points into the record buffer and holds only
// until that buffer changes.
bool TInMemoryDataSet::PeekFieldData(const TField* Field, const char*& Bytes) {
  TRecordBuffer b = GetActiveRecordBuffer();
  const int def = Field->FieldNo() - 1;
  if (State() == dsOldValue || b == nullptr || Field->FieldKind() != fkData || def < 0 ||
      def >= static_cast<int>(offsets_.size()) || blobIndex_[def] >= 0) {
    return false;
  }
  const char* p = FieldPtr(b, def);
  Bytes = p[0] == 0 ? nullptr : p + 1;
  return true;
}

bool TInMemoryDataSet::GetOldFieldData(const TField* Field, void* Buffer) {
  TRecordBuffer active = ActiveBuffer();
  int def = Field->FieldNo() - 1;
  if (active == nullptr || GetBookmarkFlag(active) != bfCurrent || def < 0 ||
      def >= static_cast<int>(offsets_.size())) {
    return false;  // a new record, or no stored value
  }
  int index = IndexOfId(BufId(active));
  if (index < 0) return false;
  // Posting is what replaces the stored row, so until then it still holds the values from before
  // the edit.
  const Row& row = *rows_[static_cast<size_t>(index)];
  if (blobIndex_[def] >= 0) return row.blobs[static_cast<size_t>(blobIndex_[def])].has_value();
  const char* p = row.data.data() + offsets_[static_cast<size_t>(def)];
  if (p[0] == 0) return false;
  if (Buffer != nullptr) std::memcpy(Buffer, p + 1, static_cast<size_t>(Field->DataSize()));
  return true;
}

void TInMemoryDataSet::SetFieldData(TField* Field, const void* Buffer) {
  TRecordBuffer b = GetActiveRecordBuffer();
  if (b == nullptr) DatabaseError(_SNotEditing, this);
  if (Field->FieldKind() == fkCalculated || Field->FieldKind() == fkLookup) {
    SetCalcFieldData(b + kHeader + recordSize_, Field, Buffer);
  } else {
    int def = Field->FieldNo() - 1;
    if (def < 0 || def >= static_cast<int>(offsets_.size())) {
      DatabaseError(Format(_SFieldNotFound, Field->FieldName().c_str()), this);
    }
    if (blobIndex_[def] >= 0) {
      // A blob is set to null here whatever Buffer holds; its content is written through a blob
      // stream.
      if (std::optional<std::string>* slot = BlobSlot(Field)) slot->reset();
    } else {
      char* p = FieldPtr(b, def);
      size_t n = static_cast<size_t>(Field->DataSize());
      p[0] = Buffer != nullptr ? 1 : 0;
      if (Buffer != nullptr) {
        std::memcpy(p + 1, Buffer, n);
      } else {
        // The value bytes are zeroed along with the presence byte, so a null field keeps no trace
        // of its former value.
        std::memset(p + 1, 0, n);
      }
    }
  }
  TDataSetState state = State();
  // Values set while fields are being calculated or a filter is evaluated are not announced as
  // field changes.
  if (state != dsCalcFields && state != dsInternalCalc && state != dsFilter) {
    DataEvent(deFieldChange, reinterpret_cast<intptr_t>(Field));
  }
}

TStream* TInMemoryDataSet::CreateBlobStream(TField* Field, TBlobStreamMode Mode) {
  std::optional<std::string>* slot = BlobSlot(Field);
  if (Mode != bmRead) {
    if (slot == nullptr) DatabaseError(_SNotEditing, this);
    return new TBlobWriteStream(slot);
  }
  auto* stream = new TMemoryStream;
  if (slot != nullptr && slot->has_value() && !(*slot)->empty()) {
    stream->WriteBuffer((*slot)->data(), static_cast<int32_t>((*slot)->size()));
    // Writing leaves the position at the end, so it is moved back for the reader. The stream holds
    // a copy, and null and empty blobs both give an empty stream; the caller has to free it.
    stream->SetPosition(0);
  }
  return stream;
}

// Returns the index of the first row that passes the filter and matches all keys, or -1. On
// success searchBuffer_ still holds that row, which Lookup relies on. A different number of names
// and values counts as not found.
int TInMemoryDataSet::FindRow(const std::string& KeyFields, const std::vector<Variant>& KeyValues,
                              uint8_t Options) {
  CheckActive();
  std::vector<TField*> keys;
  for (const std::string& name : SplitFieldNames(KeyFields)) keys.push_back(FieldByName(name));
  if (keys.size() != KeyValues.size()) return -1;
  for (size_t i = 0; i < rows_.size(); ++i) {
    FillBuffer(searchBuffer_, static_cast<int>(i));
    if (!FilterRecord(searchBuffer_)) continue;
    // In this temporary state the fields read from searchBuffer_ instead of the active record. It
    // must be restored on every way out, including an exception from reading a value.
    TTempState saved = SetTempState(dsFilter, searchBuffer_);
    bool match = true;
    try {
      for (size_t k = 0; k < keys.size() && match; ++k) {
        Variant v = keys[k]->Value();
        const Variant& key = KeyValues[k];
        if (v.IsNull() || key.IsClear()) {
          // A null field matches only an empty key, and an empty key only a null field.
          match = v.IsNull() && key.IsClear();
        } else if (v.IsString() || key.IsString()) {
          // One text side is enough to compare both as text, so a numeric 5 matches the key "5".
          // The options have an effect only here.
          match = TextMatches(VarToStr(v), VarToStr(key), Options);
        } else {
          match = v == key;
        }
      }
    } catch (...) {
      RestoreState(saved);
      throw;
    }
    RestoreState(saved);
    if (match) return static_cast<int>(i);
  }
  return -1;
}

bool TInMemoryDataSet::Locate(const std::string& KeyFields, const std::vector<Variant>& KeyValues,
                              uint8_t Options) {
  CheckBrowseMode();
  int index = FindRow(KeyFields, KeyValues, Options);
  // A failed search leaves before the scroll events, with the cursor unmoved.
  if (index < 0) return false;
  DoBeforeScroll();
  cursor_ = index;
  Resync(rmExact | rmCenter);
  DoAfterScroll();
  return true;
}

Variant TInMemoryDataSet::Lookup(const std::string& KeyFields,
                                 const std::vector<Variant>& KeyValues,
                                 const std::string& ResultFields) {
  // The search uses no options, so text must match in full and in case. The cursor does not move.
  int index = FindRow(KeyFields, KeyValues, 0);
  std::vector<std::string> names = SplitFieldNames(ResultFields);
  // Exactly one result field is supported; a list of several gives Null, as does a missing row.
  if (index < 0 || names.size() != 1) return Null();
  TField* result = FieldByName(names[0]);
  // The matching row is still in searchBuffer_ from FindRow, so the result field is read from
  // there.
  TTempState saved = SetTempState(dsFilter, searchBuffer_);
  Variant v;
  try {
    v = result->Value();
  } catch (...) {
    RestoreState(saved);
    throw;
  }
  RestoreState(saved);
  return v;
}
