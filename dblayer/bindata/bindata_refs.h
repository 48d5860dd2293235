// What the records of a table with binary data say about their resources,
// read once over all records for the store's maintenance (packing and
// restoring), and the table object over all records those steps work on.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/object.h"

class tBinDataDef;
class tTabSelect;

// One record's reference to its resource.
struct tBinDataRef {
  int32_t RecNo = 0;  // the record's number in the table
  int32_t Volume = 0;
  int64_t Start = 0;
  int64_t Stored = 0;
  int64_t Size = 0;
  int32_t CRC = 0;
};

struct tFreeTable {
  void operator()(tTabSelect* t) const;
};
using tOwnedSelect = std::unique_ptr<tTabSelect, tFreeTable>;

// A table object over all records of the definition's table in its
// database; EError (logged) without a database or table.
tOwnedSelect BinDataAllRecords(tBinDataDef& def);
// The records of volume `v` (all records of a single-volume table) whose
// stored size is not 0, in table order.
tOwnedSelect BinDataVolumeSelection(tBinDataDef& def, int32_t v);
// The references of all records, in table order.
std::vector<tBinDataRef> BinDataRefs(tBinDataDef& def);
// The reference of one record laid out by the table's description.
tBinDataRef BinDataRefOf(tBinDataDef& def, class tIARecord* record);

// The file exists (the current file system); its size (0 when missing).
bool StoreFileExists(const std::string& name);
uint64_t StoreFileSize(const std::string& name);
