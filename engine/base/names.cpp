// Canonical file names and ASCII case folding.
#include "engine/base/names.h"

#include <cstring>
#include <vector>

#include "platform/os/codepage.h"
#include "platform/os/file.h"
#include "platform/os/process_info.h"

namespace {

// Splits at '/' and folds "." and ".." lexically (".." at the root stays at
// the root).
std::vector<std::string> Components(const std::string& path) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string part = path.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  return parts;
}

// The spelling of `name` inside the existing folder `dir`, or empty.
std::string ExistingSpelling(os::FileSystem& fs, const std::string& dir, const std::string& name) {
  os::FileStat st;
  if (fs.Stat(dir + name, &st) == 0) return name;
  std::vector<os::DirEntry> entries;
  if (fs.ListDir(dir, &entries) != 0) return {};
  const std::string folded = os::UpperCase1251(name);
  const os::DirEntry* best = nullptr;
  for (const os::DirEntry& e : entries) {
    // Several entries may differ only in case: take the smallest, so the
    // choice does not depend on the order of the listing.
    if (os::UpperCase1251(e.name) == folded && (best == nullptr || e.name < best->name)) best = &e;
  }
  return best != nullptr ? best->name : std::string();
}

}  // namespace

tKsStatus amCanonizeName(std::string& dest, const std::string& src) {
  dest.clear();
  std::string path = src;
  if (path.empty() || path[0] != '/') {
    std::string cwd;
    if (os::CurrentDirectory(&cwd) != 0) return kKsBadDiskName;
    path = cwd + "/" + path;
  }
  os::FileSystem& fs = *os::CurrentFileSystem();
  std::string result;
  bool exists = true;
  for (const std::string& part : Components(path)) {
    std::string spelled = exists ? ExistingSpelling(fs, result + "/", part) : std::string();
    if (spelled.empty()) {
      exists = false;
      spelled = os::UpperCase1251(part);
    }
    result += '/';
    result += spelled;
  }
  if (result.empty()) result.push_back('/');
  if (result.size() > kMaxCanonicalName) return kKsNameTooLong;
  dest = std::move(result);
  return kKsOk;
}

const char* amGetFileExt(const char* name) {
  const char* end = name + std::strlen(name);
  for (const char* p = end; p != name;) {
    --p;
    if (*p == '.') return p;
    if (*p == '/') break;
  }
  return end;
}

void amCaseUp(void* buf, uint32_t count) {
  auto* p = static_cast<unsigned char*>(buf);
  for (uint32_t i = 0; i < count; ++i) {
    if (p[i] >= 'a' && p[i] <= 'z') p[i] = static_cast<unsigned char>(p[i] - 'a' + 'A');
  }
}

void amCaseLow(void* buf, uint32_t count) {
  auto* p = static_cast<unsigned char*>(buf);
  for (uint32_t i = 0; i < count; ++i) {
    if (p[i] >= 'A' && p[i] <= 'Z') p[i] = static_cast<unsigned char>(p[i] - 'A' + 'a');
  }
}
