// The fault-injecting file system.
#include "platform/os/fault_fs.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

namespace os {
namespace {

// The folder of `path` in one spelling: no trailing slash, "." for none.
std::string FolderKey(const std::string& folder) {
  // Folder names are compared as strings when a folder sync settles its entries, so "a//b/" and
  // "a/b" must both become "a/b". The root keeps its single slash.
  std::string key = std::filesystem::path(folder.empty() ? "." : folder).lexically_normal();
  while (key.size() > 1 && key.back() == '/') key.pop_back();
  return key;
}

std::string FolderOfPath(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  // The slash is kept in the substring so that "/x" gives "/" and not an empty name, which would
  // turn into ".".
  return FolderKey(slash == std::string::npos ? std::string() : path.substr(0, slash + 1));
}

// The whole content of `path`, nullopt when it cannot be read.
std::optional<std::string> Contents(FileSystem& fs, const std::string& path) {
  std::unique_ptr<File> file;
  if (fs.Open(path, kOpenRead, 0, &file) != 0) return std::nullopt;
  std::string content;
  uint64_t size = 0;
  if (file->Size(&size) == 0) {
    content.resize(size);
    size_t got = 0;
    file->PRead(0, content.data(), content.size(), &got);
    content.resize(got);
  }
  return content;
}

// Replaces the whole content. The crash code passes the wrapped file system here, so putting files
// back is not counted as writes or changes and meets no planned fault.
int PutContents(FileSystem& fs, const std::string& path, const std::string& content) {
  std::unique_ptr<File> file;
  int err = fs.Open(path, kOpenWrite | kOpenCreate | kOpenTruncate, 0644, &file);
  if (err == 0) err = WriteAll(*file, 0, content.data(), content.size());
  if (err == 0) err = file->Close();
  return err;
}

}  // namespace

// A file of the fault-injecting file system: passes calls to the real file,
// lets the file system plan every write, and dies with a simulated crash.
class FaultFile : public File {
 public:
  // The generation at opening is remembered; SimulateCrash raises the file system's number, and
  // from then on this handle counts as dead.
  FaultFile(FaultFileSystem* fs, std::unique_ptr<File> base, bool append)
      : fs_(fs), base_(std::move(base)), append_(append), generation_(fs->Generation()) {}

  int Read(void* buf, size_t n, size_t* done) override {
    if (!Alive()) return Dead(done);
    return base_->Read(buf, n, done);
  }
  int PRead(uint64_t offset, void* buf, size_t n, size_t* done) override {
    if (!Alive()) return Dead(done);
    return base_->PRead(offset, buf, n, done);
  }
  int Write(const void* buf, size_t n, size_t* done) override {
    if (!Alive()) return Dead(done);
    uint64_t at = 0;
    // The start offset is needed to work out growth: an appending file writes at its end, any
    // other at its current position.
    int err = append_ ? base_->Size(&at) : base_->Seek(0, SEEK_CUR, &at);
    if (err != 0) return Fail(err, done);
    return Transfer(at, buf, n, done,
                    [&](const void* b, size_t k, size_t* d) { return base_->Write(b, k, d); });
  }
  int PWrite(uint64_t offset, const void* buf, size_t n, size_t* done) override {
    if (!Alive()) return Dead(done);
    return Transfer(offset, buf, n, done, [&](const void* b, size_t k, size_t* d) {
      return base_->PWrite(offset, b, k, d);
    });
  }
  int Seek(int64_t offset, int whence, uint64_t* position) override {
    if (!Alive()) return EIO;
    return base_->Seek(offset, whence, position);
  }
  int Size(uint64_t* size) override {
    if (!Alive()) return EIO;
    return base_->Size(size);
  }
  int Truncate(uint64_t size) override {
    if (!Alive()) return EIO;
    fs_->Change();
    uint64_t old = 0;
    int err = base_->Size(&old);
    if (err != 0) return err;
    // Growth is taken from the budget whole or refused whole with ENOSPC, unlike a write, which
    // may fit in part. Shrinking gives nothing back.
    if (size > old) {
      std::lock_guard<std::mutex> guard(fs_->mutex_);
      if (fs_->freeSpace_) {
        if (size - old > *fs_->freeSpace_) return ENOSPC;
        *fs_->freeSpace_ -= size - old;
      }
    }
    // Must come before the truncation, since it reads the content that a crash would have to
    // restore.
    fs_->NoteChange(base_->Name());
    return base_->Truncate(size);
  }
  int Sync() override {
    if (!Alive()) return EIO;
    fs_->Change();
    int err = base_->Sync();
    // A failed sync leaves the saved content in place, so a crash still rolls the file back to the
    // sync before it.
    if (err == 0) fs_->NoteSync(base_->Name());
    return err;
  }
  // No generation check here: a handle from before the crash can still release its real
  // descriptor.
  int Close() override { return base_->Close(); }
  int Fd() const override { return base_->Fd(); }
  const std::string& Name() const override { return base_->Name(); }

 private:
  bool Alive() const { return generation_ == fs_->Generation(); }
  static int Dead(size_t* done) { return Fail(EIO, done); }
  static int Fail(int err, size_t* done) {
    if (done != nullptr) *done = 0;
    return err;
  }

  // Lets the file system cut or fail a write of n bytes at `at`, then passes
  // on what is allowed.
  template <class Op>
  int Transfer(uint64_t at, const void* buf, size_t n, size_t* done, Op op) {
    fs_->Change();
    uint64_t size = 0;
    int err = base_->Size(&size);
    if (err != 0) return Fail(err, done);
    // Only bytes past the present end count as growth: 30 bytes at offset 90 of a 100-byte file
    // grow it by 20, the same write at offset 50 by 0.
    uint64_t growth = at + n > size ? at + n - size : 0;
    size_t allowed = 0;
    int planned = 0;
    std::optional<size_t> flip;
    fs_->PlanWrite(base_->Name(), n, growth, &allowed, &planned, &flip);
    size_t written = 0;
    // When nothing may pass, the file is not touched and no content is saved. It also keeps
    // allowed - 1 below from wrapping.
    if (allowed > 0) {
      fs_->NoteChange(base_->Name());
      if (flip) {
        // The caller's buffer is const, so the byte is inverted in a copy. A position past the end
        // falls on the last byte passed on.
        std::string changed(static_cast<const char*>(buf), allowed);
        changed[std::min(*flip, allowed - 1)] ^= char(0xFF);
        err = op(changed.data(), allowed, &written);
      } else {
        err = op(buf, allowed, &written);
      }
    }
    if (done != nullptr) *done = written;
    // An error of the real file goes before the planned one. After a cut write the caller gets
    // both the planned error and the count of bytes that did arrive.
    return err != 0 ? err : planned;
  }

  FaultFileSystem* fs_;
  std::unique_ptr<File> base_;
  bool append_;
  uint64_t generation_;
};

FaultFileSystem::FaultFileSystem(FileSystem* base)
    : base_(base != nullptr ? base : DefaultFileSystem()) {}

FaultFileSystem::~FaultFileSystem() = default;

void FaultFileSystem::FailWrite(uint64_t nth, int error) { CutWrite(nth, 0, error); }

void FaultFileSystem::CutWrite(uint64_t nth, size_t keep, int error) {
  std::lock_guard<std::mutex> guard(mutex_);
  // Turned into an absolute write number: with 7 writes seen, nth = 2 fails write 9. Only one such
  // fault is pending at a time; a new call replaces it.
  fault_ = Fault{writes_ + nth, keep, error};
}

void FaultFileSystem::CorruptWrite(uint64_t nth, size_t at, const std::string& pathPart) {
  std::lock_guard<std::mutex> guard(mutex_);
  // Kept as a countdown rather than an absolute number, because only writes to matching paths use
  // it up.
  corrupt_ = Corruption{nth, at, pathPart};
}

void FaultFileSystem::SetFreeSpace(std::optional<uint64_t> bytes) {
  std::lock_guard<std::mutex> guard(mutex_);
  freeSpace_ = bytes;
}

uint64_t FaultFileSystem::WriteCount() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return writes_;
}

void FaultFileSystem::BeforeChange(uint64_t nth, std::function<void()> hook) {
  std::lock_guard<std::mutex> guard(mutex_);
  hookAt_ = changes_ + nth;
  hook_ = std::move(hook);
}

uint64_t FaultFileSystem::SyncCount() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return syncs_;
}

uint64_t FaultFileSystem::ChangeCount() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return changes_;
}

// Called before the operation takes effect, so the hook sees the files as they were.
void FaultFileSystem::Change() {
  std::function<void()> hook;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    // The counter is at least 1 after the increment, so a hookAt_ of 0 never matches.
    if (++changes_ != hookAt_) return;
    hookAt_ = 0;
    // Taking the hook out under the lock makes it run once and leaves room for it to set another
    // through BeforeChange.
    hook.swap(hook_);
  }
  hook();  // outside the lock: it may stop this thread for good
}

uint64_t FaultFileSystem::Generation() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return generation_;
}

void FaultFileSystem::PlanWrite(const std::string& path, size_t n, uint64_t growth, size_t* allowed,
                                int* error, std::optional<size_t>* flip) {
  std::lock_guard<std::mutex> guard(mutex_);
  // Counted before the fault is compared, so the first write is number 1 and 0 can stand for no
  // fault.
  ++writes_;
  *allowed = n;
  *error = 0;
  // The tests run left to right, so the countdown moves only for a matching path. An empty
  // pathPart is found in every path. At zero the corruption is spent.
  if (corrupt_.left != 0 && path.find(corrupt_.pathPart) != std::string::npos &&
      --corrupt_.left == 0)
    *flip = corrupt_.at;
  if (fault_.at != 0 && fault_.at == writes_) {
    *allowed = std::min(fault_.keep, n);
    *error = fault_.error;
    fault_ = Fault{};
  }
  if (freeSpace_) {
    // Bytes that overwrite the file cost nothing; only growth takes space.
    uint64_t inside = n - growth;
    // Example: 30 bytes of which 20 are growth, with 5 bytes free. Inside is 10, fits is 15, so 15
    // bytes pass, the error is ENOSPC and the budget drops to 0.
    uint64_t fits = inside + std::min(growth, *freeSpace_);
    if (fits < *allowed) {
      *allowed = static_cast<size_t>(fits);
      // An error planned by a cut write is kept even when space runs out as well.
      if (*error == 0) *error = ENOSPC;
    }
    // Charges only growth that is really passed on: if a cut lets 12 of those 30 bytes through, 2
    // are taken.
    if (*allowed > inside) *freeSpace_ -= *allowed - inside;
  }
}

void FaultFileSystem::NoteChange(const std::string& path) {
  std::lock_guard<std::mutex> guard(mutex_);
  // Only the first change since the last sync is recorded; a later one would overwrite the synced
  // content with unsynced content.
  if (saved_.count(path) != 0) return;
  saved_[path] = Contents(*base_, path);
}

void FaultFileSystem::NoteSync(const std::string& path) {
  std::lock_guard<std::mutex> guard(mutex_);
  ++syncs_;
  // With no saved content the file is left as it stands by a crash, which is what a sync promises.
  saved_.erase(path);
}

void FaultFileSystem::NoteCreated(const std::string& path) {
  std::lock_guard<std::mutex> guard(mutex_);
  // No content marks a file that a crash must remove. A record that already exists for the path is
  // left alone.
  saved_.emplace(path, std::nullopt);
}

int FaultFileSystem::SimulateCrash() {
  std::lock_guard<std::mutex> guard(mutex_);
  // Handles opened earlier die first. Names are undone before contents, because undoing a rename
  // moves the saved content back to the old name, where the loop below must find it.
  ++generation_;
  UndoEntries();
  int result = 0;
  for (const auto& [path, content] : saved_) {
    int err = 0;
    if (!content) {
      err = base_->Unlink(path);
      // A file already gone is the wanted result, not an error.
      if (err == ENOENT) err = 0;
    } else {
      err = PutContents(*base_, path, *content);
    }
    // The first error is returned, but the loop goes on to restore the remaining files.
    if (result == 0) result = err;
  }
  saved_.clear();
  return result;
}

void FaultFileSystem::DropUnsyncedEntries(bool on) {
  std::lock_guard<std::mutex> guard(mutex_);
  dropUnsyncedEntries_ = on;
  // Turning the mode off makes the pending name changes durable, since nothing is left to undo.
  if (!on) entries_.clear();
}

bool FaultFileSystem::EntriesNeedSync() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return dropUnsyncedEntries_;
}

void FaultFileSystem::NoteEntry(EntryChange change) {
  std::lock_guard<std::mutex> guard(mutex_);
  if (dropUnsyncedEntries_) entries_.push_back(std::move(change));
}

// Expects the caller to hold mutex_, and works on base_ directly because this class's own Rename
// and Unlink would lock it again.
void FaultFileSystem::UndoEntries() {
  // The reverse order matters: after creating a and renaming it to b, the rename must be undone
  // first so that a exists again to be unlinked.
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
    switch (it->kind) {
      case EntryChange::kCreated:
        base_->Unlink(it->path);
        saved_.erase(it->path);
        break;
      case EntryChange::kRenamed: {
        if (base_->Rename(it->path, it->from, true) != 0) break;
        auto moved = saved_.find(it->path);
        if (moved != saved_.end()) {
          saved_[it->from] = std::move(moved->second);
          saved_.erase(moved);
        }
        // The replaced file comes back only after the renamed one has left its name.
        if (it->displaced) PutContents(*base_, it->path, *it->displaced);
        break;
      }
      case EntryChange::kRemoved:
        if (it->displaced) PutContents(*base_, it->path, *it->displaced);
        break;
    }
  }
  entries_.clear();
}

int FaultFileSystem::SyncDir(const std::string& path) {
  // With the mode off, a folder sync is passed straight on and is not counted as a change.
  if (!EntriesNeedSync()) return base_->SyncDir(path);
  Change();
  const int err = base_->SyncDir(path);
  if (err != 0) return err;
  const std::string key = FolderKey(path);
  std::lock_guard<std::mutex> guard(mutex_);
  // Settles only changes recorded for this folder; those of its subfolders stay pending.
  std::erase_if(entries_, [&](const EntryChange& e) { return e.folder == key; });
  return 0;
}

int FaultFileSystem::Open(const std::string& path, unsigned flags, unsigned mode,
                          std::unique_ptr<File>* file) {
  FileStat st;
  // Must be asked before the real open, which may create the file and hide that it is new.
  bool existed = base_->Stat(path, &st) == 0;
  // Emptying an existing file is a change like a write.
  if (existed && (flags & kOpenTruncate)) NoteChange(path);
  // A plain open of an existing file is no change; creating or emptying one is.
  if (existed ? (flags & kOpenTruncate) != 0 : (flags & kOpenCreate) != 0) Change();
  std::unique_ptr<File> real;
  int err = base_->Open(path, flags, mode, &real);
  if (err != 0) return err;
  if (!existed) {
    NoteCreated(path);
    NoteEntry({EntryChange::kCreated, FolderOfPath(path), path, {}, std::nullopt});
  }
  *file = std::make_unique<FaultFile>(this, std::move(real), (flags & kOpenAppend) != 0);
  return 0;
}

int FaultFileSystem::CreateTemp(const std::string& dir, const std::string& prefix,
                                std::string* path, std::unique_ptr<File>* file) {
  Change();
  std::unique_ptr<File> real;
  int err = base_->CreateTemp(dir, prefix, path, &real);
  if (err != 0) return err;
  NoteCreated(*path);
  NoteEntry({EntryChange::kCreated, FolderOfPath(*path), *path, {}, std::nullopt});
  *file = std::make_unique<FaultFile>(this, std::move(real), false);
  return 0;
}

int FaultFileSystem::Rename(const std::string& from, const std::string& to, bool replace) {
  Change();
  // Read before the rename, which would destroy it, and only when a crash may need to bring the
  // replaced file back.
  const std::optional<std::string> displaced =
      EntriesNeedSync() ? Contents(*base_, to) : std::nullopt;
  int err = base_->Rename(from, to, replace);
  if (err != 0) return err;
  // Filed under the destination's folder, so syncing that folder alone makes the rename durable.
  NoteEntry({EntryChange::kRenamed, FolderOfPath(to), to, from, displaced});
  // The unsynced state travels with the file.
  std::lock_guard<std::mutex> guard(mutex_);
  // The replaced file's record goes first. If the source has none, its content is synced, and the
  // new name rightly ends up without a record too.
  saved_.erase(to);
  auto it = saved_.find(from);
  if (it != saved_.end()) {
    saved_[to] = std::move(it->second);
    saved_.erase(from);
  }
  return 0;
}

int FaultFileSystem::Unlink(const std::string& path) {
  Change();
  const std::optional<std::string> displaced =
      EntriesNeedSync() ? Contents(*base_, path) : std::nullopt;
  int err = base_->Unlink(path);
  if (err == 0) {
    NoteEntry({EntryChange::kRemoved, FolderOfPath(path), path, {}, displaced});
    std::lock_guard<std::mutex> guard(mutex_);
    // Without this a crash would write the removed file back from its saved content.
    saved_.erase(path);
  }
  return err;
}

int FaultFileSystem::Stat(const std::string& path, FileStat* stat) {
  return base_->Stat(path, stat);
}

// A mode change is neither counted nor undone by a crash.
int FaultFileSystem::Chmod(const std::string& path, unsigned mode) {
  return base_->Chmod(path, mode);
}

// Counted, so a hook can stop here, but not recorded: the folder outlives a simulated crash.
int FaultFileSystem::MakeDir(const std::string& path, unsigned mode) {
  Change();
  return base_->MakeDir(path, mode);
}

int FaultFileSystem::RemoveDir(const std::string& path) {
  Change();
  return base_->RemoveDir(path);
}

int FaultFileSystem::ListDir(const std::string& path, std::vector<DirEntry>* entries) {
  return base_->ListDir(path, entries);
}

int FaultFileSystem::IsOnNetwork(const std::string& path, bool* network) {
  return base_->IsOnNetwork(path, network);
}

}  // namespace os
