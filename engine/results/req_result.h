// tReqResult: the result set of every search, filter, link, sort, grouping
// or join. Callers hold it as an opaque object, pass it back to the engine
// and free it when done.
//
// Kinds (the kind code, flag bits 0-2):
//   1 a set of record numbers of one table: a bit set in which bit n (mask
//     1 << (n mod 8) of byte n div 8) tells that record n belongs to the
//     set; bit 0 is unused; (total records of the snapshot div 8) + 1 bytes
//   2 rows of several tables: one 4-byte record handle per table, in table
//     order (with flag bit 7 the order of the rows is significant: the
//     result reports itself as kind 5)
//   3 an ordered list of records of one table: one 4-byte record handle
//   4 rows of values, described by the source elements
//
// A record handle is a record number (1-based, 24 bits) of the permanent
// part, or with bit 24 set the 1-based position of a record image in the
// change journal. A 3-byte record number in rows and buffers is tRecFNum
// (low 16 bits, then the high 8 bits: little-endian 24-bit).
//
// Contents lie in a memory block (flag bit 3) or in a temporary file of the
// context's temp folder (flag bit 4), deleted with the result. The result
// keeps the snapshot of its main table's journal that it was made from, so
// that it reads the records of that moment.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/compare_method.h"
#include "engine/base/ks_types.h"
#include "engine/base/status.h"
#include "engine/results/table_photo.h"
#include "engine/tables/table.h"
#include "platform/rtl/object.h"

class tStream;
class tVArray;
class tRReader;

// Kind codes and flags.
inline constexpr int32_t kResKindMask = 0x07;
inline constexpr int32_t kResRecordSet = 1;
inline constexpr int32_t kResRows = 2;
inline constexpr int32_t kResList = 3;
inline constexpr int32_t kResValues = 4;
inline constexpr int32_t kResSortedRows = 5;  // reported only: kind 2 with kResOrdered
inline constexpr int32_t kResInMemory = 0x08;
inline constexpr int32_t kResInFile = 0x10;
inline constexpr int32_t kResStorageMask = kResInMemory | kResInFile;
inline constexpr int32_t kResExchanged = 0x40;
inline constexpr int32_t kResOrdered = 0x80;

inline constexpr uint8_t kNoOrderTable = 255;
inline constexpr int32_t kMaxResultTables = 64;
// Bit 24 of a record handle: a journal image position.
inline constexpr int32_t kJournalHandle = 0x1000000;
inline constexpr int32_t kHandleSize = 4;
// Field types of a row's position (int32) and of a record handle (an
// unsigned 32-bit number, so that permanent records order before journal
// images).
inline constexpr int16_t kResPositionType = 7;
inline constexpr int16_t kResHandleType = 8;
// A source element name is cut to this many characters.
inline constexpr size_t kSrcNameLength = 10;

// One column of a result's source row.
struct tSrcElement {
  tTabHandle Table = nullptr;  // none for a value column
  int16_t Index = 0;
  int32_t Offset = 0;
  int32_t Length = 0;
  int16_t Type = 0;
  int16_t KeyFlags = 0;
  tCmpMethod Compare;
  std::string Name;
};

// The length a source element of `type` takes (`length` for types 0 and 1
// and for codes outside 0..11).
int32_t SrcElementLength(int16_t type, int32_t length);

// What describes one column of a result (column numbers as the reader takes
// them, reader.h).
struct tColDetail {
  int16_t Type = 0;
  int32_t Length = 0;
  int32_t Offset = 0;    // in the table's record, or in the source row
  int16_t Element = -1;  // the table's element, or the value column from 0; -1 none
  tCmpMethod Compare;
};

class tReqResult : public TObject {
  KALO_CLASS(tReqResult, TObject)
 public:
  tReqResult();
  // Closes the reader, releases the snapshot and the contents (a temporary
  // file is deleted); failures are logged.
  ~tReqResult() override;
  tReqResult(const tReqResult&) = delete;
  tReqResult& operator=(const tReqResult&) = delete;

  int32_t Kind() const { return flags_ & kResKindMask; }
  // 0..5 as callers see it.
  int32_t ReportedKind() const;
  int32_t Flags() const { return flags_; }
  // Sets the kind code (the other flags stay).
  void SetKind(int32_t kind) { flags_ = (flags_ & ~kResKindMask) | (kind & kResKindMask); }
  void SetFlags(int32_t flags) { flags_ = flags; }
  int32_t RecCount() const { return recCount_; }
  void SetRecCount(int32_t n) { recCount_ = n; }
  int32_t DataLength() const { return dataLength_; }
  uint8_t OrderTable() const { return orderTable_; }
  void SetOrderTable(uint8_t t) { orderTable_ = t; }

  const tPhotoRef& Photo() const { return photo_; }
  void SetPhoto(tPhotoRef photo) { photo_ = std::move(photo); }
  // The snapshot's total records, 0 without a snapshot.
  int32_t PhotoTotal() const { return photo_ ? photo_->TotalRecords() : 0; }
  // The bytes of a kind-1 bit set for the snapshot.
  int32_t BitSetLength() const { return PhotoTotal() / 8 + 1; }

  tTabHandle MainTable() const { return mainTable_; }
  // The tables; a result with a main table and no table slot counts as having
  // that one table (the slot is made here).
  const std::vector<tTabHandle>& Tables();
  int32_t TableCount() { return static_cast<int32_t>(Tables().size()); }

  const std::vector<tSrcElement>& SrcElements() const { return elements_; }
  // Appends a source element; `length` counts only for types 0 and 1; the
  // name is cut to 10 characters.
  tSrcElement& AddSrcElement(int16_t type, int32_t length, const std::string& name);
  // Appends a table element (type 6 with `oneTable`, else 7) bound to
  // `table`, which becomes the main table when it is the first; returns the
  // new table's index.
  int32_t AddTable(tTabHandle table, bool oneTable, const std::string& name);
  // Puts `table` into slot `index` (and into the main table for slot 0).
  void ReplaceTabHandler(int32_t index, tTabHandle table);
  // The source row length.
  int32_t SrcItemLen() const;
  // The detail of column `num`: field k >= 0 of table t its element k (0
  // the record number); field -1 of a table its 4-byte record handle (an
  // unsigned number); field k > 0 of table -1 value column k; field -2,
  // and field -1 of table -1, the row's 4-byte position. False for a column
  // the result does not have.
  bool ColDetail(tColNum num, tColDetail& out);

  // The same structure as `src`: flags without the storage bits, the order
  // table, the value elements, the tables and the snapshot. No contents.
  void CopyStruct(tReqResult& src);
  // CopyStruct, the count and a copy of the contents. 0 or a status.
  tKsStatus Copy(tReqResult& src);
  // Kind 1: a bit set of the snapshot's size with no bit set; other kinds:
  // empty contents in memory. 0 or a status.
  tKsStatus MakeEmpty();
  // Same kind code, the same tables slot by slot, and elements of equal
  // type, length and compare method.
  bool SameStruct(tReqResult& other);

  // Takes over the contents of `array` (flushed first; the array is left
  // without its data and is freed by the caller). The count becomes data
  // length div item size unless the kind is 1.
  void Assign(tVArray& array);
  // Takes over `stream` (owned from now on) of `length` bytes as the
  // contents, in memory or in a file as `storage` (kResInMemory/kResInFile)
  // says.
  void AssignStream(Owned<tStream> stream, int32_t length, int32_t storage);
  bool HasContents() const { return contents_ != nullptr; }
  tStream* Contents() const { return contents_.get(); }
  // Changes whenever the contents are replaced, released or rewritten, so
  // that what was derived from them (a reader's copy and count index) is
  // made again. Who writes into the contents in place either closes the
  // reader first or tells through ContentsRewritten.
  uint64_t ContentsVersion() const { return contentsVersion_; }
  // The contents were written in place and are now `length` bytes long.
  void ContentsRewritten(int32_t length) {
    dataLength_ = length;
    ++contentsVersion_;
  }

  tRReader* Reader() const { return reader_.get(); }
  void SetReader(Owned<tRReader> reader);
  void CloseReader();

 private:
  void ReleaseContents();

  int32_t recCount_ = 0;
  int32_t flags_ = 0;
  tTabHandle mainTable_ = nullptr;
  int32_t dataLength_ = 0;
  tPhotoRef photo_;
  uint8_t orderTable_ = kNoOrderTable;
  std::vector<tTabHandle> tables_;
  Owned<tRReader> reader_;
  Owned<tStream> contents_;
  uint64_t contentsVersion_ = 0;
  std::vector<tSrcElement> elements_;
};

// A variable array that views the result's contents without copying: item
// size 1 for kind 1, else the source row length. nullptr for a missing
// result or one without contents. The result must outlive the array.
Owned<tVArray> MABToVile(tReqResult* result);

// Kind 1: every item of `array` starts with a tRecFNum, whose bit is set in
// a new bit set of the snapshot's size; the count is the bits set. Other
// kinds: the array's data becomes the contents (Assign). The caller frees
// the array.
void ArrayToResult(tVArray& array, tReqResult& result);

// API forms. 0..5; 0 for a missing result.
int32_t ksResultsType(tReqResult* result);
// The table handles in order; -5 for a missing result.
tKsStatus ksResultsTables(tReqResult* result, std::vector<tTabHandle>& tables);
// No check of the index; -5 for a missing result.
tKsStatus ksReplaceResultsTable(tReqResult* result, int32_t index, tTabHandle table);
