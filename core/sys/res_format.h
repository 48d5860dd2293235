// The Windows resource file (".res"): the compiled resources that a linker
// puts into a module, here also the request files (".WRQ") of a database,
// whose RCDATA entries each hold one component stream. Shared by the reader
// and the writer of resource_file.cpp.
//
// The file is a sequence of entries, each starting on a 4-byte boundary:
//   offset size  meaning
//   0      4     DataSize: the bytes of the entry's data
//   4      4     HeaderSize: the bytes from offset 0 to the data, at least
//                kResMinHeader
//   8      var   Type: either $FFFF and a 16-bit number, or a UTF-16 name
//                ended by a 0 character
//   ..     var   Name: the same form
//   ..     0-2   zero bytes up to a 4-byte boundary
//   ..     4     DataVersion
//   ..     2     MemoryFlags
//   ..     2     LanguageId
//   ..     4     Version
//   ..     4     Characteristics
//   HeaderSize   the data, then zero bytes up to a 4-byte boundary
// All numbers are little-endian. A file made by the resource compiler starts
// with an empty entry (numeric type 0 and name 0, HeaderSize 32, DataSize 0)
// that marks it as a 32-bit resource file.
#pragma once

#include <cstdint>

inline constexpr uint32_t kResAlign = 4;
inline constexpr uint16_t kResNumericId = 0xFFFF;
// DataSize, HeaderSize, two numeric ids and the five fixed fields.
inline constexpr uint32_t kResMinHeader = 32;
// The fixed fields after the names: DataVersion .. Characteristics.
inline constexpr uint32_t kResFixedTail = 16;
inline constexpr uint16_t kResTypeRcData = 10;
// MemoryFlags of new entries: moveable, pure.
inline constexpr uint16_t kResDefaultMemoryFlags = 0x0030;
