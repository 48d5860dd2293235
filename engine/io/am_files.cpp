// The flat file functions over tDBFile and the file layer.
#include "engine/io/am_files.h"

#include <algorithm>
#include <cerrno>
#include <vector>

#include "core/sys/paths.h"
#include "engine/base/context.h"
#include "engine/base/error_info.h"
#include "engine/io/context_io.h"
#include "engine/io/db_file.h"
#include "engine/io/os_code.h"
#include "platform/os/file.h"

namespace {

constexpr int32_t kCopyBlock = 65536;

os::FileSystem& Fs() { return *os::CurrentFileSystem(); }

// The errno is turned into the engine's system code first. Without a manager there is no error
// record to write to, and the caller still returns its own failure status.
void RecordError(const std::string& name, int16_t operation, int err) {
  if (tDataIOManager* m = amIOManager()) {
    m->Context().ErrorInfo().IoError(name, operation, OsCodeOfErrno(err));
  }
}

// Makes and opens a file of the current manager; f is nullptr on failure.
tKsStatus OpenNew(uint32_t mode, const std::string& name, tDBFile*& f) {
  f = nullptr;
  tDataIOManager* m = amIOManager();
  if (m == nullptr) return kKsIOError;
  auto* file = new tDBFile(*m, mode, name);
  const tKsStatus status = file->FileReOpen();
  if (status != kKsOk) {
    // The constructor has already put the file on the manager's list, so a file that fails to open
    // must be freed here to leave that list again.
    FreeObject(file);
    return status;
  }
  f = file;
  return kKsOk;
}

}  // namespace

tKsStatus amCreate(const std::string& name, tDBFile*& f) { return OpenNew(kDBModeCreate, name, f); }

tKsStatus amCreateTmp(std::string& nameOut, tDBFile*& f) {
  // The empty name is never used: mode 0x1212 holds both the temp bit and a creation bit, so the
  // constructor makes up a unique name. It is read back from the object and cut to the bare name,
  // because amOpenT and amUnlinkT put the temp folder in front themselves.
  const tKsStatus status = OpenNew(kDBModeTemporary, std::string(), f);
  if (status == kKsOk) nameOut = ExtractFileName(f->FileName());
  return status;
}

tKsStatus amOpen(const std::string& name, uint8_t flags, tDBFile*& f) {
  return OpenNew(DBOpenMode(flags), name, f);
}

tKsStatus amOpenT(const std::string& name, uint8_t flags, tDBFile*& f) {
  return OpenNew(DBOpenMode(flags) | kDBModeInTemp, name, f);
}

tKsStatus amCreateTout(const std::string& name, const void* data, int16_t len, tDBFile*& f,
                       bool closeAfter) {
  f = nullptr;
  tDBFile* file = nullptr;
  const tKsStatus status = OpenNew(kDBModeCreateNew, name, file);
  // The open fails both for an existing file and for real errors, so the name is tested afterwards
  // to tell them apart. If that test fails too, the status of the open is returned.
  if (status != kKsOk) return amFileExists(name) == 1 ? 1 : status;
  if (amWriteFile(file, 0, data, true, len) != kKsOk) {
    // Freeing the object closes the handle, so the half-written file is no longer open here when
    // its name is deleted.
    FreeObject(file);
    amUnlink(name);
    return kKsIOError;
  }
  if (closeAfter) {
    FreeObject(file);
  } else {
    f = file;
  }
  return kKsOk;
}

tKsStatus amClose(tDBFile* f) {
  if (f != nullptr) FreeObject(f);
  return kKsOk;
}

int32_t amFileLength(tDBFile* f) { return f != nullptr ? f->FileLength() : -1; }

tKsStatus amSetSize(tDBFile* f, int32_t size) {
  return f != nullptr ? f->SetFileLength(size) : kKsIOError;
}

tKsStatus amFlush(tDBFile* f) { return f != nullptr ? f->FileFlush() : kKsIOError; }

int32_t amLseek(tDBFile* f, int32_t offset, int16_t origin) {
  return f != nullptr ? f->FFileSeek(offset, origin) : -1;
}

int32_t amRead(tDBFile* f, void* buf, int32_t n) {
  return f != nullptr ? f->FileRead(buf, n, false) : -1;
}

tKsStatus amReadD(tDBFile* f, void* buf, int32_t n) {
  // With exact set, FileRead answers -1 for a short read, so any result from 0 up means that all n
  // bytes arrived.
  return f != nullptr && f->FileRead(buf, n, true) >= 0 ? kKsOk : kKsIOError;
}

tKsStatus amReadFile(tDBFile* f, int32_t pos, void* buf, int32_t n) {
  if (f == nullptr) return kKsIOError;
  // Origin 0 only sets the position held in the object and cannot fail, so the result is not
  // checked.
  f->FFileSeek(pos, 0);
  return amReadD(f, buf, n);
}

tKsStatus amWrite(tDBFile* f, const void* buf, int32_t n) {
  return f != nullptr && f->FileWrite(buf, n) >= 0 ? kKsOk : kKsIOError;
}

tKsStatus amWriteFile(tDBFile* f, int32_t pos, const void* buf, bool flush, int32_t n) {
  if (f == nullptr) return kKsIOError;
  f->FFileSeek(pos, 0);
  if (amWrite(f, buf, n) != kKsOk) return kKsIOError;
  return flush ? f->FileFlush() : kKsOk;
}

tKsStatus amWriteDirect(tDBFile* f, const void* buf, int32_t n, bool flush) {
  return amWriteFile(f, 0, buf, flush, n);
}

// Only src is rewound; dest is written from wherever it stands. For n = 150000 the steps are
// 65536, 65536 and 18928 bytes. With n of 0 or less the loop does not run and the result is
// success.
tKsStatus amCopyFile(tDBFile* dest, tDBFile* src, int32_t n) {
  if (dest == nullptr || src == nullptr) return kKsIOError;
  std::vector<char> block(static_cast<size_t>(std::min(std::max(n, 0), kCopyBlock)));
  src->FFileSeek(0, 0);
  for (int32_t left = n; left > 0;) {
    const int32_t step = std::min(left, kCopyBlock);
    const int32_t got = src->FileRead(block.data(), step, false);
    if (got < 0) return kKsIOError;
    // The read is not exact, so the short count is detected here and recorded on src. Blocks
    // copied before that stay in dest.
    if (got < step) {
      src->SaveIOError(2, kOsCodeEndOfFile);
      return kKsIOError;
    }
    if (dest->FileWrite(block.data(), step) < 0) return kKsIOError;
    left -= step;
  }
  return kKsOk;
}

tKsStatus amFileParm(const std::string& name, int32_t& size) {
  os::FileStat st;
  const int err = Fs().Stat(name, &st);
  // ENOTDIR means that a part of the path is not a folder, so the file cannot exist either.
  if (err == ENOENT || err == ENOTDIR) {
    size = -1;
    return kKsOk;
  }
  if (err != 0) {
    RecordError(name, 15, err);
    return kKsIOError;
  }
  size = static_cast<int32_t>(st.size);
  return kKsOk;
}

tKsStatus amFileExists(const std::string& name) {
  os::FileStat st;
  const int err = Fs().Stat(name, &st);
  // A directory counts as absent, which also keeps amUnlinkIfExists from trying to delete one.
  if (err == 0) return st.type == os::FileType::kDirectory ? 0 : 1;
  if (err == ENOENT || err == ENOTDIR) return 0;
  RecordError(name, 15, err);
  return kKsIOError;
}

tKsStatus amRename(const std::string& oldName, const std::string& newName) {
  const int err = Fs().Rename(oldName, newName, false);
  if (err == 0) return kKsOk;
  RecordError(oldName, 9, err);
  return kKsIOError;
}

tKsStatus amReplaceFile(const std::string& from, const std::string& to) {
  int err = Fs().Rename(from, to, true);
  if (err == 0) {
    // The folder is synced only after the rename has succeeded. If the sync fails, the result is
    // -1 although `to` already names the new file.
    err = Fs().SyncDir(ParentOf(to));
  }
  if (err == 0) return kKsOk;
  RecordError(from, 9, err);
  return kKsIOError;
}

tKsStatus amWriteNewFile(const std::string& name, const std::string& data) {
  std::unique_ptr<os::File> f;
  // Follows the step in progress, so that the error record names the one that failed.
  int16_t operation = kFileOpCreate;
  int err = Fs().Open(name, os::kOpenWrite | os::kOpenCreate | os::kOpenTruncate, 0666, &f);
  if (err == 0) {
    operation = kFileOpWrite;
    err = os::WriteAll(*f, 0, data.data(), data.size());
    if (err == 0) {
      operation = kFileOpFlush;
      err = f->Sync();
    }
    // The file is closed even after a failed write or sync, but the result of the close counts
    // only when nothing failed before it; the first error is the one reported.
    const int closed = f->Close();
    if (err == 0 && closed != 0) {
      operation = kFileOpClose;
      err = closed;
    }
  }
  if (err == 0) return amSyncFolder(ParentOf(name));
  RecordError(name, operation, err);
  return kKsIOError;
}

tKsStatus amSyncFolder(const std::string& folder) {
  const int err = Fs().SyncDir(folder);
  if (err == 0) return kKsOk;
  RecordError(folder, 8, err);
  return kKsIOError;
}

tKsStatus amUnlink(const std::string& name) {
  const int err = Fs().Unlink(name);
  if (err == 0) return kKsOk;
  RecordError(name, 5, err);
  return kKsIOError;
}

tKsStatus amUnlinkIfExists(const std::string& name) {
  const tKsStatus exists = amFileExists(name);
  if (exists < 0) return exists;
  return exists == 1 ? amUnlink(name) : kKsOk;
}

void amUnlinkT(const std::string& name) {
  if (tDataIOManager* m = amIOManager()) Fs().Unlink(m->TempFolder() + name);
}
