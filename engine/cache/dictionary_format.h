// The layout of the shared cache's resource dictionary, the mapped file
// "DBCDict" in the cache folder that gives every cached object a number valid
// in all processes. Read and written only by tCRDictionary (dictionary.h),
// always under the dictionary mutex.
//
// All fields are little-endian int32.
//   offset  size  meaning
//   0       4     kDictMagic, written when the file is first set up (not read)
//   4       4     used size: bytes in use from offset 0 (16 when empty)
//   8       4     number of group entries
//   12      4     number of resource entries
//   16      ...   the group entries back to back, then the resource entries
//
// Group entry (a folder of tables):
//   0       4     entry length (= 9 + name length)
//   4       4     0
//   8       n+1   folder name (upper-cased, no trailing separator) and a 0 byte
//
// Resource entry (an object of a table file):
//   0       4     entry length (= 17 + name length + key length)
//   4       4     resource number (positive, unique among the entries)
//   8       4     offset of the owning group entry from the start of the file
//   12      4     use count (one per image in any process)
//   16      n+1   file name (upper-cased, without folder) and a 0 byte
//   17+n    k     the key bytes, which end the entry
//
// Groups are never removed, so the group offsets that resource entries hold
// stay valid: resources are added at the end and removed by moving the later
// ones down, and a new group moves all resources up by its length.
#pragma once

#include <cstdint>

inline constexpr const char* kDictFileName = "DBCDict";

inline constexpr int32_t kDictMagic = 0x10000;
inline constexpr int32_t kDictMagicOffset = 0;
inline constexpr int32_t kDictUsedOffset = 4;
inline constexpr int32_t kDictGroupCountOffset = 8;
inline constexpr int32_t kDictResourceCountOffset = 12;
inline constexpr int32_t kDictHeaderSize = 16;

inline constexpr int32_t kGroupLengthOffset = 0;
inline constexpr int32_t kGroupNameOffset = 8;
inline constexpr int32_t kGroupEntryFixed = 9;  // fields and the name's 0 byte

inline constexpr int32_t kResLengthOffset = 0;
inline constexpr int32_t kResNumberOffset = 4;
inline constexpr int32_t kResGroupOffset = 8;
inline constexpr int32_t kResUseCountOffset = 12;
inline constexpr int32_t kResNameOffset = 16;
inline constexpr int32_t kResEntryFixed = 17;  // fields and the name's 0 byte
