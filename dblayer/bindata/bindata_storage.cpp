// The binary-data store's files, lock protocol and size cache
// (bindata_storage.h). Putting and reading resources is in
// bindata_resources.cpp.
#include "dblayer/bindata/bindata_storage.h"

#include <exception>

#include "core/streams/cache_routines.h"
#include "core/streams/stream_routines.h"
#include "core/sys/files.h"
#include "core/sys/paths.h"
#include "dblayer/bindata/store_lock.h"
#include "platform/os/file.h"
#include "platform/rtl/coding.h"
#include "platform/rtl/format.h"
#include "platform/rtl/logging.h"
#include "platform/rtl/text_compare.h"

namespace {

// At 32 pages of 2048 bytes, each cached volume takes 64 KiB of page data, so a cached store with
// ten open volumes holds 640 KiB.
constexpr int32_t kCachePages = 32;
constexpr int32_t kCachePageSize = 2048;

[[noreturn]] void RaiseJoined(const std::string& message, const Exception& cause) {
  EError error(message);
  EConcat(error, cause, 1);
  throw error;
}

// Whole resource heads follow one another from `from` to exactly `to`.
bool ResourcesChain(TStream* volume, int64_t from, int64_t to) {
  tBinDataHeader head;
  for (int64_t at = from; at != to; at += head.Length) {
    if (at > to - static_cast<int64_t>(kResourceHeadSize)) return false;
    volume->SetPosition(at);
    // Only EBinDataError counts as a broken chain. Any other exception goes on to the caller, so a
    // failed read is not mistaken for a bad head.
    try {
      GetResourceHeader(volume, head);
    } catch (const EBinDataError&) {
      return false;
    }
  }
  return true;
}

}  // namespace

// Release errors that may be worked past are collected so that every range
// is still released; any other error leaves at once.
struct tBinDataStorage::tUnlockErrors {
  std::string text;

  template <class Step>
  void Run(Step step) {
    try {
      step();
    } catch (Exception& e) {
      if (!RemovableException(e)) throw;
      text += "\r" + e.Message();
    }
  }
  void RaiseIfAny() const {
    if (!text.empty()) {
      throw EError("При разблокировке хранилища произошла(-и) ошибка(-и):" + text);
    }
  }
};

tBinDataStorageLock::~tBinDataStorageLock() {
  if (held_) LogFailureOf("Хранилище бинарных данных не разблокировано", [&] { Release(); });
}

// `held_` is cleared before the unlock, so when Unlock raises, the destructor does not unlock a
// second time and take away a count that belongs to an outer holder.
void tBinDataStorageLock::Release() {
  held_ = false;
  store_.Unlock(true);
}

tBinDataStorage::tBinDataStorage() = default;

tBinDataStorage::~tBinDataStorage() {
  LogFailureOf("Хранилище бинарных данных не закрыто", [&] { Close(); });
}

void tBinDataStorage::Reset(const std::string& name, bool create, bool multiVolume) {
  Close();
  lockName_ = name;
  multiVolume_ = multiVolume;
  if (!SFileExistsE(name)) {
    if (!create) throw EBinDataError(Format(_stFileNotFound, name.c_str()));
    CreateBinDataLockFile(name);
  }
  lockStream_ = OpenBinDataFile(name);
  // The size table can be read only under the lock. Here and in the other methods that hold the
  // lock for a scope, the explicit Release lets an unlock failure reach the caller, whereas the
  // destructor would just log it.
  tBinDataStorageLock hold(*this);
  ReadVolumeSizesCache();
  hold.Release();
  virtualCount_ = 0;
}

// Cached mode ends first, so volume streams fetched during the final release are taken out of
// their page caches. A nested lock is cut to one level: with a count of 3 it becomes 1, and a
// single Unlock does the final release. An exception from that release is kept until the streams
// are freed and then raised again.
void tBinDataStorage::Close() {
  virtualCount_ = 0;
  std::exception_ptr failure;
  if (lockCount_ > 0 && lockStream_ != nullptr) {
    lockCount_ = 1;
    try {
      Unlock(true);
    } catch (...) {
      failure = std::current_exception();
    }
  }
  lockCount_ = 0;
  CloseAllStreams();
  FreeStoreStream(lockStream_);
  if (failure) std::rethrow_exception(failure);
}

void tBinDataStorage::CheckValid(bool forWriting) {
  if (lockStream_ == nullptr) {
    throw EBinDataError(kStoreNotOpenText);
  }
  if (forWriting && fIsReadOnly()) {
    throw EBinDataError(kStoreReadOnlyText);
  }
}

// The lock is taken before the count rises, so a failed Lock leaves the mode unchanged. Streams
// already open are not converted here; GetVolumeStream wraps or unwraps each one the next time it
// is asked for.
void tBinDataStorage::SetVirtual(bool withoutLock) {
  if (!withoutLock) Lock();
  ++virtualCount_;
}

void tBinDataStorage::ClearVirtual(bool withoutUnlock) {
  if (virtualCount_ > 0) --virtualCount_;
  if (!withoutUnlock) Unlock(true);
}

// Only the step from 0 to 1 touches the file; deeper calls just count. The size cache is dropped
// there because another station may have changed the table since the last period. The count rises
// after the range lock succeeds, so a failure leaves the store unlocked.
void tBinDataStorage::Lock() {
  if (lockCount_ == 0) {
    CheckValid(false);
    cacheValid_ = false;
    sizesChanged_ = false;
    LockStoreRange(lockStream_, 0, kLockFileSize);
  }
  ++lockCount_;
}

void tBinDataStorage::Unlock(bool b) {
  if (lockCount_ <= 0) {
    throw EBinDataError("Попытка снятия блокировки со свободного хранилища бинарных данных.");
  }
  --lockCount_;
  tUnlockErrors errors;
  if (!b) {
    ReleaseVolumeHeads(errors, true);
    cacheValid_ = false;
    if (lockCount_ > 0) errors.Run([&] { ReadVolumeSizesCache(); });
  }
  if (lockCount_ == 0) FinalRelease(errors);
  errors.RaiseIfAny();
}

// A volume whose state is 0 was not touched since the sizes were last read, so its head range is
// not held and must be left alone. Each volume runs as its own step, so a removable error on one
// does not keep the others from being released.
void tBinDataStorage::ReleaseVolumeHeads(tUnlockErrors& errors, bool sync) {
  for (size_t n = 0; n < kBinDataVolumeCount; ++n) {
    if (states_[n] == 0 || volumes_[n] == nullptr) continue;
    errors.Run([&] {
      // A page cache must give its pages back before other stations look.
      if (sync || IsCachePresent(volumes_[n])) Flush(volumes_[n]);
      UnlockStoreRange(volumes_[n], 0, kVolumeHeadSize);
    });
  }
}

void tBinDataStorage::FinalRelease(tUnlockErrors& errors) {
  // This is read before WriteVolumeSizesCache clears `sizesChanged_`. Lock does not reset
  // `states_`, only ReadVolumeSizesCache does. In a period that never read the sizes, the states
  // may still be those of an earlier period, and releasing by them would unlock ranges that are
  // not held.
  const bool touched = cacheValid_ || sizesChanged_;
  // The count goes back to 1 for the write because WriteVolumeSizesCache raises on an unlocked
  // store, and a cached store with a count of 0 would also be refused as read-only.
  lockCount_ = 1;
  try {
    errors.Run([&] { WriteVolumeSizesCache(); });
  } catch (...) {
    lockCount_ = 0;
    throw;
  }
  lockCount_ = 0;
  // The table reached the disk in WriteVolumeSizesCache, and the volumes'
  // data before it; a volume's own size that a crash loses is completed
  // from its resources at the next touch, so it needs no sync of its own.
  errors.Run([&] { UnlockStoreRange(lockStream_, 0, kLockFileSize); });
  if (touched) ReleaseVolumeHeads(errors, false);
}

// Repeated calls in one lock period cost nothing once the cache is valid. A real read sets every
// state to 0, so GetVolumeSize will lock and compare each volume again at its next touch. The
// cache is marked valid last, so a failed read is not taken for good sizes.
void tBinDataStorage::ReadVolumeSizesCache() {
  if (lockCount_ <= 0) {
    throw EBinDataError(
        Format("Невозможно получить размеры томов хранилища \"%s\", поскольку "
               "оно не заблокировано.",
               lockName_.c_str()));
  }
  if (cacheValid_) return;
  CheckValid(false);
  ReadBinDataLockSizes(lockStream_, lockName_, sizes_.data());
  states_.fill(0);
  cacheValid_ = true;
  sizesChanged_ = false;
}

void tBinDataStorage::WriteVolumeSizesCache() {
  if (lockCount_ <= 0) {
    throw EBinDataError(
        Format("Невозможно записать размеры томов хранилища \"%s\", поскольку "
               "оно не заблокировано.",
               lockName_.c_str()));
  }
  // A period that only read sizes stops here, before any flush or write.
  if (!sizesChanged_) return;
  CheckValid(true);
  const auto volumeMessage = [&](size_t n) {
    return Format("Не удалось записать размер в том %d. Хранилище \"%s\".", static_cast<int>(n),
                  lockName_.c_str());
  };
  // A size may only cover bytes that are on the disk: the resources and
  // heads of every changed volume reach it before any size is written.
  for (size_t n = 0; n < kBinDataVolumeCount; ++n) {
    if (states_[n] != 2) continue;
    try {
      Flush(GetVolumeStream(static_cast<int32_t>(n), false, kVolumeUsedSizeOffset));
    } catch (const Exception& e) {
      RaiseJoined(volumeMessage(n), e);
    }
  }
  try {
    WriteBinDataLockSizes(lockStream_, sizes_.data());
    Flush(lockStream_);
  } catch (const Exception& e) {
    RaiseJoined(Format("Не удалось записать размеры тмомов в файл блокировок. Хранилище \"%s\".",
                       lockName_.c_str()),
                e);
  }
  for (size_t n = 0; n < kBinDataVolumeCount; ++n) {
    if (states_[n] != 2) continue;
    try {
      char bytes[4];
      EncodeFixed32(bytes, static_cast<uint32_t>(sizes_[n]));
      GetVolumeStream(static_cast<int32_t>(n), false, kVolumeUsedSizeOffset)
          ->WriteBuffer(bytes, sizeof bytes);
      // State 2 means the size still has to be written to the volume, and 1 means locked with
      // nothing pending. The volume stays at 1 so that ReleaseVolumeHeads still unlocks it.
      states_[n] = 1;
    } catch (const Exception& e) {
      RaiseJoined(volumeMessage(n), e);
    }
  }
  sizesChanged_ = false;
}

void tBinDataStorage::CheckVolumeNumber(int32_t n, bool forOpening) {
  const std::string error = VolumeNumberError(n, forOpening, multiVolume_, lockName_);
  if (!error.empty()) throw EBinDataError(error);
}

// The state becomes 1 only after the range is locked, so a failed lock is not released later. The
// stream is fetched without `create`, so a missing volume file raises.
void tBinDataStorage::LockVolumeHead(int32_t n) {
  TStream* stream = GetVolumeStream(n, false, kVolumeUsedSizeOffset);
  LockStoreRange(stream, 0, kVolumeHeadSize);
  states_[n] = 1;
}

uint32_t tBinDataStorage::GetVolumeSize(int32_t n) {
  if (lockCount_ <= 0) {
    tBinDataStorageLock hold(*this);
    const uint32_t size = GetVolumeSize(n);
    hold.Release();
    return size;
  }
  CheckVolumeNumber(n, false);
  ReadVolumeSizesCache();
  const int32_t cached = sizes_[n];
  // A nonzero state means this volume was already locked and compared, or its size was set, in
  // this period, so the cached size is the answer without reading the file.
  if (states_[n] != 0) return static_cast<uint32_t>(cached);
  // A volume with no table entry, no open stream and no file is reported as 0 and is neither
  // opened nor locked.
  const bool present =
      cached != 0 || volumes_[n] != nullptr || BinDataFileExists(GetPartName(lockName_, n));
  if (!present) return static_cast<uint32_t>(cached);
  LockVolumeHead(n);
  TStream* stream = volumes_[n];
  char bytes[4];
  stream->SetPosition(kVolumeUsedSizeOffset);
  stream->ReadBuffer(bytes, sizeof bytes);
  // The signed conversion turns a stored value above 0x7FFFFFFF into a negative one, 0xFFFFFFFF
  // into -1 for example, which then fails the check against the head size.
  const auto own = static_cast<int32_t>(DecodeFixed32(bytes));
  const int64_t fileSize = stream->Size();
  // For example, with an own size of 100, a table size of 160 and a file of 200 bytes, heads that
  // lead from 100 to exactly 160 prove the table right. State 2 then has 160 written into the
  // volume at the final Unlock.
  if (own >= static_cast<int32_t>(kVolumeHeadSize) && own < cached && cached <= fileSize &&
      ResourcesChain(stream, own, cached)) {
    // A release stopped between the lock file's table and the volume's own
    // size: the resources it covered are whole, so its size is completed.
    states_[n] = 2;
    sizesChanged_ = true;
    return static_cast<uint32_t>(cached);
  }
  // A size that the file cannot hold is damage as much as a disagreement.
  const auto head = static_cast<int32_t>(kVolumeHeadSize);
  // An own size of 14 with a table entry of 0 is a volume file that was created with its empty
  // head but has no size recorded in the table yet.
  const bool agrees = own == cached || (own == head && cached == 0);
  if (!agrees || own < head || own > fileSize) {
    // The volume's own size is written after the lock file's table, which
    // is the one synced: a write of it torn by a crash leaves a value that
    // cannot be right. The table's size stands when the volume's resources
    // lead up to it; a volume the table does not use holds nothing yet.
    if (cached == 0) return kVolumeHeadSize;
    // Here the volume's own size is no help, so the chain is walked from the first resource. With
    // a table size of 74, lengths 30 and 30 lead from 14 through 44 to 74, and the table's size is
    // accepted.
    if (cached >= head && cached <= fileSize && ResourcesChain(stream, head, cached)) {
      states_[n] = 2;
      sizesChanged_ = true;
      return static_cast<uint32_t>(cached);
    }
    throw EBinDataError(
        Format("Несоответствие размера тома №%d в хранилище бинарных данных \"%s\". \r\nВ томе "
               "размер %d, в файле блокировок -- %d, по данным ОС -- %lld.",
               n, lockName_.c_str(), own, cached, static_cast<long long>(fileSize)));
  }
  return static_cast<uint32_t>(own);
}

// The volume's own size is not compared here, and state 2 makes later GetVolumeSize calls in the
// period skip that check too. A caller that needs the comparison must call GetVolumeSize first.
// The volume file must already exist, since locking its head does not create it.
void tBinDataStorage::SetVolumeSize(int32_t n, uint32_t size) {
  if (lockCount_ <= 0) {
    tBinDataStorageLock hold(*this);
    SetVolumeSize(n, size);
    hold.Release();
    return;
  }
  CheckVolumeNumber(n, false);
  ReadVolumeSizesCache();
  sizes_[n] = static_cast<int32_t>(size);
  if (states_[n] == 0) LockVolumeHead(n);
  states_[n] = 2;
  sizesChanged_ = true;
}

TStream* tBinDataStorage::GetVolumeStream(int32_t n, bool create, int64_t position) {
  CheckVolumeNumber(n, true);
  CheckValid(false);
  TStream*& stream = volumes_[n];
  if (stream == nullptr) {
    const std::string name = GetPartName(lockName_, n);
    if (!BinDataFileExists(name)) {
      const std::string missing =
          Format("Невозможно открыть поток на том %d хранилища \"%s\": файл \"%s\" не существует.",
                 n, lockName_.c_str(), name.c_str());
      if (!create) throw EBinDataError(missing);
      // A new volume holds just its 14-byte head, so 14 is the furthest position it can offer. The
      // check comes before the file is created, so a refused request leaves no empty volume
      // behind.
      if (position > static_cast<int64_t>(kVolumeHeadSize)) {
        throw EBinDataError(
            missing + Format(" Попытка позиционирования за конец файла: позиция %lld, "
                             "размер %d.",
                             static_cast<long long>(position), static_cast<int>(kVolumeHeadSize)));
      }
      std::string head = BinDataCommonHead();
      PutFixed32(&head, kVolumeHeadSize);
      CreateBinDataFileWhole(name, head);
    }
    // The local owner frees the file when the format check or the creation of the cache raises. It
    // lets go only after `volumes_` has the stream.
    Owned<TStream> file(OpenBinDataFile(name));
    if (!IsBinDataStream(file.get())) {
      throw EBinDataError(
          Format("Невоможно получить том %d хранилища \"%s\": Файл \"%s\" не "
                 "является файлом бинарных данных или повреждён.",
                 n, lockName_.c_str(), name.c_str()));
    }
    stream = fVirtualize() ? CreateCache(file.get(), kCachePages, kCachePageSize, false, false)
                           : file.get();
    // An already open stream whose caching no longer matches the store's mode is converted in
    // place below, so a TStream pointer kept from before a mode change must not be used
    // afterwards.
    file.release();
  } else if (IsCachePresent(stream) != fVirtualize()) {
    stream = fVirtualize() ? CreateCache(stream, kCachePages, kCachePageSize, false, false)
                           : DestroyCache(stream);
  }
  if (position != kAnyPosition && stream->Position() != position) stream->SetPosition(position);
  return stream;
}

std::vector<int32_t> tBinDataStorage::GetNonEmptyVolumeNumbers() {
  tBinDataStorageLock hold(*this);
  std::vector<int32_t> numbers;
  for (int32_t n = 0; n < static_cast<int32_t>(kBinDataVolumeCount); ++n) {
    // The size is asked for first, so a volume that the table uses but whose file is gone raises
    // from GetVolumeSize. GetNonEmptyVolumeNumbers1 tests the file first and leaves such a volume
    // out.
    if (GetVolumeSize(n) != 0 && SFileExistsE(GetPartName(lockName_, n))) numbers.push_back(n);
  }
  hold.Release();
  return numbers;
}

std::vector<int32_t> tBinDataStorage::GetNonEmptyVolumeNumbers1() {
  tBinDataStorageLock hold(*this);
  std::vector<int32_t> numbers;
  for (int32_t n = 0; n < static_cast<int32_t>(kBinDataVolumeCount); ++n) {
    if (BinDataFileExists(GetPartName(lockName_, n)) && GetVolumeSize(n) != 0) {
      numbers.push_back(n);
    }
  }
  hold.Release();
  return numbers;
}

std::vector<std::string> tBinDataStorage::ListStoreFiles() {
  const std::string folder = ExtractFilePath(lockName_);
  // The prefix keeps its final dot, so for a store named Orders the file orders.x matches and
  // Orders2.x does not.
  const std::string prefix = ExtractFileName(ChangeBinDataExt(lockName_, "."));
  std::vector<os::DirEntry> entries;
  std::vector<std::string> names;
  if (os::CurrentFileSystem()->ListDir(folder.empty() ? "." : folder, &entries) != 0) return names;
  for (const os::DirEntry& e : entries) {
    if (e.type == os::FileType::kFile && e.name.size() >= prefix.size() &&
        AnsiCompareText(std::string_view(e.name).substr(0, prefix.size()), prefix) == 0) {
      names.push_back(e.name);
    }
  }
  return names;
}

namespace {

// The listed name equal to the file part of `name` without regard to case.
const std::string* FindListed(const std::vector<std::string>& listed, const std::string& name) {
  const std::string file = ExtractFileName(name);
  for (const std::string& entry : listed) {
    if (AnsiCompareText(entry, file) == 0) return &entry;
  }
  return nullptr;
}

}  // namespace

void tBinDataStorage::ResetNonExistsingVolumes() {
  CheckValid(true);
  // The table is read back from the file and written again below, without regard to `sizes_`, so
  // sizes still waiting for the final Unlock must not exist at this point.
  if (sizesChanged_) {
    throw EBinDataError(
        Format("Невозможно обнулить ссылки в файле блокировок на несуществующие "
               "тома хранилища \"%s\" - данные хранилища были изменены после его "
               "инициализации.",
               lockName_.c_str()));
  }
  tBinDataStorageLock hold(*this);
  int32_t sizes[kBinDataVolumeCount];
  ReadBinDataLockSizes(lockStream_, lockName_, sizes);
  const std::vector<std::string> listed = ListStoreFiles();
  for (int32_t n = 0; n < static_cast<int32_t>(kBinDataVolumeCount); ++n) {
    if (sizes[n] != 0 && FindListed(listed, GetPartName(lockName_, n)) == nullptr) sizes[n] = 0;
  }
  WriteBinDataLockSizes(lockStream_, sizes);
  Flush(lockStream_);
  // The table on disk now differs from `sizes_`. When an outer lock is still held, the sizes are
  // read again after the release, so its holder goes on with the cleared entries.
  cacheValid_ = false;
  hold.Release();
  if (lockCount_ > 0) ReadVolumeSizesCache();
}

void tBinDataStorage::CloseVolume(int32_t n) { FreeStoreStream(volumes_[n]); }

void tBinDataStorage::DeleteUnusedVolumes() {
  tBinDataStorageLock hold(*this);
  const std::vector<std::string> listed = ListStoreFiles();
  ReadVolumeSizesCache();
  const std::string folder = ExtractFilePath(lockName_);
  for (int32_t n = 0; n < static_cast<int32_t>(kBinDataVolumeCount); ++n) {
    if (sizes_[n] != 0) {
      // Space left by puts that did not finish lies beyond the used size.
      const uint32_t size = GetVolumeSize(n);
      // A volume with a used size of 500 in a file of 700 bytes is cut back to 500. Taking the
      // size through GetVolumeSize means it has been checked before anything is cut.
      TStream* stream = GetVolumeStream(n, false, size);
      if (stream->Size() > static_cast<int64_t>(size)) stream->SetSize(size);
    } else if (const std::string* entry = FindListed(listed, GetPartName(lockName_, n))) {
      // The stream is closed before its file is deleted, and the state returns to 0 because the
      // head's range is no longer held. The listed name is used for the deletion, as its letter
      // case may differ from the computed one.
      CloseVolume(n);
      states_[n] = 0;
      DeleteFileE(folder + *entry);
    }
  }
  hold.Release();
}

void tBinDataStorage::CloseAllStreams() {
  for (int32_t n = 0; n < static_cast<int32_t>(kBinDataVolumeCount); ++n) CloseVolume(n);
}

void tBinDataStorage::Remove() {
  Close();
  for (int32_t n = 0; n < static_cast<int32_t>(kBinDataVolumeCount); ++n) {
    SDeleteFile(GetPartName(lockName_, n));
  }
  SDeleteFile(lockName_);
}

void tBinDataStorage::Copy(const std::string& dest, bool move) {
  // The numbers are gathered before the move closes the store, because finding them needs the open
  // lock file.
  const std::vector<int32_t> numbers = GetNonEmptyVolumeNumbers1();
  if (move) {
    Close();
    for (int32_t n : numbers) RenameFileE(GetPartName(lockName_, n), GetPartName(dest, n));
    RenameFileE(lockName_, dest);
    lockName_ = dest;
    lockStream_ = OpenBinDataFile(dest);
    return;
  }
  tBinDataStorageLock hold(*this);
  for (int32_t n : numbers) {
    // The copy below reads the file by name, so whatever an open stream or its page cache still
    // holds must be in the file first.
    if (volumes_[n] != nullptr) Flush(volumes_[n]);
    CopyFileE(GetPartName(lockName_, n), GetPartName(dest, n), false);
  }
  int32_t sizes[kBinDataVolumeCount];
  ReadBinDataLockSizes(lockStream_, lockName_, sizes);
  CreateBinDataLockFile(dest, sizes);
  hold.Release();
}
