// Helpers of the registry tests: whole-file reads and writes, hex fixtures,
// and a registry opened on a file for the length of a scope.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

#include "core/registry/bfreg_node.h"
#include "core/streams/cache_routines.h"

namespace regtest {

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// "04 00 0A" -> the bytes; spaces and "|" separate.
inline std::string Hex(const std::string& text) {
  std::string out;
  int hi = -1;
  for (char c : text) {
    int v = c >= '0' && c <= '9' ? c - '0' : (c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1);
    if (v < 0) continue;
    if (hi < 0) {
      hi = v;
    } else {
      out.push_back(static_cast<char>(hi * 16 + v));
      hi = -1;
    }
  }
  return out;
}

// A registry on a cached file stream: the root cursor and the stream.
// Close() commits durably and raises; the destructor frees the cursor and
// the stream (which commits once more when something changed).
class OpenRegistry {
 public:
  explicit OpenRegistry(const std::string& path)
      : stream_(CreateFileStream(path, fmOpenReadWrite | fmShareExclusive, true)) {
    try {
      root_.reset(CreateBFReg(stream_.get()));
    } catch (...) {
      DiscardBFReg(stream_.get());
      throw;
    }
  }
  tBFRegNode* root() const { return root_.get(); }
  tBFRegStorage* storage() const { return static_cast<tBFRegStorage*>(root_->GetStorage()); }
  TStream* stream() const { return stream_.get(); }
  void Close() {
    root_.reset();
    CloseBFReg(stream_.get());
    stream_.reset();
  }

 private:
  Owned<TStream> stream_;
  Owned<tBFRegNode> root_;
};

}  // namespace regtest
