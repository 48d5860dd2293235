// Facts about the volume (mounted file system) that holds a path: free
// space, allocation unit, identity and whether it is a network file system.
// The engine asks them before long operations that need disk space.
#pragma once

#include <cstdint>
#include <string>

namespace os {

struct VolumeInfo {
  uint64_t freeBytes = 0;  // bytes an unprivileged user may still write
  uint32_t blockSize = 0;  // allocation unit of the file system
  uint64_t device = 0;     // same value: same volume
  bool network = false;    // NFS, SMB/CIFS and the like (FileSystem::IsOnNetwork)
};

// Fills *info for the volume of `path` (1251 text); a path that does not
// exist yet is answered for its nearest existing parent. Returns 0 or an
// errno.
int QueryVolume(const std::string& path, VolumeInfo* info);

}  // namespace os
