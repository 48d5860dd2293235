// The current file system and the whole-buffer and copy helpers.
#include "platform/os/file.h"

#include <atomic>
#include <cerrno>
#include <vector>

#include "platform/os/random.h"

namespace os {
namespace {

std::atomic<FileSystem*> current{nullptr};

std::string FolderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return std::string();
  return path.substr(0, slash + 1);
}

}  // namespace

FileSystem* CurrentFileSystem() {
  FileSystem* fs = current.load(std::memory_order_acquire);
  return fs != nullptr ? fs : DefaultFileSystem();
}

FileSystem* SetFileSystem(FileSystem* fs) {
  FileSystem* previous = current.exchange(fs, std::memory_order_acq_rel);
  return previous != nullptr ? previous : DefaultFileSystem();
}

int ReadAll(File& file, uint64_t offset, void* buf, size_t n) {
  size_t done = 0;
  int err = file.PRead(offset, buf, n, &done);
  if (err != 0) return err;
  return done == n ? 0 : EIO;
}

int WriteAll(File& file, uint64_t offset, const void* buf, size_t n) {
  size_t done = 0;
  int err = file.PWrite(offset, buf, n, &done);
  if (err == 0 && done != n) err = EIO;
  return err;
}

int CopyFile(FileSystem& fs, const std::string& from, const std::string& to, bool failIfExists) {
  FileStat st;
  int err = fs.Stat(from, &st);
  if (err != 0) return err;
  if (st.type == FileType::kDirectory) return EISDIR;
  if (failIfExists) {
    FileStat existing;
    if (fs.Stat(to, &existing) == 0) return EEXIST;
  }
  std::unique_ptr<File> in;
  err = fs.Open(from, kOpenRead, 0, &in);
  if (err != 0) return err;
  std::unique_ptr<File> out;
  std::string tempName;
  err = fs.CreateTemp(FolderOf(to), ".copy-", &tempName, &out);
  if (err != 0) return err;
  std::vector<char> buf(1 << 16);
  uint64_t offset = 0;
  while (err == 0) {
    size_t got = 0;
    err = in->PRead(offset, buf.data(), buf.size(), &got);
    if (err != 0 || got == 0) break;
    err = WriteAll(*out, offset, buf.data(), got);
    offset += got;
  }
  if (err == 0) err = out->Sync();
  int closeErr = out->Close();
  if (err == 0) err = closeErr;
  if (err == 0) err = fs.Chmod(tempName, st.mode);
  // The temporary name is only ours; a rename without replace keeps a target
  // that appeared meanwhile when the caller asked not to overwrite.
  if (err == 0) err = fs.Rename(tempName, to, !failIfExists);
  if (err != 0) fs.Unlink(tempName);
  return err;
}

int CreateTempWithMode(FileSystem& fs, const std::string& dir, const std::string& prefix,
                       unsigned mode, std::string* path, std::unique_ptr<File>* file) {
  const std::string base = dir.empty() || dir.back() == '/' ? dir : dir + "/";
  // A few tries: a name taken by another creator is drawn again.
  int err = EEXIST;
  for (int tries = 0; tries < 8 && err == EEXIST; ++tries) {
    unsigned char bytes[6];
    if ((err = FillRandom(bytes, sizeof bytes)) != 0) return err;
    static const char kDigits[] = "0123456789abcdef";
    std::string name = base + prefix;
    for (unsigned char b : bytes) {
      name += kDigits[b >> 4];
      name += kDigits[b & 15];
    }
    err = fs.Open(name, kOpenReadWrite | kOpenCreate | kOpenExclusive, mode, file);
    if (err == 0) *path = name;
  }
  return err;
}

int ReadWholeFile(FileSystem& fs, const std::string& path, std::string* bytes) {
  bytes->clear();
  std::unique_ptr<File> file;
  uint64_t size = 0;
  int err = fs.Open(path, kOpenRead, 0, &file);
  if (err == 0) err = file->Size(&size);
  if (err == 0) {
    bytes->resize(size);
    err = ReadAll(*file, 0, bytes->data(), bytes->size());
  }
  if (err != 0) bytes->clear();
  return err;
}

int ReplaceFile(FileSystem& fs, const std::string& path, const void* data, size_t n) {
  std::unique_ptr<File> out;
  std::string tempName;
  int err = fs.CreateTemp(FolderOf(path), ".new-", &tempName, &out);
  if (err != 0) return err;
  err = WriteAll(*out, 0, data, n);
  if (err == 0) err = out->Sync();
  int closeErr = out->Close();
  if (err == 0) err = closeErr;
  if (err == 0) err = fs.Chmod(tempName, 0644);
  if (err == 0) err = fs.Rename(tempName, path, true);
  if (err != 0) {
    fs.Unlink(tempName);
    return err;
  }
  std::string folder = FolderOf(path);
  return fs.SyncDir(folder.empty() ? "." : folder);
}

}  // namespace os
