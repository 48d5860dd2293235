// Database equality of Variants.
#include "core/variants/variant_compare.h"

#include <algorithm>

bool IsVarArrayOfZero(const Variant& v) {
  const std::string bytes = v.ToBytes();
  return std::all_of(bytes.begin(), bytes.end(), [](char c) { return c == 0; });
}

std::string GetVarArrayValue(const Variant& v) { return v.IsClear() ? std::string() : v.ToBytes(); }

bool dbIsVariantsEqual(const Variant& a, const Variant& b) {
  if (!a.IsArray() && !b.IsArray()) {
    if (a.IsClear() || b.IsClear()) return a.IsClear() && b.IsClear();
    return a == b;
  }
  if (a.IsArray() && b.IsArray()) return a.ToBytes() == b.ToBytes();
  const Variant& array = a.IsArray() ? a : b;
  const Variant& other = a.IsArray() ? b : a;
  if (other.IsClear()) return IsVarArrayOfZero(array);
  return false;
}
