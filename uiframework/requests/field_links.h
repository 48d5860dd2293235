// Links between the fields of a schema: which fields a field leads to when
// the user follows it in the schema tree, by key, by data type or by name.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "descriptions/schema/schema_intf.h"
#include "platform/rtl/typinfo.h"

// How links are found (the order is stored in forms).
enum tLinkMode : uint8_t { lm_KeyField, lm_DataType, lm_FieldName };
KALO_ENUM_TYPE(tLinkMode, "tLinkMode", {"lm_KeyField", "lm_DataType", "lm_FieldName"})

using TFieldSpecList = std::vector<ComPtr<IFieldSpec>>;

// The fields of the field's schema that it links to, table by table in
// schema order and field by field: lm_KeyField every primary-key or unique
// field of the same domain (the field itself among them), lm_DataType every
// field of the same data type, lm_FieldName every field of the same data
// type whose domain or field name equals the field's domain or field name.
// Empty for a memo or binary field. Another mode breaks a Contract.
TFieldSpecList GetRefSubParams(IFieldSpec* Field, tLinkMode Mode);

// Whether GetRefSubParams would find anything, answered from one walk of
// the schema: by type and by name a field of the schema finds at least
// itself; by key some field of its domain must be a primary key or unique.
class TLinkIndex {
 public:
  explicit TLinkIndex(IDBSchemaSpec* Schema);
  bool HasLinks(IFieldSpec* Field, tLinkMode Mode) const;

 private:
  std::unordered_set<std::string> keyDomains_;
};
