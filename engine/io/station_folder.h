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
// - emptying and the start of a removal happen under an exclusive lock on
//   byte 1 of the marker (the guard), and a start takes its liveness lock
//   under the guard too, after checking that the marker it locked is still
//   the one at the folder's path;
// - a removal renames the whole folder, under the guard, to a tombstone
//   kTombstonePrefix + a unique suffix in the temp root, then empties and
//   removes the tombstone. For everyone else the folder is there with its
//   marker or gone, whenever the remover dies; a start that waited for the
//   guard on the marker of a renamed folder finds that marker no longer at
//   the path and starts again. Every start removes leftover tombstones.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/os/file.h"

inline constexpr char kTempMarkerName[] = ".kstemp";
// Names of removed station folders in the temp root; reserved, so no
// station's folder is ever taken for one.
inline constexpr char kTombstonePrefix[] = ".kstemp-";
// The longest station name (the start record holds at most 255 characters).
inline constexpr size_t kMaxStationNameLength = 255;

// One non-empty path component: no "/" or "\", not "." or "..", no control
// characters, at most kMaxStationNameLength characters, not beginning with
// kTombstonePrefix.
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
  // Removes leftover tombstones first. `waitMs` bounds the wait for another
  // process's emptying or removal. Returns 0, or an errno with *operation =
  // 10 (making) or 5 (emptying; EACCES for a foreign folder, ENOTDIR for a
  // file of that name).
  int Prepare(int32_t waitMs, int16_t* operation);
  // Removes the folder with everything in it unless another live process
  // still uses it; then gives up the lock. Failures are left alone (the next
  // start of the station empties the folder or removes the tombstone).
  void Remove(int32_t waitMs);

  const std::string& Path() const { return folder_; }
  // Another process holds its liveness lock on the folder.
  bool SharedWithOthers() const;

 private:
  // One attempt of Prepare; *moved when the folder went away or the marker
  // we locked is no longer the folder's (a removal came first): try again.
  int TryPrepare(int32_t waitMs, int16_t* operation, bool* moved);
  // Our marker is the file at the folder's marker path.
  bool OwnsMarkerPath() const;
  // Renames the folder to a new tombstone name; *tombstone gets it.
  bool MoveToTombstone(std::string* tombstone) const;
  void RemoveTombstones() const;
  // Exclusive lock on byte 1 of the marker, tried for up to waitMs.
  bool LockGuard(int32_t waitMs);
  void UnlockGuard();

  std::string folder_;  // without the trailing "/"
  std::unique_ptr<os::File> marker_;
};
