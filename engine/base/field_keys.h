// The twelve field types of the engine: their stored lengths, their NULL
// values, the values a key may not hold, and how two stored values compare as
// a key, as an index entry (key followed by a 3-byte record number) and as a
// group of several fields.
//
// Field types (stored little-endian):
//   code  stored length   values                      NULL value
//   0     element length  text padded with blanks     first byte = NULL character
//   1     element length  raw bytes padded with 0    last byte = NULL character
//   2     1               unsigned 8-bit              the byte = NULL character
//   3     2               signed 16-bit               0xFFFF
//   4, 5  2               unsigned 16-bit             0xFFFF
//   6     3               unsigned 24-bit (tRecFNum)  0xFFFFFF
//   7     4               signed 32-bit               0xFFFFFFFF
//   8     4               unsigned 32-bit             0xFFFFFFFF
//   9     4               IEEE single                 bits 0xFFFFFFFF
//   10,11 8               IEEE double                 all bits set
// The NULL character is a per-field byte that the caller supplies.
//
// Every compare here is a strict weak ordering over all stored values, so
// sorts and index searches stay consistent: texts and bytes compare unsigned,
// numbers by value; for the float types -0.0 equals +0.0 and every NaN
// (the stored NULL of a float field is one) sorts after every number, all NaNs
// equal to each other.
#pragma once

#include <cstdint>

#include "engine/base/compare_method.h"
#include "engine/base/status.h"

inline constexpr int16_t kFieldTypeCount = 12;
// Fixed stored length of each type; 0: the element's own length applies.
inline constexpr uint32_t _acFieldLength[kFieldTypeCount] = {0, 0, 1, 2, 2, 2, 3, 4, 4, 4, 8, 8};
// The NULL character of the engine's own temporary fields.
inline constexpr uint8_t kTempNullChar = 255;

// The stored length of a field of `fieldType` with element length `len`
// (`len` for the variable types and for codes outside 0..11).
uint32_t FieldStoredLength(int16_t fieldType, uint32_t len);

// One component of a group key. A group's array holds one component more than
// the group: the last has length 0 and ends the walk.
struct tGKey {
  tCmpMethod method;
  int32_t length;
  int16_t fieldType;
};
using tGKeys = tGKey*;

// Method := the key compare of the type. A code outside 0..11 is taken as 0
// (text); for codes above 1 `len` is replaced by the type's fixed length.
void amBuildKeyRank(int16_t fieldType, uint32_t len, tCmpMethod& method);
// The same with the index-entry compare: the key, then the 3-byte record
// numbers that follow it (ascending).
void amBuildIndexRank(int16_t fieldType, uint32_t len, tCmpMethod& method);
// Sets the compare of each of the `count` components of `keys` from its type
// and length, terminates the array (component `count` gets length 0) and sets
// `method` to the group compare, or with `isIndex` not 0 to the group-index
// compare (then the record numbers after the last component). `keys` must
// hold count + 1 components and outlive `method`.
void amBuildGroupRank(tGKeys keys, int16_t count, int16_t isIndex, tCmpMethod& method);

// 1 when the stored value is the type's NULL value, 0 when not (and for
// negative codes); -18 for a code of 12 or more.
tKsStatus amIsFieldNull(int16_t fieldType, uint32_t len, uint8_t nullChar, const void* data);
// Fills the field's stored length with blanks (type 0) or zero bytes (other
// types); then, when `setNull` is not 0 and the type is 0..11, writes the
// type's NULL value.
void amNullField(int16_t fieldType, int16_t setNull, uint32_t len, uint8_t nullChar, void* out);
// -1 when the value lies outside the key domain, 0 otherwise. Codes 0..11: the
// strict test for keys that may not be NULL (NULL values, -32768 for type 3,
// 0x80000000 for type 7, NaN and -0.0 for floats are refused). Codes 12..23
// (type + 12): the lenient test for keys that may be NULL: only a NaN single
// (21) and a NaN or infinite double (22, 23) fail. Any other code passes.
int32_t amDomainKey(const void* data, int16_t typeCode, uint32_t len, uint8_t nullChar);
