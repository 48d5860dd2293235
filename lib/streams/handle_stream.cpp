// tHandleStream.
#include "lib/streams/handle_stream.h"

#include <unistd.h>

void tHandleStream::SetSize(int32_t size) {
  Seek(size, soFromBeginning);
  // A negative size is taken as 0, as the cast would turn it into a huge length. The seek's own
  // result is not looked at; only a failed truncation raises.
  const int err = os::HandleTruncate(handle_, static_cast<uint64_t>(size < 0 ? 0 : size));
  if (err != 0) throw EOSError(SysErrorMessage(err), err);
}

int32_t tHandleStream::Read(void* buffer, int32_t count) {
  if (count <= 0) return 0;
  size_t done = 0;
  // The error code is dropped, so a caller cannot tell a failed call from a count of 0 or less.
  if (os::HandleRead(handle_, buffer, static_cast<size_t>(count), &done) != 0) return 0;
  return static_cast<int32_t>(done);
}

int32_t tHandleStream::Write(const void* buffer, int32_t count) {
  if (count <= 0) return 0;
  size_t done = 0;
  if (os::HandleWrite(handle_, buffer, static_cast<size_t>(count), &done) != 0) return 0;
  return static_cast<int32_t>(done);
}

int32_t tHandleStream::Seek(int32_t offset, int16_t origin) {
  // An origin other than soFromCurrent and soFromEnd counts as the beginning.
  const int whence = origin == soFromCurrent ? SEEK_CUR : origin == soFromEnd ? SEEK_END : SEEK_SET;
  uint64_t position = 0;
  if (os::HandleSeek(handle_, offset, whence, &position) != 0) return -1;
  return static_cast<int32_t>(position);
}
