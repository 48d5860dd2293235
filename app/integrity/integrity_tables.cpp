/*
 * Gives the checks access to tables by way of the schema description. Names and references are
 * resolved from the description's fields, while selections, empty values and deletions work on the
 * engine table itself.
 */
#include "app/integrity/integrity_tables.h"

#include "dblayer/records/int_record.h"
#include "dblayer/tables/database_base.h"
#include "dblayer/tables/tab_select.h"
#include "descriptions/schema/schema_def.h"
#include "descriptions/schema/sub_schema.h"
#include "engine/ks.h"

std::string FieldNameOf(const tpSubSchemaField* Field) {
  std::string name = Field->GetAliasName();
  if (name.empty() && Field->get_SchemaField() != nullptr) {
    name = Field->get_SchemaField()->GetFieldName();
  }
  return name;
}

TSubSchema* ReferencedTableOf(const tpSubSchemaField* Field) {
  const tpSchemaField* domain = Field->get_SchemaField();
  TSchemaDef* schema = domain != nullptr ? domain->Schema() : nullptr;
  if (schema == nullptr) return nullptr;
  for (int i = 0; i < schema->get_SubSchemaCount(); ++i) {
    TSubSchema* table = schema->get_SubSchema(i);
    const tpSubSchemaField* key = table->MainKeyField();
    // Schema fields are compared by address, not by name, and the first table that matches wins.
    if (key != nullptr && key->get_SchemaField() == domain) return table;
  }
  return nullptr;
}

Owned<tTabSelect> OpenSelection(tASubd* Database, const std::string& Name) {
  Owned<tTable> table(Database->GetSubNotVirtTable(Name));
  // The type is tested before ownership is released, so a table of another kind is freed on
  // return.
  if (dynamic_cast<tTabSelect*>(table.get()) == nullptr) return nullptr;
  return Owned<tTabSelect>(static_cast<tTabSelect*>(table.release()));
}

std::string EmptyValueOf(tTabSelect* Table, const std::string& FieldName) {
  // The length is given explicitly, so a field of length 4 yields four zero bytes, not an empty
  // string.
  return std::string(Table->Record()->FieldLen(Table->GetExistFieldFN(FieldName)), '\0');
}

int32_t DeleteSelected(tTabSelect* Table) {
  const int32_t status = ksDeleteRecords(Table->GetPBCB());
  // Zero is a valid result and means that nothing was selected.
  if (status < 0) Table->RaiseAccError(status);
  Table->KeyRecovery();
  return status;
}
