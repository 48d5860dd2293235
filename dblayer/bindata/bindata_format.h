// The stored layout of a table's binary-data store: volumes with their
// resources and the lock file, and the check sums that guard them. Shared
// by the code that writes (the store, puts) and the code that reads
// (resource reads, the existence and validity tests).
//
// All integers are little-endian.
//
// Common head, at the start of every volume and of the lock file (10 bytes):
//   0   6  "Merid+"
//   6   4  uint32 format version, 3
//
// Volume (".k00" .. ".kff"):
//   0   10 common head
//   10  4  int32 used size: the offset just past the last resource (14: none)
//   14  .. resources, each where the previous one ends; bytes at and beyond
//          the used size mean nothing (left by a put that did not finish)
//
// Resource (one stored value): a 16-byte head, then the stored data:
//   0   2  "bd"
//   2   4  uint32 start: the offset of this head in its volume
//   6   4  uint32 length: 16 + the stored data bytes
//   10  4  int32 resource CRC of the stored data bytes
//   14  1  flags: bit 0 compressed, bit 1 enciphered; other bits 0
//   15  1  check byte over head bytes 0..14
// Stored data is the value compressed (bit 0, the general library's
// compressed stream at its highest level) and then enciphered (bit 1, the
// engine's table cipher in blocks of 4096 bytes from the first data byte).
//
// Lock file (".KVL"), exactly 1038 bytes:
//   0   10   common head
//   10  4    uint32 CRC of bytes 14..1037
//   14  1024 256 int32 used sizes, volume 0 first; 0 = not in use
//
// Check sums: the CRC is the reflected CRC-32 (0xEDB88320) started at
// 0xFFFFFFFF and kept without the final inversion («abc» gives 0xCADBBE3D).
// A resource CRC is that CRC as a signed number with 0x80000000 replaced by
// 0x80000001; the lock-file CRC and the check byte never replace. The check
// byte is |CRC(head bytes 0..14) as int32 rem 255|.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr char kBinDataSignature[] = "Merid+";
inline constexpr uint32_t kBinDataVersion = 3;
inline constexpr size_t kBinDataCommonHeadSize = 10;

inline constexpr size_t kVolumeUsedSizeOffset = 10;
inline constexpr size_t kVolumeHeadSize = 14;  // also the used size of a volume without resources

inline constexpr size_t kResourceHeadSize = 16;
inline constexpr size_t kResourceStartOffset = 2;
inline constexpr size_t kResourceLengthOffset = 6;
inline constexpr size_t kResourceCrcOffset = 10;
inline constexpr size_t kResourceFlagsOffset = 14;
inline constexpr size_t kResourceCheckOffset = 15;
inline constexpr uint8_t kResourceCompressed = 1;
inline constexpr uint8_t kResourceEnciphered = 2;

inline constexpr size_t kLockFileCrcOffset = 10;
inline constexpr size_t kLockFileSizesOffset = 14;
inline constexpr size_t kBinDataVolumeCount = 256;
inline constexpr size_t kLockFileSizesBytes = 4 * kBinDataVolumeCount;
inline constexpr size_t kLockFileSize = kLockFileSizesOffset + kLockFileSizesBytes;  // 1038

inline constexpr uint32_t kCrcStart = 0xFFFFFFFFu;
// Enciphering works in blocks of this many stored bytes.
inline constexpr int64_t kBinDataCipherBlock = 4096;

// The 10 bytes of the common head.
std::string BinDataCommonHead();

// `crc` updated with `length` bytes (no inversion at either end).
uint32_t BinDataCrc(uint32_t crc, const void* data, size_t length);
// A finished CRC register as a resource CRC: 0x80000000 becomes 0x80000001.
int32_t ResourceCrc(uint32_t crc);

// A resource head as a record.
struct tBinDataHeader {
  char Sign[2] = {0, 0};
  uint32_t Start = 0;
  uint32_t Length = 0;
  int32_t CRC = 0;
  uint8_t Flags = 0;
  uint8_t Check = 0;
};

// The check byte of head bytes 0..14.
uint8_t ResourceCheckByte(const char* head15);
// The 16 bytes of `head`, its check byte as it stands.
void EncodeResourceHeader(const tBinDataHeader& head, char* out16);
void DecodeResourceHeader(const char* in16, tBinDataHeader& head);
// Sets "bd" and the check byte of `head` from its other fields.
void SealResourceHeader(tBinDataHeader& head);
