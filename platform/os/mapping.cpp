// Mapped views, the use mark and backing files of file-less mappings.
#include "platform/os/mapping.h"

#include <sys/mman.h>

#include <cerrno>

#include "platform/os/runtime_folder.h"

namespace os {

int MapView(int fd, uint64_t offset, size_t length, bool writable, void** addr) {
  if (offset % kMappingGranularity != 0 || length == 0) return EINVAL;
  const int prot = writable ? PROT_READ | PROT_WRITE : PROT_READ;
  void* p = ::mmap(nullptr, length, prot, MAP_SHARED, fd, static_cast<off_t>(offset));
  if (p == MAP_FAILED) return errno;
  *addr = p;
  return 0;
}

int UnmapView(void* addr, size_t length) { return ::munmap(addr, length) == 0 ? 0 : errno; }

int HoldMappingUse(int fd) { return LockRange(fd, kMappingUseLock, 1, LockKind::kShared, true); }

int TryLastMappingUse(int fd, bool* alone) {
  const int err = LockRange(fd, kMappingUseLock, 1, LockKind::kExclusive, false);
  *alone = err == 0;
  return err == EAGAIN ? 0 : err;
}

int ReleaseMappingUse(int fd) { return UnlockRange(fd, kMappingUseLock, 1); }

int OpenMappingBacking(const std::string& mapName, std::unique_ptr<File>* file) {
  std::string folder;
  int err = RuntimeFolder(&folder);
  if (err != 0) return err;
  if (!mapName.empty()) {
    return CurrentFileSystem()->Open(folder + "/" + RuntimeObjectFileName("map", mapName),
                                     kOpenReadWrite | kOpenCreate, 0600, file);
  }
  std::string path;
  err = CurrentFileSystem()->CreateTemp(folder, "anon-", &path, file);
  if (err == 0) CurrentFileSystem()->Unlink(path);
  return err;
}

}  // namespace os
