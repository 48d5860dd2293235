// Compression streams over TStream (zlib_stream.h).
#include "lib/compress/zlib_stream.h"

#include "platform/rtl/logging.h"

namespace {

// Puts the deflate and inflate engines behind the TStream interface. On the compressing side
// writes go straight to the deflater, and the real header comes out only on Close, which the
// destructor also runs. On the decompressing side reads, seeks and size queries pass through
// Header() before they use the inflater. Both constructors build the host and the cipher before
// the engine, and the engine is destroyed first, because it works through both until its end.
constexpr int32_t kBufferSize = 16384;
constexpr uint32_t kVersion = 1;

Owned<tCryptograph> CipherIf(bool encrypted) {
  return encrypted ? MakeOwned<tCryptograph>() : Owned<tCryptograph>();
}

[[noreturn]] void RaiseCorruptHeader() { throw ELog(EError(_SCorruptHeader), 1); }

}  // namespace

TCompressionStream::TCompressionStream(tCompressionLevel level, TStream* dest, bool encrypted)
    : host_(dest), cryptograph_(CipherIf(encrypted)) {
  deflater_.emplace(host_, level, kBufferSize, cryptograph_.get());
}

TCompressionStream::~TCompressionStream() {
  // After an explicit Close this does nothing, since Finish works only once. An exception leaving
  // a destructor would end the program, so a failure here goes to the log.
  LogFailureOf("Сжатый поток не дописан", [&] { Close(); });
}

void TCompressionStream::Close() { deflater_->Finish(kVersion, true); }

int32_t TCompressionStream::Read(void*, int32_t) { return 0; }

int32_t TCompressionStream::Write(const void* Buffer, int32_t Count) {
  deflater_->Write(Buffer, Count);
  return Count;
}

int64_t TCompressionStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  if (Offset == 0 && Origin == soCurrent) return static_cast<int64_t>(deflater_->PlainSize());
  throw ELog(ECompressionError(_SCompressionSeek), 1);
}

int64_t TCompressionStream::GetSize() { return static_cast<int64_t>(deflater_->PlainSize()); }

double TCompressionStream::GetCompressionRate() const {
  const uint64_t plain = deflater_->PlainSize();
  // Avoids dividing by zero. 1000 plain bytes packed into 250 give 75; data that grows, say 10
  // bytes into 18, gives -80.
  if (plain == 0) return 0;
  return (1.0 - static_cast<double>(deflater_->PackedSize()) / static_cast<double>(plain)) * 100;
}

void TCompressionStream::GetCRCInfo(uint32_t& PackedCRC, uint32_t& PlainCRC) const {
  PackedCRC = deflater_->PackedCRC();
  PlainCRC = deflater_->PlainCRC();
}

uint32_t TCompressionStream::GetHeaderCRC() const {
  // Rebuilt from the engine's totals, not read back, so the version and fields set here must match
  // what Finish writes.
  TCompressedHeader header;
  header.version = kVersion;
  header.plainSize = static_cast<uint32_t>(deflater_->PlainSize());
  header.plainCRC = deflater_->PlainCRC();
  header.packedSize = static_cast<uint32_t>(deflater_->PackedSize());
  header.packedCRC = deflater_->PackedCRC();
  char bytes[kCompressedHeaderSize];
  EncodeCompressedHeader(header, bytes);
  return CompressedHeaderCRC(bytes);
}

TDecompressionStream::TDecompressionStream(TStream* source, bool encrypted)
    : host_(source), source_(source), cryptograph_(CipherIf(encrypted)) {
  // Without this handler a source with fewer than 24 bytes after the base would raise
  // EDecompressionError instead of the corrupt-header error.
  host_.onHeaderMissing = [] { RaiseCorruptHeader(); };
  inflater_.emplace(host_, kBufferSize, cryptograph_.get(), true);
}

TDecompressionStream::~TDecompressionStream() = default;

const TCompressedHeader& TDecompressionStream::Header() {
  // LoadHeader returns true only for the call that loads, so a later call would skip the check
  // below; the flag makes a rejected header fail again.
  if (headerDamaged_) RaiseCorruptHeader();
  if (inflater_->LoadHeader()) {
    const TCompressedHeader& h = inflater_->Header();
    bool sound;
    if (h.version != 0) {
      sound = h.headerCRC == CompressedHeaderCRC(inflater_->RawHeader());
    } else {
      // Written by the component framework's variant, which keeps no header
      // CRC: accept it when its sizes are plausible.
      sound = static_cast<int32_t>(h.plainSize) >= 0 && static_cast<int32_t>(h.packedSize) >= 0 &&
              int64_t{h.packedSize} <= source_->Size();
    }
    if (!sound) {
      headerDamaged_ = true;
      RaiseCorruptHeader();
    }
  }
  return inflater_->Header();
}

int32_t TDecompressionStream::Read(void* Buffer, int32_t Count) {
  Header();
  return inflater_->Read(Buffer, Count);
}

int32_t TDecompressionStream::Write(const void*, int32_t) { return 0; }

int64_t TDecompressionStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  Header();
  int64_t position;
  if (!inflater_->Seek(Offset, Origin, position)) {
    throw ELog(EDecompressionError(_SBackwardSeek), 1);
  }
  return position;
}

int64_t TDecompressionStream::GetSize() { return Header().plainSize; }

int64_t TDecompressionStream::GetPackSize() { return Header().packedSize; }

void TDecompressionStream::GetCRCInfo(uint32_t& PackedCRC, uint32_t& PlainCRC) {
  PackedCRC = Header().packedCRC;
  PlainCRC = Header().plainCRC;
}

bool TDecompressionStream::CheckPackedCRC() {
  Header();
  return inflater_->CheckPackedCRC();
}

uint32_t TDecompressionStream::GetHeaderCRC() {
  return CompressedHeaderCRC(inflater_->RawHeader());
}
