// Memory helpers.
#include "core/memory/memory.h"

#include <cstring>

void ExchangeMem(void* a, void* b, size_t size) {
  uint8_t* pa = static_cast<uint8_t*>(a);
  uint8_t* pb = static_cast<uint8_t*>(b);
  // Four bytes at a time, then the rest; memcpy keeps unaligned blocks legal.
  for (; size >= 4; size -= 4, pa += 4, pb += 4) {
    uint32_t x, y;
    std::memcpy(&x, pa, 4);
    std::memcpy(&y, pb, 4);
    std::memcpy(pa, &y, 4);
    std::memcpy(pb, &x, 4);
  }
  for (; size > 0; --size, ++pa, ++pb) {
    const uint8_t x = *pa;
    *pa = *pb;
    *pb = x;
  }
}
