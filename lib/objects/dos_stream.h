// File streams of the object library: `tDosStream` over a file handle, with
// error texts that name the file, and `tTempStream`, a new temporary file
// that is deleted with the stream.
#pragma once

#include <cstdint>
#include <string>

#include "lib/objects/stream.h"
#include "platform/os/handle.h"

namespace objlib {

// The open mode that creates (or empties) the file instead of opening it.
inline constexpr uint16_t kDosStreamCreate = 0x3C00;

class tDosStream : public tStream {
  KALO_CLASS(tDosStream, tStream)
 public:
  // Opens (low byte of `mode` as the open-mode word of platform/os/handle.h)
  // or, with kDosStreamCreate, creates the file. Raises -2 with the
  // operating-system error when that fails, -7 when the file's length is not
  // a whole number of elements.
  tDosStream(const std::string& name, uint16_t mode) : tDosStream(name, 1, mode) {}
  tDosStream(const std::string& name, uint16_t elementSize, uint16_t mode);
  ~tDosStream() override;

  const std::string& FileName() const { return fileName_; }
  os::FileHandle Handle() const { return handle_; }
  uint16_t OpenMode() const { return openMode_; }

  // With the deny-none sharing (0x40) others may write: the size is re-read.
  int32_t GetSize() override;
  [[noreturn]] void RaiseException(int code, int32_t info) override;
  void Flush() override;
  void Read(void* buffer, uint16_t count) override;
  void Reset() override;
  void Seek(int32_t position) override;
  void Truncate() override;
  void Write(const void* buffer, uint16_t count) override;
  void Lock(int32_t position, int32_t count) override;
  void Unlock(int32_t position, int32_t count) override;

 protected:
  // Closes the handle (once).
  void CloseHandle();

 private:
  os::FileHandle handle_ = os::kInvalidHandle;
  std::string fileName_;
  uint16_t openMode_;
};

// The text of a file stream's error: the code's message naming the file, then
// "\r(cтатус :<code>" and the info part, then ")".
std::string DosStreamErrorText(int code, int32_t info, const std::string& fileName);

class tTempStream : public tDosStream {
  KALO_CLASS(tTempStream, tDosStream)
 public:
  // A new empty file in `folder` (the local TEMP folder when empty), opened
  // read-write and exclusive. Raises -2 when it cannot be created.
  explicit tTempStream(const std::string& folder, uint16_t elementSize = 1);
  // Empties, closes and deletes the file; failures are only logged.
  ~tTempStream() override;

  const std::string& TempName() const { return tempName_; }

 private:
  std::string tempName_;
};

}  // namespace objlib
