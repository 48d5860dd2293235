// Names of the shared cache's objects, and the clean-up of leftovers.
#include "engine/cache/cache_names.h"

#include <algorithm>
#include <memory>

#include "core/sys/paths.h"
#include "engine/base/names.h"
#include "platform/os/codepage.h"
#include "platform/os/file.h"
#include "platform/os/mapping.h"

std::string CacheFolderKey(const std::string& folder) {
  return os::UpperCase1251(DeleteBackSlash(PathWithDrive(folder)));
}

std::string CacheDiskFolder(const std::string& folder) {
  std::string canonical;
  // A folder whose canonical name is too long keeps its expanded spelling.
  if (amCanonizeName(canonical, folder) != kKsOk) canonical = PathWithDrive(folder);
  return DeleteBackSlash(canonical);
}

std::string CacheMutexName(const std::string& path) {
  std::string name = path;
  std::replace(name.begin(), name.end(), '/', '_');
  std::replace(name.begin(), name.end(), '\\', '_');
  return name;
}

void DiscardLeftoverCacheFile(const std::string& path) {
  std::unique_ptr<os::File> file;
  if (os::CurrentFileSystem()->Open(path, os::kOpenReadWrite, 0600, &file) != 0) return;
  // Every process that maps the file holds the use mark; a last user that
  // leaves cleanly empties it. Content that nobody holds was left by a
  // process that died, possibly halfway through a change.
  bool alone = false;
  if (os::TryLastMappingUse(file->Fd(), &alone) != 0 || !alone) return;
  uint64_t size = 0;
  if (file->Size(&size) == 0 && size > 0) file->Truncate(0);
  os::ReleaseMappingUse(file->Fd());
}
