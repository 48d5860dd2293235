// The byte layout of compiled modules (.MLM) and libraries (.MLL), shared by
// the loader and the tests that build module images (little-endian):
//
//   offset  size       field
//   0       1 + n      signature: length byte and characters (Ver3Stamp for
//                      a module, Ver6Stamp for a file whose extension is
//                      .MLL in any case)
//   +0      2          data size: bytes of the zero-filled data segment
//   +2      2          code size: bytes of code after the header
//   +4      2          main entry: word offset of the main routine
//   +6      2          error entry: word offset of the error routine
//   +8      2          libraries only: entry count N
//   +10     4 × N      libraries only: N × (u16 routine key, u16 word offset)
//   ...     code size  the instruction words
//   ...     5          optional version mark: 0xFA, version, u16 length, 0xFB
//   ...     rest       with version 1: the debug information (debug_info.h)
//
// The code segment is allocated with kCodeSlack bytes beyond the code, in a
// 16-bit size: a code size that leaves no room for that is refused.
#pragma once

#include <cstdint>

inline constexpr uint16_t kCodeSlack = 16;
inline constexpr uint8_t kDebugInfoVersion = 1;
// A routine exported by a library.
struct TLibEntry {
  uint16_t Key;
  uint16_t Offset;
};
