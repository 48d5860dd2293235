// Streams over a table's change journal: tMdfFilter keeps the journal
// entries (record number, image position; 6 bytes each) of the records of a
// record set, and tRecDiffDS turns journal entries into rows of chosen
// elements read from their record images.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/bitset/data_streams.h"
#include "engine/tables/table.h"

class tAsyncRefRead;
class tRecUnPacker;
class tVArray;

class tMdfFilter : public tADS {
  KALO_CLASS(tMdfFilter, tADS)
 public:
  // The entries of `entries` (not owned; must outlive the stream) whose
  // record's bit is set in the `bitBytes` bytes at `bits` (bit n: mask
  // 1 << (n mod 8) of byte n div 8). Without `keep` each record passes once:
  // its bit is cleared in `bits` as it passes and `toFind` counts down.
  tMdfFilter(tVArray& entries, uint8_t* bits, int32_t bitBytes, bool keep, int32_t toFind);

  void StartScan() override;
  const void* GetNext() override;
  int32_t ToFind() const { return toFind_; }

 private:
  tVArray& entries_;
  uint8_t* bits_;
  int32_t bitBytes_;
  bool keep_;
  int32_t toFind_;
};

// Element number of tRecDiffDS's list that stands for the record handle (4
// bytes: the image position with bit 24 set).
inline constexpr int32_t kDiffHandleElement = -1;

class tRecDiffDS : public tADS {
  KALO_CLASS(tRecDiffDS, tADS)
 public:
  // Rows of `elements` (elements of `table`: a group's value is the span of
  // its fields, a substring's the span of its characters; or
  // kDiffHandleElement) of the records that the journal entries of `source`
  // (owned) name. Entries of deletions have no record and are passed over.
  tRecDiffDS(tTab& table, Owned<tADS> source, std::vector<int32_t> elements);
  ~tRecDiffDS() override;

  bool LabelSeek(const void* label) override { return source_->LabelSeek(label); }
  void StartScan() override;
  const void* GetNext() override;
  int32_t RowLength() const { return rowLength_; }

 private:
  // Reads the next batch of rows; false when the source is used up.
  bool ReadBatch();

  tTab& table_;
  Owned<tADS> source_;
  std::vector<int32_t> elements_;
  std::vector<int32_t> offsets_;  // per element: its offset in the record, -1 the handle
  std::vector<int32_t> lengths_;
  int32_t rowLength_ = 0;
  Owned<tAsyncRefRead> reader_;
  Owned<tRecUnPacker> packer_;
  std::string record_;
  std::vector<char> rows_;
  std::vector<int32_t> batch_;  // image positions of the batch
  int32_t rowCount_ = 0;
  int32_t rowIndex_ = 0;
  const void* pending_ = nullptr;  // the source's entry that the last batch could not take
};
