// The common header that opens every engine file. The engine refuses a file
// whose header does not match the kind and version it expects.
//
// KSHEAD, 10 bytes at offset 0:
//   offset 0  6 bytes  magic, the ASCII letters "Kestar"
//   offset 6  1 byte   0 (not checked when read)
//   offset 7  1 byte   minor version: 3 in kind 1 files, 4 in kind 2 files,
//                      1 in every other kind
//   offset 8  1 byte   major version: 2
//   offset 9  1 byte   file kind (0..8: the table files, the transaction log
//                      and the record-number file)
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/base/status.h"

inline constexpr size_t kKsHeadSize = 10;
inline constexpr uint8_t kKsMajorVersion = 2;

struct KSHEAD {
  uint8_t bytes[kKsHeadSize];
};

// The first nine bytes of every header (magic, 0, minor version 1, major 2).
inline constexpr uint8_t csHead[9] = {'K', 'e', 's', 't', 'a', 'r', 0, 1, kKsMajorVersion};

// The minor version that files of `kind` carry.
uint8_t KsMinorVersion(int kind);

// Copies csHead and sets the kind byte. The minor version stays 1: the writer
// of a kind 1 or kind 2 file sets byte 7 itself (see KsMinorVersion).
void amFormKestarHeader(KSHEAD& h, uint8_t kind);

// 0 when `h` is acceptable for a file of `kind`; otherwise -39 (magic
// differs), -52 (kind differs), -53 (newer version than the engine's) or
// -111 (older version).
tKsStatus amTestKsHeader(const KSHEAD& h, int16_t kind);
