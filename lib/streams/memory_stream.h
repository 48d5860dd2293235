// Memory streams of the component framework: tCustomMemoryStream, a window
// over a buffer that the stream does not own (the engine points it at pages
// and mapped views), and tMemoryStream, which owns a growing buffer.
#pragma once

#include <cstdint>
#include <string>

#include "lib/streams/stream.h"

class tCustomMemoryStream : public tStream {
  KALO_CLASS(tCustomMemoryStream, tStream)
 public:
  tCustomMemoryStream() = default;

  // Points the stream at `size` bytes at `ptr`, which must outlive its use by
  // the stream; the position stays as it is.
  void SetPointer(void* ptr, int32_t size);
  void* Memory() const { return memory_; }

  // Copies what lies between the position and the size.
  int32_t Read(void* buffer, int32_t count) override;
  // A fixed buffer never grows: writes only when all `count` bytes fit below
  // the size, else writes nothing and returns 0.
  int32_t Write(const void* buffer, int32_t count) override;
  // Any position is accepted, also beyond the size.
  int32_t Seek(int32_t offset, int16_t origin) override;
  // A zero count asks for everything from `offset` to the end; a non-zero one
  // is cut to what lies there. Always true; the address is null when the
  // count comes out 0.
  bool GetAddrParam(int32_t offset, void*& addr, int32_t& count) override;

  // Writes the whole buffer (nothing when empty).
  void SaveToStream(tStream& stream);
  // Creates (or empties) `fileName` and writes the whole buffer into it.
  void SaveToFile(const std::string& fileName);

 protected:
  void* memory_ = nullptr;
  int32_t size_ = 0;
  int32_t position_ = 0;
};

// Owns its buffer; the capacity grows in steps of 8192 bytes.
class tMemoryStream : public tCustomMemoryStream {
  KALO_CLASS(tMemoryStream, tCustomMemoryStream)
 public:
  tMemoryStream() = default;
  ~tMemoryStream() override;

  int32_t Capacity() const { return capacity_; }
  // Resizes the buffer (new bytes are zero); keeps the position unless it
  // now lies beyond the end.
  void SetSize(int32_t size) override;
  // Grows size and capacity as needed (a gap before the position becomes
  // zero bytes); a write that would end at or below
  // position 0 writes nothing.
  int32_t Write(const void* buffer, int32_t count) override;
  void Truncate() override;
  [[noreturn]] void IOError(const Exception& error) override;
  // Frees the buffer; size and position become 0.
  void Clear();
  // Rewinds `stream`, takes its size and reads it whole.
  void LoadFromStream(tStream& stream);
  void LoadFromFile(const std::string& fileName);

 protected:
  // Rounds a positive capacity up to a multiple of 8192 and reallocates when
  // that differs from the current one; 0 frees the buffer. Returns the buffer.
  // Raises EStreamError when memory runs out.
  virtual void* Realloc(int32_t& newCapacity);

 private:
  void SetCapacity(int32_t newCapacity);

  int32_t capacity_ = 0;
};
