// The station registration file "users.lst" in a database's TRANS folder.
//
// Little-endian throughout. Head, 268 bytes:
//
//   offset  size  field
//   0       4     int32 code-page flag: 0 = the path is in the OEM code page
//                 866 (the only value written), other = code page 1251
//   4       4     int32 project identifier (16-bit value, zero-extended)
//   8       256   path of the TRANS folder: length byte + up to 255
//                 characters, zero-padded
//   264     4     int32 UTC bias in minutes (UTC = local + bias) of the
//                 station that initialised the file
//
// Slots from offset 268, 14 bytes each; slot i (0-based) at 268 + 14 x i:
//
//   0       1     lock byte: a working station holds a one-byte lock on it;
//                 its content is not read
//   1       13    station name: length byte + up to 12 characters,
//                 zero-padded
//
// A fresh file is the head and one empty slot, 282 bytes. Slots are counted
// as (size - 268) div 14; a file must stay below 32768 bytes (at most 2321
// slots), a larger one is unreadable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr char kStationFileName[] = "users.lst";
inline constexpr uint32_t kStationHeadSize = 268;
inline constexpr uint32_t kStationSlotSize = 14;
inline constexpr uint32_t kStationSlotNameSize = 13;
inline constexpr size_t kStationSlotNameLength = 12;
inline constexpr size_t kStationHeadPathLength = 255;
inline constexpr uint32_t kStationFileMaxSize = 32767;

// Offset of the lock byte of slot `index` (0-based); the name follows it.
constexpr uint64_t StationSlotOffset(uint32_t index) {
  return kStationHeadSize + uint64_t{kStationSlotSize} * index;
}

struct tStationFileHead {
  int32_t CodePageFlag = 0;
  int32_t ProjectId = 0;
  std::string Path;  // as stored (code page by CodePageFlag)
  int32_t UtcBias = 0;
};

// The 268 bytes of a head; a path longer than 255 characters keeps its first
// 255.
std::string EncodeStationHead(const tStationFileHead& head);
// False when fewer than 268 bytes are given. A length byte beyond the path
// field cannot occur (255 fits).
bool DecodeStationHead(std::string_view bytes, tStationFileHead* head);

// The 13 name bytes of a slot; a longer name keeps its first 12 characters.
std::string EncodeStationSlotName(std::string_view name);
// False when fewer than 13 bytes are given. A damaged length byte above 12
// reads as 12.
bool DecodeStationSlotName(std::string_view bytes, std::string* name);
