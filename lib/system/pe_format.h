// The parts of a PE program file that lead to its version information.
// Integers are little-endian; RVAs are turned into file offsets through the
// section table.
//
//   DOS header   0: "MZ"; 60: offset of the PE header (4)
//   PE header    0: "PE\0\0"; 6: number of sections (2); 20: size of the
//                optional header (2); 24: the optional header
//   optional     0: magic (0x10B PE32, 0x20B PE32+); the data directories
//                start at 96 (PE32) or 112 (PE32+), each RVA (4) + size (4),
//                the count in the 4 bytes before them; number 2 = resources
//   section      40 bytes each after the optional header: 8 virtual size,
//                12 virtual address, 16 size of raw data, 20 raw data offset
//   resource     directory (16 bytes: 12 named entries (2), 14 id entries
//                (2)), then 8-byte entries: id (4), offset (4; high bit = a
//                further directory), offsets from the resource root; levels
//                type, name, language; a data entry is RVA (4), size (4)
//   version      type 16: VS_VERSIONINFO: length (2), value length (2),
//                type (2), key "VS_VERSION_INFO" (UTF-16, zero-terminated),
//                zero fill to a multiple of 4, then the 52-byte fixed file
//                information
#pragma once

#include <cstdint>

namespace pefmt {

inline constexpr uint16_t kMagicPE32 = 0x10B;
inline constexpr uint16_t kMagicPE32Plus = 0x20B;
inline constexpr uint32_t kDirectoriesPE32 = 96;
inline constexpr uint32_t kDirectoriesPE32Plus = 112;
inline constexpr uint32_t kResourceDirectory = 2;
inline constexpr uint32_t kSectionSize = 40;
inline constexpr uint32_t kVersionType = 16;
inline constexpr uint32_t kSubdirectoryBit = 0x80000000u;
inline constexpr uint32_t kFixedInfoSize = 52;
inline constexpr char16_t kVersionKey[] = u"VS_VERSION_INFO";

}  // namespace pefmt
