// The key scrambler and its rotation table.
#include "descriptions/schema/key_scrambler.h"

#include <algorithm>

#include "core/exceptions/exceptions.h"

namespace {

tKeyRotations gRotations = kDefaultKeyRotations;

uint8_t RotateRight(uint8_t b, int n) {
  // The mask matters for n = 0, where it makes the second shift 0 rather than 8. RotateRight(0x01,
  // 3) gives 0x20.
  return static_cast<uint8_t>((b >> n) | (b << ((8 - n) & 7)));
}
uint8_t RotateLeft(uint8_t b, int n) {
  return static_cast<uint8_t>((b << n) | (b >> ((8 - n) & 7)));
}

template <uint8_t (*Rotate)(uint8_t, int)>
void Scramble(std::string& key) {
  size_t n = std::min<size_t>(key.size(), 8);
  for (size_t k = 1; k <= n; ++k) {
    auto& byte = reinterpret_cast<uint8_t&>(key[k - 1]);
    // With the default table a three-byte key uses amounts 1, 5 and 3, in that order.
    byte = Rotate(byte, gRotations.Amount[n - k]);
  }
}

}  // namespace

const tKeyRotations& KeyRotations() { return gRotations; }

void SetKeyRotations(const tKeyRotations& rotations) {
  for (uint8_t a : rotations.Amount) Contract(a < 8, "Величина поворота ключа больше 7");
  // Reached only after every amount has passed, so a refused table leaves the old one in force.
  gRotations = rotations;
}

void CodeKey(std::string& key) { Scramble<&RotateRight>(key); }
void DeCodeKey(std::string& key) { Scramble<&RotateLeft>(key); }
