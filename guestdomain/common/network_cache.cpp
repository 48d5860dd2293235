#include "guestdomain/common/network_cache.h"

#include <vector>

#include "core/sys/paths.h"

namespace {

bool OptionIsZero(const std::string& Options, const char* Name) {
  std::string value;
  return os::FindMountOption(Options, Name, &value) && value == "0";
}

}  // namespace

bool FindCachingNetworkMount(const std::string& Folder, const std::string& MountTable,
                             os::MountEntry& Mount) {
  std::vector<os::MountEntry> table;
  if (os::ReadMountTable(MountTable, &table) != 0) return false;
  if (!os::FindMountOf(table, DeleteBackSlash(PathWithDrive(Folder)), &Mount)) return false;
  if (Mount.type != "cifs" && Mount.type != "smb3" && Mount.type != "smbfs") return false;
  const bool cacheOff =
      OptionIsZero(Mount.options, "actimeo") ||
      (OptionIsZero(Mount.options, "acregmax") && OptionIsZero(Mount.options, "acdirmax"));
  return !cacheOff;
}
