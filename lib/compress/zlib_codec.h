// The deflate and inflate engines behind both compression-stream variants:
// buffering, the plain and packed CRCs, the cipher and the header of the
// compressed-stream format (compressed_format.h). A variant supplies its inner
// stream and its exceptions through TZlibHost and keeps its own class, names
// and messages; the engines hold everything else.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <vector>

#include "lib/compress/compressed_format.h"
#include "lib/crypto/cryptograph.h"

// What an engine needs from its stream variant. Every call may raise the
// variant's stream errors, which pass through the engines unchanged.
class TZlibHost {
 public:
  virtual int64_t InnerPosition() = 0;
  virtual int64_t InnerSize() = 0;
  virtual void InnerSeek(int64_t position) = 0;
  // Returns the bytes read, fewer only at the inner stream's end.
  virtual int32_t InnerRead(void* buffer, int32_t count) = 0;
  // Writes all `count` bytes or raises.
  virtual void InnerWrite(const void* buffer, int32_t count) = 0;
  // Raise the variant's ECompressionError / EDecompressionError for a zlib
  // result code.
  [[noreturn]] virtual void DeflateFailed(int code) = 0;
  [[noreturn]] virtual void InflateFailed(int code) = 0;
  // Called after each buffer of packed bytes written or read.
  virtual void BufferDone() {}
  // Raised when fewer than 24 header bytes follow the base; the default is
  // InflateFailed(Z_BUF_ERROR).
  [[noreturn]] virtual void HeaderMissing() {
    InflateFailed(Z_BUF_ERROR);
    __builtin_unreachable();  // InflateFailed raises in every host
  }

 protected:
  ~TZlibHost() = default;
};

// Compresses into the inner stream from its position at creation (the base).
class TDeflater {
 public:
  // Makes room for the header at the inner stream's position: 24 zero bytes
  // when fewer than 24 bytes follow it, else those bytes are skipped (an
  // existing file is overwritten in place, never cut). `bufferSize` must be a
  // multiple of 8. `host` and `cipher` (nullptr: no encryption) must outlive
  // the engine; the cipher's key and table must be set before the first
  // buffer is written. Raises the host's errors.
  TDeflater(TZlibHost& host, tCompressionLevel level, int32_t bufferSize, tCryptograph* cipher);
  ~TDeflater();
  TDeflater(const TDeflater&) = delete;
  TDeflater& operator=(const TDeflater&) = delete;

  // Compresses `count` bytes; a count of 0 or less does nothing.
  void Write(const void* buffer, int32_t count);
  // Ends the deflate data, writes its last piece, then the header with
  // `version` (and the header CRC when `headerCRC`) at the base; leaves the
  // inner stream at the end of the data. Only the first call works; a
  // failure leaves the engine finished all the same, so a destructor does
  // not try again.
  void Finish(uint32_t version, bool headerCRC);
  bool Finished() const { return finished_; }

  int64_t Base() const { return base_; }
  void SetBase(int64_t base) { base_ = base; }
  uint64_t PlainSize() const { return zs_.total_in; }
  uint64_t PackedSize() const { return zs_.total_out; }
  uint32_t PlainCRC() const { return plainCRC_; }
  uint32_t PackedCRC() const { return packedCRC_; }
  // The header as written by Finish (all zero before).
  const TCompressedHeader& Header() const { return header_; }

 private:
  void ReturnToData();
  // Writes the first `n` bytes of the output buffer and empties it.
  void WriteOut(int32_t n);

  TZlibHost& host_;
  tCryptograph* cipher_;
  z_stream zs_{};
  std::vector<unsigned char> buffer_;
  int64_t base_ = 0;
  int64_t innerPos_ = 0;
  uint32_t plainCRC_ = 0;
  uint32_t packedCRC_ = 0;
  TCompressedHeader header_;
  bool finished_ = false;
};

// Decompresses what a TDeflater wrote.
class TInflater {
 public:
  // The base is the inner stream's position now. `host` and `cipher`
  // (nullptr: not encrypted) must outlive the engine; `bufferSize` must be a
  // multiple of 8. The header is read at the base when `headerAtBase`, else
  // where the inner stream stands when it is first needed (that place then
  // becomes the base).
  TInflater(TZlibHost& host, int32_t bufferSize, tCryptograph* cipher, bool headerAtBase);
  ~TInflater();
  TInflater(const TInflater&) = delete;
  TInflater& operator=(const TInflater&) = delete;

  // Reads and deciphers the 24 header bytes the first time it is called (the
  // other calls load it as well when needed) and returns true when it did.
  // Calls the host's HeaderMissing when fewer than 24 bytes are there.
  bool LoadHeader();
  // The deciphered header, loaded when needed.
  const TCompressedHeader& Header() {
    LoadHeader();
    return header_;
  }
  // The deciphered 24 bytes, loaded when needed.
  const char* RawHeader() {
    LoadHeader();
    return rawHeader_;
  }

  // Delivers up to `count` plain bytes; fewer only at the end of the deflate
  // data. Raises the host's InflateFailed for damaged data (Z_DATA_ERROR),
  // for a plain size other than the header's (Z_DATA_ERROR, as soon as more
  // comes out or when the data ends), and for packed data that ends, at the
  // header's packed size or at the inner stream's end, before the deflate
  // data does (Z_BUF_ERROR).
  int32_t Read(void* buffer, int32_t count);
  // The plain bytes delivered since the start.
  int64_t PlainPosition() const { return static_cast<int64_t>(zs_.total_out); }
  // Seeks the plain data: offset 0 from the beginning (origin 0) restarts,
  // offset 0 from the current position (origin 1) answers, a forward move
  // reads and drops; moving to the current position answers it. Returns
  // false, moving nothing, for anything else (backward, from the end).
  bool Seek(int64_t offset, int origin, int64_t& position);
  // True when the CRC of the packed bytes equals the header's; false also
  // when the inner stream ends before the packed data does. Leaves the inner
  // stream at the end of the data; the next Read or Seek first comes back to
  // the current plain position.
  bool CheckPackedCRC();

  int64_t Base() const { return base_; }
  void SetBase(int64_t base) { base_ = base; }

 private:
  void Restart();
  // Reads the next buffer of packed bytes, when any are left, as input.
  void FillInput();
  // Raises Z_DATA_ERROR when the plain bytes so far disagree with the header.
  void CheckPlainSize();
  void ReturnToPlainPosition();
  // Drops up to `count` plain bytes; stops at the end of the data.
  void Skip(int64_t count);
  int64_t PackedLeft() const;

  TZlibHost& host_;
  tCryptograph* cipher_;
  z_stream zs_{};
  std::vector<unsigned char> buffer_;
  int64_t base_ = 0;
  int64_t innerPos_ = 0;
  TCompressedHeader header_;
  char rawHeader_[kCompressedHeaderSize] = {};
  bool headerAtBase_;
  bool headerLoaded_ = false;
  bool ended_ = false;
  bool restartPending_ = false;
};
