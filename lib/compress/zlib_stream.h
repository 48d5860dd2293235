// Compression streams over the class library's TStream: the data layer and
// the data-description services compress files and stored data through them.
// They write and read the compressed-stream format of compressed_format.h
// with version 1 and a header CRC, and accept version-0 streams of the
// component framework's variant (component_zlib_stream.h) whose sizes are
// plausible.
//
// Errors are marked for the program log (ELog).
#pragma once

#include <cstdint>
#include <optional>

#include "lib/compress/compressed_format.h"
#include "lib/compress/zlib_host.h"
#include "platform/classes/stream.h"

class EZlibError : public Exception {
  KALO_EXCEPTION(EZlibError, Exception)
 public:
  using Exception::Exception;
};
class ECompressionError : public EZlibError {
  KALO_EXCEPTION(ECompressionError, EZlibError)
 public:
  using EZlibError::EZlibError;
};
class EDecompressionError : public EZlibError {
  KALO_EXCEPTION(EDecompressionError, EZlibError)
 public:
  using EZlibError::EZlibError;
};

inline constexpr char _SCorruptHeader[] = "Поврежден заголовок файла";
inline constexpr char _SBackwardSeek[] = "Позиционирование назад не поддерживается.";
inline constexpr char _SCompressionSeek[] =
    "Операция скроллирования недопустима для сжимающего потока.";

using TStreamZlibHost = TZlibHostOf<TStream, ECompressionError, EDecompressionError, true>;

// Compresses what is written into the inner stream, from the inner stream's
// position at creation (the base). Write only.
class TCompressionStream : public TStream {
  KALO_CLASS(TCompressionStream, TStream)
 public:
  // `dest` is not owned and must outlive the stream. Makes room for the
  // header at its position (24 zero bytes, or skips 24 existing bytes).
  // When `encrypted`, the caller sets key and table on Cryptograph() before
  // the first write.
  TCompressionStream(tCompressionLevel level, TStream* dest, bool encrypted);
  // Finishes as Close does; a failure is logged, not raised.
  ~TCompressionStream() override;

  // Returns 0: the stream cannot be read.
  int32_t Read(void* Buffer, int32_t Count) override;
  // Compresses Count bytes; returns Count. Raises ECompressionError.
  int32_t Write(const void* Buffer, int32_t Count) override;
  // Answers offset 0 from the current position with the plain size so far;
  // refuses every other seek with ECompressionError.
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  // The plain size so far.
  int64_t GetSize() override;

  // Ends the packed data and writes the header (version 1, header CRC); the
  // inner stream stands at the end of the data afterwards. Raises the
  // errors of zlib and of the inner stream. Later writes are ignored.
  void Close();

  // (1 - packed / plain) x 100; 0 before any data.
  double GetCompressionRate() const;
  void GetCRCInfo(uint32_t& PackedCRC, uint32_t& PlainCRC) const;
  // Sets the base position where Close writes the header.
  void Rebound(int64_t Position) { deflater_->SetBase(Position); }
  // The CRC of header bytes 0..19 as Close writes them (or has written them).
  uint32_t GetHeaderCRC() const;
  // The cipher object (nullptr when not encrypted), owned by the stream.
  tCryptograph* Cryptograph() const { return cryptograph_.get(); }

 private:
  TStreamZlibHost host_;
  Owned<tCryptograph> cryptograph_;
  std::optional<TDeflater> deflater_;
};

// Reads a compressed stream from the inner stream's position at creation
// (the base). Read only.
class TDecompressionStream : public TStream {
  KALO_CLASS(TDecompressionStream, TStream)
 public:
  // `source` is not owned and must outlive the stream. When `encrypted`, the
  // caller sets key and table on Cryptograph() before the first read.
  TDecompressionStream(TStream* source, bool encrypted);
  ~TDecompressionStream() override;

  // Returns the bytes delivered, fewer than asked at the end of the data.
  // Raises EError "Поврежден заголовок файла" for a header that fails its
  // checks, EDecompressionError for damaged or cut packed data.
  int32_t Read(void* Buffer, int32_t Count) override;
  // Returns 0: the stream cannot be written.
  int32_t Write(const void* Buffer, int32_t Count) override;
  // Offset 0 from the beginning restarts; offset 0 from the current position
  // answers the plain position; forward moves read and drop. Backward moves
  // and moves from the end raise EDecompressionError.
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  // The plain size from the header.
  int64_t GetSize() override;
  int64_t GetPackSize();
  void GetCRCInfo(uint32_t& PackedCRC, uint32_t& PlainCRC);
  // True when the packed data's CRC equals the header's. Reading goes on
  // from the current plain position afterwards.
  bool CheckPackedCRC();
  // Sets the base position where the header is read.
  void Rebound(int64_t Position) { inflater_->SetBase(Position); }
  // The CRC of header bytes 0..19 as read.
  uint32_t GetHeaderCRC();
  // The cipher object (nullptr when not encrypted), owned by the stream.
  tCryptograph* Cryptograph() const { return cryptograph_.get(); }

 private:
  // Loads and checks the header on first use.
  const TCompressedHeader& Header();

  TStreamZlibHost host_;
  TStream* source_;
  Owned<tCryptograph> cryptograph_;
  std::optional<TInflater> inflater_;
  bool headerDamaged_ = false;
};
