// Names, existence and the lock file of the binary-data store
// (bindata_files.h).
#include "dblayer/bindata/bindata_files.h"

#include <cstring>
#include <memory>
#include <vector>

#include "core/streams/stream_routines.h"
#include "core/sys/files.h"
#include "core/sys/paths.h"
#include "dblayer/bindata/store_lock.h"
#include "platform/classes/handle_stream.h"
#include "platform/os/file.h"
#include "platform/rtl/coding.h"
#include "platform/rtl/format.h"
#include "platform/rtl/text_compare.h"

namespace {

os::FileSystem& Fs() { return *os::CurrentFileSystem(); }

// Position of the extension's "." in the file part of `name`, or npos.
size_t ExtensionDot(const std::string& name) {
  const size_t slash = name.find_last_of('/');
  const size_t dot = name.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
    return std::string::npos;
  }
  return dot;
}

// The entry of `name`'s folder whose name equals `name`'s file part without
// regard to case; "" when none.
std::string FindFolded(const std::string& name) {
  const std::string folder = ExtractFilePath(name);
  const std::string file = ExtractFileName(name);
  std::vector<os::DirEntry> entries;
  if (Fs().ListDir(folder.empty() ? "." : folder, &entries) != 0) return std::string();
  for (const os::DirEntry& e : entries) {
    if (e.type == os::FileType::kFile && AnsiCompareText(e.name, file) == 0) return folder + e.name;
  }
  return std::string();
}

bool BeginsWith(const std::string& name, const std::string& expected) {
  std::unique_ptr<os::File> file;
  if (Fs().Open(name, os::kOpenRead, 0, &file) != 0) return false;
  std::string head(expected.size(), '\0');
  if (os::ReadAll(*file, 0, head.data(), head.size()) != 0) return false;
  return head == expected;
}

std::string LockFileBody(const int32_t* sizes) {
  std::string body;
  body.reserve(kLockFileSizesBytes);
  for (size_t i = 0; i < kBinDataVolumeCount; ++i) {
    PutFixed32(&body, static_cast<uint32_t>(sizes != nullptr ? sizes[i] : 0));
  }
  std::string out;
  PutFixed32(&out, BinDataCrc(kCrcStart, body.data(), body.size()));
  return out + body;
}

}  // namespace

std::string ChangeBinDataExt(const std::string& name, const std::string& ext) {
  const size_t dot = ExtensionDot(name);
  return (dot == std::string::npos ? name : name.substr(0, dot)) + ext;
}

std::string GetPartName(const std::string& name, int32_t n) {
  if (n < 0 || n > 255) return std::string();
  return ChangeBinDataExt(name, Format(".k%.2x", n));
}

std::string BinDataBackupName(const std::string& name) {
  const size_t dot = ExtensionDot(name);
  if (dot == std::string::npos || dot + 1 >= name.size() ||
      (name[dot + 1] != 'k' && name[dot + 1] != 'K')) {
    return std::string();
  }
  std::string backup = name;
  backup[dot + 1] = '$';
  return backup;
}

bool IsBinDataStream(TStream* stream) { return IsBinDataStream(stream, BinDataCommonHead()); }

bool IsBinDataStream(TStream* stream, const std::string& head) {
  if (stream->Size() < static_cast<int64_t>(head.size())) return false;
  stream->SetPosition(0);
  std::string found(head.size(), '\0');
  stream->ReadBuffer(found.data(), static_cast<int32_t>(found.size()));
  return found == head;
}

bool BinDataFileExists(const std::string& name) {
  return BinDataFileExists(name, BinDataCommonHead());
}

bool BinDataFileExists(const std::string& name, const std::string& head) {
  if (SFileExistsE(name)) return true;
  const std::string backup = BinDataBackupName(name);
  if (backup.empty()) return false;
  const std::string found = FindFolded(backup);
  if (found.empty() || !BeginsWith(found, head)) return false;
  // A packing that was cut short left the file under its backup name.
  return Fs().Rename(found, name, false) == 0;
}

bool IsBinDataFile(const std::string& name) {
  if (!BinDataFileExists(name)) return false;
  Owned<TStream> stream(OpenBinDataFile(name));
  return IsBinDataStream(stream.get());
}

void GetResourceHeader(TStream* stream, tBinDataHeader& head) {
  const int64_t at = stream->Position();
  char bytes[kResourceHeadSize];
  stream->ReadBuffer(bytes, sizeof bytes);
  CheckResourceHeader(bytes, at, stream->Size(), head);
}

void CheckResourceHeader(const char* bytes, int64_t at, int64_t size, tBinDataHeader& head) {
  DecodeResourceHeader(bytes, head);
  if (bytes[0] != 'b' || bytes[1] != 'd') {
    throw EBinDataError(
        "Ошибка при работе с ресурсом бинарных данных. Не найден заголовок ресурса.");
  }
  // A damaged start or length must never reach a read or an allocation.
  if (ResourceCheckByte(bytes) != head.Check || static_cast<int64_t>(head.Start) != at ||
      head.Length < kResourceHeadSize || at + int64_t{head.Length} > size) {
    throw EBinDataError(
        "Ошибка при работе с ресурсом бинарных данных. Некорректный заголовок ресурса.");
  }
}

bool CreateBinDataFileWhole(const std::string& name, const std::string& bytes) {
  const std::string folder = ParentOf(name);
  std::string temp;
  std::unique_ptr<os::File> file;
  // The mode of a table file: stations running as other users of the
  // shared folder open the store too.
  int err =
      os::CreateTempWithMode(Fs(), folder, ExtractFileName(name) + ".new", 0666, &temp, &file);
  if (err == 0) err = os::WriteAll(*file, 0, bytes.data(), bytes.size());
  if (err == 0) err = file->Sync();
  if (err == 0) err = file->Close();
  file.reset();
  if (err == 0) err = Fs().Rename(temp, name, false);
  if (err != 0) {
    if (!temp.empty()) Fs().Unlink(temp);
    if (err == EEXIST) return false;
    RaiseLastOSError(err);
  }
  if ((err = Fs().SyncDir(folder)) != 0) RaiseLastOSError(err);
  return true;
}

TStream* OpenBinDataFile(const std::string& name) {
  return new TFileStream(name, fmOpenReadWrite | fmShareDenyNone);
}

void FreeStoreStream(TStream*& stream) {
  TStream* freed = stream;
  stream = nullptr;
  if (freed != nullptr) FreeObject(freed);
}

void CreateBinDataLockFile(const std::string& name, const int32_t* sizes) {
  const std::string whole = BinDataCommonHead() + LockFileBody(sizes);
  if (CreateBinDataFileWhole(name, whole)) return;
  // Stations may hold the existing file open and locked: it stays the same
  // file and changes only under the store's lock.
  Owned<TStream> stream(OpenBinDataFile(name));
  LockStoreRange(stream.get(), 0, kLockFileSize);
  stream->SetPosition(0);
  stream->WriteBuffer(whole.data(), static_cast<int32_t>(whole.size()));
  if (stream->Size() != static_cast<int64_t>(kLockFileSize)) stream->SetSize(kLockFileSize);
  Flush(stream.get());
  UnlockStoreRange(stream.get(), 0, kLockFileSize);
}

void ReadBinDataLockSizes(TStream* stream, const std::string& name, int32_t* sizes256) {
  const int64_t size = stream->Size();
  if (size != static_cast<int64_t>(kLockFileSize)) {
    throw EBinDataError(Format(
        "Файл блокировок бинарных данных повреждён: имеет некорректный размер - %lld, должен "
        "быть %d.\rФайл \"%s\".",
        static_cast<long long>(size), static_cast<int>(kLockFileSize), name.c_str()));
  }
  char bytes[kLockFileSize];
  stream->SetPosition(0);
  stream->ReadBuffer(bytes, sizeof bytes);
  if (BinDataCommonHead().compare(0, kBinDataCommonHeadSize, bytes, kBinDataCommonHeadSize) != 0) {
    throw EBinDataError(Format(
        "Заголовок в файле блокировок бинарных данных повреждён.\rФайл \"%s\".", name.c_str()));
  }
  const uint32_t crc = BinDataCrc(kCrcStart, bytes + kLockFileSizesOffset, kLockFileSizesBytes);
  if (DecodeFixed32(bytes + kLockFileCrcOffset) != crc) {
    throw EBinDataError(Format(
        "Блок размеров в файле блокировок бинарных данных повреждён.\rФайл \"%s\".", name.c_str()));
  }
  for (size_t i = 0; i < kBinDataVolumeCount; ++i) {
    sizes256[i] = static_cast<int32_t>(DecodeFixed32(bytes + kLockFileSizesOffset + 4 * i));
  }
}

void WriteBinDataLockSizes(TStream* stream, const int32_t* sizes256) {
  const std::string body = LockFileBody(sizes256);
  stream->SetPosition(kLockFileCrcOffset);
  stream->WriteBuffer(body.data(), static_cast<int32_t>(body.size()));
}

bool IsValidBinDataLockFile(const std::string& name) {
  if (!SFileExistsE(name)) return false;
  Owned<TStream> stream(OpenBinDataFile(name));
  int32_t sizes[kBinDataVolumeCount];
  try {
    ReadBinDataLockSizes(stream.get(), name, sizes);
  } catch (const EBinDataError&) {
    return false;
  }
  return true;
}

std::string VolumeNumberError(int32_t n, bool forOpening, bool multiVolume,
                              const std::string& lockName) {
  if (n < 0) return Format("Неверный номер тома: %d. Хранилище \"%s\".", n, lockName.c_str());
  int32_t maximum = -1;
  if (forOpening && !multiVolume && n > 1) {
    maximum = 1;
  } else if (n > 255) {
    maximum = 255;
  }
  if (maximum < 0) return std::string();
  return Format(
      "Невозможно получить том %d хранилища \"%s\". Превышено максимальное число томов (%d)", n,
      lockName.c_str(), maximum);
}
