/*
 * Finds the fields a given field leads to by comparing it with each field of its schema, and
 * offers a cheaper yes-or-no test for the same question. The full search walks all tables on every
 * call; the index walks them once and afterwards needs only a set look-up and the field's type.
 */
#include "uiframework/requests/field_links.h"

#include <string>

#include "core/exceptions/exceptions.h"

namespace {

DataType TypeOf(IFieldSpec* field) {
  ComPtr<IDataTypeSpec> type = field->GetDataTypeSpec();
  return type ? type->GetTypeId() : indNone;
}

}  // namespace

TFieldSpecList GetRefSubParams(IFieldSpec* Field, tLinkMode Mode) {
  Contract(Mode <= lm_FieldName, "GetRefSubParams: неизвестный вид связи");
  TFieldSpecList links;
  const DataType type = TypeOf(Field);
  if (type == indMemo || type == indBinary) return links;
  ComPtr<ITableSpec> own = Field->GetTableSpec();
  ComPtr<IDBSchemaSpec> schema = own ? own->GetDBSchemaSpec() : ComPtr<IDBSchemaSpec>();
  // A field without a table or schema has nothing to search and gives an empty list.
  if (!schema) return links;
  const std::string domain = Field->GetName(), name = Field->GetFieldName();
  const auto linked = [&](IFieldSpec* other) {
    switch (Mode) {
      case lm_KeyField:
        return other->GetName() == domain &&
               (other->GetIsPrimaryKey() || other->GetIndexType() == IndexType_Unique);
      case lm_DataType:
        return TypeOf(other) == type;
      case lm_FieldName: {
        if (TypeOf(other) != type) return false;
        const std::string otherDomain = other->GetName(), otherName = other->GetFieldName();
        // The names are compared crosswise too: a field CLIENT of domain ID matches a field REF of
        // domain CLIENT, as long as their data types agree.
        return otherDomain == domain || otherDomain == name || otherName == domain ||
               otherName == name;
      }
    }
    return false;
  };
  for (int t = 0; t < schema->GetTableSpecCount(); ++t) {
    ComPtr<ITableSpec> table = schema->GetTableSpec(t);
    for (int f = 0; f < table->GetFieldSpecCount(); ++f) {
      ComPtr<IFieldSpec> other = table->GetFieldSpec(f);
      if (other && linked(other.get())) links.push_back(other);
    }
  }
  return links;
}

// The set is a snapshot taken here and not updated later, so a changed schema needs a new index.
TLinkIndex::TLinkIndex(IDBSchemaSpec* Schema) {
  for (int t = 0; t < Schema->GetTableSpecCount(); ++t) {
    ComPtr<ITableSpec> table = Schema->GetTableSpec(t);
    for (int f = 0; f < table->GetFieldSpecCount(); ++f) {
      // A primary key is a unique field (IsPrimaryKeyField), so the unique
      // fields are all: asking each field whether it is its table's key
      // looked its table and key up again.
      ComPtr<IFieldSpec> field = table->GetFieldSpec(f);
      if (field->GetIndexType() == IndexType_Unique) keyDomains_.insert(field->GetName());
    }
  }
}

bool TLinkIndex::HasLinks(IFieldSpec* Field, tLinkMode Mode) const {
  Contract(Mode <= lm_FieldName, "TLinkIndex: неизвестный вид связи");
  // The domain first: it is a look-up, the data type a walk to the domain.
  if (Mode == lm_KeyField && keyDomains_.count(Field->GetName()) == 0) return false;
  // For links by type or name this is the whole test, which holds only for a field of the indexed
  // schema.
  const DataType type = TypeOf(Field);
  return type != indMemo && type != indBinary;
}
