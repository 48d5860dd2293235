#include "platform/os/foreign_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/os/codepage.h"
#include "platform/os/folder_sync.h"

namespace os {

int ListForeignFiles(const std::string& dir, std::vector<std::string>* names) {
  names->clear();
  DIR* d = ::opendir(Cp1251ToUtf8(dir).c_str());
  if (d == nullptr) return errno;
  std::string converted;
  errno = 0;
  while (dirent* e = ::readdir(d)) {
    struct stat st {};
    if (!TryUtf8ToCp1251(e->d_name, &converted) &&
        ::fstatat(::dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)) {
      names->emplace_back(e->d_name);
    }
    errno = 0;
  }
  const int err = errno;
  ::closedir(d);
  return err;
}

int MoveForeignFile(const std::string& dir, const std::string& name, const std::string& to) {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
    return EINVAL;
  const std::string from = Cp1251ToUtf8(dir.empty() ? std::string(".") : dir) + "/" + name;
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, Cp1251ToUtf8(to).c_str(), RENAME_NOREPLACE) !=
      0)
    return errno;
  // The move is durable only once the folder it went into is synced.
  return SyncFolderOf(to);
}

std::string SafeFileName(std::string_view diskName) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  std::string one;
  for (size_t i = 0; i < diskName.size();) {
    const auto lead = static_cast<unsigned char>(diskName[i]);
    size_t n = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (i + n > diskName.size()) n = 1;
    if (lead != '%' && TryUtf8ToCp1251(diskName.substr(i, n), &one) && one.size() == 1) {
      out += one;
    } else {
      // Byte by byte: what follows a bad lead byte is looked at afresh.
      n = 1;
      out += '%';
      out += kHex[lead >> 4];
      out += kHex[lead & 15];
    }
    i += n;
  }
  return out;
}

}  // namespace os
