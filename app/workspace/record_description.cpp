#include "app/workspace/record_description.h"

#include "descriptions/schema/schema_intf.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/object_descriptions.h"

std::string DescribeFieldValue(TCustomConnection* Connection, TField* Field) {
  if (Field->IsNull()) return "";
  const std::string text = Field->AsString();
  ComPtr<IFieldSpec> spec;
  if (!TryGetFieldDescription(Field, spec)) return text;
  ComPtr<ITableSpec> master = spec->GetMasterTableSpec();
  if (!master) return text;
  ComPtr<IFieldSpec> key = master->GetPrimaryKey();
  std::string description;
  if (!key || !TryGetObjectDescription(Connection, master->GetName(), key->GetFieldName(),
                                       description, Field->AsVariant())) {
    return text;
  }
  return text + ", " + description;
}

std::string DescribeRecordFields(TCustomConnection* Connection, TDataSet* DataSet) {
  std::string text;
  for (int i = 0; i < DataSet->FieldCount(); ++i) {
    TField* field = DataSet->Fields()->Fields(i);
    if (!text.empty()) text += "\r\n";
    text += field->FieldName() + ": " + DescribeFieldValue(Connection, field);
  }
  return text;
}
