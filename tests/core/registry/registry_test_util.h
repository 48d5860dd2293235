// Helpers of the registry tests: whole-file reads and writes, hex fixtures,
// and a registry opened on a file for the length of a scope.
#pragma once

#include <string>

#include "core/registry/bfreg_node.h"
#include "core/streams/cache_routines.h"
#include "tests/support/file_bytes.h"

namespace regtest {

using testsupport::Hex;
using testsupport::ReadFile;
using testsupport::WriteFile;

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
