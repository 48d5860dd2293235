// Shared pieces of the binary-data store tests: a folder with a store's
// lock-file name, little-endian bytes, deterministic values, and the
// forging of bytes that bring a CRC register to a chosen value.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/checksum/crc_step.h"
#include "dblayer/bindata/bindata_storage.h"
#include "lib/compress/zlib_stream.h"
#include "platform/classes/memory_stream.h"
#include "platform/rtl/coding.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace bindatatest {

inline std::string Le32(uint32_t v) {
  return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
          static_cast<char>(v >> 24)};
}

// Four bytes that, fed after a register `from`, leave it at `target`
// (the reflected table's top bytes are all different, so each step back
// names its table entry).
inline std::string ForgeCrc(uint32_t from, uint32_t target) {
  uint32_t table[256];
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    table[i] = c;
  }
  uint8_t index[4];
  uint32_t reg = target;
  for (int i = 3; i >= 0; --i) {
    uint32_t j = 0;
    while ((table[j] >> 24) != (reg >> 24)) ++j;
    index[i] = static_cast<uint8_t>(j);
    reg = ((reg ^ table[j]) << 8) | j;
  }
  std::string bytes;
  reg = from;
  for (int i = 0; i < 4; ++i) {
    bytes.push_back(static_cast<char>((reg ^ index[i]) & 0xFF));
    reg = (reg >> 8) ^ table[index[i]];
  }
  return bytes;
}

// `size` bytes that depend on `seed`; every eighth byte repeats so that
// compression has something to do.
inline std::string Value(uint32_t seed, size_t size) {
  std::string v(size, '\0');
  uint32_t x = seed * 2654435761u + 1;
  for (size_t i = 0; i < size; ++i) {
    x = x * 1103515245u + 12345u;
    v[i] = (i % 8 < 5) ? 'a' : static_cast<char>(x >> 16);
  }
  return v;
}

inline Owned<TMemoryStream> StreamOf(const std::string& bytes) {
  Owned<TMemoryStream> s(new TMemoryStream());
  if (!bytes.empty()) s->WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
  s->SetPosition(0);
  return s;
}

// The whole value of a read stream, read by its size.
inline std::string ReadAllOf(TStream* s) {
  std::string out(static_cast<size_t>(s->Size()), '\0');
  if (!out.empty()) s->ReadBuffer(out.data(), static_cast<int32_t>(out.size()));
  return out;
}

// The bytes of a volume as made by hand: common head and used size.
inline std::string VolumeHead(uint32_t used) { return BinDataCommonHead() + Le32(used); }

// The bytes of a lock file as made by hand from the layout.
inline std::string LockFileBytes(const int32_t* sizes) {
  std::string body;
  for (int i = 0; i < 256; ++i) body += Le32(static_cast<uint32_t>(sizes ? sizes[i] : 0));
  return BinDataCommonHead() + Le32(UpDateCRC(0xFFFFFFFFu, body.data(), body.size())) + body;
}

// An older lock file as the layout gives it: CRC of the 1024 size bytes,
// then the sizes (and `extra` bytes more).
inline std::string OldLockBytes(const int32_t* sizes, size_t extra = 0) {
  std::string body;
  for (int i = 0; i < 256; ++i) body += Le32(static_cast<uint32_t>(sizes ? sizes[i] : 0));
  return Le32(UpDateCRC(0xFFFFFFFFu, body.data(), body.size())) + body + std::string(extra, 'x');
}

// The 10-byte head of an older volume.
inline std::string OldVolumeHead() { return std::string("Merid+") + Le32(2); }

// Data in the compressed-stream format.
inline std::string Compressed(const std::string& value) {
  Owned<TMemoryStream> out(new TMemoryStream());
  {
    TCompressionStream c(clMax, out.get(), false);
    c.WriteBuffer(value.data(), static_cast<int32_t>(value.size()));
    c.Close();
  }
  out->SetPosition(0);
  return ReadAllOf(out.get());
}

class StoreTest : public ::testing::Test {
 public:
  std::string LockName() const { return dir_ / "T.KVL"; }
  std::string Volume(int n) const { return GetPartName(LockName(), n); }
  std::string FileBytes(const std::string& name) const { return testsupport::ReadFile(name); }
  void WriteBytes(const std::string& name, const std::string& bytes) const {
    testsupport::WriteFile(name, bytes);
  }
  int32_t LockEntry(int n) const {
    const std::string lock = FileBytes(LockName());
    return static_cast<int32_t>(DecodeFixed32(lock.data() + kLockFileSizesOffset + 4 * n));
  }
  int32_t VolumeUsed(int n) const {
    const std::string v = FileBytes(Volume(n));
    return static_cast<int32_t>(DecodeFixed32(v.data() + kVolumeUsedSizeOffset));
  }
  tBinDataResourceInfo Put(tBinDataStorage& store, const std::string& value, uint8_t flags = 0) {
    auto source = StreamOf(value);
    tBinDataResourceInfo info;
    store.PutData(source.get(), static_cast<int64_t>(value.size()), info, flags);
    return info;
  }
  std::string Get(tBinDataStorage& store, const tBinDataResourceInfo& info) {
    Owned<TStream> s(store.GetReadStream(info.Volume, info.Start));
    return ReadAllOf(s.get());
  }

  TempDir dir_;
};

}  // namespace bindatatest
