// The mount table: which file system, of which type and with which options,
// holds a path. Read from the kernel's table of the process
// (/proc/self/mounts), or from another file of the same form for tests.
//
// Each line is "device mount-point type options dump pass"; blanks, tabs,
// newlines and backslashes inside a field are written as octal escapes
// ("\040" for a blank).
#pragma once

#include <string>
#include <vector>

namespace os {

inline constexpr char kProcessMountTable[] = "/proc/self/mounts";

struct MountEntry {
  std::string device;
  std::string mountPoint;  // 1251 text, escapes decoded
  std::string type;        // "ext4", "cifs", "smb3", "nfs4", ...
  std::string options;     // comma-separated, as the kernel shows them
};

// Reads the table (lines that are not of the form are skipped). 0 or an
// errno.
int ReadMountTable(const std::string& tableFile, std::vector<MountEntry>* entries);

// The entry that holds the absolute path `path` (no links resolved here):
// the last mounted of those with the longest mount point that is `path` or a
// folder above it. False when none does.
bool FindMountOf(const std::vector<MountEntry>& entries, const std::string& path,
                 MountEntry* entry);

// The value of option `name` in a comma-separated list: true with *value
// ("" for an option without "=") when present.
bool FindMountOption(const std::string& options, const std::string& name, std::string* value);

}  // namespace os
