/*
 * Packs and unpacks raw LZMA1 data through liblzma, preceded by five property bytes that tell the
 * decoder how to set itself up. The data carries no sizes, so the reader must be given both the
 * original and the packed size. The writer gathers input in a buffer and codes it whenever that
 * fills; Finish codes the rest and ends the stream, so it has to follow the last Write. The reader
 * takes the properties on its first non-empty Read, not on construction.
 */
#include "dbui/archive/lzma_streams.h"

#include <lzma.h>

#include "dbui/archive/archive_errors.h"
#include "platform/os/ticks.h"
#include "platform/rtl/format.h"

// Ties lzma_end to the owner's lifetime, so the coder's memory is also released when a constructor
// throws halfway.
struct lzma_stream_state {
  lzma_stream strm = LZMA_STREAM_INIT;
  ~lzma_stream_state() { lzma_end(&strm); }
};

namespace {

constexpr int kPropsSize = 5;
constexpr uint64_t kReportIntervalMs = 250;

struct LevelSettings {
  lzma_mode mode;
  uint32_t dict;
  uint32_t nice;
  lzma_match_finder mf;
};

// Indexed by level - 1: level 3 takes the third row, a 16 MiB dictionary. The decoder refuses
// dictionaries above kLZMAMaxDictionary, so a larger entry here must stay within that limit.
constexpr LevelSettings kLevels[5] = {
    {LZMA_MODE_FAST, 65536, 32, LZMA_MF_HC4},      {LZMA_MODE_FAST, 1048576, 32, LZMA_MF_HC4},
    {LZMA_MODE_NORMAL, 16777216, 32, LZMA_MF_BT2}, {LZMA_MODE_NORMAL, 33554432, 64, LZMA_MF_BT3},
    {LZMA_MODE_NORMAL, 67108864, 64, LZMA_MF_BT3},
};

[[noreturn]] void DataError() { throw ECompressDataError("Сжатый блок поврежден"); }

}  // namespace

void CheckCompressionMethod(int method) {
  // Null options ask for the range check alone.
  if (method != 0) LZMALevelOptions(method, nullptr);
}

void LZMALevelOptions(int level, void* options) {
  if (level < 1 || level > 5)
    throw ECompressionStream_InvalidCompressionLevel(
        Format("Указано недопустимое значение уровня сжатия (%d).", level));
  auto* o = static_cast<lzma_options_lzma*>(options);
  if (!o) return;
  // The preset gives every field a defined value before the table overrides some of them.
  lzma_lzma_preset(o, 6);
  const LevelSettings& s = kLevels[level - 1];
  o->mode = s.mode;
  o->dict_size = s.dict;
  o->nice_len = s.nice;
  o->mf = s.mf;
  // These three make up the first property byte: (2 * 5 + 0) * 9 + 3 = 93. The decoder takes them
  // from there.
  o->lc = 3;
  o->lp = 0;
  o->pb = 2;
  o->depth = 0;
}

tLZMACompressionStream::tLZMACompressionStream(TStream* Dest, int Level,
                                               TLZMAProgressProc ProgressProc)
    : TStreamWrapper(Dest), state_(new lzma_stream_state), progress_(ProgressProc) {
  lzma_options_lzma options;
  LZMALevelOptions(Level, &options);
  lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
  uint8_t props[kPropsSize];
  if (lzma_properties_encode(&filters[0], props) != LZMA_OK)
    throw ELZMAError("LZMA_SetProps failed");
  lzma_ret ret = lzma_raw_encoder(&state_->strm, filters);
  if (ret != LZMA_OK) throw ELZMAError(Format("LZMA_Init failed (%d)", int(ret)));
  in_.resize(kLZMABufferSize);
  out_.resize(kLZMABufferSize);
  // Written only after the encoder is set up, so a failed setup leaves Dest untouched. The five
  // bytes count as packed data, and the reader subtracts them from PackedSize again.
  GetBaseStream()->WriteBuffer(props, kPropsSize);
  packed_ = kPropsSize;
  lastReport_ = os::TickCount();
}

tLZMACompressionStream::~tLZMACompressionStream() = default;

int32_t tLZMACompressionStream::Write(const void* Buffer, int32_t Count) {
  if (finished_) throw EStreamError("Запись в завершенный сжатый поток");
  const auto* p = static_cast<const uint8_t*>(Buffer);
  int32_t left = Count;
  while (left > 0) {
    size_t n = std::min<size_t>(size_t(left), in_.size() - inFill_);
    std::copy(p, p + n, in_.data() + inFill_);
    inFill_ += n;
    p += n;
    left -= int32_t(n);
    // Code empties the buffer, so there is room again on the next pass and the loop advances.
    if (inFill_ == in_.size()) Code(false);
  }
  return Count;
}

void tLZMACompressionStream::Code(bool finish) {
  lzma_stream& s = state_->strm;
  s.next_in = in_.data();
  s.avail_in = inFill_;
  for (;;) {
    s.next_out = out_.data();
    s.avail_out = out_.size();
    lzma_ret ret = lzma_code(&s, finish ? LZMA_FINISH : LZMA_RUN);
    size_t produced = out_.size() - s.avail_out;
    // Output is written before the result is examined, because the call that returns
    // LZMA_STREAM_END can also deliver the last bytes.
    if (produced > 0) {
      GetBaseStream()->WriteBuffer(out_.data(), int32_t(produced));
      packed_ += produced;
    }
    if (ret == LZMA_STREAM_END) break;
    if (ret != LZMA_OK)
      throw ELZMAError(Format("%s: LZMA_Encode failed with code 0x%.8x",
                              finish ? "Finish" : "Compress", unsigned(ret)));
    // Used-up input is not enough to stop: a completely filled output buffer may mean that the
    // coder holds more, so another round follows. When finishing, only LZMA_STREAM_END ends the
    // loop.
    if (!finish && s.avail_in == 0 && s.avail_out != 0) break;
  }
  inFill_ = 0;
  Report(finish);
}

// Passes on increments, not totals: after a report at 1,000,000 input bytes, one at 1,500,000
// passes 500,000. Calls skipped within 250 ms lose nothing, as the next report covers them, and
// the forced one from Finish delivers the remainder.
void tLZMACompressionStream::Report(bool force) {
  if (!progress_) return;
  uint64_t now = os::TickCount();
  if (!force && now - lastReport_ < kReportIntervalMs) return;
  lastReport_ = now;
  uint64_t in = state_->strm.total_in, out = packed_;
  progress_(uint32_t(in - reportedIn_), uint32_t(out - reportedOut_));
  reportedIn_ = in;
  reportedOut_ = out;
}

uint64_t tLZMACompressionStream::Finish() {
  if (!finished_) {
    // Set before coding, so Write is refused from here on and a repeated call just returns the
    // count.
    finished_ = true;
    Code(true);
  }
  return packed_;
}

tLZMADecompressionStream::tLZMADecompressionStream(TStream* Source, uint64_t OriginalSize,
                                                   uint64_t PackedSize)
    : TStreamWrapper(Source),
      state_(new lzma_stream_state),
      original_(OriginalSize),
      packedLeft_(PackedSize) {}

tLZMADecompressionStream::~tLZMADecompressionStream() = default;

void tLZMADecompressionStream::Start() {
  started_ = true;
  if (packedLeft_ < kPropsSize) DataError();
  uint8_t props[kPropsSize];
  if (GetBaseStream()->Read(props, kPropsSize) != kPropsSize) DataError();
  packedLeft_ -= kPropsSize;
  lzma_filter filter{LZMA_FILTER_LZMA1, nullptr};
  if (lzma_properties_decode(&filter, nullptr, props, kPropsSize) != LZMA_OK) DataError();
  auto* options = static_cast<lzma_options_lzma*>(filter.options);
  // Checked before the decoder is created, since the decoder allocates a dictionary of the size
  // the data asks for.
  bool tooLarge = options->dict_size > kLZMAMaxDictionary;
  lzma_filter filters[2] = {filter, {LZMA_VLI_UNKNOWN, nullptr}};
  lzma_ret ret = tooLarge ? LZMA_OPTIONS_ERROR : lzma_raw_decoder(&state_->strm, filters);
  // liblzma allocated the options with malloc, as no allocator was passed. Freeing them before the
  // result is tested covers success and failure alike.
  free(filter.options);
  if (ret != LZMA_OK) DataError();
  in_.resize(kLZMABufferSize);
}

int32_t tLZMADecompressionStream::Read(void* Buffer, int32_t Count) {
  uint64_t want = std::min<uint64_t>(Count < 0 ? 0 : uint64_t(Count), original_ - position_);
  if (want == 0) return 0;
  if (!started_) Start();
  lzma_stream& s = state_->strm;
  s.next_out = static_cast<uint8_t*>(Buffer);
  s.avail_out = want;
  // Runs until the whole request is met or an error is raised, so a short count occurs only at the
  // end of the item. Input left over in the buffer serves the next call.
  while (s.avail_out > 0) {
    if (s.avail_in == 0) {
      if (packedLeft_ == 0) DataError();
      // Never reads past PackedSize, so bytes that follow this item in Source are left alone.
      int32_t n = int32_t(std::min<uint64_t>(packedLeft_, in_.size()));
      n = GetBaseStream()->Read(in_.data(), n);
      if (n <= 0) DataError();
      packedLeft_ -= uint64_t(n);
      s.next_in = in_.data();
      s.avail_in = size_t(n);
    }
    lzma_ret ret = lzma_code(&s, LZMA_RUN);
    // The end mark before OriginalSize bytes, or bytes the coder refuses.
    if (ret == LZMA_STREAM_END && s.avail_out > 0) DataError();
    if (ret != LZMA_OK && ret != LZMA_STREAM_END) DataError();
  }
  position_ += want;
  return int32_t(want);
}

int64_t tLZMADecompressionStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  // Lets callers ask for the position or seek to where they already are: at position 500, offset
  // 500 from the beginning succeeds without moving anything.
  if ((Origin == soCurrent && Offset == 0) ||
      (Origin == soBeginning && uint64_t(Offset) == position_))
    return int64_t(position_);
  return TStreamWrapper::Seek(Offset, Origin);
}
