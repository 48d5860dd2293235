// Database files: open, seek, read, write and lock with the busy retry.
#include "engine/io/db_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "core/sys/paths.h"
#include "engine/base/context.h"
#include "engine/base/error_info.h"
#include "engine/base/io_state.h"
#include "engine/cache/object_image.h"
#include "engine/io/io_manager.h"
#include "engine/io/os_code.h"
#include "platform/os/errors.h"
#include "platform/os/lock.h"
#include "platform/os/ticks.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/logging.h"

namespace {

// The access bits of the mode word: 0 is read only, anything else may write.
constexpr uint32_t kAccessMask = 0x3;
// Pauses are taken in 55 ms steps (the classic PC timer tick the pacing
// figures are counted in), so a user break ends a pause within one step.
constexpr int32_t kPauseStepMs = 55;
// Retry pacing: base delay = delay unit x 110 ms, within [200, 3000] ms.
constexpr int32_t kDelayUnitMs = 110;
constexpr int32_t kMinDelayMs = 200;
constexpr int32_t kMaxDelayMs = 3000;
constexpr char kTempPrefix[] = "KS";

}  // namespace

// Flags 0 give 0x12 (read-write, exclusive), flags 4 give 0x42 (read-write, shared) and flags 5
// give 0x40 (read only, shared). No creation bits are ever set, so these modes open existing
// files.
uint32_t DBOpenMode(uint8_t flags) {
  const uint32_t access = (flags & kDBOpenReadOnly) != 0 ? 0x0 : 0x2;
  const uint32_t share = (flags & kDBOpenShared) != 0 ? 0x40 : 0x10;
  return access | share;
}

tDBFile::tDBFile(tDataIOManager& manager, uint32_t mode, const std::string& name)
    : manager_(&manager), name_(name), mode_(mode) {
  if ((mode_ & kDBModeInTemp) != 0) {
    if ((mode_ & kDBModeCreation) != 0) {
      name_ = GetTempFileName(manager.TempFolder(), kTempPrefix);
      // A constructor has no status to return, so the error is kept for FileReOpen to report. EIO
      // stands in when the system names no error, because 0 would read as success.
      if (name_.empty()) tempError_ = os::LastError() != 0 ? os::LastError() : EIO;
      mode_ &= ~kDBModeCreation;
    } else {
      name_ = manager.TempFolder() + name;
    }
  }
  manager_->AddFile(this);
}

tDBFile::~tDBFile() {
  if (manager_ == nullptr) return;  // detached: already closed
  // Only the list entry goes here; manager_ stays set because FileClose still needs it for the
  // error record and the event.
  manager_->RemoveFile(this);
  // The host's event hook may raise; a destructor cannot pass that on.
  LogFailureOf("tDBFile", [&] { FileClose(); });
}

// Closes without an event or an error record, as both are reached through the manager. The null
// manager_ makes the destructor return at once; calls that use the manager must not follow.
void tDBFile::Detach() {
  if (IsOpened()) {
    file_.reset();
    os::CloseFileHandle(handle_);
    handle_ = os::kInvalidHandle;
  }
  manager_ = nullptr;
}

bool tDBFile::NeedIORetry(int16_t operation, int16_t& code) {
  (void)operation;
  // Retried asks before the first attempt as well, so a break that is already pending fails the
  // request without touching the file.
  if (manager_->TakeBreak()) {
    code = kOsCodeUserBreak;
    return false;
  }
  if (code == 0) {
    // The clock is read once the first attempt failed: most requests
    // succeed at once and never need it.
    timed_ = false;
    attempts_ = 1;
    if (ioState_) ioState_->StartIOReq();
    return true;
  }
  if (!IsBusyOsCode(code)) return false;
  if (!timed_) {
    startTick_ = os::TickCount();
    timed_ = true;
  }
  // The retry state is made at the first busy answer, so files that never meet one do without it.
  // StartIOReq is called here because the call at the start of the request had no state to act on.
  if (!ioState_) {
    ioState_.reset(new tIOState(manager_->DelayUnit() * kDelayUnitMs, kMinDelayMs, kMaxDelayMs));
    ioState_->StartIOReq();
  }
  ioState_->IncRepeat();
  // WaitTime is in seconds and is widened before the multiplication. With a wait time of 0 the
  // limit is reached at once, so a busy first attempt is also the last.
  const int64_t limit = static_cast<int64_t>(manager_->WaitTime()) * 1000;
  const int64_t elapsed = static_cast<int64_t>(os::TickCount() - startTick_);
  if (elapsed >= limit) return false;
  // The pause never reaches past the wait time, so the last attempt is made
  // at the deadline and no request waits longer than it.
  const int32_t pace = pollMs_ > 0 ? pollMs_ : ioState_->IODelay();
  // With a 10 s wait time, 9700 ms elapsed and a pace of 1000 ms, the pause is cut to 300 ms.
  const int32_t delay = static_cast<int32_t>(std::min<int64_t>(pace, limit - elapsed));
  if (!Pause(delay)) {
    code = kOsCodeUserBreak;
    return false;
  }
  ++attempts_;
  return true;
}

// With exact sleeps, 120 ms is taken as 55, 55 and 10. The break is tested before each sleep and
// once more after the last one.
bool tDBFile::Pause(int32_t ms) {
  const uint64_t end = os::TickCount() + static_cast<uint64_t>(std::max(ms, 0));
  for (;;) {
    if (manager_->TakeBreak()) return false;
    const uint64_t now = os::TickCount();
    if (now >= end) return true;
    os::SleepMs(static_cast<unsigned>(std::min<uint64_t>(kPauseStepMs, end - now)));
  }
}

// NeedIORetry gets the code of the previous attempt and decides on the next one; code 0 on entry
// marks the first. Attempts return an errno, which is translated because the retry rule compares
// system codes. When the loop ends without success, `code` is the last failure, or 37 after a
// break.
template <class Attempt>
int16_t tDBFile::Retried(int16_t operation, bool endsRequest, Attempt attempt) {
  int16_t code = 0;
  while (NeedIORetry(operation, code)) {
    code = OsCodeOfErrno(attempt());
    if (code == 0) {
      if (endsRequest && ioState_) ioState_->FinishIOReq();
      return 0;
    }
  }
  SaveIOError(operation, code);
  return code;
}

void tDBFile::SaveIOError(int16_t operation, int16_t code) {
  lastError_ = code;
  if (code == kOsCodeInvalidHandle) manager_->SetFatal();
  // A quiet manager suppresses only the error record; the file's last error and the fatal mark are
  // set in any case.
  if (!manager_->Quiet()) manager_->Context().ErrorInfo().IoError(name_, operation, code);
}

void tDBFile::SetIOError(int16_t operation) {
  SaveIOError(operation, OsCodeOfErrno(os::LastError()));
}

bool tDBFile::Abort(int16_t operation) {
  if (!manager_->TakeBreak()) return false;
  SaveIOError(operation, kOsCodeUserBreak);
  return true;
}

// The text comes from the context's error record, not from this file, so call it before another
// failure is recorded.
void tDBFile::RaiseIO() {
  const tErrorInfo& info = manager_->Context().ErrorInfo().Info();
  std::string message = FileOperationName(info.Operation);
  message += ".\r";
  message += OsCodeText(info.OsCode);
  throw Exception(message);
}

bool tDBFile::Watched() const {
  return static_cast<bool>(onEvent_) || manager_->Context().UserInfo().Listening();
}

void tDBFile::IOEventNotify(int16_t operation, int32_t a, int32_t b) {
  // Nobody to tell: the record is not even built (every read passes here).
  if (!Watched()) return;
  tInfo_DataIO info;
  info.FileName = name_;
  info.Operation = operation;
  info.A = a;
  info.B = b;
  // A request that succeeded at the first attempt was usually not timed and reports 0.
  info.Duration = timed_ ? static_cast<int32_t>(os::TickCount() - startTick_) : 0;
  // A break before the first attempt can leave the count at 0, which must not be reported as -1
  // retries.
  info.Retries = std::max(attempts_ - 1, 0);
  info.OsError = lastError_;
  if (onEvent_) {
    onEvent_(this, &info);
  } else {
    manager_->Context().UserInfo().EventNotify(kEvFileIO, &info);
  }
}

tKsStatus tDBFile::FileReOpen() {
  const int16_t giveUp = (mode_ & kDBModeCreation) != 0 ? 4 : 6;
  int16_t code = 0;
  // No file name was obtained, so there is nothing to open. The error is not cleared here, and
  // later calls fail the same way.
  if (tempError_ != 0) {
    startTick_ = os::TickCount();
    timed_ = true;
    attempts_ = 1;
    code = OsCodeOfErrno(tempError_);
    SaveIOError(4, code);
  } else {
    code = Retried(giveUp, false, [this] {
      os::FileHandle h = os::kInvalidHandle;
      const int err = os::OpenWithMode(name_, mode_, &h);
      // The handle is stored only on success, so IsOpened stays false while attempts fail.
      if (err == 0) handle_ = h;
      return err;
    });
    if (code == 0) {
      file_ = os::FileOfHandle(handle_);
      mode_ &= ~kDBModeCreation;
    }
  }
  // The event is sent for failures too, and with operation 6 even when the failure was recorded as
  // 4.
  IOEventNotify(6, 0, 0);
  return code == 0 ? kKsOk : kKsIOError;
}

bool tDBFile::EnsureOpen() { return IsOpened() || FileReOpen() == kKsOk; }

tKsStatus tDBFile::FileClose() {
  // Closing a closed file succeeds without an event, so the destructor can call this in either
  // state.
  if (!IsOpened()) return kKsOk;
  file_.reset();
  const int err = os::CloseFileHandle(handle_);
  // The handle is forgotten even when the close failed, so the next operation opens a new one.
  // Position, cached length and held bytes are kept and stay valid for the reopened file.
  handle_ = os::kInvalidHandle;
  lockCount_ = 0;  // closing releases every lock of the handle
  tKsStatus status = kKsOk;
  if (err != 0) {
    SaveIOError(7, OsCodeOfErrno(err));
    status = kKsIOError;
  }
  IOEventNotify(7, 0, 0);
  return status;
}

int32_t tDBFile::FFileSeek(int32_t offset, int16_t origin) {
  switch (origin) {
    case 0:
      position_ = offset;
      break;
    case 1:
      position_ += offset;
      break;
    default: {
      const int32_t length = FileLength();
      if (length < 0) return -1;
      // The offset counts back from the end: with length 1000 and offset 100 the position is 900,
      // where FileSeek with origin 2 would give 1100.
      position_ = length - offset;
    }
  }
  return position_;
}

int32_t tDBFile::FileSeek(int32_t offset, int16_t origin) {
  if (!EnsureOpen()) return -1;
  const int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : SEEK_END;
  // The system position is not used by reads and writes; seek from the
  // engine position so that origin 1 means the same thing for both.
  if (whence == SEEK_CUR) os::HandleSeek(handle_, position_, SEEK_SET, nullptr);
  uint64_t pos = 0;
  const int err = os::HandleSeek(handle_, offset, whence, &pos);
  if (err != 0) {
    SaveIOError(1, OsCodeOfErrno(err));
    return -1;
  }
  position_ = static_cast<int32_t>(pos);
  return position_;
}

int32_t tDBFile::FileLength() {
  // A remembered length needs no correction for held bytes, because FileWrite raises it for them
  // as well.
  if (cachedLength_ >= 0) return cachedLength_;
  if (!EnsureOpen()) return -1;
  uint64_t size = 0;
  const int err = file_->Size(&size);
  if (err != 0) {
    SaveIOError(15, OsCodeOfErrno(err));
    return -1;
  }
  const auto length = static_cast<int32_t>(size);
  // With 1000 bytes in the file and 200 held from offset 1000, the length is 1200. The maximum
  // matters when the held bytes lie inside the file.
  return held_.empty() ? length : std::max(length, heldFrom_ + HeldSize());
}

tKsStatus tDBFile::SetFileLength(int32_t length) {
  if (!EnsureOpen()) return kKsIOError;
  if (HoldsWrites()) {
    // With 300 bytes held from 1000, a new length of 1100 keeps the first 100 of them. A length of
    // 800 drops them all and moves the start of holding back to 800. A longer file leaves them as
    // they are.
    const int32_t kept = std::max(length, 0) - heldFrom_;
    if (kept < HeldSize()) held_.resize(static_cast<size_t>(std::max(kept, 0)));
    heldFrom_ = std::min(heldFrom_, std::max(length, 0));
  }
  const int err = file_->Truncate(static_cast<uint64_t>(std::max(length, 0)));
  if (err != 0) {
    SaveIOError(3, OsCodeOfErrno(err));
    return kKsIOError;
  }
  if (cachedLength_ >= 0) cachedLength_ = length;
  return kKsOk;
}

// Syncs what has reached the file. Held bytes are still only in memory, so WriteHeld must come
// first if they are to be durable.
tKsStatus tDBFile::FileFlush() {
  if (!EnsureOpen()) return kKsIOError;
  const int err = file_->Sync();
  if (err != 0) {
    SaveIOError(3, OsCodeOfErrno(err));
    return kKsIOError;
  }
  return kKsOk;
}

tKsStatus tDBFile::FileLock(uint32_t offset, uint32_t length, int32_t pollMs) {
  if (!EnsureOpen()) return kKsIOError;
  const bool writer = (mode_ & kAccessMask) != 0;
  // NeedIORetry reads the pause from this field. It is reset after the request, or later reads and
  // writes would also retry at the fixed pace.
  pollMs_ = pollMs;
  const int16_t code = Retried(11, true, [&] {
    const int fd = file_->Fd();
    if (fd < 0) return EBADF;
    return os::LockRange(fd, offset, length,
                         writer ? os::LockKind::kExclusive : os::LockKind::kShared, false);
  });
  pollMs_ = 0;
  if (code == 0) ++lockCount_;
  IOEventNotify(11, static_cast<int32_t>(offset), static_cast<int32_t>(length));
  return code == 0 ? kKsOk : kKsIOError;
}

tKsStatus tDBFile::FileUnLock(uint32_t offset, uint32_t length) {
  if (!EnsureOpen()) return kKsIOError;
  const int err = os::UnlockRange(file_->Fd(), offset, length);
  if (err != 0) {
    SaveIOError(12, OsCodeOfErrno(err));
    return kKsIOError;
  }
  // A close in between has already set the count to 0, and it must not go below that.
  if (lockCount_ > 0) --lockCount_;
  return kKsOk;
}

bool tDBFile::CountIsValid(int16_t operation, int32_t count) {
  if (count >= 0) return true;
  // A negative count would reach the system as a huge size and overrun the
  // caller's buffer.
  SaveIOError(operation, OsCodeOfErrno(EINVAL));
  return false;
}

int32_t tDBFile::FileReadD(void* buf, int32_t count, bool exact) {
  if (!CountIsValid(2, count) || !EnsureOpen()) return -1;
  if (HoldsWrites() && position_ + count > heldFrom_) {
    // The part before the held bytes ends at them: it reads straight.
    return ReadOverHeld(buf, count, exact,
                        [&](void* b, int32_t n) { return FileReadD(b, n, false); });
  }
  size_t done = 0;
  const int16_t code = Retried(2, true, [&] {
    // position_ does not move until the request is over, so a repeated attempt reads from the same
    // offset into the start of the buffer.
    return file_->PRead(static_cast<uint32_t>(position_), buf, static_cast<size_t>(count), &done);
  });
  if (code != 0) return -1;
  position_ += static_cast<int32_t>(done);
  // The position has already moved past the bytes that were read, although the result is -1.
  if (exact && static_cast<int32_t>(done) < count) {
    SaveIOError(2, kOsCodeEndOfFile);
    return -1;
  }
  return static_cast<int32_t>(done);
}

// With 50 bytes held from 1000, a read of 100 at 980 takes 20 bytes through `read` and 50 from
// memory and returns 70, or fails with error 38 if `exact` is set. A read that starts at 1010 has
// nothing before the held bytes and copies from index 10.
template <class Read>
int32_t tDBFile::ReadOverHeld(void* buf, int32_t count, bool exact, Read read) {
  const int32_t start = position_;
  const int32_t before = std::clamp(heldFrom_ - start, 0, count);
  int32_t got = before > 0 ? read(buf, before) : 0;
  if (got < 0) return -1;
  // If the part before comes back short, the held bytes are left out; otherwise they would follow
  // a hole in the buffer.
  if (got == before) {
    const int32_t from = std::max(start, heldFrom_) - heldFrom_;
    const int32_t n = std::clamp(HeldSize() - from, 0, count - before);
    if (n > 0) std::memcpy(static_cast<char*>(buf) + before, held_.data() + from, n);
    got += n;
  }
  // Set from the start of the read, whatever `read` did to the position.
  position_ = start + got;
  if (exact && got < count) {
    SaveIOError(2, kOsCodeEndOfFile);
    return -1;
  }
  return got;
}

int32_t tDBFile::FileRead(void* buf, int32_t count, bool exact) {
  if (!CountIsValid(2, count)) return -1;
  // The read moves the position, so the start is kept for the event, which reports the count asked
  // for and not the count read.
  const int32_t start = position_;
  const int32_t result =
      HoldsWrites() && start + count > heldFrom_
          ? ReadOverHeld(buf, count, exact,
                         [&](void* b, int32_t n) { return ReadThrough(b, n, false); })
          : ReadThrough(buf, count, exact);
  IOEventNotify(2, start, count);
  return result;
}

int32_t tDBFile::ReadThrough(void* buf, int32_t count, bool exact) {
  int32_t result;
  if (image_ != nullptr) {
    // The clock is read only for someone who is told how long it took.
    timed_ = Watched();
    if (timed_) startTick_ = os::TickCount();
    attempts_ = 1;
    int32_t got;
    try {
      // An image read neither opens the file here nor goes through the busy retry. Exceptions
      // derived from std::exception become -1, so callers see an ordinary read error.
      got = image_->Read(imageHandle_, static_cast<uint32_t>(position_), buf,
                         static_cast<uint32_t>(count));
    } catch (const std::exception&) {
      got = -1;
    }
    position_ += count;
    if (got < 0) {
      SaveIOError(2, kOsCodeReadFault);
      result = -1;
    } else if (exact && got < count) {
      SaveIOError(2, kOsCodeEndOfFile);
      result = -1;
    } else {
      result = got;
    }
  } else {
    result = FileReadD(buf, count, exact);
  }
  return result;
}

// Leaves position_ alone, so each retry writes the same bytes at the same offset; WriteThrough
// advances it after success.
tKsStatus tDBFile::WriteDirect(const void* buf, int32_t count) {
  if (!EnsureOpen()) return kKsIOError;
  const int16_t code = Retried(3, true, [&] {
    size_t done = 0;
    return file_->PWrite(static_cast<uint32_t>(position_), buf, static_cast<size_t>(count), &done);
  });
  return code == 0 ? kKsOk : kKsIOError;
}

void tDBFile::HoldWrites(int32_t from, int32_t limit) {
  // Bytes still held are dropped, not written; call WriteHeld first if they are to be kept.
  held_.clear();
  heldFrom_ = from < 0 ? -1 : from;
  heldLimit_ = limit;
}

tKsStatus tDBFile::WriteHeld() {
  if (held_.empty()) return kKsOk;
  // WriteThrough writes at position_, so it is pointed at the held bytes for the write and
  // restored afterwards, also on failure. The caller's position does not change.
  const int32_t saved = position_;
  position_ = heldFrom_;
  const tKsStatus st = WriteThrough(held_.data(), HeldSize());
  IOEventNotify(3, heldFrom_, HeldSize());
  position_ = saved;
  if (st != kKsOk) return kKsIOError;
  // Must come before the clear, which sets HeldSize to 0. With 200 bytes held from 1000, holding
  // goes on from 1200.
  heldFrom_ += HeldSize();
  held_.clear();
  return kKsOk;
}

int32_t tDBFile::FileWrite(const void* buf, int32_t count) {
  if (!CountIsValid(3, count)) return -1;
  const int32_t start = position_;
  // A write that ends at or before heldFrom_ does not touch the held range and goes straight to
  // the file.
  if (HoldsWrites() && start + count > heldFrom_) {
    const int32_t end = heldFrom_ + HeldSize();
    if (start >= heldFrom_ && start <= end) {
      const auto at = static_cast<size_t>(start - heldFrom_);
      // Grows only for the part beyond the held end. With 100 bytes held from 1000, a write of 100
      // at 1040 starts at index 40 and makes 140 held; an overwrite inside keeps the size.
      if (at + static_cast<size_t>(count) > held_.size()) held_.resize(at + count);
      std::memcpy(held_.data() + at, buf, static_cast<size_t>(count));
      position_ += count;
      if (cachedLength_ >= 0) cachedLength_ = std::max(cachedLength_, position_);
      // With a limit of 4096 and 4000 bytes held, a write of 200 makes 4200 and sends them all
      // out. On failure the result is -1, but the new bytes are held and the position has moved.
      if (heldLimit_ > 0 && HeldSize() > heldLimit_ && WriteHeld() != kKsOk) return -1;
      return count;
    }
    // The held bytes are older, so they must reach the file first; a straddling write then
    // overwrites them where the two overlap.
    if (WriteHeld() != kKsOk) return -1;
    // With 100 bytes held from 1000 and a write of 50 at 1200, WriteHeld moves the start to 1100
    // and this moves it to 1250. It never moves back, so holding starts behind both writes.
    heldFrom_ = std::max(heldFrom_, start + count);
  }
  const tKsStatus status = WriteThrough(buf, count);
  IOEventNotify(3, start, count);
  return status >= 0 ? count : -1;
}

tKsStatus tDBFile::WriteThrough(const void* buf, int32_t count) {
  tKsStatus status;
  if (sync_) {
    startTick_ = os::TickCount();
    timed_ = true;
    attempts_ = 1;
    // The synchroniser decides when the action runs, and its own status, not that of WriteDirect,
    // is the result.
    status = sync_(
        this, [&] { return WriteDirect(buf, count); }, syncData_);
    if (status < 0) lastError_ = status;
  } else {
    status = WriteDirect(buf, count);
  }
  // After a failure the position stays at the start of the write, so the caller can repeat it.
  if (status >= 0) {
    position_ += count;
    if (cachedLength_ >= 0) cachedLength_ = std::max(cachedLength_, position_);
  }
  return status;
}
