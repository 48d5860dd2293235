// The reader of the older multi-volume store (bindata4_storage.h).
#include "dblayer/bindata/bindata4_storage.h"

#include <exception>

#include "core/streams/cache_routines.h"
#include "core/streams/part_stream.h"
#include "core/streams/stream_routines.h"
#include "core/sys/files.h"
#include "dblayer/bindata/bindata_files.h"
#include "dblayer/bindata/bindata_streams.h"
#include "dblayer/bindata/store_lock.h"
#include "lib/compress/zlib_stream.h"
#include "platform/rtl/coding.h"
#include "platform/rtl/format.h"
#include "platform/rtl/logging.h"

namespace {

constexpr int32_t kCachePageSize = 32768;

}  // namespace

tBinData4Storage::tBinData4Storage() = default;

tBinData4Storage::~tBinData4Storage() {
  LogFailureOf("Хранилище бинарных данных не закрыто", [&] { Close(); });
}

void tBinData4Storage::Reset(const std::string& name, bool multiVolume) {
  Close();
  lockName_ = name;
  multiVolume_ = multiVolume;
  if (!SFileExistsE(name)) throw EBinData4Error(Format(_stFileNotFound, name.c_str()));
  lockStream_ = OpenBinDataFile(name);
  ReadSizesUnderLock();
}

void tBinData4Storage::ReadSizesUnderLock() {
  Lock();
  try {
    ReadVolumeSizes();
  } catch (...) {
    LogFailureOf("Хранилище бинарных данных не разблокировано", [&] { Unlock(); });
    throw;
  }
  Unlock();
}

void tBinData4Storage::Close() {
  cached_ = false;
  readOnly_ = false;
  std::exception_ptr failure;
  if (lockCount_ > 0 && lockStream_ != nullptr) {
    try {
      UnlockStoreRange(lockStream_, 0, kBinData4LockFileSize);
    } catch (...) {
      failure = std::current_exception();
    }
  }
  lockCount_ = 0;
  sizesValid_ = false;
  CloseAllStreams();
  FreeStoreStream(lockStream_);
  if (failure) std::rethrow_exception(failure);
}

void tBinData4Storage::CloseVolume(int32_t n) {
  FreeStoreStream(volumes_[n]);
}

void tBinData4Storage::CloseAllStreams() {
  for (int32_t n = 0; n < static_cast<int32_t>(volumes_.size()); ++n) CloseVolume(n);
}

void tBinData4Storage::CheckValid(bool forWriting) {
  if (lockStream_ == nullptr) throw EBinData4Error(kStoreNotOpenText);
  if (forWriting && readOnly_) throw EBinData4Error(kStoreReadOnlyText);
}

void tBinData4Storage::SetVirtual(bool readOnly) {
  if (!cached_ || (readOnly && !readOnly_)) CloseAllStreams();
  readOnly_ = readOnly;
  if (!readOnly) Lock();
  cached_ = true;
}

void tBinData4Storage::ClearVirtual() {
  if (!cached_) return;
  CloseAllStreams();
  cached_ = false;
  if (!readOnly_) Unlock();
  readOnly_ = false;
}

void tBinData4Storage::Lock() {
  if (lockCount_ == 0) {
    CheckValid(false);
    LockStoreRange(lockStream_, 0, kBinData4LockFileSize);
    sizesValid_ = false;
  }
  ++lockCount_;
}

void tBinData4Storage::Unlock() {
  if (lockCount_ <= 0) {
    throw EBinData4Error("Попытка снятия блокировки со свободного хранилища бинарных данных.");
  }
  if (lockCount_ == 1) {
    if (cached_ && !readOnly_) {
      throw EBinData4Error("Попытка снятия блокировки с хранилища с кэшем на запись.");
    }
    UnlockStoreRange(lockStream_, 0, kBinData4LockFileSize);
  }
  --lockCount_;
}

void tBinData4Storage::ReadVolumeSizes() {
  CheckValid(false);
  if (lockStream_->Size() < static_cast<int64_t>(kBinData4LockFileSize)) {
    throw EBinData4Error(
        Format("Неверный размер файла блокировок бинарных данных.\rФайл \"%s\".", lockName_.c_str()));
  }
  char bytes[kBinData4LockFileSize];
  lockStream_->SetPosition(0);
  lockStream_->ReadBuffer(bytes, sizeof bytes);
  if (DecodeFixed32(bytes) !=
      BinDataCrc(kCrcStart, bytes + kBinData4SizesOffset, kLockFileSizesBytes)) {
    throw EBinData4Error(
        Format("Файл блокировок бинарных данных повреждён.\rФайл \"%s\".", lockName_.c_str()));
  }
  for (size_t i = 0; i < sizes_.size(); ++i) {
    sizes_[i] = static_cast<int32_t>(DecodeFixed32(bytes + kBinData4SizesOffset + 4 * i));
  }
  sizesValid_ = true;
}

void tBinData4Storage::CheckVolumeNumber(int32_t n, bool forOpening) {
  const std::string error = VolumeNumberError(n, forOpening, multiVolume_, lockName_);
  if (!error.empty()) throw EBinData4Error(error);
}

int32_t tBinData4Storage::GetVolumeSize(int32_t n) {
  CheckVolumeNumber(n, false);
  if (lockCount_ <= 0) {
    ReadSizesUnderLock();
  } else if (!sizesValid_) {
    ReadVolumeSizes();
  }
  return sizes_[n];
}

std::vector<int32_t> tBinData4Storage::GetNonEmptyVolumeNumbers() {
  std::vector<int32_t> numbers;
  for (int32_t n = 0; n < static_cast<int32_t>(sizes_.size()); ++n) {
    if (GetVolumeSize(n) != 0 && SFileExistsE(GetPartName(lockName_, n))) numbers.push_back(n);
  }
  return numbers;
}

TStream* tBinData4Storage::GetStream(int32_t n, int64_t position, bool create) {
  CheckVolumeNumber(n, true);
  CheckValid(false);
  TStream*& stream = volumes_[n];
  if (stream == nullptr) {
    const std::string name = GetPartName(lockName_, n);
    const std::string head = BinData4VolumeHead();
    if (!BinDataFileExists(name, head)) {
      const std::string missing =
          Format("Невозможно открыть поток на том %d хранилища \"%s\": файл \"%s\" не существует.",
                 n, lockName_.c_str(), name.c_str());
      if (!create) throw EBinData4Error(missing);
      if (position > static_cast<int64_t>(head.size())) {
        throw EBinData4Error(
            missing + Format(" Попытка позиционирования за конец файла: позиция %lld, размер %d.",
                             static_cast<long long>(position), static_cast<int>(head.size())));
      }
      CreateBinDataFileWhole(name, head);
    }
    Owned<TStream> file(OpenBinDataFile(name));
    if (!IsBinDataStream(file.get(), head)) {
      throw EBinData4Error(
          Format("Невоможно получить том %d хранилища \"%s\": Файл \"%s\" не является файлом "
                 "бинарных данных или повреждён.",
                 n, lockName_.c_str(), name.c_str()));
    }
    stream = cached_ ? CreateCache(file.get(), 1, kCachePageSize, false, false) : file.get();
    file.release();
  }
  if (stream->Position() != position) stream->SetPosition(position);
  return stream;
}

TStream* tBinData4Storage::GetExistentStream(int32_t n, uint32_t start, uint8_t& flag) {
  flag = 0;
  if (n == 0 && start == 0) return nullptr;
  TStream* stream = GetStream(n, start, false);
  const int64_t size = stream->Size();
  const std::string name = GetPartName(lockName_, n);
  if (size < int64_t{start} + static_cast<int64_t>(kBinData4ResourceHeadSize)) {
    throw EBinData4Error(Format(
        "Ошибка при получении данных из хранилища: некорректный заголовок ресурса (по "
        "размеру).\r\nФайл: \"%s\". Номер тома: %d. Размер: %lld. Позиция: %u.",
        name.c_str(), n, static_cast<long long>(size), start));
  }
  char head[kBinData4ResourceHeadSize];
  stream->SetPosition(start);
  stream->ReadBuffer(head, sizeof head);
  if (head[0] != 'b' || head[1] != 'd') {
    throw EBinData4Error(
        Format("Ошибка при получении данных из хранилища: некорректный заголовок ресурса.\r\n"
               "Файл: \"%s\". Номер тома: %d. Позиция: %u.",
               name.c_str(), n, start));
  }
  flag = static_cast<uint8_t>(head[2]);
  return stream;
}

TStream* tBinData4Storage::GetReadStream(int32_t n, uint32_t start, uint32_t length) {
  const std::string parameters =
      Format("Неверные параметры бинарных данных.Файл: \"%s\". Номер тома: %d. Позиция: %u. "
             "Длина: %u",
             GetPartName(lockName_, n).c_str(), n, start, length);
  if (start == 0 && length == 0) return new tEmptyStream();
  if (start == 0 || length < kBinData4ResourceHeadSize) throw EBinData4Error(parameters);
  uint8_t flag = 0;
  TStream* volume = GetExistentStream(n, start, flag);
  // The length comes from a record: it must not reach past the volume.
  if (int64_t{start} + length > volume->Size()) throw EBinData4Error(parameters);
  std::vector<TStream*> layers;
  try {
    layers.push_back(
        new TPartStream(volume, int64_t{start} + kBinData4ResourceHeadSize,
                        length - kBinData4ResourceHeadSize));
    if (flag != 0) layers.push_back(new TDecompressionStream(layers.back(), false));
    return new tResourceReadStream(layers);
  } catch (...) {
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) FreeObject(*it);
    throw;
  }
}
