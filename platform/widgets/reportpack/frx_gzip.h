// Compression of stored reports: the compressor class the report model
// uses (one for the process, installed by whoever needs it) and the gzip
// compressor (RFC 1952 members, as the gzip program writes them).
#pragma once

#include <string>
#include <string_view>

#include "platform/rtl/object.h"

// The most a decompression may produce; a larger result is refused.
inline constexpr size_t kFrxMaxDecompressedBytes = 64u << 20;

class TfrxCustomCompressor : public TObject {
  KALO_CLASS(TfrxCustomCompressor, TObject)
 public:
  virtual std::string Compress(std::string_view Data) = 0;
  // Raises EfrxReadError for damaged data or a result above
  // kFrxMaxDecompressedBytes.
  virtual std::string Decompress(std::string_view Data) = 0;
};

class TfrxGZipCompressor : public TfrxCustomCompressor {
  KALO_CLASS(TfrxGZipCompressor, TfrxCustomCompressor)
 public:
  // One gzip member at the best compression.
  std::string Compress(std::string_view Data) override;
  // One or more members one after the other.
  std::string Decompress(std::string_view Data) override;
};

// Whether Data starts like a gzip member.
bool IsGZipData(std::string_view Data);

// The compressor class reports are stored with; nil (the start) stores
// them uncompressed. The class must derive from TfrxCustomCompressor.
TClass frxCompressorClass();
void SetfrxCompressorClass(TClass Value);
