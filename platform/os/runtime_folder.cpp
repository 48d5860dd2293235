// The run-time folder and object file names.
#include "platform/os/runtime_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace os {

int EnsurePrivateFolder(const std::string& path) {
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return errno;
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return errno;
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077) != 0) return EPERM;
  return 0;
}

int RuntimeFolder(std::string* folder) {
  const char* xdg = std::getenv("XDG_RUNTIME_DIR");
  struct stat st;
  std::string path;
  if (xdg != nullptr && xdg[0] == '/' && ::stat(xdg, &st) == 0 && S_ISDIR(st.st_mode)) {
    path = std::string(xdg) + "/kalo";
  } else {
    path = "/tmp/kalo-" + std::to_string(::getuid());
  }
  const int err = EnsurePrivateFolder(path);
  if (err == 0) *folder = path;
  return err;
}

std::string RuntimeObjectFileName(const std::string& kind, const std::string& name) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out = kind + "-";
  for (unsigned char c : name) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '.' || c == '_' || c == '-';
    if (plain) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  constexpr size_t kMaxName = 200;  // below NAME_MAX with room for the hash
  if (out.size() > kMaxName) {
    uint64_t hash = 14695981039346656037ULL;  // FNV-1a over the whole name
    for (unsigned char c : name) hash = (hash ^ c) * 1099511628211ULL;
    char suffix[20];
    std::snprintf(suffix, sizeof suffix, "#%016llx", static_cast<unsigned long long>(hash));
    out.resize(kMaxName - 17);
    out += suffix;
  }
  return out;
}

}  // namespace os
