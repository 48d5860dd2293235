#include "uiframework/datasets/mdb_field_data.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/bus/sbase_class.h"
#include "descriptions/db_const.h"
#include "descriptions/schema/sub_schema.h"
#include "dblayer/requests/mdbapi.h"
#include "platform/rtl/bcd.h"
#include "platform/rtl/format.h"
#include "uiframework/datasets/mdb_values.h"
#include "uiframework/datasets/vcl_data.h"

namespace {

// The stored length of a data type spec: its size, texts one byte more for
// their closing zero.
int StoredLength(IDataTypeSpec* Spec) {
  DataType type = Spec->GetTypeId();
  return Spec->GetSize() + (type == indASCII || type == indMemo ? 1 : 0);
}

// The schema field behind a schema or sub-schema field; nil for anything
// else.
tpSchemaField* SchemaFieldOf(TObject* Obj) {
  if (auto* sub = As<tpSubSchemaField>(Obj)) return sub->get_SchemaField();
  return As<tpSchemaField>(Obj);
}

tpSchemaField* CheckedSchemaField(TObject* Obj) {
  tpSchemaField* field = SchemaFieldOf(Obj);
  if (field == nullptr) throw EInvalidOperand(Obj);
  return field;
}

// Objects of the DB layer are TSBaseClass; nil or any other raises.
void CheckBaseClass(TObject* Obj) {
  if (As<TSBaseClass>(Obj) == nullptr) throw EInvalidOperand(Obj);
}

bool Compatible(uint8_t Type, int Length, const TField* Field) {
  if (mdb_get_vcl_field_type(Type) != Field->DataType()) return false;
  int size = mdb_get_vcl_field_size(Type, Length);
  return size == 0 || size == Field->Size();
}

ComPtr<IFieldSpec> FieldSpecOrRaise(TField* Field) {
  ComPtr<IFieldSpec> spec;
  if (!TryExtractFieldSpec(Field, spec)) RaiseCantExtract(_SCantExtractIRField, Field);
  return spec;
}

}  // namespace

EInvalidOperand::EInvalidOperand(const TObject* Operand)
    : ESException(Operand != nullptr
                      ? Format(_SInvalidOperandClass, Operand->ClassName().c_str())
                      : std::string(_SOperandUndefined)) {}

int mdb_get_vcl_field_size(TObject* Obj, int FieldNo) {
  CheckBaseClass(Obj);
  return mdb_get_vcl_field_size(mdbapi::FieldType(Obj, FieldNo), mdbapi::FieldLength(Obj, FieldNo));
}

int mdb_get_vcl_field_size(TObject* SchemaField) {
  tpSchemaField* field = CheckedSchemaField(SchemaField);
  return mdb_get_vcl_field_size(field->GetFieldType(), field->GetFieldLength());
}

bool mdb_is_vcl_field_compatible(IDataTypeSpec* Spec, const TField* Field) {
  if (Spec == nullptr) throw EInvalidOperand(nullptr);
  return Compatible(Spec->GetTypeId(), StoredLength(Spec), Field);
}

bool mdb_is_vcl_field_compatible(TObject* Obj, int FieldNo, const TField* Field) {
  CheckBaseClass(Obj);
  return Compatible(mdbapi::FieldType(Obj, FieldNo), mdbapi::FieldLength(Obj, FieldNo), Field);
}

bool mdb_is_vcl_field_compatible(TObject* SchemaField, const TField* Field) {
  if (SchemaField == nullptr) return false;
  tpSchemaField* field = CheckedSchemaField(SchemaField);
  return Compatible(field->GetFieldType(), field->GetFieldLength(), Field);
}

void mdb_assign_vcl_field_data(TField* Field, void* Dest, int Size) {
  if (Size <= 0) return;
  std::memset(Dest, 0, static_cast<size_t>(Size));
  // The field's buffer with room for a conversion that reads Size bytes.
  std::vector<char> value(static_cast<size_t>(std::max(Field->DataSize(), Size)) + 1, '\0');
  if (!Field->GetData(value.data())) return;
  if (IsTextField(Field)) {
    std::string oem;
    TextBufferToOem(Field, value.data(), oem);
    std::memcpy(value.data(), oem.c_str(), oem.size() + 1);
  }
  // Converted apart and cut to Size: a record field or a type may be longer
  // than the caller's buffer.
  std::vector<char> stored;
  tIRField irField;
  if (TryGetIRFIeld(Field, irField)) {
    stored.resize(static_cast<size_t>(irField.Record->FieldLen(static_cast<int16_t>(irField.FieldNo))));
    mdb_convert_from_vcl_field(irField.Record, Field, value.data(), stored.data());
  } else {
    uint8_t type = FieldSpecOrRaise(Field)->GetDataTypeSpec()->GetTypeId();
    stored.assign(static_cast<size_t>(std::max(Size, kBcdSize)) + 1, '\0');
    VclDataToMdbData(type, mdb_get_vcl_field_size(type, Size), value.data(), stored.data());
  }
  std::memcpy(Dest, stored.data(), std::min(stored.size(), static_cast<size_t>(Size)));
}

std::string mdb_get_vcl_field_data(TField* Field) {
  tIRField irField;
  int size = TryGetIRFIeld(Field, irField)
                 ? irField.Record->FieldLen(static_cast<int16_t>(irField.FieldNo))
                 : StoredLength(FieldSpecOrRaise(Field)->GetDataTypeSpec().get());
  std::string buffer(static_cast<size_t>(size), '\0');
  mdb_assign_vcl_field_data(Field, buffer.data(), size);
  return buffer;
}

std::string mdb_variant_to_field_buffer(TField* Field, const Variant& Value) {
  tIRField irField = GetIRFIeld(Field);
  auto n = static_cast<int16_t>(irField.FieldNo);
  return mdb_variant_to_field_buffer(irField.Record->FieldType(n), irField.Record->FieldLen(n),
                                     Value);
}

std::string mdb_variant_to_field_buffer(IFieldSpec* Spec, const Variant& Value) {
  ComPtr<IDataTypeSpec> type = Spec->GetDataTypeSpec();
  return mdb_variant_to_field_buffer(type->GetTypeId(), StoredLength(type.get()), Value);
}

void GetCodeFieldValue(TField* Field, void* Dest) {
  auto size = static_cast<size_t>(Field->Size());
  std::memset(Dest, 0, size);
  Variant value = Field->Value();
  if (value.IsClear()) return;
  std::string bytes = value.ToBytes();
  std::memcpy(Dest, bytes.data(), std::min(bytes.size(), size));
}

void GetCodeValue(const Variant& Value, void* Dest, int Length) {
  if (Value.IsClear()) return;
  std::string bytes = Value.ToBytes();
  Contract(bytes.size() <= static_cast<size_t>(Length),
           Format("Значение кода длиной %d байт не помещается в %d байт",
                  static_cast<int>(bytes.size()), Length));
  std::memcpy(Dest, bytes.data(), bytes.size());
}

void GetCodeAsVariant(const void* Buffer, int Length, Variant& Value) {
  Value = Variant::FromBytes(
      std::string_view(static_cast<const char*>(Buffer), static_cast<size_t>(Length)));
}
