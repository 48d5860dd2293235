#include "engine/results/sort_keys.h"

#include <cstring>

#include "engine/base/field_keys.h"

namespace {
// Field types: text, bytes, then the integers up to unsigned 32-bit.
constexpr int16_t kText = 0;
constexpr int16_t kBytes = 1;
constexpr int16_t kLastInteger = 8;
bool Signed(int16_t type) { return type == 3 || type == 7; }
}  // namespace

bool HasKeyBytes(int16_t type, int32_t length, const tCmpMethod& compare) {
  if (type < kText || type > kLastInteger || length <= 0) return false;
  tCmpMethod own;
  amBuildKeyRank(type, static_cast<uint32_t>(length), own);
  return own == compare &&
         static_cast<int32_t>(FieldStoredLength(type, static_cast<uint32_t>(length))) == length;
}

void PutKeyBytes(int16_t type, const char* value, int32_t length, bool ascending, char* out) {
  const auto n = static_cast<size_t>(length);
  if (type == kText || type == kBytes) {
    std::memcpy(out, value, n);
  } else {
    // Little-endian integers become big-endian; a sign bit is flipped so
    // that negative values come first.
    for (size_t i = 0; i < n; ++i) out[i] = value[n - 1 - i];
    if (Signed(type)) out[0] = static_cast<char>(out[0] ^ 0x80);
  }
  if (!ascending) {
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<char>(~out[i]);
  }
}
