#include "platform/os/mounts.h"

#include <memory>
#include <sstream>

#include "platform/os/codepage.h"
#include "platform/os/file.h"

namespace os {

namespace {

std::string Unescape(const std::string& field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3' &&
        field[i + 2] >= '0' && field[i + 2] <= '7' && field[i + 3] >= '0' && field[i + 3] <= '7') {
      out += char((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}

bool Covers(const std::string& mountPoint, const std::string& path) {
  if (mountPoint == "/") return !path.empty() && path[0] == '/';
  return path.compare(0, mountPoint.size(), mountPoint) == 0 &&
         (path.size() == mountPoint.size() || path[mountPoint.size()] == '/');
}

}  // namespace

int ReadMountTable(const std::string& tableFile, std::vector<MountEntry>* entries) {
  entries->clear();
  std::unique_ptr<File> file;
  if (int error = CurrentFileSystem()->Open(tableFile, kOpenRead, 0, &file); error != 0) {
    return error;
  }
  // The kernel's table reports no size: read until the end.
  std::string text;
  char buffer[16384];
  for (;;) {
    size_t done = 0;
    if (int error = file->Read(buffer, sizeof buffer, &done); error != 0) return error;
    if (done == 0) break;
    text.append(buffer, done);
    if (text.size() > (64u << 20)) break;
  }
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    MountEntry entry;
    if (!(fields >> entry.device >> entry.mountPoint >> entry.type >> entry.options)) continue;
    // A mount point that 1251 cannot name holds nothing the system can reach.
    if (!TryUtf8ToCp1251(Unescape(entry.mountPoint), &entry.mountPoint)) continue;
    entries->push_back(std::move(entry));
  }
  return 0;
}

bool FindMountOf(const std::vector<MountEntry>& entries, const std::string& path,
                 MountEntry* entry) {
  const MountEntry* best = nullptr;
  for (const MountEntry& e : entries) {
    if (Covers(e.mountPoint, path) &&
        (best == nullptr || e.mountPoint.size() >= best->mountPoint.size())) {
      best = &e;
    }
  }
  if (best != nullptr) *entry = *best;
  return best != nullptr;
}

bool FindMountOption(const std::string& options, const std::string& name, std::string* value) {
  std::istringstream list(options);
  for (std::string option; std::getline(list, option, ',');) {
    const size_t eq = option.find('=');
    if (option.substr(0, eq) != name) continue;
    *value = eq == std::string::npos ? std::string() : option.substr(eq + 1);
    return true;
  }
  return false;
}

}  // namespace os
