// Random GUIDs from the system's generator.
#include "core/sys/guid_string.h"

#include "platform/os/random.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/interface.h"

TGUID CreateGUID() {
  uint8_t bytes[16];
  int err = os::FillRandom(bytes, sizeof bytes);
  if (err != 0) throw EOSError("CreateGUID", err);
  TGUID g;
  // The bytes fill the field lowest first, so 78 56 34 12 gives 0x12345678. The cast keeps a top
  // byte of 0x80 or more out of the sign bit of int.
  g.D1 = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
  g.D2 = static_cast<uint16_t>(bytes[4] | bytes[5] << 8);
  // Version 4 (random) and the RFC 4122 variant.
  g.D3 = static_cast<uint16_t>(((bytes[6] | bytes[7] << 8) & 0x0FFF) | 0x4000);
  for (int i = 0; i < 8; ++i) g.D4[i] = bytes[8 + i];
  // Six random bits stay and the top two become 10: 0xFF turns into 0xBF.
  g.D4[0] = static_cast<uint8_t>((g.D4[0] & 0x3F) | 0x80);
  return g;
}

std::string CreateGUIDString() { return GUIDToString(CreateGUID()); }
