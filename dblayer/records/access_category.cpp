/*
 * Decides whether a table or record falls under access categories and whether the user's category
 * admits a record. CheckAccessCategory tests neither the exemptions nor the presence of the field;
 * NeedAccessCategoryRestrict answers those.
 */
#include "dblayer/records/access_category.h"

#include "dblayer/records/int_record.h"
#include "descriptions/schema/schema_intf.h"
#include "platform/rtl/text_compare.h"

namespace {

bool IsCatalogue(const std::string& tableName) { return AnsiSameText(tableName, "S_ACCESS"); }

}  // namespace

bool NeedAccessCategoryRestrict(ITableSpec* table) {
  if (UserAccessLevel == 0 || table == nullptr || IsCatalogue(table->GetName())) return false;
  ComPtr<IFieldSpec> field;
  return table->TryGetFieldSpecByName(kAccessCategoryField, field);
}

bool NeedAccessCategoryRestrict(const tIARecord* record) {
  if (UserAccessLevel == 0 || record == nullptr || IsCatalogue(record->DataFName())) return false;
  return record->FieldFromName(kAccessCategoryField) > 0;
}

// Equal categories pass: a user with 3 sees records up to 3, not 4.
bool CheckAccessCategory(const tIARecord* record) {
  return AccessCategory >= record->GetAsInteger(kAccessCategoryField);
}
