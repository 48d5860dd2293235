// The 32-bit resource-file layout (.RES) read and written by both resource
// editors (objlib::tResFile for object records, tResFile of the component
// framework for component streams). Integers are little-endian.
//
// The file is a sequence of entries; each is a header followed by its data,
// and every header and every data block is padded with zero bytes to a
// multiple of 4. Header:
//
//   0   4   data size
//   4   4   header size (from the header's start to the data)
//   8   ..  type (name field)
//   ..  ..  name (name field)
//   ..  ..  zero bytes up to a multiple of 4 from the header's start
//   ..  4   data version
//   ..  2   memory flags
//   ..  2   language id
//   ..  4   version
//   ..  4   characteristics
//
// A name field is 0xFFFF and a 16-bit ordinal, or a zero-terminated UTF-16
// text. The zero fill stands between the name and the fixed fields in every
// file both editors write, as standard resource compilers and readers expect.
// Header size = 24 + both name fields, rounded up to a multiple of 4.
//
// The file begins with the empty 32-byte entry (data size 0, header size 32,
// ordinal type 0, ordinal name 0, the rest zero).
//
// In memory a name or type is text in the OEM code page, or, for an
// ordinal, the 4 characters 0xFF, 0xFF, low byte, high byte.
#pragma once

#include <cstdint>

namespace resfmt {

inline constexpr int kResPrefix32Size = 32;
inline constexpr int kResFixedSize = 16;
// A text name has at most this many characters.
inline constexpr int kResMaxNameLength = 255;
inline constexpr uint16_t kResDefaultMemoryFlags = 0x1030;
// Types under which the two editors keep their data.
inline constexpr uint16_t kResTypeObject = 55;
inline constexpr uint16_t kResTypeComponent = 86;

}  // namespace resfmt
