/*
 * Computes a 16-byte digest by folding 64-byte blocks into four 32-bit words of state. Bytes that
 * do not fill a block wait in the context until a later call completes it, so the way the input is
 * split does not change the digest. The context must be initialised first; finishing feeds the
 * padding through the same update path and so uses the context up.
 */
#include "platform/rtl/md5.h"

#include <algorithm>
#include <cstring>

#include "platform/rtl/coding.h"

namespace {

// Per-step shift amounts, four for each round.
constexpr int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// floor(abs(sin(i + 1)) * 2^32) for the 64 steps.
constexpr uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// `n` must be 1 to 31, as a shift by 32 is undefined; the table holds 4 to 23.
inline uint32_t RotateLeft(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

void Transform(std::array<uint32_t, 4>& state, const uint8_t* block) {
  uint32_t m[16];
  for (int i = 0; i < 16; ++i) m[i] = DecodeFixed32(reinterpret_cast<const char*>(block) + 4 * i);
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  for (int i = 0; i < 64; ++i) {
    uint32_t f;
    int g;
    switch (i / 16) {
      case 0:
        f = (b & c) | (~b & d);
        g = i;
        break;
      case 1:
        f = (d & b) | (~d & c);
        g = (5 * i + 1) % 16;
        break;
      case 2:
        f = b ^ c ^ d;
        g = (3 * i + 5) % 16;
        break;
      default:
        f = c ^ (b | ~d);
        g = (7 * i) % 16;
        break;
    }
    // The round picks the row and the step within it cycles through four shifts: step 17 takes row
    // 1, column 1, which is 9.
    const uint32_t next = b + RotateLeft(a + f + kSine[i] + m[g], kShift[i / 16][i % 4]);
    a = d;
    d = c;
    c = b;
    b = next;
  }
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
}

}  // namespace

void MD5Init(MD5Context& context) {
  context.state = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
  context.length = 0;
  context.digest = {};
}

void MD5Update(MD5Context& context, const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  // The fill of `block` is not stored but follows from the length, so it must be read before the
  // length grows.
  size_t used = context.length % 64;
  context.length += size;
  if (used != 0) {
    const size_t take = std::min(size, 64 - used);
    std::memcpy(context.block.data() + used, bytes, take);
    bytes += take;
    size -= take;
    used += take;
    // The block is still short and all input is consumed. Otherwise, with 60 bytes waiting and 10
    // arriving, 4 complete the block and 6 go to its start below.
    if (used < 64) return;
    Transform(context.state, context.block.data());
  }
  for (; size >= 64; bytes += 64, size -= 64) Transform(context.state, bytes);
  if (size != 0) std::memcpy(context.block.data(), bytes, size);
}

void MD5Final(MD5Context& context) {
  // Taken before the padding is fed, because MD5Update adds the padding to the length too.
  const uint64_t bits = context.length * 8;
  const size_t used = context.length % 64;
  uint8_t padding[72] = {0x80};
  // Leaves 8 bytes of the last block for the length: 3 used bytes take 53 of padding (3 + 53 + 8 =
  // 64), while 60 leave no room and take 60, ending at 128.
  const size_t padLength = (used < 56 ? 56 : 120) - used;
  char lengthBytes[8];
  EncodeFixed64(lengthBytes, bits);
  MD5Update(context, padding, padLength);
  MD5Update(context, lengthBytes, 8);
  for (int i = 0; i < 4; ++i) {
    EncodeFixed32(reinterpret_cast<char*>(context.digest.data()) + 4 * i, context.state[i]);
  }
}
