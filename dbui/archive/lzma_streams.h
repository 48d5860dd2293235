// LZMA packing and unpacking streams. A packed stream is 5 bytes of LZMA
// properties followed by raw LZMA1 data (with its end mark); liblzma's raw
// coder does the work in the caller's thread.
//
// Levels (the method byte 1..5): mode, dictionary size, fast bytes (nice
// length), match finder
//   1: fast,   64 KB, 32, HC4     2: fast,   1 MB, 32, HC4
//   3: normal, 16 MB, 32, BT2     4: normal, 32 MB, 64, BT3
//   5: normal, 64 MB, 64, BT3
// (lc 3, lp 0, pb 2 at every level).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/streams/stream_wrapper.h"
#include "platform/rtl/delegate.h"

// Bytes consumed and bytes produced since the last report.
using TLZMAProgressProc = Delegate<void(uint32_t, uint32_t)>;

struct lzma_stream_state;

constexpr int32_t kLZMABufferSize = 65536;
// Packed streams whose properties ask for a larger dictionary are refused as
// damaged, so a damaged head never sizes a huge allocation.
constexpr uint32_t kLZMAMaxDictionary = 64u << 20;

// Raises ECompressionStream_InvalidCompressionLevel unless 0 <= method <= 5.
void CheckCompressionMethod(int method);
// The liblzma filter options of level 1..5 (struct lzma_options_lzma).
void LZMALevelOptions(int level, void* options);

class tLZMACompressionStream : public TStreamWrapper {
  KALO_CLASS(tLZMACompressionStream, TStreamWrapper)
 public:
  // Packs into Dest (owned unless KeepBase is set) at Level 1..5; the
  // properties are written at once. Progress is reported at most every
  // 250 ms, and once more at Finish.
  tLZMACompressionStream(TStream* Dest, int Level, TLZMAProgressProc ProgressProc = {});
  ~tLZMACompressionStream() override;

  int32_t Write(const void* Buffer, int32_t Count) override;
  uint8_t GetFeatures() override { return FeatureBit(sfWrite); }
  // Ends the packed stream and returns the number of packed bytes written
  // to Dest (properties included); a second call only returns it.
  uint64_t Finish();

 private:
  void Code(bool finish);
  void Report(bool force);

  std::unique_ptr<lzma_stream_state> state_;
  std::vector<uint8_t> in_;
  std::vector<uint8_t> out_;
  size_t inFill_ = 0;
  uint64_t packed_ = 0;
  bool finished_ = false;
  TLZMAProgressProc progress_;
  uint64_t lastReport_ = 0;
  uint64_t reportedIn_ = 0;
  uint64_t reportedOut_ = 0;
};

class tLZMADecompressionStream : public TStreamWrapper {
  KALO_CLASS(tLZMADecompressionStream, TStreamWrapper)
 public:
  // Unpacks PackedSize bytes of Source (from its position; owned unless
  // KeepBase is set) into OriginalSize bytes.
  tLZMADecompressionStream(TStream* Source, uint64_t OriginalSize, uint64_t PackedSize);
  ~tLZMADecompressionStream() override;

  // Returns at most OriginalSize - position bytes. Damaged or short packed
  // data raise ECompressDataError "Сжатый блок поврежден".
  int32_t Read(void* Buffer, int32_t Count) override;
  // Answers position queries; anything else is refused.
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  int64_t GetSize() override { return int64_t(original_); }
  uint8_t GetFeatures() override { return FeatureBit(sfRead); }

 private:
  void Start();

  std::unique_ptr<lzma_stream_state> state_;
  std::vector<uint8_t> in_;
  uint64_t original_;
  uint64_t packedLeft_;
  uint64_t position_ = 0;
  bool started_ = false;
};
