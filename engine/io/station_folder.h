// The engine's temporary folder of one station: temp root + station name.
//
// The engine empties this folder when a context starts and deletes it when
// the context ends, so it must never touch a folder it did not make nor the
// live files of another process of the same station:
// - the station name must be one plain folder name (IsValidStationName), so
//   the folder always lies directly inside the temp root;
// - a new folder is made with mode 0700 and carries the marker file
//   kTempMarkerName; an existing folder without the marker is taken only
//   when it is empty;
// - every process that uses the folder holds a shared OFD lock on byte 0 of
//   the marker (its liveness lock; a dead process loses it). The folder is
//   emptied or removed only when no other process holds that lock;
// - emptying and removing happen under an exclusive lock on byte 1 of the
//   marker, so a process that starts meanwhile waits and then sees the lock
//   of the one already there;
// - the process that removes the folder first writes a tombstone byte into
//   the marker: one that opened the marker before and waited for the guard
//   finds it and starts again with a new folder, rather than keeping its
//   liveness lock on a file nobody else can see.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/os/file.h"

inline constexpr char kTempMarkerName[] = ".kstemp";
// The longest station name (the start record holds at most 255 characters).
inline constexpr size_t kMaxStationNameLength = 255;

// One non-empty path component: no "/" or "\", not "." or "..", no control
// characters, at most kMaxStationNameLength characters.
bool IsValidStationName(const std::string& name);

class tStationFolder {
 public:
  // `folder` is the full path of the station folder (with or without a
  // trailing "/"); the station name in it must have been checked.
  explicit tStationFolder(std::string folder);
  // Gives up the liveness lock; the folder stays.
  ~tStationFolder();
  tStationFolder(const tStationFolder&) = delete;
  tStationFolder& operator=(const tStationFolder&) = delete;

  // Makes the folder (parents as needed, the folder itself 0700) or takes
  // the existing one, takes the liveness lock and, when no other live
  // process uses the folder, deletes the files in it that nobody holds.
  // `waitMs` bounds the wait for another process's emptying. Returns 0, or
  // an errno with *operation = 10 (making) or 5 (emptying; EACCES for a
  // foreign folder, ENOTDIR for a file of that name).
  int Prepare(int32_t waitMs, int16_t* operation);
  // Removes the folder with everything in it unless another live process
  // still uses it; then gives up the lock. Failures are left alone (the next
  // start of the station empties the folder).
  void Remove(int32_t waitMs);

  const std::string& Path() const { return folder_; }
  // Another process holds its liveness lock on the folder.
  bool SharedWithOthers() const;

 private:
  // One attempt of Prepare; *removed when the marker carries the tombstone
  // of a removed folder (unless takeTombstone, which clears it and goes on).
  int TryPrepare(int32_t waitMs, bool takeTombstone, int16_t* operation, bool* removed);
  bool IsTombstone() const;
  bool SetTombstone(bool on);
  // Exclusive lock on byte 1 of the marker, tried for up to waitMs.
  bool LockGuard(int32_t waitMs);
  void UnlockGuard();

  std::string folder_;  // without the trailing "/"
  std::unique_ptr<os::File> marker_;
};
