// `tStrSubdTable`: a table whose rows are read from a stream, with an
// optional read-ahead view: a page cache (objlib::BuildStream) over the read
// stream, sized from the row length and the row count (Optimize).
#pragma once

#include <cstdint>

#include "dblayer/tables/table.h"

namespace objlib {
class tStream;
}

class tStrSubdTable : public tTable {
  KALO_CLASS(tStrSubdTable, tTable)
 public:
  using tTable::tTable;
  // Removes the view (the read stream stays the descendant's).
  ~tStrSubdTable() override;

  // Sizes the view for rows of `rowLength` bytes and `rowCount` rows; with
  // `limit` at most 80 rows a block. True when either value changed.
  static bool Optimize(uint16_t rowLength, int32_t rowCount, bool limit, uint16_t& rowsPerBlock,
                       uint16_t& blocks);

  // Wants the view and builds it with `blocks` blocks of `rowsPerBlock`
  // rows (a block stays below 65536 bytes); with either 0 it is sized as
  // BuildIfMust sizes it.
  void BuildVirtual(uint16_t blocks, uint16_t rowsPerBlock);
  void ClearVirtual();
  // Sizes and (re)builds the view when one is wanted and a read stream is
  // set; nothing when the sizes did not change and the view exists.
  void BuildIfMust(bool limit);

  // The row length the view is sized for: the whole record's for a joined
  // table, else the own record's.
  uint16_t ViewRowLength();

  // From the open mode and flags of the own record's description.
  uint16_t TableFlag() override;
  int WhatData() override { return kDataStream; }

  objlib::tStream* ReadStream = nullptr;
  bool ViewWanted = false;
  uint16_t Blocks = 0;
  uint16_t RowsPerBlock = 0;

 private:
  void RemoveView();
  // The view built anew with the current sizes.
  void Rebuild(uint16_t rowLength);
};
