// The table head file (.KSB, kind 0): the table's elements, password images
// and code page. Shared by the code that writes a head and the open that
// reads it back.
//
// Head, 48 bytes:
//   offset  0  10  common header (engine/base/file_header.h), kind 0
//   offset 10   2  element count E, 1..4095
//   offset 12   2  field count F (elements of kind 0)
//   offset 14   2  count of indexed elements (index mode not 0)
//   offset 16   2  record data length: sum of the field lengths, below 65518
//   offset 18   8  image of the data password (the table's data key)
//   offset 26   8  image of the read password
//   offset 34   8  image of the write password
//   offset 42   1  code page: 160 ANSI, anything else OEM
//   offset 43   5  zero
// Element table at offset 48: E descriptions of 16 bytes, all fields first,
// then the group and substring keys:
//   offset  0  10  element name, zero-padded
//   offset 10   1  bits 7-6 kind (0 field, 1 group key, 2 substring key),
//                  bits 5-4 index mode (0 none, 1 key, 2 unique, 3 surrogate),
//                  bits 3-0 field type (fields only)
//   offset 11   1  substring key: substring length; else 0
//   offset 12   2  field: byte 12 zero, byte 13 flags (bit 0 A, bit 1 B);
//                  group key: first field number - 1;
//                  substring key: its field number - 1
//   offset 14   2  field: length; group key: number of its fields;
//                  substring key: first character position - 1
//
// A group key is the concatenation of `Count` consecutive fields starting at
// field `First`; its key length is the sum of their lengths and is computed,
// not stored (byte 11 stays 0).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/cipher.h"
#include "engine/base/status.h"

class tDBFile;

inline constexpr size_t kTableHeadSize = 48;
inline constexpr size_t kElementDescSize = 16;
inline constexpr size_t kElementNameSize = 10;

// Offsets in the head.
inline constexpr size_t kHeadElemCountOffset = 10;
inline constexpr size_t kHeadFieldCountOffset = 12;
inline constexpr size_t kHeadIndexedCountOffset = 14;
inline constexpr size_t kHeadDataLengthOffset = 16;
inline constexpr size_t kHeadCodePageOffset = 42;
// The password images follow one another from offset 18: data, read, write.
inline constexpr size_t kHeadPswdCount = 3;
constexpr size_t HeadPswdOffset(size_t i) { return 18 + sizeof(tPSWD) * i; }

// Offsets in an element description, and the parts of its byte 10.
inline constexpr size_t kDescBitsOffset = 10;
inline constexpr size_t kDescSubLengthOffset = 11;
inline constexpr size_t kDescFirstOffset = 12;
inline constexpr size_t kDescFlagsOffset = 13;
inline constexpr size_t kDescSizeOffset = 14;
inline constexpr int kDescKindShift = 6;
inline constexpr int kDescModeShift = 4;
inline constexpr uint8_t kDescModeBits = 0x30;
inline constexpr uint8_t kDescTypeBits = 0x0F;

inline constexpr int32_t kMaxElements = 4095;
// Longest indexed field, group or substring key.
inline constexpr int32_t kMaxKeyLength = 384;
// The record data length stays below this.
inline constexpr int32_t kDataLengthLimit = 65518;
inline constexpr int32_t kMaxGroupFields = 64;
inline constexpr uint8_t kCodePageAnsi = 160;
// Field flags in byte 13 of a field's description.
inline constexpr uint8_t kFieldFlagA = 1;
inline constexpr uint8_t kFieldFlagB = 2;

enum : uint8_t { kElemField = 0, kElemGroup = 1, kElemSubstring = 2 };
enum : uint8_t { kIndexNone = 0, kIndexKey = 1, kIndexUnique = 2, kIndexSurrogate = 3 };
// The surrogate key's field type (4-byte unsigned).
inline constexpr uint8_t kSurrogateType = 8;

// One element as the head holds it.
struct tHeadElement {
  std::string Name;  // at most 10 bytes
  uint8_t Kind = kElemField;
  uint8_t IndexMode = kIndexNone;
  uint8_t FieldType = 0;  // fields: 0..11
  uint8_t Flags = 0;      // fields: kFieldFlagA, kFieldFlagB
  uint16_t Length = 0;    // fields: length in bytes
  uint16_t First = 0;     // group: first field, substring: its field (0-based)
  uint16_t Count = 0;     // group: number of fields
  uint16_t Start = 0;     // substring: first character (0-based)
  uint8_t SubLength = 0;  // substring: length
};

struct tTableHead {
  tPSWD DataPswd{};
  tPSWD ReadPswd{};
  tPSWD WritePswd{};
  uint8_t CodePage = kCodePageAnsi;
  std::vector<tHeadElement> Elements;

  int32_t FieldCount() const;
  int32_t IndexedCount() const;
  // Sum of the field lengths; the record length in memory is this plus 3.
  int32_t DataLength() const;
  int32_t RecordLength() const { return DataLength() + 3; }
  // The key length of element `e` (0-based): a field's length, a group's sum,
  // a substring's length.
  int32_t KeyLength(size_t e) const;
};

// 0 when `head` satisfies the rules of a head; else -64 (E not 1..4095), -18
// (field type above 11), -17 (a bad element: a field after a key, a wrong
// fixed length, a bad surrogate, group or substring key), -61 (an indexed
// field or key above 384 bytes) or -63 (record data length 65518 or more).
tKsStatus CheckTableHead(const tTableHead& head);

// `head` as the file keeps it: a field longer than 384 bytes loses its index
// mode and flag A, and flag B stays only on unique keys of types 2 to 8.
tTableHead StoredHead(const tTableHead& head);

// out := the head file's bytes (48 + 16E) of StoredHead(head). Checks that
// form first and returns its status; on failure out is empty.
tKsStatus EncodeTableHead(const tTableHead& head, std::string& out);

// One 16-byte description as a head element, read back as the head keeps
// it: flag A only on unique keys and types 2 to 8, no flag B on a surrogate
// key, a surrogate mode on a key taken as unique. Kind 3 is returned as is.
tHeadElement DecodeElement(const char* desc);

// head := the head stored in `data` (`size` bytes: the file's content).
// Returns the common header's status, -64 for E outside 1..4095, -54 when the
// file is too short or the counts or data length disagree with the elements,
// -17 for element kind 3, or CheckTableHead's status.
tKsStatus DecodeTableHead(const char* data, size_t size, tTableHead& head);

// Reads and decodes the head file `f`: -1 on an I/O failure (recorded by the
// file layer), else DecodeTableHead's status.
tKsStatus ReadTableHead(tDBFile* f, tTableHead& head);
// Encodes, writes at offset 0 and sets the file's length; -1 on an I/O
// failure, or the check's status.
tKsStatus WriteTableHead(tDBFile* f, const tTableHead& head);
