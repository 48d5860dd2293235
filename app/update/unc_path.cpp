#include "app/update/unc_path.h"

#include "core/sys/paths.h"
#include "platform/os/real_path.h"

std::string ExpandUNCFileName(const std::string& Path) {
  if (Path.empty()) return Path;
  std::string canonical;
  if (os::RealPath(Path, &canonical) != 0) canonical = PathWithDrive(Path);
  return Path.back() == '/' ? AddBackSlash(canonical) : DeleteBackSlash(canonical);
}
