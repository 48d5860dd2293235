// Heap short strings.
#include "core/text/short_str.h"

#include <algorithm>
#include <cstring>

namespace {
uint8_t gEmptyShortStr[1] = {0};
}  // namespace

const PShortString NullShortStr = gEmptyShortStr;

PShortString NewShortStr(const std::string& s) {
  if (s.empty()) return NullShortStr;
  const size_t length = std::min<size_t>(s.size(), 255);
  PShortString p = new uint8_t[length + 1];
  p[0] = static_cast<uint8_t>(length);
  std::memcpy(p + 1, s.data(), length);
  return p;
}

void DisposeShortStr(PShortString& p) {
  if (p != nullptr && p != NullShortStr) delete[] p;
  p = NullShortStr;
}

std::string ShortStrToString(const uint8_t* p) {
  if (p == nullptr) return std::string();
  return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

void AppendShortStr(uint8_t* s, const std::string& t) {
  const size_t room = 255 - s[0];
  const size_t n = std::min(room, t.size());
  std::memcpy(s + 1 + s[0], t.data(), n);
  s[0] = static_cast<uint8_t>(s[0] + n);
}
