// Writing a binary registry file without ever leaving it half written, and
// freeing a registry without a commit.
//
// WriteRegistryFile builds the new content in the work file beside the file
// (its extension replaced by ".~nf"): a copy of the file, or a new file when
// there is none, whatever a killed writer left there replaced. The registry
// over the work file is committed, the work file packed (which leaves it
// compact and durable), renamed over the file, and the folder made durable.
// A crash at any point leaves the old file or the new one whole; every
// failure raises, and the file is untouched before the rename.
#pragma once

#include <functional>
#include <string>

class TStream;
class tRegNode;

// The file name with its extension replaced by ".~nf".
std::string RegistryWorkFileName(const std::string& fileName);

// Write gets a cursor on the root of the work file's registry.
void WriteRegistryFile(const std::string& fileName, const std::function<void(tRegNode*)>& Write);

// Frees the registry open on a stream, without writing, when the scope ends
// (after CloseBFReg nothing is left to free). A failure is logged.
class tRegistryDiscard {
 public:
  explicit tRegistryDiscard(TStream* stream) : stream_(stream) {}
  ~tRegistryDiscard();
  tRegistryDiscard(const tRegistryDiscard&) = delete;
  tRegistryDiscard& operator=(const tRegistryDiscard&) = delete;

 private:
  TStream* stream_;
};
