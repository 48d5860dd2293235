/*
 * Checks on request that the disk can take the records, then appends them by letting the batch
 * routine pull each one through NextRecord, which calls the caller's Fill.
 */
#include "dblayer/records/add_by_cluster.h"

#include <cmath>
#include <cstring>

#include "dblayer/records/batch_opr.h"
#include "dblayer/tables/tab_select.h"
#include "engine/ks.h"
#include "platform/os/volume.h"

namespace {

constexpr int32_t kNoDiskSpace = -30;

struct ClusterCall {
  tClusterContext* context;
  int32_t length;
};

bool NextRecord(char* row, uint16_t, void* data) {
  auto* call = static_cast<ClusterCall*>(data);
  call->context->Fill(call->context);
  if (call->context->HasRecord == 0) return false;
  // Buffer must hold the table's full record length, taken from ksTableInfo.
  std::memcpy(row, call->context->Buffer, static_cast<size_t>(call->length));
  return true;
}

}  // namespace

int64_t VolumeFreeSpace(const std::string& folder) {
  os::VolumeInfo info;
  if (os::QueryVolume(folder, &info) != 0) return -1;
  return static_cast<int64_t>(info.freeBytes);
}

TFreeSpaceQuery FreeSpaceQuery = VolumeFreeSpace;

int32_t AddRecsByCluster(tTabSelect* selection, int32_t count, tClusterContext* context,
                         bool checkSpace, bool writeRejected) {
  tTableInfo info;
  const int16_t status = ksTableInfo(selection->TableHandle(), info);
  // The sign is forced: 5 and -5 both answer -5.
  if (status != 0) return -std::abs(status);
  if (checkSpace) {
    const int64_t free = FreeSpaceQuery(info.Folder);
    // 1000 records of 200 bytes need 230000; the product is formed in double, so it may exceed 32
    // bits.
    const auto need = static_cast<int64_t>(std::llround(count * static_cast<double>(info.RecordLength) * 1.15));
    // A negative free space means unknown and lets the append go on.
    if (free >= 0 && need > free) return kNoDiskSpace;
  }
  ClusterCall call{context, info.RecordLength};
  return AppendRecordsPrim(selection, count, &NextRecord, &call, writeRejected);
}
