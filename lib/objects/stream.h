// The object library's abstract stream: counted in elements of a fixed size
// (1 for byte streams), with 16-bit element counts per Read and Write, the
// base error texts, and the helpers that read and write strings, lines,
// configuration ids and large blocks, search and copy between streams.
//
// Object records (Put/Get) are declared here and built in object_stream.cpp.
// File, temporary-file and window streams are in dos_stream.h and
// part_stream.h. Every failure is an EStreamException raised through the
// virtual RaiseException, so that a subclass can name its file.
#pragma once

#include <cstdint>
#include <string>

#include "core/text/short_str.h"
#include "lib/objects/sobject.h"

namespace objlib {

// Stream error codes.
inline constexpr int kStOk = 0;
inline constexpr int kStError = -1;       // access error
inline constexpr int kStInitError = -2;   // the stream could not be opened
inline constexpr int kStReadError = -3;   // read beyond the end
inline constexpr int kStWriteError = -4;  // the stream cannot grow
inline constexpr int kStGetError = -5;    // Get of an unregistered type
inline constexpr int kStPutError = -6;    // Put of an unregistered type
inline constexpr int kStElemError = -7;   // element size does not fit
inline constexpr int kStSizeError = -8;   // beyond the 2 GB limit

// Bits of the stream mode used by the virtual stream.
inline constexpr uint16_t kSmWriteThrough = 0x0001;
inline constexpr uint16_t kSmNotOwned = 0x0008;

// Direct access to a stream's storage at a position; Count 0 or Address nil
// means none.
struct trAddrParam {
  uint16_t Offset = 0;  // of the position inside its storage block, in bytes
  uint16_t Count = 0;   // elements reachable from there in that block
  void* Address = nullptr;
};

// The base message of a stream error code ("Неизвестная ошибка." for others).
std::string StreamErrorText(int code);

class tStream : public tSObject {
  KALO_CLASS(tStream, tSObject)
 public:
  explicit tStream(uint16_t elementSize = 1) : elementSize_(elementSize) {}

  uint16_t ElementSize() const { return elementSize_; }
  uint16_t GetStreamMode() const { return streamMode_; }

  virtual int32_t GetSize() { return size_; }
  // Raises EStreamException "Ошибка потока: <text>(статус : c[, код : i])".
  [[noreturn]] virtual void RaiseException(int code, int32_t info);
  virtual void Flush() {}
  virtual int32_t GetPos() { return position_; }
  // Reads `count` elements or raises (-3 beyond the end).
  virtual void Read(void* buffer, uint16_t count) = 0;
  // Clamps the position into 0 .. size.
  virtual void Reset();
  virtual void Seek(int32_t position) { position_ = position < 0 ? 0 : position; }
  // Cuts the stream at the position.
  virtual void Truncate() = 0;
  virtual void Write(const void* buffer, uint16_t count) = 0;
  virtual void SetStreamMode(uint16_t mode) { streamMode_ = mode; }
  // Fills `param` with zeros: no direct access.
  virtual void GetAddrParam(int32_t position, trAddrParam& param, uint16_t count);
  // Told that `count` elements at `position` were written through direct access.
  virtual void UpDateNotify(int32_t /*position*/, int32_t /*count*/) {}
  // Raise -1 here.
  virtual void Lock(int32_t position, int32_t count);
  virtual void Unlock(int32_t position, int32_t count);

  // Object records (object_stream.h). The caller owns what Get returns; the
  // objects of its extension block die with it. A load constructor that
  // fails takes back the references it restored.
  void Put(tSObject* obj);
  tSObject* Get();

  // Fixed-width little-endian values on a byte stream (no element-size check).
  uint8_t ReadByte();
  uint16_t ReadWord();
  uint32_t ReadLong();
  void WriteByte(uint8_t v);
  void WriteWord(uint16_t v);
  void WriteLong(uint32_t v);

  // String helpers; each raises -7 when the element size exceeds 1.
  // Length byte + characters.
  std::string ReadShortStr();
  // Length byte + characters; nil writes one zero byte.
  void WriteStr(const uint8_t* s);
  // A heap short string (NullShortStr for length 0); the caller disposes it
  // with DisposeShortStr.
  PShortString ReadStr();
  // A 32-bit length (below 1 reads as empty) + characters.
  std::string ReadAnsiStr();
  void WriteAnsiStr(const std::string& s);
  // A 16-bit length + characters; returns a new zero-terminated string
  // (nullptr for length 0) that the caller frees with StrDispose.
  char* StrRead();
  // The 16-bit length (0 for nil) and the characters without terminator.
  void StrWrite(const char* p);
  // The characters only, no length.
  void WriteString(const std::string& s);
  // s, then CR LF.
  void WriteLine(const std::string& s);
  // The text up to the next CR LF (or the end); positions after the LF.
  // Raises -3 at or beyond the end.
  std::string ReadLine();
  void SetConfigID(const void* buffer, uint16_t length);
  // True when the `length` bytes at the position equal the buffer; false
  // without reading when the stream is shorter than `length`.
  bool CheckConfigID(const void* buffer, uint8_t length);
  // The position of the first occurrence of `pattern` in [start, start + span)
  // or -1, reading bufferSize elements at a time into `buffer`.
  int32_t FindPos(const std::string& pattern, int32_t start, int32_t span, bool flag, void* buffer,
                  uint16_t bufferSize);
  // Copies `count` elements from `source` (at sourcePos) to this stream (at
  // destPos); both streams must have the same element size (else -7).
  void MoveFrom(tStream& source, int32_t destPos, int32_t count, int32_t sourcePos);
  void CopyFrom(tStream& source, int32_t count);
  void LockFull() { Lock(0, -1); }
  void UnlockFull() { Unlock(0, -1); }

 protected:
  void CheckByteStream();

  uint16_t elementSize_;
  int32_t size_ = 0;
  int32_t position_ = 0;
  uint16_t streamMode_ = 0;
};

// Frees a string from StrRead; nullptr is allowed.
void StrDispose(char* p);

// Whole blocks of any length, in calls of at most 65535 elements.
void StreamReadLargeBlock(tStream& stream, void* buffer, int32_t length);
void StreamWriteLargeBlock(tStream& stream, const void* buffer, int32_t length);

// Strings with the compact length prefix: the value length x 4 + k in its
// k + 1 low bytes, k = 0 up to 63 characters, 1 up to 16383, 2 up to
// 4194303, else 3.
std::string ReadString(tStream& stream);
void WriteString(tStream& stream, const std::string& s);

}  // namespace objlib
