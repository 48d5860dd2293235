// Shared helpers of the shared-cache tests: a private cache folder and the
// raw bytes of a cache file; child processes come from ChildProcess.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/base/context.h"
#include "platform/rtl/coding.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace cache_test {

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline int32_t Int32At(const std::string& bytes, size_t offset) {
  return static_cast<int32_t>(DecodeFixed32(bytes.data() + offset));
}

inline std::string Le32(int32_t v) {
  std::string s;
  PutFixed32(&s, static_cast<uint32_t>(v));
  return s;
}

// A context with a budget of a few MiB.
inline os::MemoryStatus SmallMachine() {
  os::MemoryStatus s;
  s.totalPhysical = 200ull * 1024 * 1024;
  s.totalVirtual = uint64_t{1} << 47;
  return s;
}

}  // namespace cache_test
