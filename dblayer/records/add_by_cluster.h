// Appending records that a caller's fill routine supplies one at a time
// through a shared buffer, with a check of the disk space first.
#pragma once

#include <cstdint>
#include <string>

class tTabSelect;

// The caller's side of a cluster append: Fill is called before each record
// with the context; it sets HasRecord and puts the record (the table's
// record length) into Buffer, or clears HasRecord to end.
struct tClusterContext {
  uint16_t Caller = 0;  // the caller's own
  char* Buffer = nullptr;
  uint8_t HasRecord = 0;
  void (*Fill)(tClusterContext* context) = nullptr;
};

// Free bytes in `folder`, negative when unknown. Replaceable (tests).
using TFreeSpaceQuery = int64_t (*)(const std::string& folder);
int64_t VolumeFreeSpace(const std::string& folder);
extern TFreeSpaceQuery FreeSpaceQuery;

// Appends up to `count` records of `context` to the selection's table.
// With `checkSpace` and a known free space: -30 when count x record length
// x 1.15 exceeds it. A failing table query answers its status negated;
// otherwise the engine result of the append.
int32_t AddRecsByCluster(tTabSelect* selection, int32_t count, tClusterContext* context,
                         bool checkSpace, bool writeRejected);
