// tStream: the abstract byte stream of the component framework, with the
// buffer, line, string and search helpers that every stream of the family
// shares. Files, temporary files, memory windows and mapped files derive from
// it (file_stream.h, memory_stream.h, mapped_file_stream.h).
//
// Sizes and positions are signed 32-bit. Failures are raised through the
// virtual IOError, which each class overrides only to decorate the message
// with its own state (file name, memory address, mapping).
#pragma once

#include <cstdint>
#include <string>

#include "lib/streams/stream_errors.h"
#include "platform/rtl/object.h"

// Origins of tStream::Seek.
inline constexpr int16_t soFromBeginning = 0;
inline constexpr int16_t soFromCurrent = 1;
inline constexpr int16_t soFromEnd = 2;

class tStream : public TObject {
  KALO_CLASS(tStream, TObject)
 public:
  virtual int32_t GetPosition();
  virtual void SetPosition(int32_t position);
  virtual int32_t GetSize();
  // Does nothing in the base.
  virtual void SetSize(int32_t size);
  // Return the number of bytes done; never raise for a short transfer.
  virtual int32_t Read(void* buffer, int32_t count) = 0;
  virtual int32_t Write(const void* buffer, int32_t count) = 0;
  // Returns the new position.
  virtual int32_t Seek(int32_t offset, int16_t origin) = 0;
  // Does nothing in the base; file streams push their buffers to disk and
  // raise EFlushError when that fails.
  virtual void Flush();
  // Cuts the stream at the position. Streams that cannot be cut (mapped
  // files, fixed memory windows) raise ETruncateError.
  virtual void Truncate();
  // Raises `error` with its message decorated by the stream's state. Callers
  // build the exception at the failing point: IOError(EStreamError(_SReadError)).
  [[noreturn]] virtual void IOError(const Exception& error);
  // Direct access to the bytes at `offset`. The base answers false with a null
  // address and count 0. The address stays valid until the stream next maps,
  // grows or is freed.
  virtual bool GetAddrParam(int32_t offset, void*& addr, int32_t& count);

  int32_t Position() { return GetPosition(); }
  int32_t Size() { return GetSize(); }

  // Exact transfers: a zero count does nothing; a short transfer raises
  // EStreamError with _SReadError / _SWriteError.
  void ReadBuffer(void* buffer, int32_t count);
  void WriteBuffer(const void* buffer, int32_t count);
  // Copies `count` bytes from the source's position; returns count.
  int32_t CopyFrom(tStream& source, int32_t count);

  // A 32-bit length followed by the bytes.
  std::string ReadStr();
  void WriteStr(const std::string& s);
  void WriteString(const std::string& s);
  // s followed by CR LF.
  void WriteLine(const std::string& s);
  // The next line (at most 254 bytes) without its CR LF; the rest of the
  // stream when no CR LF follows; raises _SLineTooLong for a longer line.
  std::string ReadLine();

  // A 256-byte field: zero bytes, then the text of `id` (at most 255 bytes).
  void SetConfigID(const std::string& id);
  // Reads 256 bytes and compares them, trimmed of blanks and control
  // characters, with `id` (case-sensitive).
  bool CheckConfigID(const std::string& id);

  // Offset of the first occurrence of `s` within [start, start + count), or
  // -1. `start` must lie within the stream. Moves the position.
  int32_t FindPos(const std::string& s, uint32_t start, uint32_t count);
};
