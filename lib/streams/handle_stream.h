// tHandleStream: a stream over an open file handle of platform/os/handle.h.
// The stream does not own the handle; tFileStream (file_stream.h) does.
#pragma once

#include "lib/streams/stream.h"
#include "platform/os/handle.h"

class tHandleStream : public tStream {
  KALO_CLASS(tHandleStream, tStream)
 public:
  explicit tHandleStream(os::FileHandle handle) : handle_(handle) {}

  os::FileHandle Handle() const { return handle_; }

  // Seeks to `size` and sets the end of the file there; raises EOSError when
  // the system refuses.
  void SetSize(int32_t size) override;
  // The count done; 0 when the system call fails.
  int32_t Read(void* buffer, int32_t count) override;
  int32_t Write(const void* buffer, int32_t count) override;
  // The new position, or -1 when the system refuses.
  int32_t Seek(int32_t offset, int16_t origin) override;

 protected:
  os::FileHandle handle_;
};
