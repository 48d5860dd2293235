// Small types that every engine unit shares: the 3-byte record number that
// opens each record buffer, the 6-byte change-journal entry position, column
// numbers of result sets, and their conversions.
//
// Stored forms (little-endian, no padding):
//   tRecFNum  3 bytes  bytes 0-1: low 16 bits of the record number,
//                      byte 2: high 8 bits (an unsigned 24-bit number)
//   DIFFER    6 bytes  bytes 0-2: record number (as tRecFNum),
//                      bytes 3-5: position of the record image (same form;
//                      0 marks a deletion)
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/rtl/coding.h"

// No record number / no position.
inline constexpr int32_t NilNum = static_cast<int32_t>(0x90000000u);
inline constexpr int32_t NilPos = static_cast<int32_t>(0x90000000u);
inline constexpr void* NilAddr = nullptr;
// Sub-folder of a table's folder that holds the engine's technical tables
// (rebuilt copies during maintenance). The separator is the native one.
inline constexpr const char* _cszTechPath = "$TECHTAB/";

inline constexpr size_t kRecFNumSize = 3;
inline constexpr size_t kDifferSize = 6;
// The largest record number a tRecFNum can hold.
inline constexpr int32_t kMaxRecFNum = 0xFFFFFF;

// The stored record number; see the layout above. Byte arrays, so a record
// buffer can be read in place through the functions below.
struct tRecFNum {
  uint8_t bytes[kRecFNumSize];
};
struct DIFFER {
  uint8_t bytes[kDifferSize];
};

// The 24-bit number stored at `r` (3 bytes). Inline: reading a table runs
// it for every record looked up in the journal's difference arrays.
inline int32_t RecNumToPos(const void* r) {
  return static_cast<int32_t>(DecodeFixed24(static_cast<const char*>(r)));
}
inline int32_t RecNumToPos(const tRecFNum& r) { return RecNumToPos(r.bytes); }
// Stores the low 24 bits of `p` at `r` (3 bytes).
void PosToRecNum(void* r, int32_t p);
inline void PosToRecNum(tRecFNum& r, int32_t p) { PosToRecNum(r.bytes, p); }

// The record number (bytes 0-2) and the position (bytes 3-5) of the journal
// entry stored at `d` (6 bytes).
inline int32_t DifferToNum(const void* d) { return RecNumToPos(d); }
inline int32_t DifferToPos(const void* d) { return RecNumToPos(static_cast<const char*>(d) + 3); }
inline int32_t DifferToNum(const DIFFER& d) { return DifferToNum(d.bytes); }
inline int32_t DifferToPos(const DIFFER& d) { return DifferToPos(d.bytes); }
// Stores the low 24 bits of `num` and of `pos` as a journal entry at `d`.
void SetDiffer(void* d, int32_t num, int32_t pos);
inline void SetDiffer(DIFFER& d, int32_t num, int32_t pos) { SetDiffer(d.bytes, num, pos); }

// A column of a result set: table index in the high 16 bits, field number in
// the low 16 bits.
using tColNum = uint32_t;
inline constexpr tColNum ColNum(int16_t field, int16_t table) {
  return (static_cast<uint32_t>(static_cast<uint16_t>(table)) << 16) | static_cast<uint16_t>(field);
}
