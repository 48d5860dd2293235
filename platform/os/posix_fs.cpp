// The POSIX file system: the default instance of the file layer.
#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/os/codepage.h"
#include "platform/os/file.h"

namespace os {
namespace {

// Names are 1251 in memory and UTF-8 on disk; every 1251 text converts.
std::string Native(const std::string& name) { return Cp1251ToUtf8(name); }

class PosixFile : public File {
 public:
  PosixFile(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
  ~PosixFile() override {
    if (fd_ >= 0) ::close(fd_);
  }

  int Read(void* buf, size_t n, size_t* done) override {
    return Loop(buf, n, done, [this](char* p, size_t k, uint64_t) { return ::read(fd_, p, k); });
  }
  int Write(const void* buf, size_t n, size_t* done) override {
    return Loop(const_cast<void*>(buf), n, done,
                [this](char* p, size_t k, uint64_t) { return ::write(fd_, p, k); });
  }
  int PRead(uint64_t offset, void* buf, size_t n, size_t* done) override {
    return Loop(buf, n, done, [this, offset](char* p, size_t k, uint64_t at) {
      return ::pread(fd_, p, k, static_cast<off_t>(offset + at));
    });
  }
  int PWrite(uint64_t offset, const void* buf, size_t n, size_t* done) override {
    return Loop(const_cast<void*>(buf), n, done, [this, offset](char* p, size_t k, uint64_t at) {
      return ::pwrite(fd_, p, k, static_cast<off_t>(offset + at));
    });
  }
  int Seek(int64_t offset, int whence, uint64_t* position) override {
    if (fd_ < 0) return EBADF;
    off_t r = ::lseek(fd_, static_cast<off_t>(offset), whence);
    if (r < 0) return errno;
    if (position != nullptr) *position = static_cast<uint64_t>(r);
    return 0;
  }
  int Size(uint64_t* size) override {
    struct stat st {};
    if (fd_ < 0) return EBADF;
    if (::fstat(fd_, &st) != 0) return errno;
    *size = static_cast<uint64_t>(st.st_size);
    return 0;
  }
  int Truncate(uint64_t size) override {
    if (fd_ < 0) return EBADF;
    while (::ftruncate(fd_, static_cast<off_t>(size)) != 0) {
      if (errno != EINTR) return errno;
    }
    return 0;
  }
  int Sync() override {
    if (fd_ < 0) return EBADF;
    // The data and the size, not the times: a journal head rewritten in
    // place then costs no inode write.
    return ::fdatasync(fd_) == 0 ? 0 : errno;
  }
  int StartWriteback(uint64_t offset, uint64_t length) override {
    if (fd_ < 0) return EBADF;
    return ::sync_file_range(fd_, off_t(offset), off_t(length), SYNC_FILE_RANGE_WRITE) == 0 ? 0
                                                                                            : errno;
  }
  int Close() override {
    if (fd_ < 0) return EBADF;
    int fd = fd_;
    fd_ = -1;
    // The descriptor is gone even when close reports an error; never retry.
    return ::close(fd) == 0 ? 0 : errno;
  }
  int Fd() const override { return fd_; }
  const std::string& Name() const override { return name_; }

 private:
  // Repeats a transfer until n bytes moved, the end of the file, or an error.
  template <class Op>
  int Loop(void* buf, size_t n, size_t* done, Op op) {
    size_t total = 0;
    int err = 0;
    if (fd_ < 0) {
      err = EBADF;
    } else {
      char* p = static_cast<char*>(buf);
      while (total < n) {
        ssize_t r = op(p + total, n - total, total);
        if (r < 0) {
          if (errno == EINTR) continue;
          err = errno;
          break;
        }
        if (r == 0) break;  // end of file (reads); a write of 0 does not happen for n > 0
        total += static_cast<size_t>(r);
      }
    }
    if (done != nullptr) *done = total;
    return err;
  }

  int fd_;
  std::string name_;
};

FileType TypeOf(mode_t mode) {
  if (S_ISREG(mode)) return FileType::kFile;
  if (S_ISDIR(mode)) return FileType::kDirectory;
  return FileType::kOther;
}

// Refuses folders (a Windows open never opens one) and wraps the descriptor.
int Wrap(int fd, const std::string& name, std::unique_ptr<File>* file) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    int err = S_ISDIR(st.st_mode) ? EISDIR : errno;
    ::close(fd);
    return err;
  }
  *file = std::make_unique<PosixFile>(fd, name);
  return 0;
}

class PosixFileSystem : public FileSystem {
 public:
  int Open(const std::string& path, unsigned flags, unsigned mode,
           std::unique_ptr<File>* file) override {
    int oflags = O_CLOEXEC;
    if ((flags & kOpenReadWrite) == kOpenReadWrite) {
      oflags |= O_RDWR;
    } else if (flags & kOpenWrite) {
      oflags |= O_WRONLY;
    } else {
      oflags |= O_RDONLY;
    }
    if (flags & kOpenCreate) oflags |= O_CREAT;
    if (flags & kOpenTruncate) oflags |= O_TRUNC;
    if (flags & kOpenExclusive) oflags |= O_EXCL;
    if (flags & kOpenAppend) oflags |= O_APPEND;
    int fd;
    do {
      fd = ::open(Native(path).c_str(), oflags, static_cast<mode_t>(mode));
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return errno;
    return Wrap(fd, path, file);
  }

  int CreateTemp(const std::string& dir, const std::string& prefix, std::string* path,
                 std::unique_ptr<File>* file) override {
    std::string base = dir.empty() || dir.back() == '/' ? dir : dir + "/";
    std::string pattern = Native(base + prefix) + "XXXXXX";
    // mkstemp creates with O_EXCL and mode 0600.
    int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return errno;
    std::string name = base + prefix + pattern.substr(pattern.size() - 6);
    *path = name;
    return Wrap(fd, name, file);
  }

  int Rename(const std::string& from, const std::string& to, bool replace) override {
    int r = ::renameat2(AT_FDCWD, Native(from).c_str(), AT_FDCWD, Native(to).c_str(),
                        replace ? 0 : RENAME_NOREPLACE);
    return r == 0 ? 0 : errno;
  }

  int Unlink(const std::string& path) override {
    return ::unlink(Native(path).c_str()) == 0 ? 0 : errno;
  }

  int Stat(const std::string& path, FileStat* out) override {
    struct stat st {};
    if (::stat(Native(path).c_str(), &st) != 0) return errno;
    out->type = TypeOf(st.st_mode);
    out->size = static_cast<uint64_t>(st.st_size);
    out->mode = st.st_mode & 07777;
    out->modified = st.st_mtim.tv_sec;
    out->modifiedNsec = static_cast<int32_t>(st.st_mtim.tv_nsec);
    out->device = st.st_dev;
    out->inode = st.st_ino;
    return 0;
  }

  int Chmod(const std::string& path, unsigned mode) override {
    return ::chmod(Native(path).c_str(), static_cast<mode_t>(mode)) == 0 ? 0 : errno;
  }

  int MakeDir(const std::string& path, unsigned mode) override {
    return ::mkdir(Native(path).c_str(), static_cast<mode_t>(mode)) == 0 ? 0 : errno;
  }

  int RemoveDir(const std::string& path) override {
    return ::rmdir(Native(path).c_str()) == 0 ? 0 : errno;
  }

  int ListDir(const std::string& path, std::vector<DirEntry>* entries) override {
    entries->clear();
    DIR* dir = ::opendir(Native(path).c_str());
    if (dir == nullptr) return errno;
    errno = 0;
    while (dirent* e = ::readdir(dir)) {
      std::string_view raw(e->d_name);
      if (raw == "." || raw == "..") continue;
      DirEntry entry;
      if (!TryUtf8ToCp1251(raw, &entry.name)) continue;
      switch (e->d_type) {
        case DT_REG:
          entry.type = FileType::kFile;
          break;
        case DT_DIR:
          entry.type = FileType::kDirectory;
          break;
        case DT_UNKNOWN: {
          struct stat st {};
          if (::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
            entry.type = TypeOf(st.st_mode);
          }
          break;
        }
        default:
          break;
      }
      entries->push_back(std::move(entry));
      errno = 0;
    }
    int err = errno;
    ::closedir(dir);
    return err;
  }

  int IsOnNetwork(const std::string& path, bool* network) override {
    std::string p = Native(path.empty() ? std::string(".") : path);
    struct statfs fs {};
    // A path that does not exist yet lies where its nearest existing parent lies.
    while (::statfs(p.c_str(), &fs) != 0) {
      if (errno != ENOENT && errno != ENOTDIR) return errno;
      size_t slash = p.find_last_of('/');
      if (slash == std::string::npos) {
        p = ".";
      } else {
        p = slash == 0 ? "/" : p.substr(0, slash);
      }
    }
    switch (static_cast<unsigned long>(fs.f_type)) {
      case NFS_SUPER_MAGIC:
      case SMB_SUPER_MAGIC:
      case 0xFF534D42UL:  // CIFS
      case 0xFE534D42UL:  // SMB2
      case AFS_SUPER_MAGIC:
      case CODA_SUPER_MAGIC:
      case V9FS_MAGIC:
      case NCP_SUPER_MAGIC:
      case CEPH_SUPER_MAGIC:
        *network = true;
        break;
      default:
        *network = false;
    }
    return 0;
  }
};

}  // namespace

int FileSystem::SyncDir(const std::string& path) {
  int fd = ::open(Native(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  int err = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  return err;
}

FileSystem* DefaultFileSystem() {
  static PosixFileSystem* instance = new PosixFileSystem();  // lives as long as the process
  return instance;
}

}  // namespace os
