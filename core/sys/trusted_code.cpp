#include "core/sys/trusted_code.h"

#include <sys/stat.h>
#include <unistd.h>

#include "core/exceptions/exceptions.h"
#include "platform/os/codepage.h"
#include "platform/rtl/format.h"

namespace {

bool TrustedOwner(uid_t Owner) { return Owner == 0 || Owner == geteuid(); }

// Why the entry (UTF-8 path, shown as Shown) cannot be trusted; Folder asks
// a folder, else a regular file.
std::string EntryReason(const std::string& Entry, bool Folder) {
  const std::string shown = os::Utf8ToCp1251(Entry);
  struct stat st {};
  if (lstat(Entry.c_str(), &st) != 0)
    return Folder ? Format(_SCodeNotAFolder, shown.c_str()) : std::string(_SCodeMissing);
  if (S_ISLNK(st.st_mode)) return Format(_SCodeLink, shown.c_str());
  if (Folder ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode))
    return Folder ? Format(_SCodeNotAFolder, shown.c_str()) : std::string(_SCodeNotAFile);
  if (!TrustedOwner(st.st_uid)) return Format(_SCodeForeignOwner, shown.c_str());
  const bool othersWrite = (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
  if (othersWrite && !(Folder && (st.st_mode & S_ISVTX)))
    return Format(_SCodeWritableByOthers, shown.c_str());
  return {};
}

}  // namespace

std::string UntrustedCodeReason(const std::string& Path) {
  std::string path = os::Cp1251ToUtf8(Path);
  if (path.empty()) return _SCodeMissing;
  if (path[0] != '/') {
    char here[4096];
    if (getcwd(here, sizeof here) == nullptr) return _SCodeMissing;
    path = std::string(here) + "/" + path;
  }
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  if (std::string why = EntryReason(path, false); !why.empty()) return why;
  // Every folder on the way as written, so a link anywhere counts, whatever
  // "." or ".." follow it.
  for (size_t slash = path.rfind('/'); slash != std::string::npos && slash > 0;
       slash = path.rfind('/', slash - 1)) {
    if (std::string why = EntryReason(path.substr(0, slash), true); !why.empty()) return why;
  }
  return EntryReason("/", true);
}

void CheckTrustedCodeFile(const std::string& Path) {
  const std::string why = UntrustedCodeReason(Path);
  if (!why.empty()) throw EError(Format(_SCodeFileRefused, Path.c_str(), why.c_str()));
}
