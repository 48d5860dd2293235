#include "dblayer/records/linked_tables.h"

#include "descriptions/schema/schema_def.h"
#include "descriptions/schema/sub_schema.h"

void GetLinkedSubSchemasList(TSubSchema* own, const std::string& fieldName, tLinkedSchemasList& out) {
  out.clear();
  TSchemaDef* schema = own != nullptr ? own->Schema() : nullptr;
  if (schema == nullptr) return;
  for (TFieldsF place : schema->GetAlFieldsWithFlag(fieldName.substr(0, 10), kSfKey, moPart)) {
    TSubSchema* table = schema->SubSchemaFromAliasData(place);
    tpSubSchemaField* field = schema->SubFieldFromAliasData(place);
    if (table == nullptr || field == nullptr) continue;
    if (table == own && (field->GetFieldFlag() & kSfMain) != 0) continue;
    const uint8_t kind = table->GetSubSchemaKind();
    if (kind != kSubKindEngine && kind != kSubKindCodifier) continue;
    std::string name = field->GetAliasName();
    if (name.empty() && field->get_SchemaField() != nullptr) name = field->get_SchemaField()->GetFieldName();
    out.push_back({table, field, name.substr(0, 10)});
  }
}
