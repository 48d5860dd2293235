// Streams over an open file: `THandleStream` works on a file handle that
// somebody else owns; `TFileStream` opens (or creates) a file by name with an
// open-mode word and owns its handle.
//
// Failures of the file layer are raised, never reduced to a short count:
// a failed read raises EReadError and a failed or short write EWriteError,
// each with the system's text, so no caller can take a failed write for a
// written one.
#pragma once

#include <cstdint>
#include <string>

#include "platform/classes/stream.h"
#include "platform/os/handle.h"

// Open-mode words of TFileStream: an access value ORed with a sharing value,
// or fmCreate alone.
constexpr uint16_t fmOpenRead = 0x0000;
constexpr uint16_t fmOpenWrite = 0x0001;
constexpr uint16_t fmOpenReadWrite = 0x0002;
constexpr uint16_t fmShareCompat = 0x0000;  // as exclusive
constexpr uint16_t fmShareExclusive = 0x0010;
constexpr uint16_t fmShareDenyWrite = 0x0020;
constexpr uint16_t fmShareDenyRead = 0x0030;
constexpr uint16_t fmShareDenyNone = 0x0040;
// Create the file, or empty an existing one; read and write, exclusive.
constexpr uint16_t fmCreate = 0xFFFF;

class THandleStream : public TStream {
  KALO_CLASS(THandleStream, TStream)
 public:
  // The handle stays the caller's: it must outlive the stream and is not
  // closed by it.
  explicit THandleStream(os::FileHandle AHandle);

  os::FileHandle Handle() const { return handle_; }

  int64_t GetSize() override;
  // Sets the end of the file and moves the position there.
  void SetSize(int64_t NewSize) override;
  int32_t Read(void* Buffer, int32_t Count) override;
  int32_t Write(const void* Buffer, int32_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  // One positioned read; the position stays.
  int32_t ReadAt(int64_t Pos, void* Buffer, int32_t Count) override;

 protected:
  // A description of the file for messages.
  virtual std::string FileDescription() const;
  // Raises EReadError for a failure `err` of the file layer (0: none).
  void RaiseReadError(int err);

  os::FileHandle handle_;
};

class TFileStream : public THandleStream {
  KALO_CLASS(TFileStream, THandleStream)
 public:
  // Opens FileName by Mode (see the constants above). Raises EFCreateError
  // (fmCreate) or EFOpenError with the file name and the system's text; a
  // share mode refused by another open is a failure like any other.
  TFileStream(const std::string& FileName, uint16_t Mode);
  // Closes the file when Close was not called; a failure is logged.
  ~TFileStream() override;

  const std::string& FileName() const { return fileName_; }

  // Closes the file; the stream is unusable afterwards. Raises EWriteError
  // when closing reports a failure (data that did not reach the file).
  void Close();

 protected:
  std::string FileDescription() const override;

 private:
  std::string fileName_;
};
