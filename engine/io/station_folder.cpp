// The station's temporary folder: make, guard, empty and remove it.
#include "engine/io/station_folder.h"

#include <cerrno>
#include <vector>

#include "core/sys/files.h"
#include "core/sys/paths.h"
#include "core/text/hex.h"
#include "platform/os/errors.h"
#include "platform/os/lock.h"
#include "platform/os/random.h"
#include "platform/os/ticks.h"

namespace {

constexpr uint64_t kLivenessByte = 0;
constexpr uint64_t kGuardByte = 1;
constexpr unsigned kGuardStepMs = 55;

os::FileSystem& Fs() { return *os::CurrentFileSystem(); }

bool IsEmptyFolder(const std::string& folder, int* err) {
  std::vector<os::DirEntry> entries;
  *err = Fs().ListDir(folder, &entries);
  return *err == 0 && entries.empty();
}

bool IsTombstoneName(const std::string& name) {
  return name.compare(0, sizeof kTombstonePrefix - 1, kTombstonePrefix) == 0;
}

void RemoveFolder(const std::string& folder) {
  if (RemoveDirTree(folder)) Fs().RemoveDir(folder);
}

}  // namespace

bool IsValidStationName(const std::string& name) {
  if (name.empty() || name.size() > kMaxStationNameLength) return false;
  if (name == "." || name == ".." || IsTombstoneName(name)) return false;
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
  RemoveTombstones();
  const uint64_t start = os::TickCount();
  for (;;) {
    const uint64_t spent = os::TickCount() - start;
    const int32_t left =
        spent >= static_cast<uint64_t>(waitMs) ? 0 : waitMs - static_cast<int32_t>(spent);
    bool moved = false;
    const int err = TryPrepare(left, operation, &moved);
    if (!moved) return err;
    // Another process removed the folder meanwhile: the next round makes it
    // afresh or takes the one made since.
    if (left == 0) return EAGAIN;
  }
}

int tStationFolder::TryPrepare(int32_t waitMs, int16_t* operation, bool* moved) {
  *moved = false;
  marker_.reset();
  const std::string marker = folder_ + "/" + kTempMarkerName;
  os::FileStat st;
  int err = Fs().Stat(folder_, &st);
  *operation = 10;
  if (err == ENOENT) {
    const std::string root = ParentOf(folder_);
    if (!SCreateDir(root)) return os::LastError() != 0 ? os::LastError() : EIO;
    err = Fs().MakeDir(folder_, 0700);
    if (err != 0 && err != EEXIST) return err;
    err = Fs().Stat(folder_, &st);
    *moved = err == ENOENT;  // removed again at once
  }
  if (err != 0) return err;
  if (st.type != os::FileType::kDirectory) return ENOTDIR;

  *operation = 5;
  err = Fs().Open(marker, os::kOpenReadWrite, 0, &marker_);
  if (err == ENOENT) {
    // Only an empty folder may become ours; files in any other folder of
    // that name belong to someone else, unless another start has made the
    // marker since we looked (or the folder went away): then look again.
    if (!IsEmptyFolder(folder_, &err)) {
      os::FileStat markerStat;
      *moved = err == ENOENT || (err == 0 && Fs().Stat(marker, &markerStat) == 0);
      return err != 0 ? err : EACCES;
    }
    err = Fs().Open(marker, os::kOpenReadWrite | os::kOpenCreate, 0600, &marker_);
  }
  if (err != 0) {
    *moved = err == ENOENT;
    return err;
  }
  if (!LockGuard(waitMs)) {
    marker_.reset();
    return EAGAIN;
  }
  if (!OwnsMarkerPath()) {
    UnlockGuard();
    marker_.reset();
    *moved = true;
    return EAGAIN;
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
  std::string tombstone;
  if (LockGuard(waitMs)) {
    const bool moved = !SharedWithOthers() && OwnsMarkerPath() && MoveToTombstone(&tombstone);
    UnlockGuard();
    if (moved) RemoveFolder(tombstone);
  }
  marker_->Close();
  marker_.reset();
}

bool tStationFolder::OwnsMarkerPath() const {
  return OpenFileIsNamed(marker_->Fd(), folder_ + "/" + kTempMarkerName);
}

bool tStationFolder::MoveToTombstone(std::string* tombstone) const {
  uint8_t unique[8];
  if (os::FillRandom(unique, sizeof unique) != 0) return false;
  *tombstone = ParentOf(folder_) + "/" + kTombstonePrefix +
               BinaryToStr(unique, static_cast<int>(sizeof unique));
  // Replacing allowed: some network file systems cannot rename without, and
  // the name is new.
  return Fs().Rename(folder_, *tombstone, true) == 0;
}

void tStationFolder::RemoveTombstones() const {
  const std::string root = ParentOf(folder_);
  std::vector<os::DirEntry> entries;
  if (Fs().ListDir(root, &entries) != 0) return;
  for (const os::DirEntry& e : entries) {
    // A tombstone whose remover still empties it goes either way: both
    // sides delete what they find.
    if (e.type == os::FileType::kDirectory && IsTombstoneName(e.name)) {
      RemoveFolder(root + "/" + e.name);
    }
  }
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
