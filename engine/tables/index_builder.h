// The index builder: the indexes of a table's permanent part made from its
// records, and the disk space such a build or a load needs.
//
// For each element being indexed the builder collects every record's value
// of the element followed by the record's 3-byte number (the entry the
// element's index compare orders: key, then number). The entries are kept in
// memory while the memory left allows, else in a temporary file; either way
// the array is sorted by the variable arrays' own sort, which merges sorted
// runs through temporary files when the data passes the memory left. The
// sorted entries are then walked once: keys, numbers and the reference array
// are written to the element's area of the associator (assoc_format.h) with
// their check sums, and for a unique key every entry whose key equals the
// one before (NULL values excepted) has its record put into the duplicate
// set: the first record of a value stays.
//
// In checking mode the builder changes nothing: each key's sorted entries
// are compared with the index the associator holds (reference, key and
// number arrays), and the first difference is -10.
//
// Packing statistics (for the choice between a plain permanent part and one
// packed against a prototype record): while walking, runs of equal values
// are weighed by their packed length times their length; the heaviest run's
// value goes into the prototype record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/status.h"
#include "engine/varray/varray.h"
#include "platform/rtl/object.h"

class tBitsWriter;
class tTab;

// "Нет дискового пространства для работы"
inline constexpr tKsStatus kKsNoDiskSpace = -30;

// One element being indexed (or weighed).
struct tIndexItem {
  int16_t Element = 0;    // 1..E
  int32_t Offset = 0;     // of the value in a record, number included
  int32_t KeyLength = 0;  // of the value
  bool Key = false;       // an index is written
  bool Unique = false;
  bool OnDisk = false;     // the entries went to a temporary file
  Owned<tVArray> Values;   // value + 3-byte record number
  int64_t Saving = 0;      // bytes the current prototype saves
  int64_t BestSaving = 0;  // bytes the heaviest run would save
};

// The space a build needs: on the temporary folder's drive and on the
// table's.
struct tSpaceNeed {
  int64_t Temp = 0;
  int64_t Index = 0;
};

class tIndexBuilder : public TObject {
  KALO_CLASS(tIndexBuilder, TObject)
 public:
  // A builder for `table` (open with its associator for writing; it must
  // outlive the builder).
  explicit tIndexBuilder(tTab& table);

  // Chooses the items: `element` alone when above 0, else every key and,
  // with `statistics`, every field of at most 384 bytes (a prototype record
  // is then kept). Each item's entries go to memory or a temporary file
  // sized for `count` records.
  void Prepare(int16_t element, bool statistics, int32_t count);
  // Checking mode (above); set before BuildKeysPartition.
  void SetChecking(bool on) { checking_ = on; }
  // Takes the value of every item from `record` (number and body); a load
  // feeds its records here after IndexesPrepare took the stored ones.
  void WriteItem(const char* record);
  // Reads the permanent part in order and takes every record: 1 on success,
  // -12 when a record does not carry the next number or the part holds
  // another count than its head says, or the record check's status.
  tKsStatus IndexesPrepare();
  // Builds the index of every key item (items in memory first) over the
  // associator's record count, lays out and writes the definitions and
  // marks the table indexed when every key got an index. `dups` (may be
  // nullptr) receives the records that break a unique key. With statistics
  // the items end up ordered by their best saving, greatest first. In
  // checking mode each index is compared instead (-10 when it differs,
  // -12 when the entries are not one per record). The first failure.
  tKsStatus BuildKeysPartition(tBitsWriter* dups);
  // Builds item `item`'s index (or, for a field that is no key, only its
  // statistics); its entries are freed.
  tKsStatus BuildKeyPartition(size_t item, tBitsWriter* dups);

  std::vector<tIndexItem>& Items() { return items_; }
  // The prototype record (statistics only): the heaviest value of every
  // weighed field, the rest zero.
  const std::string& Prototype() const { return prototype_; }

 private:
  void Walk(tIndexItem& item, tBitsWriter* dups);

  tTab& table_;
  bool statistics_ = false;
  bool checking_ = false;
  int32_t count_ = 0;
  std::vector<tIndexItem> items_;
  std::string prototype_;
  std::string scratch_;
};

// An empty array for `count` entries of `itemSize` bytes: in memory when
// the memory left keeps 64 KiB for each of the `arrays` arrays still to be
// made besides the entries, else in a temporary file (`onDisk`).
Owned<tVArray> NewEntryArray(int32_t itemSize, int64_t count, int32_t arrays, bool& onDisk);

// Appends the entry of `record` (number and body) to `values`: the `length`
// bytes at `offset`, then the record's number; `scratch` holds an entry.
void PutEntry(tVArray& values, const char* record, int32_t offset, int32_t length,
              std::string& scratch);

// Builds the indexes of `table`'s permanent part: every key for `element`
// of 0 or less, else that element's. `dups` as for BuildKeysPartition.
tKsStatus BuildTableIndexes(tTab& table, int32_t element, tBitsWriter* dups);

// The space that indexing `count` records of `table` needs: for each key of
// length k, 12 + (n + isqrt(n) + 1)(k + 3) temporary bytes and n k index
// bytes; then n (m + 6) index bytes more, m the longest key.
tSpaceNeed KeySpaceNeed(const tTab& table, int64_t count);
// The space a load or an update of `count` records needs: KeySpaceNeed plus
// 3 n temporary bytes and the smaller of the table's data (its permanent
// part and the records its journal added) and n records; at least 2 MiB of
// temporary space.
tSpaceNeed UpdateSpaceNeed(const tTab& table, int32_t count);
// 0, or -30 (an informational text says what is needed) when the drives
// lack the space of KeySpaceNeed for the permanent part's records; -1 when
// the free space cannot be asked.
tKsStatus CheckKeySpace(tTab& table);
// The same for UpdateSpaceNeed.
tKsStatus CheckUpdateSpace(int32_t count, tTab& table);
