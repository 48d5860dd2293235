// The stored form of the collection family (collection.h and its
// descendants), shared by every Store and load constructor. It follows the
// object record's class name (object_record_format.h). All integers are
// little-endian.
//
//   part                    size   present for
//   RecordSize, KeyOffset   2 + 2  tNRCollection (written always; see below)
//   Count, Limit, Delta     2+2+2  every collection (signed 16-bit)
//   the items, by PutItem   var.   every collection
//   Duplicates              1      sorted collections, after the items (0/1)
//
// Item forms:
//   tCollection        an object record (nil: the 2-byte nil record)
//   tStringCollection  a short string: length byte + characters; nil = 0
//   tStrCollection     16-bit length + characters, no terminator; nil = 0
//   tNRCollection      the record's first KeyOffset + 1 + key length bytes
//                      (the record ends with its short-string key)
//   tRCollection       ItemSize bytes; the first item is preceded by
//                      ItemSize as a 16-bit value
//   TFileCollection    Time (4, signed), Size (8, signed), Attr (4, signed),
//                      Name (16-bit length + characters)
//
// Older writers put RecordSize/KeyOffset only when the two differ and
// ItemSize only when it is not 0; every reader expects both, so a
// collection with equal values (or a zero ItemSize with items) could not be
// read back. Writing them always keeps every readable stored form
// byte-identical and makes those cases round-trip.
#pragma once

#include <cstdint>

namespace objlib {

inline constexpr int16_t kStoreIdCollection = 50;
inline constexpr int16_t kStoreIdStringCollection = 51;
inline constexpr int16_t kStoreIdNRCollection = 54;
inline constexpr int16_t kStoreIdRCollection = 55;
inline constexpr int16_t kStoreIdStrCollection = 60;
inline constexpr int16_t kStoreIdFileCollection = 61;

// The largest collection.
inline constexpr int16_t kMaxCollectionSize = 16380;

// Collection error codes (ECollectionException).
inline constexpr int kCollIndexError = -1;     // index out of range; info = the index
inline constexpr int kCollOverflowError = -2;  // cannot grow; info = the insertion index

}  // namespace objlib
