// Checks of table names and folders read from descriptions.
#include "descriptions/schema/table_names.h"

#include <vector>

#include "descriptions/db_const.h"

namespace {

// One setting for the whole process; both checks of a folder read it at the moment of the call.
bool gAllowOuterFolders = false;

// Bytes are compared as unsigned, so codes from 0x80 up, such as Cyrillic letters, do not turn
// negative and fall below 0x20.
bool HasControlChar(const std::string& s) {
  for (unsigned char c : s) {
    if (c < 0x20 || c == 0x7F) return true;
  }
  return false;
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// The parts of a path between separators, without empty parts and ".".
// Returns false when ".." climbs above the start.
bool NormalParts(const std::string& path, std::vector<std::string>& parts) {
  std::string part;
  // Closes the part gathered so far. "a/./b/../c" leaves a and c; "a/../../b" fails at the second
  // "..", when nothing is left to remove.
  auto flush = [&]() {
    if (part == "..") {
      if (parts.empty()) return false;
      parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    part.clear();
    return true;
  };
  for (char c : path) {
    if (!IsSeparator(c)) {
      part += c;
    } else if (!flush()) {
      return false;
    }
  }
  // The last part has no separator after it, so it is closed here; otherwise a final ".." would go
  // unnoticed.
  return flush();
}

// A name fit for a message: control characters shown as "?".
std::string Shown(const std::string& s) {
  std::string r = s;
  for (char& c : r) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  return r;
}

}  // namespace

bool IsPlainTableName(const std::string& name) {
  if (name.empty() || name.size() > 8 || name == "." || name == "..") return false;
  for (char c : name) {
    if (IsSeparator(c)) return false;
  }
  return !HasControlChar(name);
}

void CheckTableName(const std::string& name) {
  if (!IsPlainTableName(name)) throw EDBException(kDbeBadTableName, Shown(name));
}

bool IsTableFolderAllowed(const std::string& dbFolder, const std::string& folder) {
  if (HasControlChar(folder)) return false;
  // Stands after the control character test, so the setting cannot lift that test.
  if (folder.empty() || gAllowOuterFolders) return true;
  std::vector<std::string> parts;
  if (!IsSeparator(folder[0])) return NormalParts(folder, parts);
  std::vector<std::string> base;
  if (!NormalParts(dbFolder, base) || !NormalParts(folder, parts)) return false;
  // An absolute folder can only be compared with a database folder that also starts at the root.
  if (dbFolder.empty() || !IsSeparator(dbFolder[0])) return false;
  if (parts.size() < base.size()) return false;
  // Whole parts are compared, not characters: "/db2" is not inside "/db", while "/db" itself and
  // "/db/x" are. Case counts.
  for (size_t i = 0; i < base.size(); ++i) {
    if (parts[i] != base[i]) return false;
  }
  return true;
}

void CheckTableFolder(const std::string& dbFolder, const std::string& folder,
                      const std::string& tableName) {
  if (!IsTableFolderAllowed(dbFolder, folder)) {
    throw EDBException(kDbeTableFolderOutside, Shown(tableName));
  }
}

bool AllowOuterTableFolders() { return gAllowOuterFolders; }
void SetAllowOuterTableFolders(bool allow) { gAllowOuterFolders = allow; }
