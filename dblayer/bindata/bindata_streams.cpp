// Enciphering, CRC-counting, empty and resource read streams
// (bindata_streams.h).
#include "dblayer/bindata/bindata_streams.h"

#include <algorithm>
#include <cstring>

#include "dblayer/bindata/bindata_format.h"
#include "platform/rtl/format.h"

tCryptoStream::tCryptoStream(TStream* inner, const std::string& key)
    : inner_(inner), work_(kBinDataCipherBlock) {
  amPreparePswd(pswd_, key.substr(0, 8));
  ResetOffsetPosition();
}

void tCryptoStream::ResetOffsetPosition() { origin_ = inner_->Position(); }

void tCryptoStream::Crypt(uint8_t* data, int64_t count, int64_t at) const {
  Contract(at >= origin_, "tCryptoStream: позиция перед началом шифрования");
  while (count > 0) {
    const int64_t relative = at - origin_;
    const int64_t offset = relative % kBinDataCipherBlock;
    const int64_t piece = std::min(count, kBinDataCipherBlock - offset);
    PASS state;
    amInitPswd(pswd_, static_cast<int32_t>(relative / kBinDataCipherBlock),
               static_cast<int32_t>(kBinDataCipherBlock), state);
    // The key repeats every 8 bytes, so the offset's low byte keeps its phase.
    amCryptData(data, static_cast<uint8_t>(offset), static_cast<uint32_t>(piece), state);
    data += piece;
    at += piece;
    count -= piece;
  }
}

int32_t tCryptoStream::Read(void* Buffer, int32_t Count) {
  const int64_t at = inner_->Position();
  const int32_t n = inner_->Read(Buffer, Count);
  if (n > 0) Crypt(static_cast<uint8_t*>(Buffer), n, at);
  return n;
}

int32_t tCryptoStream::Write(const void* Buffer, int32_t Count) {
  int64_t at = inner_->Position();
  const auto* source = static_cast<const uint8_t*>(Buffer);
  int32_t done = 0;
  while (done < Count) {
    const int64_t offset = (at - origin_) % kBinDataCipherBlock;
    const auto piece =
        static_cast<int32_t>(std::min<int64_t>(Count - done, kBinDataCipherBlock - offset));
    std::memcpy(work_.data(), source + done, static_cast<size_t>(piece));
    Crypt(work_.data(), piece, at);
    const int32_t written = inner_->Write(work_.data(), piece);
    if (written != piece) {
      throw ECryptoStreamError(
          Format("Ошибка при сохранении данных: удалось записать %d из %d байт.", written, piece));
    }
    done += piece;
    at += piece;
  }
  return done;
}

int64_t tCryptoStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  return inner_->Seek(Offset, Origin);
}

int64_t tCryptoStream::GetSize() { return inner_->Size(); }

tCRCCountingStream::tCRCCountingStream(TStream* inner) : TStreamWrapper(inner) {
  SetKeepBase(true);
}

int32_t tCRCCountingStream::CRC() const { return ResourceCrc(crc_); }

int32_t tCRCCountingStream::Read(void* Buffer, int32_t Count) {
  const int32_t n = TStreamWrapper::Read(Buffer, Count);
  if (n > 0) crc_ = BinDataCrc(crc_, Buffer, static_cast<size_t>(n));
  return n;
}

int32_t tCRCCountingStream::Write(const void* Buffer, int32_t Count) {
  if (Count > 0) crc_ = BinDataCrc(crc_, Buffer, static_cast<size_t>(Count));
  return TStreamWrapper::Write(Buffer, Count);
}

namespace {

[[noreturn]] void RaiseRefused(const char* word) {
  throw EEmptyStreamError(Format("Поток не поддерживает операцию \"%s\".", word));
}

}  // namespace

int32_t tEmptyStream::Read(void*, int32_t Count) {
  if (Count != 0) RaiseRefused("чтение");
  return 0;
}

int32_t tEmptyStream::Write(const void*, int32_t Count) {
  if (Count != 0) RaiseRefused("запись");
  return 0;
}

int64_t tEmptyStream::Seek(int64_t Offset, TSeekOrigin) {
  if (Offset != 0) RaiseRefused("позиционирование");
  return 0;
}

tResourceReadStream::tResourceReadStream(std::vector<TStream*> layers)
    : TStreamWrapper(layers.empty() ? nullptr : layers.back()), layers_(std::move(layers)) {
  SetKeepBase(true);
}

tResourceReadStream::~tResourceReadStream() {
  for (auto it = layers_.rbegin(); it != layers_.rend(); ++it) FreeObject(*it);
}
