// Streams that encrypt or decrypt, with GOST 28147-89 gamma with feedback,
// everything that passes through them, 32768 bytes (4096 blocks) at a time.
//
// The cipher runs on as one chain over the whole stream, so the ciphertext
// of a stream is that of its bytes encrypted in one call from a zero synchro,
// cut to the stream's length; a file keeps exactly the length of its plain
// text.
#pragma once

#include <cstdint>
#include <vector>

#include "core/streams/stream_wrapper.h"
#include "lib/crypto/cryptograph.h"

class TGOSTCryptoBaseStream : public TStreamWrapper {
  KALO_CLASS(TGOSTCryptoBaseStream, TStreamWrapper)
 public:
  static constexpr int32_t kBufferSize = 32768;

  // The cipher object, created with the stream (zero synchro); the caller
  // sets key and table on it before the first transfer. Owned by the stream.
  tCryptograph* Cryptograph() const { return cryptograph_.get(); }
  // Zeroes the cipher object's synchro.
  void ResetSynchroData() { cryptograph_->ResetSynchroData(); }

 protected:
  // Wraps `base`, which the stream owns unless KeepBase is set.
  explicit TGOSTCryptoBaseStream(TStream* base);

  Owned<tCryptograph> cryptograph_;
  std::vector<uint8_t> buffer_;
  int32_t bufferPos_ = 0;
  int32_t count_ = 0;  // free bytes (encryption) or remaining bytes (decryption)
};

// Encrypts what is written and writes it to the base stream. Write only.
class TGOSTEncryptionStream : public TGOSTCryptoBaseStream {
  KALO_CLASS(TGOSTEncryptionStream, TGOSTCryptoBaseStream)
 public:
  explicit TGOSTEncryptionStream(TStream* base);
  // Closes (see Close); a failure there is logged, not raised.
  ~TGOSTEncryptionStream() override;

  // Buffers `Count` bytes; every full buffer is encrypted and written whole
  // to the base (EWriteError when the base takes less). Returns Count.
  int32_t Write(const void* Buffer, int32_t Count) override;
  uint8_t GetFeatures() override { return FeatureBit(sfWrite); }

  // Encrypts and writes the bytes still buffered, so the base receives
  // exactly as many bytes as were written. Failures of the base are raised
  // here; call it where a lost tail must be noticed. The stream takes no
  // writes afterwards (EStreamError).
  void Close();

 private:
  bool closed_ = false;
};

// Reads the base stream from its position at creation and decrypts. Read
// only; the position it reports is the number of bytes read so far plus the
// base's position at creation.
class TGOSTDecryptionStream : public TGOSTCryptoBaseStream {
  KALO_CLASS(TGOSTDecryptionStream, TGOSTCryptoBaseStream)
 public:
  explicit TGOSTDecryptionStream(TStream* base);

  // Returns fewer than Count bytes only at the end of the base stream.
  int32_t Read(void* Buffer, int32_t Count) override;
  // Answers a query of the current position without moving; any other seek
  // is the wrapper's (which refuses real moves: no seek feature).
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  uint8_t GetFeatures() override { return FeatureBit(sfRead); }

 private:
  void Refill();

  bool firstRead_ = true;
  int64_t position_ = 0;
};
