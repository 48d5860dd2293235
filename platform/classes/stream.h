// The class library's stream root: `TStream` with its position and size,
// the buffer helpers that raise on short transfers, copying between streams,
// and the stream errors.
//
// Positions, sizes and offsets are 64-bit signed; read and write counts are
// 32-bit signed. Concrete streams live beside this file (handle_stream.h,
// memory_stream.h); the core's wrappers and caches (core/streams) stack on
// them.
#pragma once

#include <cstdint>

#include "core/bus/sbase_class.h"
#include "platform/rtl/exception.h"

// The origin of Seek. Kept 16-bit wide: callers may pass any number, and
// streams that check it raise on values other than these three.
enum TSeekOrigin : uint16_t { soBeginning = 0, soCurrent = 1, soEnd = 2 };

// The absolute position that Seek(Offset, Origin) names for a stream standing
// at `Position` with `Size` bytes. Returns false, leaving *Target alone, for
// an origin other than the three; the caller raises its own error then.
bool SeekTarget(int64_t Offset, TSeekOrigin Origin, int64_t Position, int64_t Size,
                int64_t* Target);

class EStreamError : public Exception {
  KALO_EXCEPTION(EStreamError, Exception)
 public:
  using Exception::Exception;
};
// A file stream could not create its file.
class EFCreateError : public EStreamError {
  KALO_EXCEPTION(EFCreateError, EStreamError)
 public:
  using EStreamError::EStreamError;
};
// A file stream could not open its file.
class EFOpenError : public EStreamError {
  KALO_EXCEPTION(EFOpenError, EStreamError)
 public:
  using EStreamError::EStreamError;
};
class EFilerError : public EStreamError {
  KALO_EXCEPTION(EFilerError, EStreamError)
 public:
  using EStreamError::EStreamError;
};
// Fewer bytes could be read than were asked for, or reading failed.
class EReadError : public EFilerError {
  KALO_EXCEPTION(EReadError, EFilerError)
 public:
  using EFilerError::EFilerError;
};
// Fewer bytes could be written than were given, or writing failed.
class EWriteError : public EFilerError {
  KALO_EXCEPTION(EWriteError, EFilerError)
 public:
  using EFilerError::EFilerError;
};

class TStream : public TSBaseClass {
  KALO_CLASS(TStream, TSBaseClass)
 public:
  // The size in bytes. The root finds it by seeking to the end and back.
  virtual int64_t GetSize();
  // Sets the size; the root ignores it (streams of fixed size).
  virtual void SetSize(int64_t NewSize);
  // Read up to Count bytes at the position; returns the number read (fewer
  // only at the end of the data). The position advances by it.
  virtual int32_t Read(void* Buffer, int32_t Count) = 0;
  // Write Count bytes at the position; returns the number written.
  virtual int32_t Write(const void* Buffer, int32_t Count) = 0;
  // Moves the position and returns the new one.
  virtual int64_t Seek(int64_t Offset, TSeekOrigin Origin) = 0;
  // Reads up to Count bytes at Pos, as Seek and Read would; the position
  // afterwards is the stream's own business (a file keeps it where it was and
  // reads with one positioned call).
  virtual int32_t ReadAt(int64_t Pos, void* Buffer, int32_t Count);

  int64_t Position() { return Seek(0, soCurrent); }
  void SetPosition(int64_t Pos) { Seek(Pos, soBeginning); }
  int64_t Size() { return GetSize(); }

  // Read or write exactly Count bytes; anything less raises EReadError or
  // EWriteError (errors of Read and Write pass on unchanged).
  void ReadBuffer(void* Buffer, int32_t Count);
  void WriteBuffer(const void* Buffer, int32_t Count);

  // Copies Count bytes from Source's position to this stream's position and
  // returns Count. Count 0 copies the whole of Source from its start. Raises
  // EReadError when Source ends early, EWriteError when this stream refuses.
  int64_t CopyFrom(TStream* Source, int64_t Count);
};
