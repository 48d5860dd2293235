// What the batch operations on records share: the batch mark of a table,
// the unique-key values of a batch and their duplicates, the user break of
// a method, and the problem table that takes dropped records.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/results/result_sync.h"
#include "engine/results/table_photo.h"
#include "engine/tables/table.h"
#include "engine/varray/varray.h"

// Marks the table as running a batch for the guard's life; Ok() is false
// (and nothing is marked) when another batch runs already.
class tBatchMark {
 public:
  explicit tBatchMark(tTab& t) : t_(t), ok_(!t.InBatch()) {
    if (ok_) t_.SetBatch(true);
  }
  ~tBatchMark() {
    if (ok_) t_.SetBatch(false);
  }
  tBatchMark(const tBatchMark&) = delete;
  tBatchMark& operator=(const tBatchMark&) = delete;
  bool Ok() const { return ok_; }

 private:
  tTab& t_;
  bool ok_;
};

// The values of a batch's records for each unique key of the table (index
// mode 2; surrogate values are the engine's own and never repeat).
class tBatchUniques {
 public:
  // For about `count` records (0: not known).
  tBatchUniques(tTab& t, int32_t count);
  bool Empty() const { return keys_.empty(); }
  // Takes the record's values (the record numbered and canonical).
  void Take(const char* record);
  // The batch's records that are duplicates, ascending: per key, a record
  // whose value the one before it in key order holds, or a live record of
  // `photo` for which `outside` is true. The stored values are read once
  // per key and merged with the batch's, both in key order. A NULL value (of
  // a field with flag A) is never a duplicate. With `keys`, only the keys
  // whose entry (in key order) is true are checked.
  std::vector<int32_t> Duplicates(const tPhotoRef& photo,
                                  const std::function<bool(int32_t)>& outside,
                                  const std::vector<bool>* keys = nullptr);
  // The number of keys and the value of key `k` in `record`.
  size_t KeyCount() const { return keys_.size(); }
  std::string_view Value(size_t k, const char* record) const {
    return {record + keys_[k].Offset, static_cast<size_t>(keys_[k].Length)};
  }

 private:
  struct tKey {
    int16_t Element = 0;
    int32_t Offset = 0;
    int32_t Length = 0;
    std::string Null;  // the NULL value, when the key can hold it
    Owned<tVArray> Values;
  };
  tTab& t_;
  std::vector<tKey> keys_;
  std::string scratch_;
};

// record := the version `handle` of a record of `t` (tRReader::ReadVersion:
// a journal image position with bit 24 set, else a permanent record's
// number).
tKsStatus ReadVersion(tTab& t, int32_t handle, std::string& record);

// ReadVersion for a batch that visits many records: journal images are
// read ahead in blocks of 64 KiB, so records visited in journal order cost
// one read per block. Images never change once written, so a block stays
// good while the batch appends behind it.
class tVersionReader {
 public:
  explicit tVersionReader(tTab& t) : t_(t) {}
  tKsStatus Read(int32_t handle, std::string& record);

 private:
  tTab& t_;
  std::string block_;
  int32_t first_ = 0;  // the number of the block's first image
  int32_t count_ = 0;  // images in the block
};

// -1 with the error record telling of a user break in table `t`.
tKsStatus BatchUserBreak(const tTab& t);

// Adds `records` (whole records; their numbers are given anew) to the
// problem table of `t`, made afresh; when that fails, its files are
// deleted. The status.
tKsStatus WriteProblemRecords(tTab& t, const std::vector<std::string>& records);

// numbers := the record numbers whose bits `map` sets, ascending.
tKsStatus MarkedNumbers(VILE& map, std::vector<int32_t>& numbers);
// Deletes the records `numbers` of the permanent part through the journal
// and, with kBatchToProblemTable in `flags`, gives copies to the problem
// table: the stored version of each record, or its entry in `copies` (may
// be nullptr) when it has one. The number deleted or a status.
int32_t DropLoaded(tTab& t, const std::vector<int32_t>& numbers, int32_t flags,
                   const std::map<int32_t, std::string>* copies = nullptr);
