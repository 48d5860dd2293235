// The GOST cipher streams.
#include "lib/crypto/gost_streams.h"

#include <algorithm>
#include <cstring>

#include "platform/rtl/logging.h"

namespace {

constexpr size_t BlocksFor(int32_t bytes) {
  // Rounds up, so 13 bytes need 2 blocks and a full buffer of 32768 needs 4096.
  return (static_cast<size_t>(bytes) + kGostBlockSize - 1) / kGostBlockSize;
}

}  // namespace

TGOSTCryptoBaseStream::TGOSTCryptoBaseStream(TStream* base)
    : TStreamWrapper(base), cryptograph_(MakeOwned<tCryptograph>()), buffer_(kBufferSize) {}

TGOSTEncryptionStream::TGOSTEncryptionStream(TStream* base) : TGOSTCryptoBaseStream(base) {
  // While encrypting, bufferPos_ + count_ stays equal to kBufferSize.
  count_ = kBufferSize;
}

TGOSTEncryptionStream::~TGOSTEncryptionStream() {
  // Runs while the buffer and cipher object still exist, since members and base classes are
  // destroyed after this body.
  LogFailureOf("Зашифрованный поток не дописан", [&] { Close(); });
}

int32_t TGOSTEncryptionStream::Write(const void* Buffer, int32_t Count) {
  if (closed_) throw EStreamError("Поток шифрования закрыт.");
  const auto* p = static_cast<const uint8_t*>(Buffer);
  int32_t left = std::max(Count, 0);
  while (left > 0) {
    const int32_t n = std::min(left, count_);
    std::memcpy(buffer_.data() + bufferPos_, p, static_cast<size_t>(n));
    bufferPos_ += n;
    count_ -= n;
    p += n;
    left -= n;
    // Flushing as soon as the buffer fills keeps count_ above zero at the top of the loop, so
    // every pass makes progress.
    if (count_ == 0) {
      cryptograph_->EncryptData(buffer_.data(), BlocksFor(kBufferSize));
      // Start afresh first: a failed write must not send the same bytes again.
      bufferPos_ = 0;
      count_ = kBufferSize;
      GetBaseStream()->WriteBuffer(buffer_.data(), kBufferSize);
    }
  }
  return Count;
}

void TGOSTEncryptionStream::Close() {
  if (closed_) return;
  // Set before the write, so that after a failure the destructor's Close does not send the tail
  // again.
  closed_ = true;
  if (bufferPos_ == 0) return;
  const int32_t n = bufferPos_;
  bufferPos_ = 0;
  // Encrypts whole blocks but writes only n bytes. Leftover buffer bytes after the tail affect
  // only cipher bytes that are not written.
  cryptograph_->EncryptData(buffer_.data(), BlocksFor(n));
  GetBaseStream()->WriteBuffer(buffer_.data(), n);
}

TGOSTDecryptionStream::TGOSTDecryptionStream(TStream* base) : TGOSTCryptoBaseStream(base) {
  position_ = base != nullptr ? base->Position() : 0;
}

void TGOSTDecryptionStream::Refill() {
  TStream* base = GetBaseStream();
  const int64_t available = base->Size() - base->Position();
  // A base with 40000 bytes left is taken as 32768, then 7232, then 0.
  const auto wanted = static_cast<int32_t>(std::clamp<int64_t>(available, 0, kBufferSize));
  const int32_t n = wanted > 0 ? base->Read(buffer_.data(), wanted) : 0;
  cryptograph_->DecryptData(buffer_.data(), BlocksFor(n));
  bufferPos_ = 0;
  count_ = n;
}

int32_t TGOSTDecryptionStream::Read(void* Buffer, int32_t Count) {
  // The base is first read here and not in the constructor, because key and table are set after
  // creation.
  if (firstRead_) {
    firstRead_ = false;
    Refill();
  }
  auto* p = static_cast<uint8_t*>(Buffer);
  int32_t done = 0;
  while (done < Count) {
    if (count_ == 0) {
      Refill();
      // Still empty after a refill means the base has no more data, so the call returns what it
      // has.
      if (count_ == 0) break;
    }
    const int32_t n = std::min(Count - done, count_);
    std::memcpy(p + done, buffer_.data() + bufferPos_, static_cast<size_t>(n));
    bufferPos_ += n;
    count_ -= n;
    done += n;
  }
  // Counts bytes handed out; the base itself may be further ahead by what is buffered.
  position_ += done;
  return done;
}

int64_t TGOSTDecryptionStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  if ((Origin == soBeginning && Offset == position_) || (Origin == soCurrent && Offset == 0)) {
    return position_;
  }
  return TStreamWrapper::Seek(Offset, Origin);
}
