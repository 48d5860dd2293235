// GUID text and bytes, TInterfacedObject's reference count and Supports.
#include "platform/rtl/interface.h"

#include <cstdio>

#include "platform/rtl/coding.h"
#include "platform/rtl/exception.h"

TGUID StringToGUID(std::string_view s) {
  auto g = TryStringToGUID(s);
  if (!g) throw EConvertError("Недопустимое значение GUID: \"" + std::string(s) + "\".");
  return *g;
}

// The braces, four hyphens and 32 digits make 38 characters; with the closing zero that is 39
// bytes of the 40.
std::string GUIDToString(const TGUID& g) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                static_cast<unsigned>(g.D1), static_cast<unsigned>(g.D2),
                static_cast<unsigned>(g.D3), g.D4[0], g.D4[1], g.D4[2], g.D4[3], g.D4[4], g.D4[5],
                g.D4[6], g.D4[7]);
  return buf;
}

void EncodeGUID(char* dst, const TGUID& g) {
  // For "{4CBB9423-...}" the first four bytes are 23 94 BB 4C, while D4 below keeps the order of
  // its text.
  EncodeFixed32(dst, g.D1);
  EncodeFixed16(dst + 4, g.D2);
  EncodeFixed16(dst + 6, g.D3);
  for (int i = 0; i < 8; ++i) dst[8 + i] = static_cast<char>(g.D4[i]);
}

TGUID DecodeGUID(const char* src) {
  TGUID g;
  g.D1 = DecodeFixed32(src);
  g.D2 = DecodeFixed16(src + 4);
  g.D3 = DecodeFixed16(src + 6);
  for (int i = 0; i < 8; ++i) g.D4[i] = static_cast<uint8_t>(src[8 + i]);
  return g;
}

int32_t TInterfacedObject::AddRef() { return refCount_.fetch_add(1) + 1; }

// fetch_sub answers the old count, so just one of several racing callers sees it drop from 1 to 0
// and frees the object. The result comes from the local copy because the object may be gone by
// then.
int32_t TInterfacedObject::Release() {
  int32_t count = refCount_.fetch_sub(1) - 1;
  if (count == 0) FreeObject(this);
  return count;
}

namespace rtl_detail {

bool SupportsInterface(IInterface* obj, const TGUID& iid, void** out) {
  *out = nullptr;
  return obj != nullptr && obj->QueryInterface(iid, out) == S_OK && *out != nullptr;
}

bool SupportsObject(TObject* obj, const TGUID& iid, void** out) {
  // TObject and IInterface are unrelated bases, so the cast needs the run-time type. It gives
  // nullptr for a null object or one without interfaces.
  return SupportsInterface(dynamic_cast<IInterface*>(obj), iid, out);
}

}  // namespace rtl_detail
