// A fault-injecting file system for tests.
//
// FaultFileSystem wraps another FileSystem (normally the POSIX one) and
// passes every call through, except that it can:
// - fail the n-th write from now (nothing written, an errno returned);
// - cut the n-th write short (only the first bytes reach the file);
// - change one byte of the n-th write on its way to the file, reporting
//   success, as a failing disk or cable would;
// - report a full disk: with a free-space budget, a write or truncate that
//   would grow files beyond it writes what fits and fails with ENOSPC;
// - simulate a crash: every file is put back to its content at its last
//   Sync (files created and never synced vanish), and files opened before the
//   crash fail every call with EIO, as the descriptors of a dead process.
// - run a hook just before the n-th change (a write, truncate or sync, a
//   file created, a rename, an unlink, a folder made or removed): a test ends
//   or stops its process there to see what others find at that exact point.
//
// Writes (Write and PWrite calls) are counted across all files of this file
// system; Truncate is not a write, but growing a file with it takes space.
// The crash covers file contents; renames, unlinks and folders are durable
// at once, unless DropUnsyncedEntries is on: then a name created, renamed to
// or removed in a folder survives a crash only when the folder was synced
// (SyncDir) after it, as on a file system that does not make a new name
// durable with its file. Folders themselves stay durable at once. The state
// before the first unsynced change of a file is kept in memory, so use it
// with small files.
#pragma once

#include <cerrno>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/os/file.h"

namespace os {

class FaultFileSystem : public FileSystem {
 public:
  // `base` must outlive this object; nullptr means DefaultFileSystem().
  explicit FaultFileSystem(FileSystem* base = nullptr);
  ~FaultFileSystem() override;

  // The n-th write from now (1 = the next one) fails with `error` and
  // writes nothing.
  void FailWrite(uint64_t nth, int error = EIO);
  // The n-th write from now writes only its first `keep` bytes, then fails
  // with `error`.
  void CutWrite(uint64_t nth, size_t keep, int error = EIO);
  // The n-th write from now to a file whose path contains `pathPart` reaches
  // the file with its byte at `at` (its last when it is shorter) inverted,
  // and reports success.
  void CorruptWrite(uint64_t nth, size_t at, const std::string& pathPart = std::string());
  // From now on files may grow by `bytes` in total; then ENOSPC. nullopt:
  // unlimited (the default).
  void SetFreeSpace(std::optional<uint64_t> bytes);
  // Puts every changed file back to its last synced state (see above) and
  // disables every file opened so far.
  int SimulateCrash();
  // Number of writes seen so far.
  uint64_t WriteCount() const;
  // Number of syncs that succeeded so far.
  uint64_t SyncCount() const;
  // Runs `hook` just before the n-th change from now (1 = the next one).
  void BeforeChange(uint64_t nth, std::function<void()> hook);
  // Number of changes seen so far.
  uint64_t ChangeCount() const;
  // From now on names need their folder's sync to survive a crash (see
  // above); a folder sync then counts as a change.
  void DropUnsyncedEntries(bool on);

  int Open(const std::string& path, unsigned flags, unsigned mode,
           std::unique_ptr<File>* file) override;
  int CreateTemp(const std::string& dir, const std::string& prefix, std::string* path,
                 std::unique_ptr<File>* file) override;
  int Rename(const std::string& from, const std::string& to, bool replace) override;
  int Unlink(const std::string& path) override;
  int Stat(const std::string& path, FileStat* stat) override;
  int Chmod(const std::string& path, unsigned mode) override;
  int MakeDir(const std::string& path, unsigned mode) override;
  int RemoveDir(const std::string& path) override;
  int ListDir(const std::string& path, std::vector<DirEntry>* entries) override;
  int IsOnNetwork(const std::string& path, bool* network) override;
  int SyncDir(const std::string& path) override;

 private:
  friend class FaultFile;
  struct Fault {
    uint64_t at = 0;  // write number that fails; 0 = none
    size_t keep = 0;
    int error = 0;
  };
  // What a write of n bytes that grows the file by `growth` may do: the
  // count of bytes to pass on, the error to report after them (0: none) and
  // the byte to change on the way.
  void PlanWrite(const std::string& path, size_t n, uint64_t growth, size_t* allowed, int* error,
                 std::optional<size_t>* flip);
  // Remembers the content of `path` before its first unsynced change.
  void NoteChange(const std::string& path);
  void NoteSync(const std::string& path);
  void NoteCreated(const std::string& path);
  // Counts one change and runs the hook when its turn has come.
  void Change();
  uint64_t Generation() const;
  // A name changed in a folder that was not synced since.
  struct EntryChange {
    enum Kind { kCreated, kRenamed, kRemoved } kind;
    std::string folder;                    // whose sync makes the change durable
    std::string path;                      // the name created, renamed to or removed
    std::string from;                      // the name renamed from
    std::optional<std::string> displaced;  // the content a rename or removal took away
  };
  void NoteEntry(EntryChange change);
  bool EntriesNeedSync() const;
  // Puts back every entry change whose folder was not synced, latest first.
  void UndoEntries();

  FileSystem* base_;
  mutable std::mutex mutex_;
  uint64_t writes_ = 0;
  uint64_t syncs_ = 0;
  uint64_t changes_ = 0;
  uint64_t hookAt_ = 0;  // change number that runs hook_; 0 = none
  std::function<void()> hook_;
  uint64_t generation_ = 0;
  Fault fault_;
  struct Corruption {
    uint64_t left = 0;  // writes to a matching file until the changed one; 0 = none
    size_t at = 0;
    std::string pathPart;
  } corrupt_;
  std::optional<uint64_t> freeSpace_;
  // Content at the last sync; nullopt when the file did not exist then.
  std::map<std::string, std::optional<std::string>> saved_;
  std::map<std::string, bool> created_;  // created through this file system, not yet synced
  bool dropUnsyncedEntries_ = false;
  std::vector<EntryChange> entries_;
};

}  // namespace os
