// The associator (.KAS, kind 1): the record directory of the permanent part,
// the key heads and the index data of each indexed element.
//
// Head, 28 bytes:
//   offset  0  10  common header, kind 1, version byte (7) 3
//   offset 10   4  CRC of the 28 bytes with this field 0 (HeadCRC)
//   offset 14   4  head length, 28
//   offset 18   4  N, records of the permanent part
//   offset 22   2  element count E
//   offset 24   4  indexed flag: -1 indexes valid, 0 marked unindexed
// Record directory at offset 28: N+1 unsigned 32-bit entries when N > 0,
// none when N = 0; entry r-1 is the offset of record r's packed image in the
// record area of the .KDT, entry N the end of the last image.
// Key head list at offset 32 + 4N: E entries of 12 bytes (tInxHead):
//   offset 0  4  0 (anything else: a damaged associator)
//   offset 4  4  position of the element's index data (not negative)
//   offset 8  4  length of the element's index data (not negative)
// Twelve zero bytes: the element has no index data.
// Index data of an element with key length K over N records, s = integer
// square root of N (at least 1), S = (s + N - 1) div s (at least 1):
//   K * S        reference array: the first key of each segment of s keys
//   K * N        key array, ascending
//   3 * N        number array: 24-bit record numbers, in key order
//   12           CRCs of the three arrays over their plain bytes
// Keys are enciphered per element with the associator page byte
// (amCryptoChar of the data password and the element number); numbers and
// check sums are plain.
//
// A head rewritten with the indexed flag 0 cuts the file at 32 + 4N.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/base/status.h"

class tDBFile;

inline constexpr size_t kAssocHeadSize = 28;
inline constexpr uint8_t kAssocVersion = 3;
inline constexpr size_t kInxHeadSize = 12;
inline constexpr int32_t kAssocIndexed = -1;
inline constexpr int32_t kAssocUnindexed = 0;

struct tAssocHead {
  int32_t Count = 0;  // N
  uint16_t ElemCount = 0;
  int32_t Indexed = kAssocIndexed;
};

struct tInxHead {
  int32_t Pos = 0;
  int32_t Len = 0;
  bool HasIndex() const { return Pos != 0 || Len != 0; }
};

// Where the parts of one element's index data lie, relative to its start.
struct tIndexGeometry {
  int32_t SegmentSize = 1;   // s
  int32_t SegmentCount = 1;  // S
  int64_t KeysOffset = 0;
  int64_t NumbersOffset = 0;
  int64_t CrcOffset = 0;
  int64_t Length = 0;  // K*S + (K+3)*N + 12
};
tIndexGeometry IndexGeometry(int32_t keyLength, int32_t count);

// Offset of the key head list: 32 + 4N.
inline int64_t KeyHeadsOffset(int32_t count) { return 32 + 4 * static_cast<int64_t>(count); }

void EncodeAssocHead(const tAssocHead& head, char out[kAssocHeadSize]);
// The common header's status; -10 for a wrong CRC, head length or an N
// outside 0..16777215.
tKsStatus DecodeAssocHead(const char in[kAssocHeadSize], tAssocHead& head);

// heads := the E key heads stored at `in` (12E bytes) of an associator of
// `fileSize` bytes and `count` records. -10 when an entry's first field is
// not 0, a position or length is negative, or index data lies before the end
// of the list or beyond the file.
tKsStatus DecodeKeyHeads(const char* in, uint16_t elemCount, int32_t count, int64_t fileSize,
                         std::vector<tInxHead>& heads);
void EncodeKeyHead(const tInxHead& head, char out[kInxHeadSize]);

// Reads the head of `f`; -1 on I/O failure, -10 when the file is shorter
// than its head and directory, else DecodeAssocHead's status.
tKsStatus ReadAssocHead(tDBFile* f, tAssocHead& head);
// Writes the head at offset 0; with the indexed flag 0 and `cut` the file
// is then cut at 32 + 4N. -1 on an I/O failure.
tKsStatus WriteAssocHead(tDBFile* f, const tAssocHead& head, bool cut = true);
// Reads the key head list of `f` (whose head is `head`); -1 or
// DecodeKeyHeads's status.
tKsStatus ReadKeyHeads(tDBFile* f, const tAssocHead& head, std::vector<tInxHead>& heads);
// Reads directory entries r-1 and r: where record r (1..N) starts in the
// record area and where it ends. -1 on I/O failure, -5 for r outside 1..N,
// -10 when the end lies before the start.
tKsStatus ReadRecordExtent(tDBFile* f, const tAssocHead& head, int32_t r, uint32_t& start,
                           uint32_t& end);
