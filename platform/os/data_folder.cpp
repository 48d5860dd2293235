#include "platform/os/data_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/os/runtime_folder.h"

namespace os {

namespace {

bool Absolute(const char* path) { return path != nullptr && path[0] == '/'; }

// Every missing folder of the path, outermost first.
int MakePath(const std::string& path) {
  for (size_t at = 1; at <= path.size(); ++at) {
    if (at < path.size() && path[at] != '/') continue;
    const std::string part = path.substr(0, at);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return errno;
  }
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return errno;
  return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

}  // namespace

int UserDataFolder(std::string* folder) {
  std::string path;
  int err = 0;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); Absolute(xdg) && xdg[1] != '\0') {
    path = std::string(xdg) + "/kalo";
    err = MakePath(path);
  } else if (const char* home = std::getenv("HOME"); Absolute(home)) {
    path = std::string(home) + "/.local/share/kalo";
    err = MakePath(path);
  } else {
    // A name in the shared /tmp can be taken first by another user, or be
    // a link of theirs: only a private folder of ours is used.
    path = "/tmp/kalo-data-" + std::to_string(::getuid());
    err = EnsurePrivateFolder(path);
  }
  if (err == 0) *folder = path;
  return err;
}

}  // namespace os
