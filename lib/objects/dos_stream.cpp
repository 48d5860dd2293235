// File and temporary-file streams of the object library.
#include "lib/objects/dos_stream.h"

#include <cerrno>
#include <cstdio>

#include "core/sys/files.h"
#include "core/sys/paths.h"
#include "platform/rtl/format.h"
#include "platform/rtl/logging.h"

namespace objlib {

namespace {
// Turns element-based stream calls into byte operations on one operating-system file handle. Size
// and position are cached in elements and multiplied by the element size on the way to the system.
// The constructor opens the handle and Reset derives both values from it; reads, writes, seeks and
// truncation then update them. RaiseException attaches a text naming the file to each error it
// throws. The temporary stream obtains a file name before the base opens it, and deletes the file
// once the handle is closed.
constexpr uint16_t kShareDenyNone = 0x40;

const char* DosMessage(int code) {
  switch (code) {
    case kStOk:
      return "Нет ошибки (файл \"%s\").";
    case kStError:
      return "Ошибка доступа к файлу \"%s\".";
    case kStInitError:
      return "Ошибка открытия файла \"%s\".";
    case kStReadError:
      return "Чтение за концом файла \"%s\".";
    case kStWriteError:
      return "Нельзя расширить файл \"%s\".";
    case kStGetError:
      return "Get для незарегистрированного типа объекта из файла \"%s\".";
    case kStPutError:
      return "Put для незарегистрированного типа объекта в файл \"%s\".";
    case kStElemError:
      return "Размер элемента потока не соответствует необходимому (файл \"%s\").";
    case kStSizeError:
      return "Превышение предела 2Гб потока файла \"%s\"";
    default:
      return nullptr;
  }
}
}  // namespace

// An info of 0 adds nothing. For codes -1 to -4 it is taken as a system error number and spelled
// out; for other codes it is printed as a plain number.
std::string DosStreamErrorText(int code, int32_t info, const std::string& fileName) {
  const char* format = DosMessage(code);
  std::string text = format != nullptr ? Format(format, fileName.c_str()) : "Неизвестная ошибка.";
  text += Format("\r(cтатус :%d", code);
  if (info != 0) {
    if (code <= -1 && code >= -4) {
      text += ", ошибка ос : " + SysErrorMessage(info);
    } else {
      text += Format(", код : %d", static_cast<int>(info));
    }
  }
  return text + ")";
}

tDosStream::tDosStream(const std::string& name, uint16_t elementSize, uint16_t mode)
    : tStream(elementSize), fileName_(PathWithDrive(name)), openMode_(mode) {
  // Cleared so that a failed open cannot report a value left by an earlier call.
  errno = 0;
  handle_ = mode == kDosStreamCreate ? SFileCreate(fileName_) : wFileOpen(fileName_, mode & 0xFF);
  if (handle_ == os::kInvalidHandle) RaiseException(kStInitError, errno);
  try {
    // A constructor that throws does not get its destructor run, so the handle must be closed here
    // before the error travels on.
    Reset();
  } catch (...) {
    CloseHandle();
    throw;
  }
}

tDosStream::~tDosStream() { CloseHandle(); }

// Marking the handle invalid makes a second call harmless: the temporary stream closes early and
// the base destructor calls this again. A failure is logged, not raised, because destructors run
// this.
void tDosStream::CloseHandle() {
  if (handle_ != os::kInvalidHandle) {
    int err = os::CloseFileHandle(handle_);
    if (err != 0) LogMessage(DosStreamErrorText(kStError, err, fileName_));
    handle_ = os::kInvalidHandle;
  }
}

void tDosStream::RaiseException(int code, int32_t info) {
  throw EStreamException(code, info, DosStreamErrorText(code, info, fileName_));
}

int32_t tDosStream::GetSize() {
  // The mask picks the sharing bits out of the mode. If the size query fails, the last known size
  // is returned.
  if ((openMode_ & 0xF0) == kShareDenyNone) {
    uint64_t length = 0;
    if (os::HandleSize(handle_, &length) == 0) size_ = static_cast<int32_t>(length / elementSize_);
  }
  return size_;
}

// Adopts the handle's current offset instead of rewinding. Both fields are assigned after the
// checks, so a failed Reset leaves them as they were. With 4-byte elements, a length of 40 and
// offset of 8 give size 10 and position 2, while a length of 42 is refused.
void tDosStream::Reset() {
  uint64_t offset = 0, length = 0;
  int err = os::HandleSeek(handle_, 0, SEEK_CUR, &offset);
  if (err == 0) err = os::HandleSize(handle_, &length);
  if (err != 0) RaiseException(kStError, err);
  if (length % elementSize_ != 0) RaiseException(kStElemError, errno);
  size_ = static_cast<int32_t>(length / elementSize_);
  position_ = static_cast<int32_t>(offset / elementSize_);
  tStream::Reset();
}

void tDosStream::Read(void* buffer, uint16_t count) {
  // Widened before multiplying, since the product of two 16-bit values can exceed a 32-bit int.
  size_t want = static_cast<size_t>(count) * elementSize_;
  size_t done = 0;
  int err = os::HandleRead(handle_, buffer, want, &done);
  // The position is taken from the handle before the error check, so it also follows a short read.
  uint64_t offset = 0;
  os::HandleSeek(handle_, 0, SEEK_CUR, &offset);
  position_ = static_cast<int32_t>(offset / elementSize_);
  if (err != 0 || done < want) RaiseException(kStReadError, err);
}

void tDosStream::Write(const void* buffer, uint16_t count) {
  // The limit is 2147483647 bytes expressed in elements: 4194303 for 512-byte elements. The sum is
  // formed in 64 bits so it cannot wrap, and the test precedes any writing.
  if (static_cast<int64_t>(size_) + count > 2147483647 / elementSize_) {
    RaiseException(kStSizeError, 0);
  }
  size_t want = static_cast<size_t>(count) * elementSize_;
  size_t done = 0;
  int err = os::HandleWrite(handle_, buffer, want, &done);
  if (err != 0 || done < want) RaiseException(kStWriteError, err);
  position_ += count;
  // Overwriting inside the file leaves the size alone; only passing the old end raises it.
  if (position_ > size_) size_ = position_;
}

void tDosStream::Seek(int32_t position) {
  if (position < 0) position = 0;
  uint64_t at = 0;
  int err = os::HandleSeek(handle_, static_cast<int64_t>(position) * elementSize_, SEEK_SET, &at);
  if (err != 0) RaiseException(kStError, err);
  position_ = position;
}

void tDosStream::Truncate() {
  int err = os::HandleTruncate(handle_, static_cast<uint64_t>(position_) * elementSize_);
  if (err != 0) RaiseException(kStError, err);
  size_ = position_;
}

void tDosStream::Flush() {
  int err = FileFlush(handle_);
  if (err != 0) RaiseException(kStWriteError, err);
}

void tDosStream::Lock(int32_t position, int32_t count) {
  int err = wFileLock(handle_, position, count);
  if (err != 0) RaiseException(kStError, err);
}

void tDosStream::Unlock(int32_t position, int32_t count) {
  int err = FileUnLock(handle_, position, count);
  if (err != 0) RaiseException(kStError, err);
}

namespace {
// Read-write, exclusive.
constexpr uint16_t kTempOpenMode = 18;

std::string NewTempFile(const std::string& folder) {
  std::string name = GetTempFileName(folder, "");
  // No stream object exists yet when this runs as a base constructor argument, so the exception is
  // built directly and names the folder.
  if (name.empty()) {
    int err = errno;
    throw EStreamException(kStInitError, err, DosStreamErrorText(kStInitError, err, folder));
  }
  return name;
}
}  // namespace

tTempStream::tTempStream(const std::string& folder, uint16_t elementSize)
    : tDosStream(NewTempFile(folder), elementSize, kTempOpenMode) {
  // Taken from the base, so deletion uses the same resolved path as the open did.
  tempName_ = FileName();
}

tTempStream::~tTempStream() {
  if (tempName_.empty()) return;
  try {
    Seek(0);
    Truncate();
  } catch (const Exception&) {
    // The file is deleted below anyway.
  }
  // The base destructor would close the handle only after this body, which is too late for the
  // deletion below.
  CloseHandle();
  int err = SDeleteFile(tempName_);
  if (err != 0) LogMessage(DosStreamErrorText(kStError, err, tempName_));
}

}  // namespace objlib
