// TInMemoryDataSet: a dataset that keeps its records in memory, described
// by its field definitions. Bookmarks are record ids that stay with their
// record whatever is inserted or deleted around it; blobs live beside the
// record.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/classes/dataset.h"

class TInMemoryDataSet : public TDataSet {
  KALO_CLASS(TInMemoryDataSet, TDataSet)
 public:
  TInMemoryDataSet() : TInMemoryDataSet(nullptr) {}
  explicit TInMemoryDataSet(TComponent* AOwner);
  ~TInMemoryDataSet() override;

  // Drops every record (the dataset stays open).
  void EmptyDataSet();

  bool Locate(const std::string& KeyFields, const std::vector<Variant>& KeyValues,
              uint8_t Options) override;
  Variant Lookup(const std::string& KeyFields, const std::vector<Variant>& KeyValues,
                 const std::string& ResultFields) override;
  void SetRecNo(int Value) override;
  bool BookmarkValid(const TBookmark& Bookmark) override;
  int CompareBookmarks(const TBookmark& A, const TBookmark& B) override;

  bool GetFieldData(const TField* Field, void* Buffer) override;
  // Data fields other than blobs, outside the old-value state.
  bool PeekFieldData(const TField* Field, const char*& Bytes) override;
  void SetFieldData(TField* Field, const void* Buffer) override;
  TStream* CreateBlobStream(TField* Field, TBlobStreamMode Mode) override;

 protected:
  TRecordBuffer AllocRecordBuffer() override;
  void FreeRecordBuffer(TRecordBuffer& Buffer) override;
  TGetResult GetRecord(TRecordBuffer Buffer, TGetMode GetMode, bool DoCheck) override;
  void InternalOpen() override;
  void InternalClose() override;
  bool IsCursorOpen() const override { return open_; }
  // The definitions stay as the user made them.
  void InternalInitFieldDefs() override {}
  void InternalFirst() override { cursor_ = -1; }
  void InternalLast() override { cursor_ = static_cast<int>(rows_.size()); }
  void InternalSetToRecord(TRecordBuffer Buffer) override;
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
  int GetRecordCount() const override;
  int GetRecNo() const override;
  void ClearCalcFields(TRecordBuffer Buffer) override;

 private:
  struct Row {
    uint32_t id;
    std::string data;
    std::vector<std::optional<std::string>> blobs;
  };
  int IndexOfId(uint32_t id) const;
  // Fills Buffer from the row at `index` and computes its calculated
  // fields.
  void FillBuffer(TRecordBuffer Buffer, int index);
  char* FieldPtr(TRecordBuffer Buffer, int defIndex) const;
  std::optional<std::string>* BlobSlot(const TField* Field);
  // A data field's value in the stored row of the active record.
  bool GetOldFieldData(const TField* Field, void* Buffer);
  // The index of the row the search stops at, -1 when none matches.
  int FindRow(const std::string& KeyFields, const std::vector<Variant>& KeyValues, uint8_t Options);

  std::vector<std::unique_ptr<Row>> rows_;
  std::vector<int> offsets_;    // per definition: its null flag, then its value
  std::vector<int> blobIndex_;  // per definition: its blob slot, -1 for others
  int recordSize_ = 0;
  int blobCount_ = 0;
  int cursor_ = -1;
  uint32_t nextId_ = 1;
  bool open_ = false;
  // The blobs of the record being edited or inserted.
  std::vector<std::optional<std::string>> editBlobs_;
  // Scratch buffer of the searches.
  TRecordBuffer searchBuffer_ = nullptr;
};
