// Volume facts through statvfs and stat.
#include "platform/os/volume.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cerrno>

#include "platform/os/codepage.h"
#include "platform/os/file.h"

namespace os {

int QueryVolume(const std::string& path, VolumeInfo* info) {
  std::string p = Cp1251ToUtf8(path.empty() ? std::string(".") : path);
  struct statvfs vfs {};
  while (::statvfs(p.c_str(), &vfs) != 0) {
    if (errno != ENOENT && errno != ENOTDIR) return errno;
    const size_t slash = p.find_last_of('/');
    if (slash == std::string::npos) {
      p.assign(1, '.');
    } else {
      p.resize(slash == 0 ? 1 : slash);  // the parent; "/" stays "/"
    }
  }
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0) return errno;
  info->freeBytes = static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize;
  info->blockSize = static_cast<uint32_t>(vfs.f_frsize != 0 ? vfs.f_frsize : vfs.f_bsize);
  info->device = static_cast<uint64_t>(st.st_dev);
  bool network = false;
  const int err = CurrentFileSystem()->IsOnNetwork(path, &network);
  if (err != 0) return err;
  info->network = network;
  return 0;
}

}  // namespace os
