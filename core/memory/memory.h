// Memory helpers of the older storage code: swapping blocks, 16-bit products
// and pointer steps.
#pragma once

#include <cstddef>
#include <cstdint>

// Swaps `size` bytes of `a` and `b` (the blocks must not overlap).
void ExchangeMem(void* a, void* b, size_t size);

// Products of two 16-bit values as 32 bits: signed and unsigned.
inline int32_t LongMul(int16_t a, int16_t b) { return int32_t{a} * int32_t{b}; }
inline uint32_t LongWMul(uint16_t a, uint16_t b) { return uint32_t{a} * uint32_t{b}; }

// `p` moved forward resp. back by `w` bytes.
inline void* AddWordToPtr(void* p, uint16_t w) { return static_cast<uint8_t*>(p) + w; }
inline void* SubWordToPtr(void* p, uint16_t w) { return static_cast<uint8_t*>(p) - w; }
