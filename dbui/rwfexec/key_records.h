// `tKeyRecords`: every record of one engine table, read in one walk and
// held in memory, found by the value of a whole-number unique key. A report
// node read by key once for each record of its chief reads its table this
// way when the chief's records are many against the table's: one walk over
// the table in place of a key search and a record read per chief record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "descriptions/db_const.h"

class TAKsTable;

class tKeyRecords {
 public:
  // Whether a key of `type` and `length` bytes is found by its bytes alone:
  // the whole numbers of up to eight bytes, which the engine compares by
  // value and whose equal values have equal bytes. Texts are not (the
  // engine pads them and may fold their case).
  static bool Suits(DataType type, size_t length);

  // Reads every record of `reader`'s table (its selection becomes all
  // records), the key at `offset` within a record (without the record's
  // number), `length` bytes. False, holding nothing, when the rows the
  // table object reads are not `recordLength` bytes long.
  bool Load(TAKsTable* reader, size_t offset, size_t length, size_t recordLength);
  // The number of the record whose key holds the first `length` bytes of
  // `key` (the smallest number when several do), 0 for none; `record` then
  // points to its bytes, valid until the next Load or Clear.
  int32_t Find(const void* key, const char*& record) const;

  bool Loaded() const { return loaded_; }
  size_t RecordLength() const { return recordLength_; }
  void Clear();

 private:
  uint64_t KeyOf(const char* bytes) const;

  bool loaded_ = false;
  size_t offset_ = 0;
  size_t length_ = 0;
  size_t recordLength_ = 0;
  std::vector<char> rows_;
  std::vector<int32_t> recNos_;
  std::unordered_map<uint64_t, size_t> rowOf_;  // key -> row
};
