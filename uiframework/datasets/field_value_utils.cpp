/*
 * Pairs a field's variant with the data type from its field spec, so that later conversions to
 * text can depend on the type. The getters fill the pair from the current or old value, the
 * accessors convert it, and storing it back uses the value alone.
 */
#include "uiframework/datasets/field_value_utils.h"

#include "core/dates/date_format.h"
#include "core/dates/sdate.h"
#include "core/variants/variant_compare.h"
#include "descriptions/schema/schema_intf.h"

std::string TFieldValue::AsString() const {
  // Tested first, so none of the conversions below meets a cleared value.
  if (Value.IsClear()) return std::string();
  if (DataType == indDate) return FullDate(DateTimeToSDate(Value.ToDateTime()));
  if (DataType == indCode) return AsCode().GetAsString();
  return VarToStr(Value);
}
// A cleared value and a stored zero both give 0 here and in the conversions below; DataExist tells
// a cleared value apart.
int32_t TFieldValue::AsInteger() const { return Value.IsClear() ? 0 : Value.ToInteger(); }
int64_t TFieldValue::AsInt64() const { return Value.IsClear() ? 0 : Value.ToInt64(); }
double TFieldValue::AsFloat() const { return Value.IsClear() ? 0 : Value.ToDouble(); }
bool TFieldValue::AsBoolean() const { return !Value.IsClear() && Value.ToBoolean(); }
TDateTime TFieldValue::AsDateTime() const { return Value.IsClear() ? 0 : Value.ToDateTime(); }
bool TFieldValue::DataExist() const {
  return !Value.IsClear() && !dbIsVariantsEqual(Value, Null());
}
bool TFieldValue::Equal(const Variant& V) const { return dbIsVariantsEqual(Value, V); }

namespace {
::DataType SpecType(TField* field) {
  ComPtr<IFieldSpec> spec;
  // Without a spec the type is indNone, and AsString then falls through to the plain variant text.
  if (!TryExtractFieldSpec(field, spec)) return indNone;
  return spec->GetDataTypeSpec()->GetTypeId();
}
}  // namespace

TFieldValue GetFieldValue(TField* Field) { return {Field->Value(), SpecType(Field)}; }
TFieldValue GetFieldValue(TDataSet* DataSet, const std::string& FieldName) {
  return GetFieldValue(DataSet->FieldByName(FieldName));
}
TFieldValue GetFieldOldValue(TField* Field) { return {Field->OldValue(), SpecType(Field)}; }
TFieldValue GetFieldOldValue(TDataSet* DataSet, const std::string& FieldName) {
  return GetFieldOldValue(DataSet->FieldByName(FieldName));
}
void SetFieldValue(TDataSet* DataSet, const std::string& FieldName, const TFieldValue& Value) {
  DataSet->FieldByName(FieldName)->SetValue(Value.Value);
}

TFieldValue EmptyFieldValue(TCustomConnection* Connection, const std::string& TableName,
                            const std::string& FieldName) {
  // The schema and field specs are temporaries that live to the end of their statement; the table
  // and type are held because later lines use them.
  ComPtr<ITableSpec> table = GetTableSpecByName(ExtractDBSchemaSpec(Connection).get(), TableName);
  ComPtr<IDataTypeSpec> type = GetFieldSpecByName(table.get(), FieldName)->GetDataTypeSpec();
  TFieldValue result;
  result.DataType = type->GetTypeId();
  // A code needs its size even when empty; other types keep the default Empty variant.
  if (result.DataType == indCode) result.Value = EmptyCodeValue(type->GetSize()).GetAsVariant();
  return result;
}
