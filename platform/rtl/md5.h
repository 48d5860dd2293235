// The MD5 message digest (RFC 1321) in the platform's three-call form: a
// context is initialised, fed any number of byte runs and finished into the
// 16-byte digest.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

struct MD5Context {
  std::array<uint32_t, 4> state;
  uint64_t length;  // bytes fed so far
  std::array<uint8_t, 64> block;
  std::array<uint8_t, 16> digest;  // valid after MD5Final
};

void MD5Init(MD5Context& context);
void MD5Update(MD5Context& context, const void* data, size_t size);
// Pads, appends the bit length and leaves the digest in `context.digest`.
void MD5Final(MD5Context& context);
