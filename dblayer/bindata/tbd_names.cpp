// Names, titles and memo checking of text tables (tbd_names.h).
#include "dblayer/bindata/tbd_names.h"

#include <algorithm>

#include "dblayer/bindata/bindata_def.h"
#include "dblayer/bindata/bindata_fields.h"
#include "descriptions/schema/schema_def.h"
#include "descriptions/schema/sub_schema.h"
#include "platform/rtl/text_compare.h"

namespace {

// Fields a user may leave empty without the record needing a memo check.
constexpr const char* kServiceFields[] = {"ВремяИзмен", "ДатаИзмен.", "Ответств."};

// Field numbers are 1-based here and the list is 0-based: of 5 fields, 5 reads index 4, while 0, 6
// or a null table gives nullptr.
const tpSubSchemaField* FieldAt(const TSubSchema* table, int n) {
  if (table == nullptr || n < 1 || n > table->get_SubSchemaFieldCount()) return nullptr;
  return table->get_SubSchemaField(n - 1);
}

// The field must not be null. Without an alias or a schema field the name is empty.
std::string ShownName(const tpSubSchemaField* field) {
  const std::string alias = field->GetAliasName();
  if (!alias.empty() || field->get_SchemaField() == nullptr) return alias;
  return field->get_SchemaField()->GetFieldName();
}

// Unlike ShownName this takes null, since FieldTitleEx passes on whatever FieldAt finds.
std::string Title(const tpSubSchemaField* field) {
  if (field == nullptr) return std::string();
  const std::string alias = field->GetAliasTitle();
  if (!alias.empty() || field->get_SchemaField() == nullptr) return alias;
  return field->get_SchemaField()->GetFieldTitle();
}

// Compares the schema name exactly, not the alias; a field with no schema field is no service
// field and so counts as the user's own.
bool IsServiceField(const tpSubSchemaField* field) {
  const tpSchemaField* sf = field->get_SchemaField();
  if (sf == nullptr) return false;
  return std::any_of(std::begin(kServiceFields), std::end(kServiceFields),
                     [&](const char* name) { return sf->GetFieldName() == name; });
}

// A key field into a table whose records go with their master.
bool IsCascadeReference(const TSubSchema* table, const tpSubSchemaField* field) {
  if ((field->GetFieldFlag() & kSfKey) == 0 || field->get_SchemaField() == nullptr ||
      table->Schema() == nullptr) {
    return false;
  }
  const TSubSchema* main = table->Schema()->GetFieldMain(field->get_SchemaField()->GetFieldName());
  return main != nullptr && (main->GetSubFlag() & kSubCascadeTarget) != 0;
}

}  // namespace

bool IsTBDTable(const TSubSchema* table) {
  if (table == nullptr) return false;
  // The alias is compared exactly, and a table without the start field fails here.
  const tpSubSchemaField* start = FieldAt(table, table->FindField(kBinDataStartField));
  return start != nullptr && ShownName(start) == kTextIdAlias;
}

bool IsTBDTableName(const std::string& name, const TSchemaDef* schema) {
  return schema != nullptr && IsTBDTable(schema->FindSubSchemaAddr(name));
}

// With 5 fields only 6 qualifies, a number that FieldAt rejects, so the functions by number below
// ask this first.
bool IsTBDField(const TSubSchema* table, int n) {
  return table != nullptr && n == table->get_SubSchemaFieldCount() + 1 && IsTBDTable(table);
}

std::string FieldNameEx(const TSubSchema* table, int n) {
  if (IsTBDField(table, n)) return kTextFieldName;
  const tpSubSchemaField* field = FieldAt(table, n);
  return field != nullptr ? ShownName(field) : std::string();
}

std::string FieldTitleEx(const TSubSchema* table, int n) {
  if (IsTBDField(table, n)) return kTextFieldName;
  return Title(FieldAt(table, n));
}

// The text name is tested before FindField, so on a text table it wins over a real field of that
// name.
std::string FieldTitleEx(const TSubSchema* table, const std::string& name) {
  if (AnsiCompareText(name, kTextFieldName) == 0 && IsTBDTable(table)) return kTextFieldName;
  return table != nullptr ? Title(FieldAt(table, table->FindField(name))) : std::string();
}

bool Exist_Memo(const TSubSchema* table) {
  if (table == nullptr) return false;
  const auto& fields = table->Fields();
  return std::any_of(fields.begin(), fields.end(), [](const tpSubSchemaField* f) {
    return f->get_SchemaField() != nullptr && f->get_SchemaField()->GetFieldType() == indMemo;
  });
}

// False for a null table or another kind. With memo fields present, one field that a user may fill
// and that is neither memo, service field nor cascade reference ends the check: a memo plus an
// editable "ДатаИзмен." gives true, one more editable ordinary field gives false.
bool NeedMemoChecking(TSubSchema* table) {
  if (table == nullptr) return false;
  const uint8_t kind = table->GetSubSchemaKind();
  if (kind != kSubKindEngine && kind != kSubKindCodifier) return false;
  // A text table that has memo fields as well is judged by its fields below.
  if (!Exist_Memo(table)) return IsTBDTable(table) && CannotHaveEmptyBinData(table);
  for (const tpSubSchemaField* field : table->Fields()) {
    const tpSchemaField* sf = field->get_SchemaField();
    const bool counts = (sf == nullptr || sf->GetFieldType() != indMemo) &&
                        (field->GetFieldFlag() & (kSfCanInput | kSfCanEdit)) != 0 &&
                        !IsCascadeReference(table, field);
    if (counts && !IsServiceField(field)) return false;
  }
  return true;
}
