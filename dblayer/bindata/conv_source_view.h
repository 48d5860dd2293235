// `tConvSourceView`: the converter's read-ahead view of its source table.
// An engine table's read-ahead view is built with one block of 65520 div
// the row length rows; the rows are then read a block at a time and each
// row image is put into the table's buffer in turn, as a scan would leave
// it, without the scan's work per row. A table whose scan does more than
// read the row (merged tables, someone listening to the scan, a joined
// result) and a table of another kind are read row by row by ItemRead.
#pragma once

#include <cstdint>
#include <vector>

class tTable;
class TAKsTable;

class tConvSourceView {
 public:
  // The largest block, in bytes.
  static constexpr int32_t kBlockBytes = 65520;

  // `source` stays the caller's and outlives the view; its view stays
  // built. Blocks hold `blockBytes` div the row length rows (at least one).
  explicit tConvSourceView(tTable* source, int32_t blockBytes = kBlockBytes);

  // Makes row `n` (1-based, within the source) the source's current record
  // and Position. Rows asked in ascending order cost one engine read a
  // block. A failed read raises and leaves no block behind.
  void Fetch(int32_t n);

 private:
  tTable* source_;
  TAKsTable* rows_ = nullptr;  // the source when its rows are read raw; else nil
  uint16_t rowLength_ = 0;
  int32_t rowsPerBlock_ = 0;
  std::vector<char> block_;
  int32_t first_ = 0;  // the row at the start of the block
  int32_t count_ = 0;  // rows in the block
};
