// Putting values into a binary-data store as resources and reading them
// back (bindata_storage.h). A put runs in one lock period: a volume with
// room, a placeholder head, the value through compression and the cipher,
// the resource CRC, the final head and the new used size, which reaches the
// files only at the final unlock and only after the bytes it covers.
#include <algorithm>
#include <cstring>
#include <vector>

#include "core/bus/bus.h"
#include "core/streams/part_stream.h"
#include "dblayer/bindata/bindata_storage.h"
#include "dblayer/bindata/bindata_streams.h"
#include "lib/compress/zlib_stream.h"
#include "platform/classes/memory_stream.h"
#include "platform/rtl/format.h"

namespace {

// Pieces of copying and of CRC reading.
constexpr int64_t kPiece = 32768;
// Stored values up to this size are read whole into memory by a checked
// read: one read gives both the CRC and the value.
constexpr int64_t kWholeReadLimit = 65536;
// What a checked read takes at once: the head and a small value.
constexpr int32_t kFirstRead = 4096;
// Used sizes are signed 32-bit in the lock file and in the volume head.
constexpr int64_t kMaxUsedSize = 0x7FFFFFFF;

// The resource CRC of `count` bytes of `stream` from `from`; the stream's
// position is left where the last piece ended.
int32_t CrcOfStored(TStream* stream, int64_t from, int64_t count) {
  std::vector<char> piece(static_cast<size_t>(std::min(count, kPiece)));
  uint32_t crc = kCrcStart;
  stream->SetPosition(from);
  while (count > 0) {
    const auto n = static_cast<int32_t>(std::min(count, kPiece));
    stream->ReadBuffer(piece.data(), n);
    crc = BinDataCrc(crc, piece.data(), static_cast<size_t>(n));
    count -= n;
  }
  return ResourceCrc(crc);
}

}  // namespace

uint32_t CopyCountingCRC(TStream* dest, TStream* source, int64_t count, uint32_t crc) {
  const int64_t position = source->Position();
  const int64_t size = source->Size();
  if (count < 0 || size - position < count) {
    throw ELog(EError(Format("CopyCountingCRC: Невозможно выполнить копирование %lld байт с "
                             "позиции %lld, поскольку размер потока равен %lld.",
                             static_cast<long long>(count), static_cast<long long>(position),
                             static_cast<long long>(size))),
               1);
  }
  std::vector<char> piece(static_cast<size_t>(std::min(count, kPiece)));
  while (count > 0) {
    const auto n = static_cast<int32_t>(std::min(count, kPiece));
    source->ReadBuffer(piece.data(), n);
    crc = BinDataCrc(crc, piece.data(), static_cast<size_t>(n));
    dest->WriteBuffer(piece.data(), n);
    count -= n;
  }
  return static_cast<uint32_t>(ResourceCrc(crc));
}

std::string tBinDataStorage::GetCryptoKey() {
  char key[9] = {};
  SendEvent(this, kEvBinDataCryptoKey, key);
  const size_t length = std::min<size_t>(static_cast<uint8_t>(key[0]), 8);
  return std::string(key + 1, length);
}

int32_t tBinDataStorage::GetSuitableVolumeNumber(uint32_t size) {
  const uint32_t limit = multiVolume_ ? kMultiVolumeLimit : kSingleVolumeLimit;
  const std::string search =
      Format("Ошибка при поиске тома для записи записи %u байт в хранилище \"%s\".\r\n", size,
             lockName_.c_str());
  if (size > limit) {
    throw EBinDataError(
        search + Format("Превышен максимальный размер тома (%d).", static_cast<int32_t>(limit)));
  }
  tBinDataStorageLock hold(*this);
  int32_t found = -1;
  if (multiVolume_) {
    for (int32_t n = 0; n < static_cast<int32_t>(kBinDataVolumeCount) && found < 0; ++n) {
      if (uint64_t{size} + GetVolumeSize(n) <= kMultiVolumeLimit) found = n;
    }
    if (found < 0) {
      throw EBinDataError(search + "Не найден том с подходящим объёмом свободного места.");
    }
  } else {
    const uint32_t used = GetVolumeSize(0);
    if (uint64_t{size} + used >= kSingleVolumeLimit) {
      throw EBinDataError(
          Format("В однотомном хранилище %s недостаточно свободного места для "
                 "записи %u байт. Занято %u байт.",
                 lockName_.c_str(), size, used));
    }
    found = 0;
  }
  hold.Release();
  return found;
}

void tBinDataStorage::BeforePut(uint32_t size, tBinDataResourceInfo& info, TStream*& stream) {
  info = tBinDataResourceInfo();
  CheckValid(true);
  if (lockCount_ <= 0) {
    throw EBinDataError(
        Format("Невозможно записать ресурс в хранилище \"%s\", поскольку оно не "
               "заблокировано.",
               lockName_.c_str()));
  }
  const int32_t n = GetSuitableVolumeNumber(size);
  info.Volume = n;
  const uint32_t used = GetVolumeSize(n);
  info.Start = used == 0 ? static_cast<uint32_t>(kVolumeHeadSize) : used;
  stream = GetVolumeStream(n, n == 0 || multiVolume_, info.Start);
  const char placeholder[kResourceHeadSize] = {};
  stream->WriteBuffer(placeholder, sizeof placeholder);
}

void tBinDataStorage::AfterPut(TStream* stream, tBinDataHeader& head, tBinDataResourceInfo& info) {
  const int64_t end = stream->Position();
  if (end > kMaxUsedSize) {
    throw EBinDataError(
        Format("Ошибка при записи бинарных данных. Том %d хранилища \"%s\" "
               "превысил бы размер %lld байт.",
               info.Volume, lockName_.c_str(), static_cast<long long>(kMaxUsedSize)));
  }
  info.Length = static_cast<uint32_t>(end - info.Start);
  head.Start = info.Start;
  head.Length = info.Length;
  head.CRC = info.CRC;
  SealResourceHeader(head);
  char bytes[kResourceHeadSize];
  EncodeResourceHeader(head, bytes);
  stream->SetPosition(info.Start);
  stream->WriteBuffer(bytes, sizeof bytes);
  SetVolumeSize(info.Volume, static_cast<uint32_t>(end));
}

int32_t tBinDataStorage::WriteData(TStream* source, int64_t count, uint8_t flags, TStream* dest) {
  const int64_t dataStart = dest->Position();
  Owned<tCRCCountingStream> counter;
  Owned<tCryptoStream> crypto;
  Owned<TCompressionStream> compressor;
  TStream* top = dest;
  const bool compress = (flags & kResourceCompressed) != 0;
  if (!compress) {
    counter.reset(new tCRCCountingStream(top));
    top = counter.get();
  }
  if ((flags & kResourceEnciphered) != 0) {
    crypto.reset(new tCryptoStream(top, GetCryptoKey()));
    top = crypto.get();
  }
  if (compress) {
    compressor.reset(new TCompressionStream(clMax, top, false));
    top = compressor.get();
  }
  top->CopyFrom(source, count);
  if (!compress) return counter->CRC();
  // The compressed stream completes its data and header at Close and leaves
  // the volume at the end of what it wrote.
  compressor->Close();
  const int64_t end = dest->Position();
  const int32_t crc = CrcOfStored(dest, dataStart, end - dataStart);
  dest->SetPosition(end);
  return crc;
}

void tBinDataStorage::PutData(TStream* source, int64_t count, tBinDataResourceInfo& info,
                              uint8_t flags) {
  info = tBinDataResourceInfo();
  if (count == 0) return;
  if (source == nullptr) {
    throw EBinDataError("Ошибка при записи бинарных данных. Нет потока для получения данных.");
  }
  const int64_t position = source->Position();
  const int64_t size = source->Size();
  if (count < 0 || size - position < count) {
    throw EBinDataError(
        Format("Ошибка при записи бинарных данных. Невозможно выполнить "
               "копирование %lld байт с позиции %lld, потому что размер потока "
               "равен %lld.",
               static_cast<long long>(count), static_cast<long long>(position),
               static_cast<long long>(size)));
  }
  // Checked before the put takes its own lock, which would make a cached,
  // read-only store writable.
  CheckValid(true);
  tBinDataStorageLock hold(*this);
  TStream* volume = nullptr;
  BeforePut(static_cast<uint32_t>(std::min<int64_t>(count, UINT32_MAX)), info, volume);
  tBinDataHeader head;
  head.Flags = flags & (kResourceCompressed | kResourceEnciphered);
  info.CRC = WriteData(source, count, head.Flags, volume);
  AfterPut(volume, head, info);
  hold.Release();
}

void tBinDataStorage::PutResource(TStream* source, tBinDataHeader& head, tBinDataResourceInfo& info,
                                  bool checkCrc) {
  tBinDataStorageLock hold(*this);
  TStream* volume = nullptr;
  const uint32_t count = head.Length;
  BeforePut(count, info, volume);
  info.CRC = static_cast<int32_t>(CopyCountingCRC(volume, source, count, kCrcStart));
  if (checkCrc && info.CRC != head.CRC) {
    throw EBinDataError(
        "Ошибка при размещении ресурса в хранилище: неверно указана CRC в заголовке ресурса.");
  }
  AfterPut(volume, head, info);
  hold.Release();
}

TStream* tBinDataStorage::GetReadStream(int32_t volume, uint32_t start) {
  if (volume == 0 && start == 0) return new tEmptyStream();
  return GetReadStream(GetVolumeStream(volume, false, start));
}

TStream* tBinDataStorage::GetReadStream(TStream* volumeStream) {
  tBinDataHeader head;
  GetResourceHeader(volumeStream, head);
  // Every layer reads inside the resource's own bytes, whatever its data
  // claims (GetResourceHeader checked the length against the volume).
  return ValueStream(
      new TPartStream(volumeStream, volumeStream->Position(), head.Length - kResourceHeadSize),
      head);
}

TStream* tBinDataStorage::GetCheckedReadStream(int32_t volume, uint32_t start, const int32_t* crc) {
  if (volume == 0 && start == 0) return new tEmptyStream();
  TStream* volumeStream = GetVolumeStream(volume, false, kAnyPosition);
  Owned<TMemoryStream> bytes(new TMemoryStream());
  tBinDataHeader head;
  // Most values come with their head in one positioned read; whatever is
  // longer, or cut short before its head ends, takes the ordinary way.
  char first[kFirstRead];
  const int32_t got = volumeStream->ReadAt(start, first, kFirstRead);
  if (got >= static_cast<int32_t>(kResourceHeadSize)) DecodeResourceHeader(first, head);
  if (got >= static_cast<int32_t>(kResourceHeadSize) &&
      (got < kFirstRead || head.Length <= static_cast<uint32_t>(got))) {
    // A read that stopped short ended at the end of the volume.
    CheckResourceHeader(first, start, int64_t{start} + got, head);
    const size_t stored = head.Length - kResourceHeadSize;
    bytes->SetSize(static_cast<int64_t>(stored));
    if (stored > 0) std::memcpy(bytes->Memory(), first + kResourceHeadSize, stored);
  } else {
    volumeStream->SetPosition(start);
    GetResourceHeader(volumeStream, head);
    const int64_t stored = int64_t{head.Length} - kResourceHeadSize;
    if (stored > kWholeReadLimit) {
      if (crc != nullptr &&
          CrcOfStored(volumeStream, int64_t{start} + kResourceHeadSize, stored) != *crc) {
        return nullptr;
      }
      return ValueStream(new TPartStream(volumeStream, int64_t{start} + kResourceHeadSize, stored),
                         head);
    }
    bytes->SetSize(stored);
    volumeStream->ReadBuffer(bytes->Memory(), static_cast<int32_t>(stored));
  }
  if (crc != nullptr && ResourceCrc(BinDataCrc(kCrcStart, bytes->Memory(),
                                               static_cast<size_t>(bytes->Size()))) != *crc) {
    return nullptr;
  }
  return ValueStream(bytes.release(), head);
}

TStream* tBinDataStorage::ValueStream(TStream* stored, const tBinDataHeader& head) {
  std::vector<TStream*> layers{stored};
  try {
    if ((head.Flags & kResourceEnciphered) != 0) {
      layers.push_back(new tCryptoStream(layers.back(), GetCryptoKey()));
    }
    if ((head.Flags & kResourceCompressed) != 0) {
      layers.push_back(new TDecompressionStream(layers.back(), false));
    }
    return new tResourceReadStream(layers);
  } catch (...) {
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) FreeObject(*it);
    throw;
  }
}

int32_t tBinDataStorage::CrcOfResource(int32_t volume, uint32_t start) {
  TStream* stream = GetVolumeStream(volume, false, start);
  tBinDataHeader head;
  GetResourceHeader(stream, head);
  return CrcOfStored(stream, int64_t{start} + kResourceHeadSize, head.Length - kResourceHeadSize);
}
