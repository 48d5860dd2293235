// The small streams of resource writing and reading: the enciphering stream
// (the engine's table cipher in blocks of 4096 bytes), a stream that counts
// the resource CRC of what passes through it, the empty stream of a record
// without data, and the stream handed out for reading, which owns the layers
// below it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/exceptions/exceptions.h"
#include "core/streams/stream_wrapper.h"
#include "engine/base/cipher.h"

class ECryptoStreamError : public EError {
  KALO_EXCEPTION(ECryptoStreamError, EError)
 public:
  using EError::EError;
};

class EEmptyStreamError : public EError {
  KALO_EXCEPTION(EEmptyStreamError, EError)
 public:
  using EError::EError;
};

// Enciphers what is written and deciphers what is read. A byte at inner
// position p belongs to block (p - origin) div 4096 at offset (p - origin)
// mod 4096; each block is keyed by its number, so the same bytes read from
// anywhere decipher the same way. Position and size are the inner stream's.
class tCryptoStream : public TStream {
  KALO_CLASS(tCryptoStream, TStream)
 public:
  // `inner` is not owned and must outlive the stream; at most 8 characters
  // of `key` are used. The origin is the inner stream's position now.
  tCryptoStream(TStream* inner, const std::string& key);

  // origin := the inner stream's position.
  void ResetOffsetPosition();
  int32_t Read(void* Buffer, int32_t Count) override;
  // Enciphers a copy piece by piece (the caller's buffer stays); a short
  // write raises ECryptoStreamError.
  int32_t Write(const void* Buffer, int32_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  int64_t GetSize() override;

 private:
  // Enciphers or deciphers `count` bytes that stand at inner position `at`.
  void Crypt(uint8_t* data, int64_t count, int64_t at) const;

  TStream* inner_;
  tPSWD pswd_;
  int64_t origin_ = 0;
  std::vector<uint8_t> work_;
};

// Counts the CRC of every byte read or written through it; the reported CRC
// follows the resource-CRC rule. The inner stream is not owned.
class tCRCCountingStream : public TStreamWrapper {
  KALO_CLASS(tCRCCountingStream, TStreamWrapper)
 public:
  explicit tCRCCountingStream(TStream* inner);

  void ResetCRC() { crc_ = 0xFFFFFFFFu; }
  int32_t CRC() const;
  int32_t Read(void* Buffer, int32_t Count) override;
  int32_t Write(const void* Buffer, int32_t Count) override;

 private:
  uint32_t crc_ = 0xFFFFFFFFu;
};

// A stream of size 0. Reading or writing 0 bytes answers 0 and seeking to
// offset 0 answers 0; anything else raises EEmptyStreamError "Поток не
// поддерживает операцию "<word>"." ("чтение", "запись", "позиционирование").
class tEmptyStream : public TStream {
  KALO_CLASS(tEmptyStream, TStream)
 public:
  int64_t GetSize() override { return 0; }
  int32_t Read(void* Buffer, int32_t Count) override;
  int32_t Write(const void* Buffer, int32_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
};

// The stream over one resource's value that a read hands out: reads and
// seeks go to the top of its stack; it owns every layer it was given and
// frees them top first. The volume stream under them stays the store's.
class tResourceReadStream : public TStreamWrapper {
  KALO_CLASS(tResourceReadStream, TStreamWrapper)
 public:
  // `layers` bottom first; the last is the top. Ownership passes.
  explicit tResourceReadStream(std::vector<TStream*> layers);
  ~tResourceReadStream() override;
  uint8_t GetFeatures() override { return FeatureBit(sfRead) | FeatureBit(sfSeek); }

 private:
  std::vector<TStream*> layers_;
};
