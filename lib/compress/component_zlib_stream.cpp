// Compression streams over tStream (component_zlib_stream.h).
#include "lib/compress/component_zlib_stream.h"

#include <climits>
#include <vector>

#include "core/sys/ui_hooks.h"
#include "lib/streams/file_stream.h"
#include "platform/rtl/logging.h"

namespace szlib {

namespace {

constexpr int32_t kBufferSize = 65536;
constexpr uint32_t kVersion = 0;

Owned<tCryptograph> CipherIf(bool encrypted) {
  return encrypted ? MakeOwned<tCryptograph>() : Owned<tCryptograph>();
}

void CopyKeyAndTable(const tCryptograph* from, tCryptograph* to) {
  if (from == nullptr || to == nullptr) return;
  to->SetKeyAsString(from->GetKeyAsString());
  to->SetCTabAsString(from->GetCTabAsString());
}

}  // namespace

TCustomZlibStream::TCustomZlibStream(tStream* inner, bool encrypted)
    : inner_(inner), host_(inner), cryptograph_(CipherIf(encrypted)) {
  host_.onBuffer = [this] {
    CallIdleProc();
    if (onProgress_) onProgress_(this);
  };
}

TCompressionStream::TCompressionStream(tCompressionLevel level, tStream* dest)
    : TCompressionStream(level, dest, false) {}

TCompressionStream::TCompressionStream(tCompressionLevel level, tStream* dest, bool encrypted)
    : TCustomZlibStream(dest, encrypted), encrypted_(encrypted) {
  deflater_.emplace(host_, level, kBufferSize, cryptograph_.get());
}

TCompressionStream::~TCompressionStream() {
  LogFailureOf("Сжатый поток не дописан", [&] { Close(); });
}

void TCompressionStream::Close() { deflater_->Finish(kVersion, false); }

int32_t TCompressionStream::Read(void*, int32_t) { throw ECompressionError(_SCompressRead); }

int32_t TCompressionStream::Write(const void* buffer, int32_t count) {
  deflater_->Write(buffer, count);
  return count;
}

int32_t TCompressionStream::Seek(int32_t offset, int16_t origin) {
  if (offset == 0 && origin == soFromCurrent) return GetSize();
  throw ECompressionError(_SCompressSeek);
}

int32_t TCompressionStream::GetSize() { return static_cast<int32_t>(deflater_->PlainSize()); }

double TCompressionStream::GetCompressionRate() const {
  const uint64_t plain = deflater_->PlainSize();
  if (plain == 0) return 0;
  return (1.0 - static_cast<double>(deflater_->PackedSize()) / static_cast<double>(plain)) * 100;
}

void TCompressionStream::GetCRCInfo(uint32_t& packedCRC, uint32_t& plainCRC) const {
  packedCRC = deflater_->PackedCRC();
  plainCRC = deflater_->PlainCRC();
}

void TCompressionStream::PrepareForAppend() {
  if (inner_->Position() >= inner_->Size()) return;
  const int64_t base = deflater_->Base();
  int64_t packedSize;
  {
    inner_->SetPosition(static_cast<int32_t>(base));
    TDecompressionStream old(inner_, encrypted_);
    CopyKeyAndTable(cryptograph_.get(), old.Cryptograph());
    packedSize = static_cast<uint32_t>(old.GetPackSize());
  }
  const int64_t stored =
      kCompressedHeaderSize + (encrypted_ ? RoundToCipherBlocks(packedSize) : packedSize);
  // A damaged size must not send the copy past the inner stream's end.
  if (stored > int64_t{inner_->Size()} - base) host_.InflateFailed(Z_BUF_ERROR);

  tTempFileStream copy("", "zip", kStreamCreate);
  inner_->SetPosition(static_cast<int32_t>(base));
  copy.CopyFrom(*inner_, static_cast<int32_t>(stored));
  copy.SetPosition(0);
  TDecompressionStream old(&copy, encrypted_);
  CopyKeyAndTable(cryptograph_.get(), old.Cryptograph());
  inner_->SetPosition(static_cast<int32_t>(base + kCompressedHeaderSize));
  std::vector<char> piece(kBufferSize);
  for (int32_t n; (n = old.Read(piece.data(), kBufferSize)) > 0;) Write(piece.data(), n);
}

TDecompressionStream::TDecompressionStream(tStream* source) : TDecompressionStream(source, false) {}

TDecompressionStream::TDecompressionStream(tStream* source, bool encrypted)
    : TCustomZlibStream(source, encrypted) {
  inflater_.emplace(host_, kBufferSize, cryptograph_.get(), false);
}

TDecompressionStream::~TDecompressionStream() = default;

int32_t TDecompressionStream::Read(void* buffer, int32_t count) {
  return inflater_->Read(buffer, count);
}

int32_t TDecompressionStream::Write(const void*, int32_t) {
  throw EDecompressionError(_SDecompressWrite);
}

int32_t TDecompressionStream::Seek(int32_t offset, int16_t origin) {
  int64_t position;
  if (!inflater_->Seek(offset, origin, position)) throw EDecompressionError(_SDecompressSeek);
  return static_cast<int32_t>(position);
}

int32_t TDecompressionStream::GetSize() {
  return static_cast<int32_t>(inflater_->Header().plainSize);
}

int32_t TDecompressionStream::GetPackSize() {
  return static_cast<int32_t>(inflater_->Header().packedSize);
}

void TDecompressionStream::GetCRCInfo(uint32_t& packedCRC, uint32_t& plainCRC) {
  packedCRC = inflater_->Header().packedCRC;
  plainCRC = inflater_->Header().plainCRC;
}

bool TDecompressionStream::CheckPackedCRC() { return inflater_->CheckPackedCRC(); }

}  // namespace szlib
