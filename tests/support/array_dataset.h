// TArrayDataSet: the smallest storage behind TSDataSet, for the framework's
// dataset tests and benchmark. Records are byte images in a vector (per
// field definition: a null flag, then the native value); a pending change is
// an image of its own under a handle from kHandleBase up, so handles never
// meet record numbers. Bookmarks are 4-byte record ids.
//
// Every data operation that TSDataSet calls appends a line to Log
// ("prepare 0", "commit insert 3" ...); EventRecorder appends the bus events
// of the dataset ("DTTRXIJ13", data events as "12T2D7J15 <kind>").
#pragma once

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/bus/bus.h"
#include "platform/rtl/coding.h"
#include "uiframework/datasets/sdataset.h"

class TArrayDataSet : public TSDataSet {
  KALO_CLASS(TArrayDataSet, TSDataSet)
 public:
  static constexpr int32_t kHandleBase = 0x40000000;

  explicit TArrayDataSet(TComponent* AOwner = nullptr) : TSDataSet(AOwner) {}
  ~TArrayDataSet() override {
    Destroying();
    Close();
  }

  std::vector<std::string> Log;
  // Keys _GetFieldData was asked with, when counting is on.
  bool LogReads = false;
  std::vector<int32_t> Reads;

  // Fills a closed dataset: one row of values (by definition order).
  void AddRow(const std::vector<Variant>& values) { rowsBefore_.push_back(values); }

  int32_t ChangeHandle() const { return FChangeHandle; }

  // Replaces the rows of an open dataset in place and shows the first, as a
  // requery of a table does.
  void ReplaceRows(const std::vector<std::vector<Variant>>& Rows) {
    rows_.clear();
    changes_.clear();
    for (const auto& values : Rows) AddStoredRow(values);
    UpdateCursor(Rows.empty() ? 0 : 1);
  }
  // The record image of a row of values of the open dataset, written
  // through its fields: what ReplaceRowImages takes.
  std::string RowImage(const std::vector<Variant>& values) {
    int32_t handle = kHandleBase + nextHandle_++;
    changes_[handle] = EmptyImage();
    TTempState saved = SetTempState(dsInsert, nullptr);
    int32_t keep = FChangeHandle;
    FChangeHandle = handle;
    try {
      for (size_t i = 0; i < values.size(); ++i) {
        TField* f = Fields()->Fields(static_cast<int>(i));
        if (!values[i].IsNull()) f->SetValue(values[i]);
      }
    } catch (...) {
      FChangeHandle = keep;
      RestoreState(saved);
      changes_.erase(handle);
      throw;
    }
    FChangeHandle = keep;
    RestoreState(saved);
    std::string image = std::move(changes_[handle].bytes);
    changes_.erase(handle);
    return image;
  }
  // Replaces the rows of an open dataset by Count record images and shows
  // the first, as a table's requery copies the records of a key range into
  // its buffers (the rows' storage is reused).
  void ReplaceRowImages(const std::string* Images, size_t Count) {
    changes_.clear();
    rows_.resize(Count);
    for (size_t i = 0; i < Count; ++i) {
      rows_[i].bytes.assign(Images[i]);
      rows_[i].id = nextId_++;
      rows_[i].recNo = 0;
    }
    UpdateCursor(Count == 0 ? 0 : 1);
  }

  // --- Storage ---
  int32_t _PrepareDataChange(int32_t RecNo) override {
    Log.push_back("prepare " + std::to_string(RecNo));
    int32_t handle = kHandleBase + nextHandle_++;
    changes_[handle] = RecNo > 0 ? rows_[RecNo - 1] : EmptyImage();
    changes_[handle].recNo = RecNo;
    return handle;
  }
  void _ClearFields(int32_t RecNo) override {
    // The number is whatever the new buffer held before: not logged.
    (void)RecNo;
    Log.push_back("clear");
    auto it = changes_.find(FChangeHandle);
    if (it != changes_.end()) it->second = EmptyImage();
  }
  void _CancelDataChange(int32_t Handle) override {
    Log.push_back("cancel");
    changes_.erase(Handle);
  }
  void _CommitDataChange(int32_t Handle, int32_t RecNo, TDefloatMode Mode) override {
    Log.push_back(std::string(Mode == dmInsert ? "commit insert " : "commit overwrite ") +
                  std::to_string(RecNo));
    if (FailCommit) DatabaseError("commit refused", this);
    auto it = changes_.find(Handle);
    if (Mode == dmOverwrite) {
      rows_[RecNo - 1] = it->second;
    } else {
      int32_t at = std::clamp(RecNo, 1, static_cast<int32_t>(rows_.size()) + 1);
      it->second.id = nextId_++;
      rows_.insert(rows_.begin() + (at - 1), it->second);
      FCurrentRec = at;
    }
    changes_.erase(it);
  }
  void _DeleteRecord(int32_t RecNo) override {
    Log.push_back("delete " + std::to_string(RecNo));
    rows_.erase(rows_.begin() + (RecNo - 1));
  }
  bool _GetFieldData(int32_t Key, const TField* Field, void* Buffer) override {
    if (LogReads) Reads.push_back(Key);
    const Row* row = nullptr;
    if (Key >= kHandleBase) {
      auto it = changes_.find(Key);
      if (it != changes_.end()) row = &it->second;
    } else if (Key == -1) {
      auto it = changes_.find(FChangeHandle);
      if (it != changes_.end() && it->second.recNo > 0) row = &rows_[it->second.recNo - 1];
    } else if (Key >= 1 && Key <= static_cast<int32_t>(rows_.size())) {
      row = &rows_[Key - 1];
    }
    if (row == nullptr) return false;
    int def = Field->FieldNo() - 1;
    const char* p = row->bytes.data() + offsets_[def];
    if (p[0] == 0) return false;
    if (Buffer != nullptr) std::memcpy(Buffer, p + 1, static_cast<size_t>(Field->DataSize()));
    return true;
  }
  void _SetFieldData(int32_t Handle, TField* Field, const void* Buffer) override {
    Row& row = changes_.at(Handle);
    char* p = row.bytes.data() + offsets_[Field->FieldNo() - 1];
    p[0] = Buffer != nullptr ? 1 : 0;
    if (Buffer != nullptr) std::memcpy(p + 1, Buffer, static_cast<size_t>(Field->DataSize()));
  }
  int32_t _GetBookmarkSize() override { return 4; }
  void _GetBookmark(int32_t RecNo, TBookmark& Data) override {
    Data.assign(4, '\0');
    if (RecNo >= 1 && RecNo <= static_cast<int32_t>(rows_.size())) {
      EncodeFixed32(Data.data(), rows_[RecNo - 1].id);
    }
  }
  int32_t _FindBookmark(const TBookmark& Data) override {
    if (Data.size() != 4) return -1;
    uint32_t id = DecodeFixed32(Data.data());
    for (size_t i = 0; i < rows_.size(); ++i) {
      if (rows_[i].id == id) return static_cast<int32_t>(i + 1);
    }
    return -1;
  }

  bool FailCommit = false;

 protected:
  bool IsCursorOpen() const override { return open_; }
  void InternalInitFieldDefs() override {}
  int GetRecordCount() const override { return static_cast<int>(rows_.size()); }
  void InternalOpen() override {
    TSDataSet::InternalOpen();
    offsets_.clear();
    recordSize_ = 0;
    for (int i = 0; i < FieldDefs()->Count(); ++i) {
      TFieldDef* def = FieldDefs()->Items(i);
      offsets_.push_back(recordSize_);
      recordSize_ += 1 + NativeDataSize(def->DataType(), def->Size());
    }
    open_ = true;
    rows_.clear();
    for (const auto& values : rowsBefore_) AddStoredRow(values);
    rowsBefore_.clear();
  }
  void InternalClose() override {
    open_ = false;
    rows_.clear();
    changes_.clear();
    TSDataSet::InternalClose();
  }

 private:
  struct Row {
    uint32_t id = 0;
    std::string bytes;
    int32_t recNo = 0;  // of a change: the record it edits, 0 for a new one
  };
  Row EmptyImage() const { return Row{0, std::string(static_cast<size_t>(recordSize_), '\0')}; }
  // Stores the values at the end, without events.
  void AddStoredRow(const std::vector<Variant>& values) {
    rows_.push_back(Row{nextId_++, RowImage(values)});
  }

  std::vector<std::vector<Variant>> rowsBefore_;
  std::vector<Row> rows_;
  std::map<int32_t, Row> changes_;
  std::vector<int> offsets_;
  int recordSize_ = 0;
  int32_t nextHandle_ = 0;
  uint32_t nextId_ = 1;
  bool open_ = false;
};

// Appends the ids of the dataset's bus events to the dataset's Log.
class EventRecorder : public TSBaseClass {
  KALO_CLASS(EventRecorder, TSBaseClass)
 public:
  explicit EventRecorder(TArrayDataSet* ds) : ds_(ds) {
    for (std::string_view id : kIds) {
      InstallEventHandler(ds, id, TComEventHandler::Bind<&EventRecorder::hnd_Any>(this));
    }
  }
  void hnd_Any(TComEvent& event) {
    std::string id = EventId(event);
    if (id == kEvDataEvent) {
      static const char* const kKinds[] = {"field",  "record", "dataset", "scroll",    "layout",
                                           "update", "state",  "check",   "prop",      "fieldlist",
                                           "focus",  "parent", "connect", "reconcile", "disabled"};
      id += std::string(" ") + kKinds[static_cast<TEvent_DataSet_DataEvent*>(event.Data)->Event];
    }
    ds_->Log.push_back(id);
  }

 private:
  static constexpr std::string_view kIds[] = {
      kEvAfterCancel, kEvAfterDelete,  kEvAfterEdit,    kEvAfterInsert, kEvAfterPost,
      kEvAfterScroll, kEvBeforeCancel, kEvBeforeDelete, kEvBeforeEdit,  kEvBeforeInsert,
      kEvBeforePost,  kEvBeforeScroll, kEvNewRecord,    kEvDataEvent};
  TArrayDataSet* ds_;
};
