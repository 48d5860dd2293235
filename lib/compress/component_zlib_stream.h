// Compression streams over the component framework's tStream: compressed
// component streaming ("SPZP") goes through them. They write and read the
// compressed-stream format of compressed_format.h with version 0 and no header
// CRC, and can continue an existing compressed stream (PrepareForAppend).
//
// The class library's variant (zlib_stream.h) has the same class and
// exception names in the global namespace; this variant keeps them inside
// namespace `szlib` so that both can be used side by side.
#pragma once

#include <cstdint>
#include <optional>

#include "lib/compress/compressed_format.h"
#include "lib/compress/zlib_host.h"
#include "lib/streams/stream.h"
#include "platform/rtl/delegate.h"

namespace szlib {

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

inline constexpr char _SCompressRead[] = "Операция чтения недопустима для сжимающего потока.";
inline constexpr char _SCompressSeek[] =
    "Операция скроллирования недопустима для сжимающего потока.";
inline constexpr char _SDecompressWrite[] =
    "Операция записи недопустима для развертывающего потока.";
inline constexpr char _SDecompressSeek[] =
    "Операция скроллирования недопустима для развертывающего потока.";

// Called with the stream after each buffer of packed bytes.
using TZlibProgressEvent = Delegate<void(TObject* Sender)>;

using TSZlibHost = TZlibHostOf<tStream, ECompressionError, EDecompressionError, false>;

// The part both directions share: the inner stream, the cipher object and
// the progress event.
class TCustomZlibStream : public tStream {
  KALO_CLASS(TCustomZlibStream, tStream)
 public:
  // The cipher object (nullptr when not encrypted), owned by the stream; the
  // caller sets key and table on it before the first transfer.
  tCryptograph* Cryptograph() const { return cryptograph_.get(); }
  const TZlibProgressEvent& OnProgress() const { return onProgress_; }
  void SetOnProgress(const TZlibProgressEvent& value) { onProgress_ = value; }

 protected:
  // `inner` is not owned and must outlive the stream.
  TCustomZlibStream(tStream* inner, bool encrypted);

  tStream* inner_;
  TSZlibHost host_;
  Owned<tCryptograph> cryptograph_;
  TZlibProgressEvent onProgress_;
};

// Compresses what is written into the inner stream, from its position at
// creation (the base). Write only.
class TCompressionStream : public TCustomZlibStream {
  KALO_CLASS(TCompressionStream, TCustomZlibStream)
 public:
  // Makes room for the header at the inner stream's position (24 zero bytes,
  // or skips 24 existing bytes, which PrepareForAppend may then continue).
  TCompressionStream(tCompressionLevel level, tStream* dest);
  TCompressionStream(tCompressionLevel level, tStream* dest, bool encrypted);
  // Finishes as Close does; a failure is logged, not raised.
  ~TCompressionStream() override;

  // Raise ECompressionError.
  int32_t Read(void* buffer, int32_t count) override;
  // Compresses `count` bytes, giving the idle procedure a turn and calling
  // the progress event after each buffer; returns count. Raises
  // ECompressionError for a zlib failure.
  int32_t Write(const void* buffer, int32_t count) override;
  // Offset 0 from the current position answers the plain size so far; every
  // other seek raises ECompressionError.
  int32_t Seek(int32_t offset, int16_t origin) override;
  // The plain size so far.
  int32_t GetSize() override;

  // Continues the compressed stream that stands at the base: its plain bytes
  // are decompressed (from a copy in a temporary file) and compressed again
  // into this stream, so later writes follow them and Close writes one header
  // for the whole. Does nothing when the inner stream stands at its end (no
  // old stream there). Raises EDecompressionError for a damaged or cut old
  // stream.
  void PrepareForAppend();
  // Ends the packed data and writes the header; the inner stream stands at
  // the end of the data afterwards. Raises the errors of zlib and of the
  // inner stream. Later writes are ignored.
  void Close();

  // (1 - packed / plain) x 100; 0 before any data.
  double GetCompressionRate() const;
  void GetCRCInfo(uint32_t& packedCRC, uint32_t& plainCRC) const;

 private:
  bool encrypted_;
  std::optional<TDeflater> deflater_;
};

// Reads a compressed stream whose header stands where the inner stream does
// at the first read. Read only.
class TDecompressionStream : public TCustomZlibStream {
  KALO_CLASS(TDecompressionStream, TCustomZlibStream)
 public:
  explicit TDecompressionStream(tStream* source);
  TDecompressionStream(tStream* source, bool encrypted);
  ~TDecompressionStream() override;

  // Returns the bytes delivered, fewer than asked at the end of the data.
  // Raises EDecompressionError for damaged or cut data.
  int32_t Read(void* buffer, int32_t count) override;
  // Raises EDecompressionError.
  int32_t Write(const void* buffer, int32_t count) override;
  // Offset 0 from the beginning restarts; offset 0 from the current position
  // answers the plain position; forward moves read and drop. Backward moves
  // and moves from the end raise EDecompressionError.
  int32_t Seek(int32_t offset, int16_t origin) override;
  // The plain size from the header.
  int32_t GetSize() override;
  int32_t GetPackSize();
  void GetCRCInfo(uint32_t& packedCRC, uint32_t& plainCRC);
  // True when the packed data's CRC equals the header's. Reading goes on
  // from the current plain position afterwards.
  bool CheckPackedCRC();

 private:
  std::optional<TInflater> inflater_;
};

}  // namespace szlib
