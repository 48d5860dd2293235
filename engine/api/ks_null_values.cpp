// The canonical NULL value of a field and of a whole record, and the test
// for it.
#include <algorithm>

#include "engine/api/api_call.h"
#include "engine/base/field_keys.h"
#include "engine/tables/head_format.h"

namespace {

// The stored length of a field of `type` given as `length`.
uint32_t LengthOf(int16_t type, int32_t length) {
  return type > 1 ? _acFieldLength[type] : static_cast<uint32_t>(std::max(0, length));
}

bool KnownType(int16_t type) { return type >= 0 && type < kFieldTypeCount; }

}  // namespace

int16_t ksNullField(int16_t fieldType, int32_t flags, int32_t length, void* buffer) {
  if (!KnownType(fieldType)) return kKsBadFieldType;
  const uint32_t len = LengthOf(fieldType, length);
  const bool canHoldNull = (flags & kNullCapableFlag) != 0 && len <= kMaxKeyLength;
  amNullField(fieldType, canHoldNull ? 1 : 0, len, kTempNullChar, buffer);
  return kKsOk;
}

int16_t ksIsFieldNull(int16_t fieldType, int32_t length, const void* value) {
  if (fieldType >= kFieldTypeCount) return kKsBadFieldType;
  if (fieldType < 0) return 0;
  return amIsFieldNull(fieldType, LengthOf(fieldType, length), kTempNullChar, value);
}

int16_t ksNullRecord(tKsTable handle, void* buffer) {
  if (buffer == nullptr) return kKsBadOperand;
  return WithTable(handle, [&](tTab* t) {
    auto* out = static_cast<char*>(buffer);
    const std::vector<tHeadElement>& elements = t->Head().Elements;
    for (size_t i = 0; i < elements.size() && elements[i].Kind == kElemField; ++i) {
      const tHeadElement& e = elements[i];
      const bool canHoldNull = (e.Flags & kFieldFlagA) != 0 && e.Length <= kMaxKeyLength;
      amNullField(e.FieldType, canHoldNull ? 1 : 0, e.Length, t->NullChar(e.FieldType), out);
      out += e.Length;
    }
    return kKsOk;
  });
}
