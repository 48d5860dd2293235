// Values for the binary-data benchmarks: bytes that do not compress, the
// same for the same index on both sides, and an emptied working folder.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace bench {

// `size` pseudo-random bytes seeded by `i`.
inline std::string NoiseValue(int i, int32_t size) {
  std::string v(static_cast<size_t>(size), '\0');
  uint32_t x = static_cast<uint32_t>(i) * 2654435761u + 1;
  for (char& c : v) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 16);
  }
  return v;
}

// /tmp/kalo-<name>-<pid>, made empty.
inline std::string EmptyFolder(const std::string& name) {
  const std::string dir = "/tmp/kalo-" + name + "-" + std::to_string(getpid());
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace bench
