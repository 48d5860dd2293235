// The Windows metafile that RTF documents embed as "wmetafile8" pictures:
// a standard (not placeable) metafile that stretches one 24-bit device-
// independent bitmap over the picture's own size. Every field is little-
// endian; sizes of the header and records are counted in 16-bit words.
//
// Header (18 bytes):
//   0  u16  type: 1 (in memory)
//   2  u16  header size in words: 9
//   4  u16  version: 0x0300
//   6  u32  size of the whole metafile in words
//  10  u16  number of objects: 0
//  12  u32  size of the largest record in words
//  16  u16  number of members: 0
// Records: u32 size in words, u16 function, then the parameters (16-bit
// words unless said otherwise):
//   SETWINDOWORG  0x020B  y, x                 (5 words)
//   SETWINDOWEXT  0x020C  height, width        (5 words)
//   STRETCHDIB    0x0F43  u32 raster operation (SRCCOPY 0x00CC0020),
//                         colour usage 0 (RGB), source height, source width,
//                         source y, source x, destination height,
//                         destination width, destination y, destination x,
//                         then the bitmap: a 40-byte BITMAPINFOHEADER
//                         (u32 40, i32 width, i32 height, u16 planes 1,
//                         u16 bits 24, u32 compression 0, u32 image size,
//                         i32 0, i32 0, u32 0, u32 0) and the rows from the
//                         bottom up, each pixel blue, green, red, each row
//                         padded with zeros to a multiple of 4 bytes
//   EOF           0x0000  (3 words)
#pragma once

#include <cstdint>

namespace wmf {

inline constexpr uint16_t kTypeMemory = 1;
inline constexpr uint16_t kHeaderWords = 9;
inline constexpr uint16_t kVersion = 0x0300;
inline constexpr uint16_t kSetWindowOrg = 0x020B;
inline constexpr uint16_t kSetWindowExt = 0x020C;
inline constexpr uint16_t kStretchDib = 0x0F43;
inline constexpr uint16_t kEof = 0x0000;
inline constexpr uint32_t kSrcCopy = 0x00CC0020;
inline constexpr uint32_t kBitmapInfoSize = 40;
// The record header (size and function) in bytes.
inline constexpr uint32_t kRecordHead = 6;
// STRETCHDIB's fixed parameters in bytes (raster operation to destination x).
inline constexpr uint32_t kStretchDibParams = 22;
// A placeable metafile's header in front of the standard one.
inline constexpr uint32_t kPlaceableHeaderSize = 22;
// Picture sides are 16-bit fields.
inline constexpr int32_t kMaxSide = 0x7FFF;

}  // namespace wmf
