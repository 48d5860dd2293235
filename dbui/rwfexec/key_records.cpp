/*
 * Copies a table's rows into one contiguous buffer and indexes them by a key of up to eight bytes,
 * so a lookup costs a hash probe and no table access. Load fills rows, record numbers and index in
 * step, and Find relies on the length Load kept.
 */
#include "dbui/rwfexec/key_records.h"

#include <cstring>

#include "dblayer/requests/user_kind.h"
#include "dblayer/tables/ks_table.h"

bool tKeyRecords::Suits(DataType type, size_t length) {
  return IsIntegerType(type) && length > 0 && length <= sizeof(uint64_t);
}

void tKeyRecords::Clear() {
  loaded_ = false;
  rows_.clear();
  recNos_.clear();
  rowOf_.clear();
}

// The zeroed start gives keys shorter than eight bytes the same unused bytes; otherwise equal
// two-byte keys could hash apart.
uint64_t tKeyRecords::KeyOf(const char* bytes) const {
  uint64_t key = 0;
  std::memcpy(&key, bytes, length_);
  return key;
}

bool tKeyRecords::Load(TAKsTable* reader, size_t offset, size_t length, size_t recordLength) {
  Clear();
  if (length == 0 || length > sizeof(uint64_t) || offset + length > recordLength) return false;
  reader->KeyRecovery();
  // An empty table skips the length check and loads as an empty index, where Find gives 0.
  if (reader->RowBytes() != recordLength && reader->tItemNum() > 0) return false;
  offset_ = offset;
  length_ = length;
  recordLength_ = recordLength;
  const int32_t count = reader->tItemNum();
  rows_.resize(static_cast<size_t>(count) * recordLength);
  reader->ReadRows(1, count, rows_.data());
  recNos_.resize(static_cast<size_t>(count));
  rowOf_.reserve(static_cast<size_t>(count));
  for (int32_t position = 1; position <= count; ++position) {
    reader->tGotoNum(position);
    const auto row = static_cast<size_t>(position - 1);
    recNos_[row] = reader->ConvPosToFiz();
    auto [at, added] = rowOf_.try_emplace(KeyOf(rows_.data() + row * recordLength + offset), row);
    // Records 7 and 3 with equal keys leave the row of record 3.
    if (!added && recNos_[row] < recNos_[at->second]) at->second = row;
  }
  loaded_ = true;
  return true;
}

int32_t tKeyRecords::Find(const void* key, const char*& record) const {
  record = nullptr;
  const auto at = rowOf_.find(KeyOf(static_cast<const char*>(key)));
  if (at == rowOf_.end()) return 0;
  record = rows_.data() + at->second * recordLength_;
  return recNos_[at->second];
}
