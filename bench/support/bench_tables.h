// Helpers of the engine benchmarks: an element in the caller's form, the
// record count a variable may set, and a
// working folder in memory when the machine has a memory file system (the
// setups write through durable steps, which a disk makes slow; timed reads
// come from the page cache either way).
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/base/ks_records.h"

namespace bench {

inline ELEMENT Field(const char* name, uint16_t size, uint8_t type, uint8_t flags = 0) {
  ELEMENT e{};
  e.Size = size;
  e.Type = type;
  e.Flags = flags;
  std::strncpy(e.Name, name, 10);
  return e;
}

// The record count of a benchmark: the variable `name` when set, else
// `standard`.
inline int RecordCount(const char* name, int standard) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::atoi(value) : standard;
}

// A folder named after `name` and this process, not made here.
inline std::string WorkFolder(const std::string& name) {
  const std::string base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
  return base + "/kalo-" + name + "-" + std::to_string(getpid());
}

}  // namespace bench
