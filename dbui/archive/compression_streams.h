// One item's packing and unpacking chains: LZMA at the item's level (or
// stored) and, with a key, the GOST 28147-89 gamma-with-feedback cipher under
// it. Each chain starts the cipher afresh (zero synchro), so every item is
// enciphered as a stream of its own.
//
// The archive key is the password's first 32 bytes in 1251 padded with zero
// bytes; the substitution table is the archiver's one fixed table, the
// published parameter set "id-tc26-gost-28147-param-Z", and the synchro the
// cipher streams' zero block.
#pragma once

#include <cstdint>
#include <string>

#include "core/streams/stream_wrapper.h"
#include "dbui/archive/archive_format.h"
#include "dbui/archive/lzma_streams.h"
#include "lib/crypto/gost.h"

class TGOSTEncryptionStream;

// The key of a password: empty for an empty password, else 32 bytes.
std::string ArchiveKey(const std::string& password);
// The archiver's fixed substitution table.
const TGostCTab& ArchiveSBox();

class tBaseCompressDecompressStream : public TStreamWrapper {
  KALO_CLASS(tBaseCompressDecompressStream, TStreamWrapper)
 public:
  tGroupContentItem* Item() const { return item_; }
  int64_t GetSize() override { return int64_t(item_->OriginalSize); }

 protected:
  explicit tBaseCompressDecompressStream(tGroupContentItem* item) : item_(item) {}
  tGroupContentItem* item_;  // the caller's; outlives the stream
};

class TSCompressionStream : public tBaseCompressDecompressStream {
  KALO_CLASS(TSCompressionStream, tBaseCompressDecompressStream)
 public:
  // Packs into Dest (borrowed) by Method 0..5, enciphered when Key is not
  // empty. Item's sizes and Compressed flag are kept up to date. An invalid
  // method raises before anything is made.
  TSCompressionStream(TStream* Dest, tGroupContentItem* Item, int Method, const std::string& Key,
                      const TGostCTab& SBox, TLZMAProgressProc ProgressProc = {});

  int32_t Write(const void* Buffer, int32_t Count) override;
  uint8_t GetFeatures() override { return FeatureBit(sfWrite); }
  // Ends the chain: the item's PackedSize is the packed count (the original
  // count when stored), and every ciphered byte has reached Dest. A failure
  // of Dest is raised here. Later calls do nothing.
  void Finish();

 private:
  tLZMACompressionStream* lzma_ = nullptr;
  TGOSTEncryptionStream* cipher_ = nullptr;
  bool finished_ = false;
};

class tDecompressionStream : public tBaseCompressDecompressStream {
  KALO_CLASS(tDecompressionStream, tBaseCompressDecompressStream)
 public:
  // Unpacks Item from Source's current position (Source borrowed); Key empty
  // for an archive without password.
  tDecompressionStream(TStream* Source, tGroupContentItem* Item, const std::string& Key,
                       const TGostCTab& SBox);

  // Returns at most OriginalSize - position bytes.
  int32_t Read(void* Buffer, int32_t Count) override;
  // Answers position queries; anything else is refused.
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  uint8_t GetFeatures() override { return FeatureBit(sfRead); }

 private:
  uint64_t position_ = 0;
};

// Finishes the first TSCompressionStream found from Stream down through the
// base streams of wrappers; nothing when there is none.
void FinishWrappedCompressionStreamIfFound(TStream* Stream);
