// The class library's binary component stream ("TPF0"), read by TReader and
// written by TWriter (filer.h); the text form (component_text.h) converts it.
//
// All integers are little-endian.
//
//   offset  size  content
//   0       4     "TPF0"
//   4       ..    one object
//
// An object:
//
//   [prefix]      one byte 0xF0 | flags, present only when a flag is set:
//                 bit 0 inherited (the component exists already: it is found
//                 by name, not created), bit 1 child position (an integer
//                 value with the position follows the byte), bit 2 inline (a
//                 frame: the root of its own references)
//   class name    1-byte length, bytes
//   object name   1-byte length, bytes
//   properties    each: name (1-byte length, bytes; dotted paths A.B reach
//                 properties of sub-objects) and one value; then byte 0
//   children      objects, then byte 0
//
// A value is a type byte (TValueType) and its payload:
//
//   0  null          none (also the end of a list)
//   1  list          values up to a byte 0
//   2  8-bit int     1 byte, signed
//   3  16-bit int    2 bytes, signed
//   4  32-bit int    4 bytes, signed
//   5  extended      10 bytes, 80-bit float
//   6  string        1-byte length, bytes
//   7  identifier    1-byte length, bytes (enumeration values, references
//                    to components "Name" or "Root.Name", method names)
//   8  false, 9 true none
//   10 binary        4-byte length, bytes
//   11 set           names (1-byte length, bytes), ended by an empty name
//   12 long string   4-byte length, bytes
//   13 nil           none
//   14 collection    items up to a byte 0; each item is an optional integer
//                    value (its index), then a list (1) of properties as
//                    above up to a byte 0
//   15 single        4 bytes, IEEE single
//   16 currency      8 bytes, the amount times 10000 as a signed integer
//   17 date          8 bytes, IEEE double: days since 30 December 1899
//   18 wide string   4-byte count of UTF-16 units, UTF-16LE units
//   19 64-bit int    8 bytes, signed
//   20 UTF-8 string  4-byte length, UTF-8 bytes
//
// Integers are written in the smallest of 8, 16 and 32 bits that holds them
// (64 bits only beyond 32); strings below 256 bytes as string, longer ones as
// long string. Strings in memory are code page 1251; wide and UTF-8 strings
// are converted on reading and refused when 1251 cannot hold them.
#pragma once

#include <cstdint>

enum class TValueType : uint8_t {
  vaNull = 0,
  vaList = 1,
  vaInt8 = 2,
  vaInt16 = 3,
  vaInt32 = 4,
  vaExtended = 5,
  vaString = 6,
  vaIdent = 7,
  vaFalse = 8,
  vaTrue = 9,
  vaBinary = 10,
  vaSet = 11,
  vaLString = 12,
  vaNil = 13,
  vaCollection = 14,
  vaSingle = 15,
  vaCurrency = 16,
  vaDate = 17,
  vaWString = 18,
  vaInt64 = 19,
  vaUTF8String = 20,
};
inline constexpr uint8_t kLastValueType = 20;

inline constexpr char kFilerSignature[4] = {'T', 'P', 'F', '0'};

// Prefix flags of an object.
enum TFilerFlag : uint8_t {
  ffInherited = 0x01,
  ffChildPos = 0x02,
  ffInline = 0x04,
};
using TFilerFlags = uint8_t;
inline constexpr uint8_t kPrefixMark = 0xF0;

// How deep objects, lists and collections may nest in a stream that is read:
// deeper data is refused as damaged.
inline constexpr int kMaxStreamNesting = 256;
