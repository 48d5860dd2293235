// The stored form of the library's resource file (resource_file.h), which
// lives inside a stream, alone or appended to another file such as an
// executable. Offsets are relative to the base (where the header stands);
// integers are little-endian.
//
//   offset        size  content
//   0             4     "FBPR"
//   4             4     size: the offset of the back link (= end of the index)
//   8             4     index offset
//   12            var.  resource data, each resource one run of bytes
//   index offset  var.  the index (below)
//   size          4     "FBBL"
//   size + 4      4     size + 8: distance from the base to the end
//
// Index: Count (2), Limit (2), Delta (2), Count entries sorted by key, then
// the Duplicates byte (0). Entry: position (4, from the base), size (4), key
// (short string: length byte + characters, compared without ASCII case).
//
// The label is the resource "Label", the last before the index: the stamp
// (kResStamp as a short string), 8 bytes, then 7 short strings.
//
// Other signatures met while looking for the header (2 + 2 bytes, then a
// 32-bit value), each moving the search: "FB"+"BL" back by value - 8,
// "FB"+"HF" back by 16, "NB"+"02" back by value, "NE" to the stream's last 8
// bytes, "MZ" to the 16-bit value at offset 60 of the image header.
#pragma once

#include <cstdint>
#include <string_view>

namespace objlib {

inline constexpr std::string_view kResHeaderMagic = "FBPR";
inline constexpr std::string_view kResBackLinkMagic = "FBBL";
inline constexpr int32_t kResHeaderSize = 12;
inline constexpr int32_t kResBackLinkSize = 8;
inline constexpr std::string_view kResLabelName = "Label";
// 35 characters: 0, "MRF2", 0, 28 characters naming the kind of file, 0.
inline constexpr std::string_view kResStamp{"\0MRF2\0Kalo resource file, format 2\0", 35};
inline constexpr int kResLabelReserved = 8;
inline constexpr int kResLabelStrings = 7;
// Limit and Delta written with an index of fewer entries.
inline constexpr int16_t kResIndexLimit = 16;
inline constexpr int16_t kResIndexDelta = 16;
// The header search gives up after this many moves, so that back links that
// point at each other cannot keep it going.
inline constexpr int kResMaxSearchSteps = 16;

}  // namespace objlib
