// File streams of the component framework: tFileStream opens a file by the
// 16-bit open-mode word (laid out in platform/os/handle.h, share modes
// emulated there), tTempFileStream a uniquely named file that is deleted when
// the stream is freed.
//
// Failures of Flush and Close reach the caller only through the explicit
// calls; the destructor closes quietly and hands a failure to the run time's
// log (platform/rtl/logging.h).
#pragma once

#include <cstdint>
#include <string>

#include "lib/streams/handle_stream.h"

// Open-mode words (combine one access, one sharing and one creation value).
inline constexpr uint32_t kStreamRead = 0x0;
inline constexpr uint32_t kStreamWrite = 0x1;
inline constexpr uint32_t kStreamReadWrite = 0x2;
inline constexpr uint32_t kStreamShareExclusive = 0x10;
inline constexpr uint32_t kStreamShareDenyWrite = 0x20;  // others may read
inline constexpr uint32_t kStreamShareDenyRead = 0x30;   // others may write
inline constexpr uint32_t kStreamShareDenyNone = 0x40;   // others may read and write
inline constexpr uint32_t kStreamCreateAlways = 0x100;
inline constexpr uint32_t kStreamCreateNew = 0x200;
inline constexpr uint32_t kStreamOpenOrCreate = 0x300;
inline constexpr uint32_t kStreamTemporary = 0x1000;
// The exact value 0x100: create always, read and write, exclusive.
inline constexpr uint32_t kStreamCreate = 0x100;

// True when the mode word grants write access (kStreamCreate does).
inline bool StreamModeWrites(uint32_t mode) { return mode == kStreamCreate || (mode & 0x3) != 0; }

class tFileStream : public tHandleStream {
  KALO_CLASS(tFileStream, tHandleStream)
 public:
  // Opens `fileName` by `mode`. Raises EFCreateError (mode kStreamCreate) or
  // EFOpenError (other modes), decorated with the file name, when the file
  // cannot be opened; the exception carries the system error.
  tFileStream(const std::string& fileName, uint32_t mode);
  ~tFileStream() override;

  const std::string& FileName() const { return fileName_; }
  uint32_t Mode() const { return mode_; }

  // Push the system buffers to disk / set the end of file at the position;
  // only with write access. Raise EFlushError / ETruncateError on failure.
  void Flush() override;
  void Truncate() override;
  // Closes the file; raises EStreamError when the system reports a failure
  // (a write that did not reach the file). Further use of the stream fails.
  void Close();
  [[noreturn]] void IOError(const Exception& error) override;

 protected:
  std::string fileName_;
  uint32_t mode_;
};

class tTempFileStream : public tFileStream {
  KALO_CLASS(tTempFileStream, tFileStream)
 public:
  // Creates a new empty file with a unique name from `prefix` in `dir` (an
  // empty dir: the program's local TEMP folder) and opens it with `mode`.
  // When the open fails, the new file is deleted and the error raised.
  tTempFileStream(const std::string& dir, const std::string& prefix, uint32_t mode);
  // Closes the file and deletes it.
  ~tTempFileStream() override;

 private:
  // Opens the new file `path`; deletes it when it cannot be opened.
  tTempFileStream(const std::string& path, uint32_t mode, int);
};
