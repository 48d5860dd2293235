// Restoring a table's binary-data store after damage: the lock file rebuilt
// from the records, records whose data is lost cleared (or deleted when the
// table cannot have empty binary data), resources found by scanning the
// volumes for resource heads, records re-attached to copies found elsewhere
// than their heads say, and records that share one resource given their own
// copies. The normal mode refuses to work when referenced volumes are
// missing or damaged; the expert mode drops the references to them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dblayer/bindata/bindata_pack.h"

class tBinDataDef;

enum tRestoreBinDataMode : uint8_t { rbdmNormal, rbdmExpert };

// One resource found by the scan: the start its head gives, and where it
// was found.
struct tFoundResource {
  int64_t Id = 0;
  int64_t Pos = 0;
};

// Every whole resource of the volume file, in file order: a head ("bd",
// check byte, length of at least 17 that stays inside the file) whose data
// has the head's CRC. Damaged bytes are stepped over one at a time; nothing
// is read past the file's end.
std::vector<tFoundResource> ScanVolumeForResources(const std::string& volumeName);

// Expert when the records refer to volumes that are missing or not
// binary-data files (or cannot be sized), else normal. Logs nothing.
tRestoreBinDataMode GetRestoreMode(tBinDataDef& def);
void RestoreBinData(tBinDataDef& def, tRestoreBinDataMode mode);

// Copies for each record the resource found for its start; records whose
// copy fails are collected and answer false.
class tRestoreBinDataCopier : public tBinDataCopier {
  KALO_CLASS(tRestoreBinDataCopier, tBinDataCopier)
 public:
  explicit tRestoreBinDataCopier(std::vector<tFoundResource> found);
  bool GetMayChangeData() const override { return false; }
  bool CopyData(int32_t recNo, tIARecord* record, TStream* source, TStream* dest) override;
  const std::vector<int32_t>& Failed() const { return failed_; }

 protected:
  // A copy found elsewhere keeps the start of its old place in its head.
  void ReadSourceHead(TStream* source, tBinDataHeader& head) override;

 private:
  std::vector<tFoundResource> found_;  // sorted by Id
  std::vector<int32_t> failed_;
};
