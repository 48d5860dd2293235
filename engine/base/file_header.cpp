// The common engine file header: forming and testing.
#include "engine/base/file_header.h"

#include <cstring>

// Builds the common header and tests one against an expected kind; magic, kind, major and minor
// version are checked in that order, and the first mismatch decides the status.
uint8_t KsMinorVersion(int kind) {
  if (kind == 1) return 3;
  if (kind == 2) return 4;
  return 1;
}

void amFormKestarHeader(KSHEAD& h, uint8_t kind) {
  std::memcpy(h.bytes, csHead, sizeof csHead);
  h.bytes[9] = kind;
}

tKsStatus amTestKsHeader(const KSHEAD& h, int16_t kind) {
  // Only the six letters are compared: csHead also holds minor version 1, which kinds 1 and 2 do
  // not carry.
  if (std::memcmp(h.bytes, csHead, 6) != 0) return kKsNotKestarFile;
  if (h.bytes[9] != kind) return kKsWrongFileKind;
  if (h.bytes[8] != kKsMajorVersion) {
    return h.bytes[8] > kKsMajorVersion ? kKsNewerVersion : kKsOutdatedVersion;
  }
  const uint8_t minor = KsMinorVersion(kind);
  if (h.bytes[7] == minor) return kKsOk;
  return h.bytes[7] > minor ? kKsNewerVersion : kKsOutdatedVersion;
}
