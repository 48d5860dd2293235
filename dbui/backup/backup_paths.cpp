#include "dbui/backup/backup_paths.h"

#include <algorithm>

#include "core/exceptions/exceptions.h"
#include "core/sys/paths.h"
#include "platform/os/real_path.h"
#include "platform/rtl/format.h"

std::string SlashedName(const std::string& stored) {
  std::string name = stored;
  std::replace(name.begin(), name.end(), '\\', '/');
  return name;
}

bool IsPlainRelativeName(const std::string& stored) {
  const std::string name = SlashedName(stored);
  if (name.empty() || name.front() == '/' || name.find('\0') != std::string::npos) return false;
  if (name.size() >= 2 && name[1] == ':') return false;  // a drive letter of another system
  size_t from = 0;
  while (true) {
    const size_t to = name.find('/', from);
    const std::string part = name.substr(from, to == std::string::npos ? std::string::npos : to - from);
    if (part.empty() || part == "." || part == "..") return false;
    if (to == std::string::npos) return true;
    from = to + 1;
  }
}

std::string FileInsideFolder(const std::string& folder, const std::string& stored) {
  if (!IsPlainRelativeName(stored)) throw EError(Format("Недопустимое имя файла в архиве: %s", stored.c_str()));
  return AddBackSlash(folder) + SlashedName(stored);
}

bool ResolvesInsideFolder(const std::string& folder, const std::string& path) {
  std::string realFolder, realPath;
  if (os::RealPath(folder, &realFolder) != 0 || os::RealPath(path, &realPath) != 0) return false;
  realFolder = AddBackSlash(realFolder);
  return realPath.size() > realFolder.size() && realPath.compare(0, realFolder.size(), realFolder) == 0;
}
