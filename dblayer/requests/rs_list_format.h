// The stored forms that belong to result-set field lists (rs_list.h): the
// links of a list's items, a field list whose entries point into a list, and
// one function field. They travel inside stored requests (object streams of
// the general library), so a resource that was damaged or cut short reaches
// these readers; every count and every name is checked against what is left
// of the stream before it is used. All integers are little-endian.
//
// List links (written after the collection itself):
//   offset  size  meaning
//   0       2     item count n (unsigned)
//   2       2n    per item: index of its parent item (int16, -1 none)
//
// Field list:
//   0       2     entry count n (unsigned)
//   2       9     database name: length byte (0 .. 8), the characters,
//                 zero fill to 9 bytes
//   11      9     table descriptor name, the same form
//   20      ...   per entry: item index (int16, 0-based, -1 none), then,
//                 when not negative, the field name in 11 bytes (length
//                 byte 0 .. 10, the characters, zero fill)
//
// Function field (a list number in the low 16 bits and a function code in
// bits 16-23 of its 32-bit value):
//   0       2     item index (int16, 0-based); -1 ends the form
//   2       11    field name (as in the field list)
//   13      2     function code (16 bits)
#pragma once

#include <cstddef>
#include <cstdint>

namespace rslist {

// Characters of the fixed names; each is stored in one byte more.
inline constexpr int kDbNameWidth = 8;
inline constexpr int kTableNameWidth = 8;
inline constexpr int kFieldNameWidth = 10;

inline constexpr size_t kLinkSize = 2;
inline constexpr size_t kItemIndexSize = 2;
inline constexpr size_t kFunctionSize = 2;
// The least a field-list entry takes (an entry of none).
inline constexpr size_t kMinEntrySize = kItemIndexSize;

}  // namespace rslist
