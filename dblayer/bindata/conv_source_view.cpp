/*
 * Brings rows of a source table into its buffer, from a block of raw row images when the
 * constructor found the table suitable and by the table's own read otherwise. A null `rows_`
 * records the second case, and each early return of the constructor leaves it so.
 */
#include "dblayer/bindata/conv_source_view.h"

#include <algorithm>
#include <cstring>

#include "core/bus/bus.h"
#include "dblayer/events.h"
#include "dblayer/tables/ks_table.h"

tConvSourceView::tConvSourceView(tTable* source, int32_t blockBytes) : source_(source) {
  blockBytes = std::clamp(blockBytes, 1, kBlockBytes);
  auto* engine = dynamic_cast<TAKsTable*>(source);
  if (engine == nullptr || (source->WhatData() != 0 && source->WhatData() != 4)) return;
  const uint16_t recordLength = engine->ViewRowLength();
  if (recordLength == 0) return;
  engine->BuildVirtual(1, static_cast<uint16_t>(std::max(1, blockBytes / recordLength)));
  if (source->Joined || source->HasSubjectsTable() ||
      GetEventInfo(source, kEvTableItemScan) != nullptr)
    return;
  rowLength_ = engine->RowBytes();
  if (rowLength_ == 0) return;
  rows_ = engine;
  // Rows of 100 bytes give 655 to a full block; a row longer than the block still gives 1.
  rowsPerBlock_ = std::max(1, blockBytes / rowLength_);
}

void tConvSourceView::Fetch(int32_t n) {
  if (rows_ == nullptr || n < first_ || n >= first_ + count_) {
    const int32_t count =
        rows_ == nullptr ? 0 : std::min(rowsPerBlock_, source_->tItemNum() - n + 1);
    if (n < 1 || count < 1) {
      source_->tGotoNum(n);
      source_->ItemRead();
      return;
    }
    // Emptied first, so a read that throws cannot leave the old bounds over changed bytes.
    count_ = 0;
    block_.resize(static_cast<size_t>(count) * rowLength_);
    rows_->ReadRows(n, count, block_.data());
    first_ = n;
    count_ = count;
  }
  std::memcpy(source_->Buffer(), block_.data() + static_cast<size_t>(n - first_) * rowLength_,
              rowLength_);
  source_->tGotoNum(n);
}
