// The component stream format ("SFF0"), shared by tWriter and tReader.
//
// All integers are little-endian.
//
//   offset  size  content
//   0       4     "SFF0"
//   4       0|4   "SPZP" when the body is compressed; the body is then a
//                 compression stream (24-byte header, deflate data) up to the end
//   ...     rest  body: vaList, one component record per referenced component
//                 in reference order, vaNull
//
// A component record, at record start R (offsets relative to R):
//
//   0   4   offset of the creation section (always 28)
//   4   4   offset of the property section
//   8   4   offset of the event section
//   12  4   offset of the object section
//   16  4   offset of the children section
//   20  4   offset of the record's end (= record length)
//   24  4   reserved, 0
//   28  ..  creation section: stored name (string value: class name and the
//           decimal reference index), reference index (integer value), class
//           name (string value), class name again (string value), integer 0
//   ..  ..  property section: vaList, property records, vaNull
//   ..  ..  event section: vaList, property records of events, vaNull
//   ..  ..  object section: vaList, property records of objects, vaNull
//   ..  ..  children section: vaList, pairs (child's reference index, child
//           flags; both integer values), vaNull
//
// A property record is the name (1-byte length and bytes, no value kind;
// readers also take dotted paths A.B.C through object properties) and one
// value. A value is a kind byte (tValueType) and its payload:
//
//   vaNull 0 (none, ends a list)   vaList 1 (values up to vaNull)
//   vaInt8 2 (1, signed)           vaInt16 3 (2, signed)    vaInt32 4 (4, signed)
//   vaExtended 5 (10, 80-bit float) vaString 6 (1-byte length, bytes)
//   vaIdent 7 (1-byte length, bytes) vaFalse 8, vaTrue 9 (none)
//   vaBinary 10 (4-byte length, bytes)
//   vaSet 11 (names: 1-byte length and bytes each, ended by an empty name)
//   vaLString 12 (4-byte length, bytes)  vaNil 13 (none)
//   vaCollection 14 (text conversion only)  vaObjectFixUp 15 (never written)
//
// Integers take the smallest of vaInt8/16/32 that holds them; strings
// vaString below 256 bytes, else vaLString. An object property is the
// object's reference index and its flags (kObjOwnedByWritten,
// kObjUnowned, kObjOther); an event property is (target index, method name)
// per handler, then vaNil.
#pragma once

#include <cstdint>

enum tValueType : uint8_t {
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
  vaObjectFixUp = 15,
};

inline constexpr char kComponentSignature[4] = {'S', 'F', 'F', '0'};
inline constexpr char kCompressedMarker[4] = {'S', 'P', 'Z', 'P'};

// Record header: seven 32-bit words.
inline constexpr int kRecordHeaderSize = 28;
inline constexpr int kHdrCreation = 0;
inline constexpr int kHdrProperties = 1;
inline constexpr int kHdrEvents = 2;
inline constexpr int kHdrObjects = 3;
inline constexpr int kHdrChildren = 4;
inline constexpr int kHdrEnd = 5;
inline constexpr int kHdrReserved = 6;
inline constexpr int kHdrWords = 7;

// Flags of an object property value.
inline constexpr int32_t kObjOwnedByWritten = 0x8400;  // its owner is the component written
inline constexpr int32_t kObjUnowned = 0x8000;         // no owner, nobody's listed child
inline constexpr int32_t kObjOther = 0xC000;
// Flags of a children entry.
inline constexpr int32_t kChildOwned = 0x0400;   // owned by the component written
inline constexpr int32_t kChildListed = 0x4400;  // listed here, owned by another
// A children entry with this bit places the child into its parent.
inline constexpr int32_t kChildPlaceBit = 0x0400;

// Lists, collections and components nested deeper than this are taken for
// damage: whatever walks such nesting down the stack (skipping a value,
// printing or compiling the text form) refuses it instead.
inline constexpr int kMaxNestingDepth = 256;

// Bodies larger than this are compressed with coSizeBased.
inline constexpr int32_t MaxResourceSizeForPacking = 16384;

// The resource form (WriteComponentRes): an empty 32-byte resource entry when
// the target stream starts at 0, then one entry of type 86:
//
//   0   4   data size (filled in after the data)
//   4   4   header size = 2 x name length + 30
//   8   4   type: 0xFFFF, then ordinal 86 (16 bits each)
//   12  ..  name: upper case, UTF-16, zero-terminated, at most 254 characters
//   ..  4   data version 0
//   ..  2   memory flags 0x1010
//   ..  2   language 0
//   ..  4   version 0
//   ..  4   characteristics 0
//   ..  ..  the component stream (no alignment bytes anywhere)
inline constexpr int kResPrefixSize = 32;
inline constexpr uint16_t kComponentResourceType = 86;
inline constexpr uint16_t kResMemoryFlags = 0x1010;
inline constexpr int kMaxResourceNameLength = 254;
