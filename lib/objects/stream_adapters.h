// Adapters between the two stream worlds: `tObjectsByClassesStream` and
// `tObjectsByClassesPartStream` show a class-library TStream
// (platform/classes/stream.h) as an object-library tStream (stream.h);
// `tClassesByObjectsStream` shows an object-library stream as a TStream, so
// that platform code (component streaming, compression) can run over it.
#pragma once

#include <cstdint>

#include "core/exceptions/exceptions.h"
#include "lib/objects/stream.h"
#include "platform/classes/stream.h"

namespace objlib {

class EClassesByObjectsStream : public ESException {
  KALO_EXCEPTION(EClassesByObjectsStream, ESException)
 public:
  using ESException::ESException;
};

class EClassesByObjectsStream_InvalidPosition : public EClassesByObjectsStream {
  KALO_EXCEPTION(EClassesByObjectsStream_InvalidPosition, EClassesByObjectsStream)
 public:
  using EClassesByObjectsStream::EClassesByObjectsStream;
};

// A byte stream over a platform stream. Size and position are the platform
// stream's (stream error -8 when they pass 2 GB).
class tObjectsByClassesStream : public tStream {
  KALO_CLASS(tObjectsByClassesStream, tStream)
 public:
  // `stream` must not be nil; with `owns` it is freed with the adapter,
  // otherwise it must outlive it.
  tObjectsByClassesStream(TStream* stream, bool owns);
  ~tObjectsByClassesStream() override;
  tObjectsByClassesStream(const tObjectsByClassesStream&) = delete;
  tObjectsByClassesStream& operator=(const tObjectsByClassesStream&) = delete;

  TStream* Stream() const { return stream_; }

  int32_t GetSize() override;
  int32_t GetPos() override;
  // A short read is stream error -3, a short write -4.
  void Read(void* buffer, uint16_t count) override;
  void Write(const void* buffer, uint16_t count) override;
  // From the beginning.
  void Seek(int32_t position) override;
  // The platform stream's size := its position.
  void Truncate() override;

 private:
  TStream* stream_;
  bool owns_;
};

// A platform stream over an object-library byte stream.
class tClassesByObjectsStream : public TStream {
  KALO_CLASS(tClassesByObjectsStream, TStream)
 public:
  // `stream` must be a byte stream (element size 1; else
  // EClassesByObjectsStream); with `owns` it is freed with the adapter,
  // otherwise it must outlive it.
  tClassesByObjectsStream(tStream* stream, bool owns);
  ~tClassesByObjectsStream() override;
  tClassesByObjectsStream(const tClassesByObjectsStream&) = delete;
  tClassesByObjectsStream& operator=(const tClassesByObjectsStream&) = delete;

  tStream* Stream() const { return stream_; }

  int64_t GetSize() override;
  // In pieces of at most 65535 bytes. Read returns fewer than Count only at
  // the end of the data; other errors are the library stream's.
  int32_t Read(void* Buffer, int32_t Count) override;
  int32_t Write(const void* Buffer, int32_t Count) override;
  // Returns the new position. An offset outside 0 .. 2147483647, or a
  // target beyond it, raises EClassesByObjectsStream_InvalidPosition; an
  // unknown origin raises EClassesByObjectsStream.
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;

 private:
  tStream* stream_;
  bool owns_;
};

// A read-only byte window [start, start + size) on a platform stream, which
// it does not own and which must outlive it.
class tObjectsByClassesPartStream : public tStream {
  KALO_CLASS(tObjectsByClassesPartStream, tStream)
 public:
  tObjectsByClassesPartStream(TStream* stream, int64_t start, int32_t size);

  int32_t GetSize() override { return windowSize_; }
  // The platform stream's position - start.
  int32_t GetPos() override;
  // From the platform stream's position; reading past the window or the
  // platform stream's end is stream error -3.
  void Read(void* buffer, uint16_t count) override;
  // The platform stream's position := start + position.
  void Seek(int32_t position) override;
  // Read-only: Write raises -4, Truncate -1.
  void Truncate() override;
  void Write(const void* buffer, uint16_t count) override;

 private:
  TStream* stream_;
  int64_t start_;
  int32_t windowSize_;
};

}  // namespace objlib
