// tRReader: reads a result set row by row into buffer rows of chosen
// columns. Field values are not kept in results: the reader fetches each
// row's records from the table files as of the result's snapshot, batch by
// batch, with the references of a batch sorted by file position so that a
// batch costs a few large reads (journal images first, then the permanent
// part through its record directory).
//
// Column numbers (tColNum, ks_types.h): table index in the high 16 bits, field number in
// the low 16 bits, both signed:
//   field -2                 the 1-based position of the row (int32)
//   field -1, table -1       kind 1: the record handle; else the whole
//                            source row
//   field -1, table t        the record handle of table t in the row
//   field 0,  table t        the record number (tRecFNum or int32, as the
//                            reader was made)
//   field k > 0, table t     field k of table t
//   field k > 0, table -1    value column k (1-based) of the source row
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/base/ks_types.h"
#include "engine/base/status.h"
#include "engine/bitset/bit_count_index.h"
#include "engine/bitset/data_streams.h"
#include "engine/ks.h"
#include "engine/results/req_result.h"
#include "platform/rtl/object.h"

class tAsyncRefRead;
class tRecUnPacker;
class tVArray;

inline constexpr int16_t ColTable(tColNum c) { return static_cast<int16_t>(c >> 16); }
inline constexpr int16_t ColField(tColNum c) { return static_cast<int16_t>(c & 0xFFFF); }

inline constexpr int16_t kPosField = -2;
inline constexpr int16_t kAddrField = -1;
inline constexpr int16_t kRecNumField = 0;

enum class tColClass : uint8_t { kPosition, kAddress, kRecNum, kField, kValue };

// One output column.
struct tResCol {
  tColNum Num = 0;
  tColClass Class = tColClass::kValue;
  int16_t Table = -1;    // table index, -1 for the source row's own columns
  int16_t Element = -1;  // the element index (field number or value column), -1 none
  int16_t Type = 0;
  int32_t Length = 0;
  int32_t Offset = 0;     // in the output row
  int32_t SrcOffset = 0;  // in the source row, or in the table's record
  // 0: the value comes from the source row; 1: the table's record is read.
  int16_t Level = 0;
};

class tRReader : public TObject {
  KALO_CLASS(tRReader, TObject)
 public:
  // `longRecNum`: record numbers as int32 (the API's form), else as tRecFNum.
  tRReader(tReqResult& result, bool longRecNum);
  ~tRReader() override;
  tRReader(const tRReader&) = delete;
  tRReader& operator=(const tRReader&) = delete;

  // Creates the columns of `cols` (high + 1 of them); with high -1 every
  // value column of the source row, then each table's record number and
  // fields. -5 for a column the result does not have.
  tKsStatus AddColNums(const tColNum* cols, int32_t high);
  // Output offsets, the row length and one batch reader per table whose
  // records are read.
  void OpenCols();

  // Reads up to `rows` rows from the current one into `buf` (rows x
  // RowLength() bytes); returns the rows read.
  int32_t ReadResults(char* buf, int32_t rows);
  // Copies up to `rows` whole source rows (kind 1: 3-byte record numbers)
  // from the current row; returns the rows copied.
  int32_t LReadResults(char* buf, int32_t rows);
  // origin 0 from the start, 1 from the current row, 2 back from the end;
  // returns the row index (0..record count). A negative offset from the
  // start raises EError.
  int32_t Seek(int32_t offset, int16_t origin);
  // Positions on the row equal to `item` (kind 1: a tRecFNum) and returns
  // its row index; found tells whether there is one (else the position is
  // where it would be: kind 1; or the end).
  int32_t LSeek(const void* item, bool& found);

  int32_t RowLength() const { return rowLength_; }
  int32_t RowIndex() const { return rowIndex_; }

  // record := the whole record (its 3-byte number and every field) of the
  // version that `handle` locates: a permanent-part record number
  // (1..records of the part) or a journal image position with bit 24 set
  // (1..images of the table's journal state); -44 for any other handle.
  // Throws EKSCException for files that do not hold it.
  static tKsStatus ReadVersion(tTab& table, int32_t handle, char* record);
  const std::vector<tResCol>& Columns() const { return cols_; }
  void Describe(std::vector<tColDesc>& out);

 private:
  class tPartReader;

  tKsStatus AddColumn(tColNum num);
  // Kind 1: the record number of the next set bit of `bits` (Bits(), taken
  // once per call of the caller) from bitPos_, 0 at the end.
  int32_t NextBit(const uint8_t* bits);
  // Kind 1: places the reader after the `target`-th set bit (at the end when
  // the set has fewer).
  void SeekSetBit(int32_t target);
  tVArray& RowArray();
  // Rows of several tables whose order is free: sorted once by the handles
  // of the table with the most data, so that its records are fetched in
  // file order; left as they are when none of its fields is read.
  void OrderRows();
  // Kind 1: the bit set's bytes, with their count index made once per
  // contents.
  const uint8_t* Bits();

  tReqResult& result_;
  bool longRecNum_;
  std::vector<tResCol> cols_;
  int32_t rowLength_ = 0;
  int32_t rowIndex_ = 0;
  int32_t bitPos_ = 1;
  Owned<tVArray> rows_;
  std::vector<uint8_t> bitsCopy_;  // kind 1 contents held in a file
  tBitCountIndex countIndex_;
  // The contents version that bitsCopy_ and countIndex_ describe.
  uint64_t bitsVersion_ = 0;
  bool bitsKnown_ = false;
  std::vector<std::unique_ptr<tPartReader>> parts_;
  std::vector<int32_t> handleAt_;  // per table: its handle's offset in the source row, -1 none  //
                                   // per table, nullptr: nothing to read
};

// A cursor over the rows of a reader, read a buffer full at a time.
class tReqResultDS : public tADS {
  KALO_CLASS(tReqResultDS, tADS)
 public:
  // `reader` must outlive the stream.
  explicit tReqResultDS(tRReader& reader) : reader_(reader) {}
  // A buffer of min(rows, 65536 div row length) rows (at least one); the
  // first row becomes current.
  void StartScan() override;
  const void* GetNext() override;

 private:
  bool Fill();

  tRReader& reader_;
  std::vector<char> buf_;
  int32_t rows_ = 0;
  int32_t index_ = 0;
};

// A new array (item size: the reader's row length) with `compare`, holding
// every row of `reader` from its current row on.
Owned<tVArray> ReadRowsToArray(tRReader& reader, const tCmpMethod& compare);

// A new reader of `result` opened with `cols` (see AddColNums); nullptr and
// the status when opening fails.
tKsStatus OpenResultReader(tReqResult& result, const tColNum* cols, int32_t high, bool longRecNum);
