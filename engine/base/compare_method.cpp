// The byte compare of text and byte keys, shared by the field compares and by
// the sorts that recognise it.
#include "engine/base/compare_method.h"

#include <cstring>

int CmpKeyBytes(void* data, const void* a, const void* b) {
  const int r = std::memcmp(a, b, CmpDataLength(data));
  return (r > 0) - (r < 0);
}

bool IsKeyBytesMethod(const tCmpMethod& method, uint32_t& length) {
  if (method.ToMethod().Code != reinterpret_cast<void*>(&CmpKeyBytes)) return false;
  length = CmpDataLength(method.Object());
  return true;
}
