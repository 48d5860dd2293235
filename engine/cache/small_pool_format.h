// The layout of a small-object pool (tSmallObjectImage, object_image.h): a
// pool whose allocation area describes whole cached objects and whose data
// area holds their bytes. Both areas are mapped files of the pool
// (pool.h) and are read and written only under the pool's mutex.
//
// Allocation area (little-endian int32):
//   offset  size       meaning
//   0       4          count of descriptors
//   4       D x count  the descriptors, each D = ADataSize() bytes (D >= 12):
//     +0    4          resource number (negative: none)
//     +4    4          offset of the object's data in the data area
//     +8    4          data size
//     +12   D - 12     what the concrete image adds
//
// Data area: the objects' data back to back in descriptor order, without
// gaps; removing an object moves the later data down over it. Neither area is
// ever shrunk.
#pragma once

#include <cstdint>

inline constexpr int32_t kSmallCountOffset = 0;
inline constexpr int32_t kSmallDescriptorsOffset = 4;
inline constexpr int32_t kSmallNumberOffset = 0;
inline constexpr int32_t kSmallDataOffsetOffset = 4;
inline constexpr int32_t kSmallDataSizeOffset = 8;
inline constexpr uint32_t kSmallMinDescriptor = 12;
