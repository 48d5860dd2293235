/*
 * Keeps an optional page cache over the table's read stream in step with the table's size.
 * BuildVirtual takes sizes from the caller and BuildIfMust gets them from Optimize; both end in
 * Rebuild, which removes the old view before making the new one. ViewWanted is kept apart from the
 * stream, so a view can be asked for before there is a stream to build it on.
 */
#include "dblayer/tables/str_subd_table.h"

#include <algorithm>

#include "dblayer/records/int_record.h"
#include "dblayer/records/schema_record.h"
#include "descriptions/schema/sub_schema.h"
#include "lib/objects/paged_stream.h"
#include "platform/rtl/logging.h"

tStrSubdTable::~tStrSubdTable() {
  LogFailureOf("снятие буфера чтения таблицы", [&] { RemoveView(); });
}

bool tStrSubdTable::Optimize(uint16_t rowLength, int32_t rowCount, bool limit,
                             uint16_t& rowsPerBlock, uint16_t& blocks) {
  uint16_t oldRows = rowsPerBlock;
  uint16_t oldBlocks = blocks;
  int32_t rows;
  // A block aims at a byte size that grows with the row: 100-byte rows give 1536 / 100 = 15 rows,
  // and then 4 blocks. With 1000 rows in the table these stand; with 20 rows the blocks drop to 1
  // and are raised again to 2, to reach at least 20 cached rows.
  if (rowLength >= 1 && rowLength <= 85) {
    rows = 1024 / rowLength;
  } else if (rowLength >= 86 && rowLength <= 140) {
    rows = 1536 / rowLength;
  } else if (rowLength >= 141 && rowLength <= 170) {
    rows = 2048 / rowLength;
  } else if (rowLength >= 171 && rowLength <= 256) {
    rows = 12;
  } else {
    rows = 8;
  }
  if (limit) rows = std::min(rows, 80);
  int32_t count;
  if (rows <= 8) {
    count = 5;
  } else if (rows <= 15) {
    count = 4;
  } else if (rows <= 39) {
    count = 3;
  } else {
    count = 2;
  }
  // No rows is a case of its own, since the other branch divides by the row count.
  if (rowCount == 0) {
    rows = std::min(rows, 15);
  } else {
    while (rows / rowCount > 4 && rows > 10) --rows;
  }
  while (rowCount / (count * rows) < 2 && count > 1) --count;
  while (count * rows < 20 || (count < 2 && count * rows < rowCount)) ++count;
  // Keeps the block within 65520 bytes: 8 rows of 10000 bytes become 6.
  if (rowLength > 0 && rowLength * rows > 65520) rows = 65520 / rowLength;
  rowsPerBlock = static_cast<uint16_t>(rows);
  blocks = static_cast<uint16_t>(count);
  return rowsPerBlock != oldRows || blocks != oldBlocks;
}

void tStrSubdTable::BuildVirtual(uint16_t blocks, uint16_t rowsPerBlock) {
  ViewWanted = true;
  Blocks = blocks;
  RowsPerBlock = rowsPerBlock;
  if (blocks == 0 || rowsPerBlock == 0) {
    BuildIfMust(false);
  } else if (ReadStream != nullptr) {
    // Without a stream the sizes are only stored, and a later BuildIfMust replaces them with those
    // of Optimize.
    Rebuild(ViewRowLength());
  }
}

void tStrSubdTable::ClearVirtual() {
  ViewWanted = false;
  Blocks = 0;
  RowsPerBlock = 0;
  RemoveView();
}

void tStrSubdTable::RemoveView() {
  if (ReadStream == nullptr || !objlib::IsVirtualStream(ReadStream)) return;
  objlib::DevirtualizeStream(ReadStream);
  ReadStream->Reset();
}

uint16_t tStrSubdTable::ViewRowLength() {
  return Joined ? Record()->RecordLen() : OwnPIRec()->RecordLen();
}

void tStrSubdTable::BuildIfMust(bool limit) {
  if (ReadStream == nullptr || !ViewWanted) return;
  uint16_t rowLength = ViewRowLength();
  bool changed = Optimize(rowLength, tItemNum(), limit, RowsPerBlock, Blocks);
  // Equal sizes are not enough to stop here: the stream may carry no view yet.
  if (!changed && objlib::IsVirtualStream(ReadStream)) return;
  Rebuild(rowLength);
}

void tStrSubdTable::Rebuild(uint16_t rowLength) {
  RemoveView();
  // The block size is passed on as 16 bits, so the rows are cut first: 8 rows of 30000 bytes
  // become 2.
  if (rowLength > 0 && RowsPerBlock * rowLength >= 65536) {
    RowsPerBlock = static_cast<uint16_t>(std::max(1, 65535 / rowLength));
  }
  objlib::BuildStream(ReadStream, Blocks, static_cast<uint16_t>(RowsPerBlock * rowLength));
  ReadStream->SetStreamMode(ReadStream->GetStreamMode() & ~1);
}

uint16_t tStrSubdTable::TableFlag() {
  auto* rec = dynamic_cast<tSRecord*>(OwnPIRec());
  if (rec == nullptr) return 16;
  uint16_t mode = rec->SubSchema()->GetModeOpen();
  // Bit 4 counts only beside bit 1 or 2: mode 4 gives 16, while mode 7 with sub flag 5 gives 80 |
  // 5 | 32 = 117.
  if ((mode & 3) == 0) return 16;
  uint16_t flag = (mode & 4) != 0 ? 80 : 16;
  if ((mode & 2) != 0) flag |= (rec->SubSchema()->GetSubFlag() & 7) | 32;
  return flag;
}
