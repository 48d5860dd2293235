// Base64 encoding and decoding.
#include "lib/checksum/base64.h"

#include <cstdint>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr size_t kGroupsPerLine = 19;  // 76 characters

}  // namespace

size_t Base64EncodeGetRequiredLength(size_t length, int flags) {
  // For 58 bytes without flags: 77, plus 1 for the odd byte, rounded up to 80 for whole groups,
  // plus 4 for line breaks makes 84, against the 82 characters Base64Encode writes.
  const size_t m = length * 4 / 3;
  size_t n = m;
  if ((flags & kBase64NoPadding) == 0) n += length % 3;
  n = (n + 3) / 4 * 4;
  if ((flags & kBase64NoLineBreaks) == 0) n += m / 76 * 2 + 2;
  return n;
}

void Base64Encode(std::string_view source, std::string& destination, int flags) {
  // The source must not be a view of destination, which is emptied before the source is read.
  destination.clear();
  destination.reserve(Base64EncodeGetRequiredLength(source.size(), flags));
  const auto* p = reinterpret_cast<const unsigned char*>(source.data());
  const size_t groups = source.size() / 3;
  for (size_t g = 0; g < groups; ++g, p += 3) {
    const uint32_t v = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
    destination += kAlphabet[v >> 18];
    destination += kAlphabet[(v >> 12) & 63];
    destination += kAlphabet[(v >> 6) & 63];
    destination += kAlphabet[v & 63];
    // 57 bytes give 76 characters and a CR LF, even when no more data follows.
    if ((flags & kBase64NoLineBreaks) == 0 && (g + 1) % kGroupsPerLine == 0) destination += "\r\n";
  }
  const size_t rest = source.size() % 3;
  if (rest == 0) return;
  // p now stands on the 1 or 2 bytes left over, and missing bytes count as zero bits. The single
  // byte 0x4D gives the indexes 19 and 16, hence "TQ", then "==".
  const uint32_t v = (uint32_t{p[0]} << 16) | (rest == 2 ? uint32_t{p[1]} << 8 : 0);
  destination += kAlphabet[v >> 18];
  destination += kAlphabet[(v >> 12) & 63];
  if (rest == 2) destination += kAlphabet[(v >> 6) & 63];
  if ((flags & kBase64NoPadding) == 0) destination.append(3 - rest, '=');
}

size_t Base64DecodeGetRequiredLength(size_t length) { return length * 3 / 4 + 3; }

int DecodeBase64Char(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

void Base64Decode(std::string_view source, std::string& destination) {
  destination.clear();
  destination.reserve(source.size() / 4 * 3 + 3);
  uint32_t bits = 0;
  int count = 0;  // alphabet characters in the current group
  for (char c : source) {
    const int d = DecodeBase64Char(c);
    if (d < 0) continue;
    bits = (bits << 6) | static_cast<uint32_t>(d);
    if (++count == 4) {
      destination += static_cast<char>(bits >> 16);
      destination += static_cast<char>(bits >> 8);
      destination += static_cast<char>(bits);
      bits = 0;
      count = 0;
    }
  }
  // Two characters hold 12 bits, so a shift by 4 leaves the one byte; three hold 18, so shifts by
  // 10 and 2 give the two bytes. The cast drops the higher bits.
  if (count >= 2) destination += static_cast<char>(bits >> (6 * count - 8));
  if (count == 3) destination += static_cast<char>(bits >> 2);
}
