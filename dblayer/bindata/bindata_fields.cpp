// The binary-data descriptor fields of a table (bindata_fields.h).
#include "dblayer/bindata/bindata_fields.h"

#include <initializer_list>
#include <optional>

#include "descriptions/schema/sub_schema.h"

namespace {

bool Is(std::optional<DataType> type, std::initializer_list<DataType> allowed) {
  if (!type) return false;
  for (DataType t : allowed) {
    if (*type == t) return true;
  }
  return false;
}

}  // namespace

std::optional<DataType> SubSchemaFieldType(const TSubSchema* table, const char* name) {
  const int i = table->FindField(name);
  if (i < 1) return std::nullopt;
  const tpSchemaField* field = table->GetSchFieldFN(i - 1);
  if (field == nullptr) return std::nullopt;
  return field->GetFieldType();
}

bool SubSchemaHasBinData(const TSubSchema* table) {
  if (table == nullptr) return false;
  const auto volume = SubSchemaFieldType(table, kBinDataVolumeField);
  const auto size = SubSchemaFieldType(table, kBinDataSizeField);
  return Is(SubSchemaFieldType(table, kBinDataStartField), {indLongInt}) &&
         (!volume || Is(volume, {indByte, indWord, indLongInt})) &&
         (!size || Is(size, {indLongInt})) &&
         Is(SubSchemaFieldType(table, kBinDataStoredSizeField), {indLongInt}) &&
         Is(SubSchemaFieldType(table, kBinDataCrcField), {indLongInt});
}

bool SubSchemaHasBinDataVolumes(const TSubSchema* table) {
  return table != nullptr && table->FindField(kBinDataVolumeField) >= 1;
}
