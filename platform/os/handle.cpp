// The process-wide handle table and the open by mode word.
#include "platform/os/handle.h"

#include <fcntl.h>

#include <cerrno>
#include <mutex>
#include <unordered_map>

#include "platform/os/lock.h"

namespace os {
namespace {

struct Table {
  std::mutex mutex;
  std::unordered_map<FileHandle, std::shared_ptr<File>> files;
  FileHandle next = 1;
};

Table& TheTable() {
  static Table* table = new Table();  // outlives every static destructor that closes files
  return *table;
}

// Access and share flags of a mode word (see handle.h).
unsigned ShareFlagsOf(uint32_t mode) {
  unsigned access = mode & 3;
  unsigned flags = access == 0   ? kShareAccessRead
                   : access == 1 ? kShareAccessWrite
                                 : kShareAccessRead | kShareAccessWrite;
  switch ((mode >> 4) & 0xF) {
    case 2:
      return flags | kShareDenyWrite;
    case 3:
      return flags | kShareDenyRead;
    case 4:
      return flags;
    default:
      return flags | kShareDenyAll;
  }
}

template <class Op>
int WithFile(FileHandle handle, Op op) {
  std::shared_ptr<File> file = FileOfHandle(handle);
  return file ? op(*file) : EBADF;
}

}  // namespace

FileHandle AddFileHandle(std::unique_ptr<File> file) {
  Table& t = TheTable();
  std::lock_guard<std::mutex> guard(t.mutex);
  while (t.files.count(t.next) != 0 || t.next <= 0) {
    t.next = t.next <= 0 ? 1 : t.next + 1;
  }
  FileHandle handle = t.next++;
  t.files.emplace(handle, std::shared_ptr<File>(std::move(file)));
  return handle;
}

std::shared_ptr<File> FileOfHandle(FileHandle handle) {
  Table& t = TheTable();
  std::lock_guard<std::mutex> guard(t.mutex);
  auto it = t.files.find(handle);
  return it != t.files.end() ? it->second : nullptr;
}

int CloseFileHandle(FileHandle handle) {
  std::shared_ptr<File> file;
  {
    Table& t = TheTable();
    std::lock_guard<std::mutex> guard(t.mutex);
    auto it = t.files.find(handle);
    if (it == t.files.end()) return EBADF;
    file = std::move(it->second);
    t.files.erase(it);
  }
  return file->Close();
}

int OpenWithMode(const std::string& path, uint32_t mode, FileHandle* handle) {
  *handle = kInvalidHandle;
  if (mode == 0x100) mode = 0x112;
  const unsigned access = mode & 3;
  const unsigned creation = (mode >> 8) & 0xF;
  // Write-only opens read too where the permissions allow it, because the
  // share-mode locks are read locks, which need a readable descriptor.
  unsigned flags = access == 0 ? kOpenRead : kOpenReadWrite;
  switch (creation) {
    case 1:
    case 3:
      flags |= kOpenCreate;
      break;
    case 2:
      flags |= kOpenCreate | kOpenExclusive;
      break;
    default:
      break;
  }
  FileSystem* fs = CurrentFileSystem();
  std::unique_ptr<File> file;
  int err = fs->Open(path, flags, 0666, &file);
  bool shareable = true;
  if (err == EACCES && access == 1) {
    // A file that may be written but not read: no share mode can be kept.
    err = fs->Open(path, (flags & ~kOpenRead) | kOpenWrite, 0666, &file);
    shareable = false;
  }
  if (err != 0) return err;
  if (shareable) err = AcquireShareMode(file->Fd(), ShareFlagsOf(mode));
  // "Create always" empties the file only once the share mode is granted.
  if (err == 0 && creation == 1) err = file->Truncate(0);
  if (err != 0) {
    file->Close();
    return err;
  }
  *handle = AddFileHandle(std::move(file));
  return 0;
}

int HandleRead(FileHandle handle, void* buf, size_t n, size_t* done) {
  if (done != nullptr) *done = 0;
  return WithFile(handle, [&](File& f) { return f.Read(buf, n, done); });
}

int HandleWrite(FileHandle handle, const void* buf, size_t n, size_t* done) {
  if (done != nullptr) *done = 0;
  return WithFile(handle, [&](File& f) { return f.Write(buf, n, done); });
}

int HandlePRead(FileHandle handle, uint64_t offset, void* buf, size_t n, size_t* done) {
  if (done != nullptr) *done = 0;
  return WithFile(handle, [&](File& f) { return f.PRead(offset, buf, n, done); });
}

int HandleSeek(FileHandle handle, int64_t offset, int whence, uint64_t* position) {
  return WithFile(handle, [&](File& f) { return f.Seek(offset, whence, position); });
}

int HandleSize(FileHandle handle, uint64_t* size) {
  return WithFile(handle, [&](File& f) { return f.Size(size); });
}

int HandleTruncate(FileHandle handle, uint64_t size) {
  return WithFile(handle, [&](File& f) { return f.Truncate(size); });
}

int HandleSync(FileHandle handle) {
  return WithFile(handle, [&](File& f) { return f.Sync(); });
}

int HandleDropCachedPages(FileHandle handle) {
  const int fd = HandleFd(handle);
  if (fd < 0) return EBADF;
  return ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
}

int HandleFd(FileHandle handle) {
  std::shared_ptr<File> file = FileOfHandle(handle);
  return file ? file->Fd() : -1;
}

}  // namespace os
