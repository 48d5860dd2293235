// The stored form of object records, extension blocks and the reference
// context of object streams, shared by the writer and the reader
// (object_stream.cpp). All integers are little-endian.
//
// Object record:
//   offset 0, 2 bytes  marker: 0 = nil object (the record ends here);
//                      0xFFFF = a class name follows; other = numeric type id
//   offset 2, 1 + n    after 0xFFFF only: the class name as a short string
//   next, variable     the object's own data, as its Store writes it
//   next, 5 + m        optional extension block
// Writers always use the class name; numeric markers are only read.
//
// Extension block (object records that other parties append):
//   offset 0, 1  0xFA
//   offset 1, 1  version (writers put 1)
//   offset 2, 2  length of the block from its first byte, header included
//   offset 4, 1  0xFB
//   offset 5, m  a sequence of object records
//
// Context header, written ahead of the first record of a storing context:
//   offset 0, 4  magic 0x499602D4
//   offset 4, 4  signed offset of the reference table from offset 4 of this
//                header; 0 = no table
// Reference table, appended when the context ends with references:
//   offset 0, 4        magic 0x499602D4
//   offset 4, 2        count
//   offset 6, count*6  id (2, unsigned), then the signed 32-bit offset of the
//                      object's record (its marker) from the header's offset
//                      field; a referenced object never put has offset
//                      -(field position), which loads as nil
// Readers also accept the magic 0x499602D2, with which the table offset and
// the record offsets are absolute stream positions.
//
// A reference inside an object's data is a 16-bit id; 0xFFFF is nil.
#pragma once

#include <cstdint>

namespace objlib {

inline constexpr uint16_t kNilObjectMarker = 0;
inline constexpr uint16_t kClassNameMarker = 0xFFFF;

inline constexpr uint8_t kExtBlockStart = 0xFA;
inline constexpr uint8_t kExtBlockEnd = 0xFB;
inline constexpr uint8_t kExtBlockVersion = 1;
inline constexpr int kExtBlockHeaderSize = 5;

inline constexpr uint32_t kContextMagic = 0x499602D4;          // offsets relative
inline constexpr uint32_t kContextMagicAbsolute = 0x499602D2;  // absolute positions
inline constexpr int kContextHeaderSize = 8;
inline constexpr int kRefTableEntrySize = 6;

inline constexpr uint16_t kNilRefId = 0xFFFF;
// Ids are handed out from 1 up to this value.
inline constexpr uint16_t kMaxRefId = 65534;

// Readers refuse object records nested deeper than this (extension blocks and
// collections inside each other): damaged data must not exhaust the stack.
inline constexpr int kMaxRecordNesting = 256;

}  // namespace objlib
