// The station's temporary folder: make, guard, empty and remove it.
#include "engine/io/station_folder.h"

#include <cerrno>
#include <vector>

#include "core/sys/paths.h"
#include "platform/os/errors.h"
#include "platform/os/lock.h"
#include "platform/os/ticks.h"

namespace {

constexpr uint64_t kLivenessByte = 0;
constexpr uint64_t kGuardByte = 1;
constexpr unsigned kGuardStepMs = 55;
// Written into the marker by the process that removes the folder.
constexpr char kTombstone = 'X';

os::FileSystem& Fs() { return *os::CurrentFileSystem(); }

bool IsEmptyFolder(const std::string& folder, int* err) {
  std::vector<os::DirEntry> entries;
  *err = Fs().ListDir(folder, &entries);
  return *err == 0 && entries.empty();
}

}  // namespace

bool IsValidStationName(const std::string& name) {
  if (name.empty() || name.size() > kMaxStationNameLength) return false;
  if (name == "." || name == "..") return false;
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7F || c == '/' || c == '\\') return false;
  }
  return true;
}

tStationFolder::tStationFolder(std::string folder) : folder_(DeleteBackSlash(folder)) {}

tStationFolder::~tStationFolder() {
  if (marker_) marker_->Close();
}

int tStationFolder::Prepare(int32_t waitMs, int16_t* operation) {
  bool removed = false;
  const int err = TryPrepare(waitMs, false, operation, &removed);
  // The marker we opened was that of a folder its last user removed while we
  // waited: start again with the folder's marker now. Should that one carry
  // the tombstone too, its remover died halfway: the folder is ours to take.
  return removed ? TryPrepare(waitMs, true, operation, &removed) : err;
}

int tStationFolder::TryPrepare(int32_t waitMs, bool takeTombstone, int16_t* operation,
                               bool* removed) {
  *removed = false;
  const std::string marker = folder_ + "/" + kTempMarkerName;
  os::FileStat st;
  int err = Fs().Stat(folder_, &st);
  *operation = 10;
  if (err == ENOENT) {
    const size_t slash = folder_.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !SCreateDir(folder_.substr(0, slash))) {
      return os::LastError() != 0 ? os::LastError() : EIO;
    }
    err = Fs().MakeDir(folder_, 0700);
    if (err != 0 && err != EEXIST) return err;
    err = Fs().Stat(folder_, &st);
  }
  if (err != 0) return err;
  if (st.type != os::FileType::kDirectory) return ENOTDIR;

  *operation = 5;
  os::FileStat markerStat;
  if (Fs().Stat(marker, &markerStat) == ENOENT) {
    // Only an empty folder may become ours; files in any other folder of
    // that name belong to someone else.
    if (!IsEmptyFolder(folder_, &err)) return err != 0 ? err : EACCES;
  }
  err = Fs().Open(marker, os::kOpenReadWrite | os::kOpenCreate, 0600, &marker_);
  if (err != 0) return err;
  if (!LockGuard(waitMs)) {
    marker_.reset();
    return EAGAIN;
  }
  if (IsTombstone()) {
    if (!takeTombstone) {
      UnlockGuard();
      marker_.reset();
      *removed = true;
      return EAGAIN;
    }
    SetTombstone(false);
  }
  err = os::LockRange(marker_->Fd(), kLivenessByte, 1, os::LockKind::kShared, false);
  if (err == 0 && !SharedWithOthers() && !ClearPath(folder_)) {
    err = os::LastError() != 0 ? os::LastError() : EIO;
  }
  UnlockGuard();
  if (err != 0) marker_.reset();
  return err;
}

void tStationFolder::Remove(int32_t waitMs) {
  if (!marker_) return;
  if (LockGuard(waitMs)) {
    if (!SharedWithOthers()) {
      // A process that opened the marker before it goes waits for the guard
      // and must learn that its marker is no longer the folder's.
      if (SetTombstone(true)) {
        if (RemoveDirTree(folder_)) {
          Fs().RemoveDir(folder_);
        } else {
          SetTombstone(false);  // the folder stays in use
        }
      }
    }
    UnlockGuard();
  }
  marker_->Close();
  marker_.reset();
}

bool tStationFolder::SetTombstone(bool on) {
  const char c = on ? kTombstone : 0;
  size_t done = 0;
  return marker_->PWrite(0, &c, 1, &done) == 0 && done == 1;
}

bool tStationFolder::IsTombstone() const {
  char c = 0;
  size_t done = 0;
  return marker_->PRead(0, &c, 1, &done) == 0 && done == 1 && c == kTombstone;
}

bool tStationFolder::SharedWithOthers() const {
  bool conflict = false;
  if (!marker_) return false;
  // Our own shared lock does not conflict with our own test; another
  // process's does.
  if (os::TestRange(marker_->Fd(), kLivenessByte, 1, os::LockKind::kExclusive, &conflict) != 0) {
    return true;  // cannot tell: leave the files alone
  }
  return conflict;
}

bool tStationFolder::LockGuard(int32_t waitMs) {
  const uint64_t start = os::TickCount();
  for (;;) {
    const int err = os::LockRange(marker_->Fd(), kGuardByte, 1, os::LockKind::kExclusive, false);
    if (err == 0) return true;
    if (!os::IsBusyError(err) || os::TickCount() - start >= static_cast<uint64_t>(waitMs)) {
      return false;
    }
    os::SleepMs(kGuardStepMs);
  }
}

void tStationFolder::UnlockGuard() { os::UnlockRange(marker_->Fd(), kGuardByte, 1); }
