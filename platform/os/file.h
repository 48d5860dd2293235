// The file layer: every file operation of the system goes through here.
//
// `FileSystem` opens files and works on names; `File` is one open file. Both
// are interfaces with one process-wide current instance, so a test can put a
// fault-injecting layer (fault_fs.h) under the whole system with
// SetFileSystem. The default instance works on POSIX calls.
//
// Conventions of the whole layer:
// - Failures are errno values returned as int; 0 is success. Nothing here
//   throws; the E-routines of the core raise on top of it.
// - Names are code page 1251 text, as every string of the system; the POSIX
//   layer converts them to UTF-8 at the system call and back (codepage.h).
// - Descriptors are opened close-on-exec, so started programs inherit only
//   what process.h passes them explicitly.
// - Byte-range locks and share modes are not methods here: they belong to the
//   open file description and are taken with lock.h on File::Fd().
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace os {

// One open file. Not thread-safe for position-based calls (Read, Write,
// Seek); PRead and PWrite may be used from several threads at once.
class File {
 public:
  File() = default;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  // Closes the file when Close was not called; an error is lost.
  virtual ~File() = default;

  // Read up to n bytes at the current position (the position advances).
  // *done gets the count read; fewer than n only at the end of the file.
  virtual int Read(void* buf, size_t n, size_t* done) = 0;
  // Write n bytes at the current position. On failure *done tells how many
  // bytes reached the file before it.
  virtual int Write(const void* buf, size_t n, size_t* done) = 0;
  // The same at an offset; the position does not move.
  virtual int PRead(uint64_t offset, void* buf, size_t n, size_t* done) = 0;
  virtual int PWrite(uint64_t offset, const void* buf, size_t n, size_t* done) = 0;
  // whence: SEEK_SET, SEEK_CUR, SEEK_END. *position (may be null) gets the
  // new position.
  virtual int Seek(int64_t offset, int whence, uint64_t* position) = 0;
  virtual int Size(uint64_t* size) = 0;
  // Sets the file's size (shortens or extends with zero bytes).
  virtual int Truncate(uint64_t size) = 0;
  // Makes every write done so far durable (data and size).
  virtual int Sync() = 0;
  // Starts writing the range's data to the device without waiting, so that
  // a long file written in one go leaves little for its final Sync. Promises
  // nothing about durability; a layer without it does nothing (the default).
  virtual int StartWriteback(uint64_t /*offset*/, uint64_t /*length*/) { return 0; }
  // Closes; further calls fail with EBADF. Releases the file's locks.
  virtual int Close() = 0;
  // The descriptor for locks (lock.h) and mappings (mmap); -1 when closed.
  virtual int Fd() const = 0;
  // The name the file was opened with.
  virtual const std::string& Name() const = 0;
};

// Open flags (combine with |).
enum OpenFlags : unsigned {
  kOpenRead = 1,
  kOpenWrite = 2,
  kOpenReadWrite = kOpenRead | kOpenWrite,
  kOpenCreate = 4,      // create when absent
  kOpenTruncate = 8,    // empty an existing file (needs kOpenWrite)
  kOpenExclusive = 16,  // with kOpenCreate: fail with EEXIST when present
  kOpenAppend = 32,     // every Write goes to the end of the file (one write call each)
};

enum class FileType { kFile, kDirectory, kOther };

struct FileStat {
  FileType type = FileType::kOther;
  uint64_t size = 0;
  unsigned mode = 0;         // permission bits (07777)
  int64_t modified = 0;      // seconds since 1970-01-01 UTC
  int32_t modifiedNsec = 0;  // and nanoseconds within that second
  uint64_t device = 0;       // device and inode identify the file
  uint64_t inode = 0;
};

struct DirEntry {
  std::string name;  // without the folder; never "." or ".."
  // The type of the entry itself: a symbolic link is kOther, so a walk that
  // descends into kDirectory entries never follows a link out of its tree.
  FileType type = FileType::kOther;
};

class FileSystem {
 public:
  FileSystem() = default;
  FileSystem(const FileSystem&) = delete;
  FileSystem& operator=(const FileSystem&) = delete;
  virtual ~FileSystem() = default;

  // Opens `path`; mode is the permission of a file that gets created. A
  // folder is refused with EISDIR. On success *file owns the open file.
  virtual int Open(const std::string& path, unsigned flags, unsigned mode,
                   std::unique_ptr<File>* file) = 0;
  // Creates a new file with a unique name (prefix + random characters) in
  // `dir`, mode 0600, exclusively; *path gets its name.
  virtual int CreateTemp(const std::string& dir, const std::string& prefix, std::string* path,
                         std::unique_ptr<File>* file) = 0;
  // Renames. With replace false an existing `to` fails with EEXIST (the
  // Windows move semantics); with true it is replaced atomically.
  virtual int Rename(const std::string& from, const std::string& to, bool replace) = 0;
  // Removes a file (not a folder: EISDIR).
  virtual int Unlink(const std::string& path) = 0;
  // Follows symbolic links; ENOENT when absent.
  virtual int Stat(const std::string& path, FileStat* stat) = 0;
  virtual int Chmod(const std::string& path, unsigned mode) = 0;
  virtual int MakeDir(const std::string& path, unsigned mode) = 0;
  // Removes an empty folder.
  virtual int RemoveDir(const std::string& path) = 0;
  // The entries of a folder in no particular order. Entries whose names are
  // not representable in code page 1251 are left out (no name of the system
  // could reach them).
  virtual int ListDir(const std::string& path, std::vector<DirEntry>* entries) = 0;
  // *network := the path (or its nearest existing parent) lies on a network
  // file system (NFS, SMB/CIFS, AFS, Coda, 9P, Ceph, NCP).
  virtual int IsOnNetwork(const std::string& path, bool* network) = 0;
  // Makes the entries of the folder `path` durable, so that a rename or a
  // new file in it survives a crash (fsync of the folder). Default: the
  // POSIX call on the real folder.
  virtual int SyncDir(const std::string& path);
};

// The current instance; never null. Default: DefaultFileSystem().
FileSystem* CurrentFileSystem();
// Replaces the current instance (nullptr restores the default) and returns
// the previous one. The caller keeps ownership and keeps `fs` alive while it
// is current. Meant for tests and set before the files in question are used.
FileSystem* SetFileSystem(FileSystem* fs);
// The POSIX instance (process lifetime).
FileSystem* DefaultFileSystem();

// Puts `fs` in place for the lifetime of the guard.
class ScopedFileSystem {
 public:
  explicit ScopedFileSystem(FileSystem* fs) : previous_(SetFileSystem(fs)) {}
  ~ScopedFileSystem() { SetFileSystem(previous_); }
  ScopedFileSystem(const ScopedFileSystem&) = delete;
  ScopedFileSystem& operator=(const ScopedFileSystem&) = delete;

 private:
  FileSystem* previous_;
};

// Whole-buffer helpers over PRead/PWrite: ReadAll fails with EIO when the
// file ends before n bytes; WriteAll fails with the error of the first write
// that does not complete.
int ReadAll(File& file, uint64_t offset, void* buf, size_t n);  // EIO when the file is shorter
int WriteAll(File& file, uint64_t offset, const void* buf, size_t n);

// As FileSystem::CreateTemp, but the file gets `mode` less the process's
// umask, as a plain Open gives it: for a file that is renamed into place
// beside files that other system users must open as well.
int CreateTempWithMode(FileSystem& fs, const std::string& dir, const std::string& prefix,
                       unsigned mode, std::string* path, std::unique_ptr<File>* file);

// Copies the contents of `from` to `to` (permission bits kept). With
// failIfExists an existing `to` fails with EEXIST; otherwise it is replaced.
// The copy is written to a temporary file beside `to` and renamed into place,
// so a failed copy leaves `to` as it was.
int CopyFile(FileSystem& fs, const std::string& from, const std::string& to, bool failIfExists);

// Makes `path` hold exactly the n bytes at `data` (mode 0644), so that a crash
// at any point leaves either the old file or the new one whole: the bytes go
// to a temporary file beside it, are synced, renamed over it, and the folder
// is synced.
int ReplaceFile(FileSystem& fs, const std::string& path, const void* data, size_t n);

// *bytes := the whole content of `path` (left empty on failure).
int ReadWholeFile(FileSystem& fs, const std::string& path, std::string* bytes);

}  // namespace os
