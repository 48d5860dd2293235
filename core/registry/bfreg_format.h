// The binary registry file (.mbr; the data layer's network configuration
// file has the same format): constants shared by the storage that reads and
// writes it and by the packer.
//
// The file is append-only. All integers are little-endian; offsets are
// absolute and 32-bit (files of 2 GiB and more are not supported).
//
//   offset 0   u32  TreeOffset: where the current tree image starts; 0 in a
//                   file that was never committed, which holds an empty
//                   registry whatever records follow the header
//   offset 4   ...  value records and tree images, in the order appended
//
// Value record (appended by every value write):
//   +0  u8   TypeCode  code of the value's type (reg_types.h)
//   +1  u32  Size      number of data bytes
//   +5  Size bytes     the value's bytes
//
// Tree image: the root element (a node named "\") in this encoding:
//   [0x03, u32 NameLength, NameLength bytes]  name definition; present when
//                   the name has no file position yet. The name's position
//                   is the offset of its NameLength field.
//   u8   tag        0x01 node, 0x02 value
//   u32  NamePos    only when no name definition precedes the tag: the
//                   position of the name's earlier definition
//   node:  the children in this encoding, in sorted order, then 0x04
//   value: u32 DataOffset, the offset of the value's record
//
// A commit appends a new image and then rewrites TreeOffset; superseded
// records stay until the file is packed (reg_utils.h). Names are written
// once per file and referred to by position afterwards.
//
// Example: a new registry with no values, once committed, is
//   04 00 00 00 | 03 01 00 00 00 5C | 01 | 04
//
// Writers: a process that changes the file holds an exclusive byte-range lock
// on the one byte at kBFRegWriterLockOffset, past anything a 32-bit offset
// can address, from its first change until its commit (or rollback) is in
// the file. Readers take no lock.
#pragma once

#include <cstdint>

inline constexpr uint32_t kBFRegHeaderSize = 4;
inline constexpr uint32_t kBFRegValueHeaderSize = 5;  // TypeCode + Size

inline constexpr uint8_t kBFRegTagNode = 0x01;
inline constexpr uint8_t kBFRegTagValue = 0x02;
inline constexpr uint8_t kBFRegNameDefinition = 0x03;
inline constexpr uint8_t kBFRegEndOfNode = 0x04;

// The writer's lock: one byte beyond every offset of the format.
inline constexpr int64_t kBFRegWriterLockOffset = int64_t{1} << 32;

// The name of the root element.
inline constexpr char kBFRegRootName[] = "\\";
