// File utilities of the core over the platform file layer.
#include "core/sys/files.h"

#include <cerrno>

#include "core/exceptions/exceptions.h"
#include "core/sys/busy_retry.h"
#include "core/sys/paths.h"
#include "platform/os/errors.h"
#include "platform/os/file.h"
#include "platform/os/lock.h"
#include "platform/rtl/format.h"

int FileCountRepeat = 5;
int FileRepeatDelay = 50;

namespace {

os::FileSystem& Fs() { return *os::CurrentFileSystem(); }

int LockOn(os::FileHandle handle, uint64_t offset, uint64_t count) {
  int fd = os::HandleFd(handle);
  if (fd < 0) return EBADF;
  int err = os::LockRange(fd, offset, count, os::LockKind::kExclusive, false);
  // A descriptor open only for reading cannot hold a write lock (EBADF); its
  // lock is a shared one, which still keeps every writer's lock out.
  if (err == EBADF) err = os::LockRange(fd, offset, count, os::LockKind::kShared, false);
  return err;
}

int UnlockOn(os::FileHandle handle, uint64_t offset, uint64_t count) {
  int fd = os::HandleFd(handle);
  if (fd < 0) return EBADF;
  return os::UnlockRange(fd, offset, count);
}

}  // namespace

bool SFileExists(const std::string& name, bool& exists) {
  exists = false;
  os::FileStat st;
  // Only a network fault is worth another try for an existence test.
  int err = RetryWhileBusy([&] { return Fs().Stat(name, &st); },
                           [](int e) { return e == ESTALE || e == EIO; });
  switch (err) {
    case 0:
      exists = st.type == os::FileType::kFile;
      return true;
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
      return true;
    default:
      os::SetLastError(err);
      return false;
  }
}

bool SFileExistsE(const std::string& name) {
  bool exists = false;
  if (!SFileExists(name, exists)) {
    int err = os::LastError();
    throw ELog(EError(Format("Ошибка при проверке существования файла %s. Ошибка: %s", name.c_str(),
                             os::ErrorText(err).c_str())),
               1);
  }
  return exists;
}

void CheckFileExists(const std::string& name) {
  if (!SFileExistsE(name)) throw EError(Format("Файл \"%s\" не найден.", name.c_str()));
}

int FileGetSize(const std::string& name) {
  std::string file = ExtractFileName(name);
  os::FileStat st;
  // A folder's entry has no size of its own (0), as a directory search reports.
  auto sizeOf = [](const os::FileStat& s) {
    return s.type == os::FileType::kDirectory ? 0 : static_cast<int>(static_cast<uint32_t>(s.size));
  };
  if (file.find_first_of("*?") == std::string::npos) {
    return Fs().Stat(name, &st) == 0 ? sizeOf(st) : -1;
  }
  std::string folder = ExtractFilePath(name);
  std::vector<os::DirEntry> entries;
  if (Fs().ListDir(folder.empty() ? "." : folder, &entries) != 0) return -1;
  for (const os::DirEntry& e : entries) {
    if (MatchesFileMask(e.name, file) && Fs().Stat(folder + e.name, &st) == 0) return sizeOf(st);
  }
  return -1;
}

bool PathExists(const std::string& dir) {
  os::FileStat st;
  return Fs().Stat(dir.empty() ? "." : dir, &st) == 0 && st.type == os::FileType::kDirectory;
}

bool IsValidFileName(const std::string& name) {
  std::string folder = ExtractFilePath(name);
  if (!folder.empty() && !PathExists(folder)) return false;
  if (ExtractFileName(name).find_first_of("\"*/:<>?\\|") != std::string::npos) {
    os::SetLastError(0);
    return false;
  }
  return true;
}

bool SameFile(const std::string& a, const std::string& b) {
  os::FileStat sa, sb;
  return Fs().Stat(a, &sa) == 0 && Fs().Stat(b, &sb) == 0 && sa.device == sb.device &&
         sa.inode == sb.inode;
}

bool OpenFileIsNamed(int fd, const std::string& name) {
  return fd >= 0 && SameFile(name, "/proc/self/fd/" + std::to_string(fd));
}

os::FileHandle wFileOpen(const std::string& name, uint32_t mode) {
  os::FileHandle handle = os::kInvalidHandle;
  int err = RetryWhileBusy([&] { return os::OpenWithMode(name, mode, &handle); });
  if (err != 0) os::SetLastError(err);
  return err == 0 ? handle : os::kInvalidHandle;
}

os::FileHandle SFileCreate(const std::string& name) {
  os::FileHandle handle = os::kInvalidHandle;
  int err = os::OpenWithMode(name, 0x0112, &handle);
  if (err != 0) os::SetLastError(err);
  return handle;
}

int FileLock(os::FileHandle handle, int32_t offset, int32_t count) {
  return LockOn(handle, static_cast<uint32_t>(offset), static_cast<uint32_t>(count));
}

int FileLock(os::FileHandle handle, int64_t offset, int64_t count) {
  return LockOn(handle, static_cast<uint64_t>(offset), static_cast<uint64_t>(count));
}

int FileUnLock(os::FileHandle handle, int32_t offset, int32_t count) {
  return UnlockOn(handle, static_cast<uint32_t>(offset), static_cast<uint32_t>(count));
}

int FileUnLock(os::FileHandle handle, int64_t offset, int64_t count) {
  return UnlockOn(handle, static_cast<uint64_t>(offset), static_cast<uint64_t>(count));
}

int wFileLock(os::FileHandle handle, int32_t offset, int32_t count) {
  return RetryWhileBusy([&] { return FileLock(handle, offset, count); });
}

int wFileLock(os::FileHandle handle, int64_t offset, int64_t count) {
  return RetryWhileBusy([&] { return FileLock(handle, offset, count); });
}

int FileFlush(os::FileHandle handle) { return os::HandleSync(handle); }

int SDeleteFile(const std::string& name) {
  int err = Fs().Unlink(name);
  if (err == 0 || err == ENOENT || err == EISDIR) return err;
  // The second try of a read-only file: make it writable by its owner.
  os::FileStat st;
  if (Fs().Stat(name, &st) != 0 || st.type == os::FileType::kDirectory) return err;
  Fs().Chmod(name, st.mode | 0200);
  return Fs().Unlink(name);
}

void DeleteFileE(const std::string& name) {
  if (SDeleteFile(name) != 0) {
    throw Exception(Format("Не удалось удалить файл %s.", name.c_str()));
  }
}

bool CopyFile(const std::string& src, const std::string& dst, bool failIfExists) {
  int err = os::CopyFile(Fs(), src, dst, failIfExists);
  if (err != 0) os::SetLastError(err);
  return err == 0;
}

void CopyFileE(const std::string& src, const std::string& dst, bool failIfExists) {
  if (!CopyFile(src, dst, failIfExists)) {
    throw Exception(Format("Не удалось скопировать файл %s в %s.", src.c_str(), dst.c_str()));
  }
}

namespace {

[[noreturn]] void RaiseRenameFailed(int err, const std::string& oldName,
                                    const std::string& newName) {
  os::SetLastError(err);
  throw Exception(
      Format("Не удалось переименовать файл %s в %s.", oldName.c_str(), newName.c_str()));
}

}  // namespace

void RenameFileE(const std::string& oldName, const std::string& newName) {
  int err = Fs().Rename(oldName, newName, false);
  if (err == EXDEV) {
    // Another file system: a move of a file is a copy and a delete.
    err = os::CopyFile(Fs(), oldName, newName, true);
    if (err == 0) err = Fs().Unlink(oldName);
  }
  if (err != 0) RaiseRenameFailed(err, oldName, newName);
}

void ReplaceFileE(const std::string& oldName, const std::string& newName) {
  const int err = Fs().Rename(oldName, newName, true);
  if (err != 0) RaiseRenameFailed(err, oldName, newName);
}
