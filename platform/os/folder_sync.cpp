#include "platform/os/folder_sync.h"

#include "platform/os/file.h"
#include "platform/rtl/exception.h"

namespace os {

int SyncFolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? std::string(".")
                             : slash == 0               ? std::string("/")
                                                        : path.substr(0, slash);
  return CurrentFileSystem()->SyncDir(folder);
}

void SyncFolderOfE(const std::string& path) {
  if (const int err = SyncFolderOf(path); err != 0) RaiseLastOSError(err);
}

}  // namespace os
