// Handle and file streams over the handle table of the file layer.
#include "platform/classes/handle_stream.h"

#include <cstdio>

#include "platform/os/errors.h"
#include "platform/rtl/format.h"
#include "platform/rtl/logging.h"

namespace {

// Only the three listed origins map to a C constant; another value, such as a cast integer, leaves
// the switch and raises before the file layer is called.
int Whence(TSeekOrigin origin) {
  switch (origin) {
    case soBeginning:
      return SEEK_SET;
    case soCurrent:
      return SEEK_CUR;
    case soEnd:
      return SEEK_END;
  }
  throw EStreamError(Format("Неверное значение SeekOrigin: %d.", static_cast<int>(origin)));
}

// The open-mode word of the file layer for a stream mode: fmCreate is
// "create always, read and write, exclusive"; the others open an existing
// file with their access and sharing bits.
uint32_t LayerMode(uint16_t mode) { return mode == fmCreate ? 0x0112u : (mode & 0x00FFu); }

}  // namespace

THandleStream::THandleStream(os::FileHandle AHandle) : handle_(AHandle) {}

// The phrase is placed after "Ошибка чтения" and the like, hence its grammatical case. TFileStream
// overrides it, so errors raised by the methods of this class name the file instead of the handle
// number.
std::string THandleStream::FileDescription() const {
  return Format("дескриптора %d", static_cast<int>(handle_));
}

int64_t THandleStream::GetSize() {
  uint64_t size = 0;
  RaiseReadError(os::HandleSize(handle_, &size));
  return static_cast<int64_t>(size);
}

void THandleStream::SetSize(int64_t NewSize) {
  // A negative size would turn into a huge unsigned one in the cast, so it becomes EINVAL here and
  // takes the same EWriteError path as a failed truncation.
  int err = NewSize < 0 ? EINVAL : os::HandleTruncate(handle_, static_cast<uint64_t>(NewSize));
  if (err == 0) err = os::HandleSeek(handle_, NewSize, SEEK_SET, nullptr);
  if (err != 0) {
    throw EWriteError(
        Format("Ошибка записи %s: %s", FileDescription().c_str(), os::ErrorText(err).c_str()));
  }
}

int32_t THandleStream::Read(void* Buffer, int32_t Count) {
  if (Count <= 0) return 0;
  size_t done = 0;
  RaiseReadError(os::HandleRead(handle_, Buffer, static_cast<size_t>(Count), &done));
  // A short count without an error code is returned as it is; only a failure code raises. Callers
  // that need all Count bytes have to compare.
  return static_cast<int32_t>(done);
}

int32_t THandleStream::ReadAt(int64_t Pos, void* Buffer, int32_t Count) {
  if (Count <= 0) return 0;
  if (Pos < 0) return TStream::ReadAt(Pos, Buffer, Count);  // the seek's own error
  size_t done = 0;
  RaiseReadError(os::HandlePRead(handle_, static_cast<uint64_t>(Pos), Buffer,
                                 static_cast<size_t>(Count), &done));
  return static_cast<int32_t>(done);
}

void THandleStream::RaiseReadError(int err) {
  if (err == 0) return;
  throw EReadError(
      Format("Ошибка чтения %s: %s", FileDescription().c_str(), os::ErrorText(err).c_str()));
}

int32_t THandleStream::Write(const void* Buffer, int32_t Count) {
  if (Count <= 0) return 0;
  size_t done = 0;
  int err = os::HandleWrite(handle_, Buffer, static_cast<size_t>(Count), &done);
  // A short write that reports no error is turned into ENOSPC, so the return below is reached only
  // when all Count bytes were taken.
  if (err == 0 && done != static_cast<size_t>(Count)) err = ENOSPC;
  if (err != 0) {
    throw EWriteError(
        Format("Ошибка записи %s: %s", FileDescription().c_str(), os::ErrorText(err).c_str()));
  }
  return Count;
}

int64_t THandleStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  uint64_t position = 0;
  if (int err = os::HandleSeek(handle_, Offset, Whence(Origin), &position)) {
    throw EStreamError(Format("Ошибка позиционирования %s: %s", FileDescription().c_str(),
                              os::ErrorText(err).c_str()));
  }
  return static_cast<int64_t>(position);
}

TFileStream::TFileStream(const std::string& FileName, uint16_t Mode)
    : THandleStream(os::kInvalidHandle), fileName_(FileName) {
  // The base was given kInvalidHandle because the file is not open yet. If this constructor
  // throws, ~TFileStream does not run, so nothing tries to close a handle.
  if (int err = os::OpenWithMode(FileName, LayerMode(Mode), &handle_)) {
    if (Mode == fmCreate) {
      throw EFCreateError(Format("Не удается создать файл \"%s\". %s", FileName.c_str(),
                                 os::ErrorText(err).c_str()));
    }
    throw EFOpenError(
        Format("Не удается открыть файл \"%s\". %s", FileName.c_str(), os::ErrorText(err).c_str()));
  }
}

TFileStream::~TFileStream() {
  if (handle_ == os::kInvalidHandle) return;
  // A destructor must not let an exception out, so a failed close is only logged here. Call Close
  // first where the failure matters.
  if (int err = os::CloseFileHandle(handle_)) {
    LogMessage(Format("Ошибка при закрытии файла \"%s\": %s", fileName_.c_str(),
                      os::ErrorText(err).c_str()));
  }
}

void TFileStream::Close() {
  if (handle_ == os::kInvalidHandle) return;
  os::FileHandle handle = handle_;
  // The member is cleared before the close, so that when the close fails and raises, neither the
  // destructor nor a second Close closes the same handle again.
  handle_ = os::kInvalidHandle;
  if (int err = os::CloseFileHandle(handle)) {
    throw EWriteError(Format("Ошибка при закрытии файла \"%s\": %s", fileName_.c_str(),
                             os::ErrorText(err).c_str()));
  }
}

std::string TFileStream::FileDescription() const {
  return Format("файла \"%s\"", fileName_.c_str());
}
