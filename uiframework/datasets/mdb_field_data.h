// A dataset field's value in the DB layer's stored form, wherever the field
// comes from: a field over a record field converts by that field's type and
// length, any other field by its field spec. Also the dataset field size
// and compatibility of DB fields named by an object and field number or by
// a schema field, Variants into the stored form of a field, and code values
// as byte arrays.
#pragma once

#include <cstdint>
#include <string>

#include "core/exceptions/exceptions.h"
#include "descriptions/schema/schema_intf.h"
#include "platform/classes/fields.h"
#include "platform/rtl/variant.h"

// A parameter of the wrong class or a missing one.
class EInvalidOperand : public ESException {
  KALO_EXCEPTION(EInvalidOperand, ESException)
 public:
  // "Недопустимый класс параметра "<class>"." for an object,
  // "Параметр неопределён." for nil.
  explicit EInvalidOperand(const TObject* Operand);
};

inline constexpr char _SInvalidOperandClass[] = "Недопустимый класс параметра \"%s\".";
inline constexpr char _SOperandUndefined[] = "Параметр неопределён.";

// The dataset field size of field FieldNo of Obj (a schema, table, record
// ...: mdbapi's FieldType and FieldLength); EInvalidOperand unless Obj is a
// TSBaseClass.
int mdb_get_vcl_field_size(TObject* Obj, int FieldNo);
// The dataset field size of a schema field (a sub-schema field stands for
// its schema field); EInvalidOperand for any other object or nil.
int mdb_get_vcl_field_size(TObject* SchemaField);

// Whether Field has the dataset field type of the DB type and, where the
// type has a size, that size. Nil Spec or Obj: EInvalidOperand; a nil or
// foreign SchemaField answers false.
bool mdb_is_vcl_field_compatible(IDataTypeSpec* Spec, const TField* Field);
bool mdb_is_vcl_field_compatible(TObject* Obj, int FieldNo, const TField* Field);
bool mdb_is_vcl_field_compatible(TObject* SchemaField, const TField* Field);

// Field's current value as Size bytes of stored form at Dest: zeros when it
// has no value; else converted by its record field (GetIRFIeld) or, without
// one, by its field spec's type. Never writes beyond Size bytes; a text
// keeps its last byte zero. ECantExtract when the field has neither.
void mdb_assign_vcl_field_data(TField* Field, void* Dest, int Size);
// Field's value in stored form, sized by its record field's length or its
// field spec's (texts one byte more); ECantExtract without either.
std::string mdb_get_vcl_field_data(TField* Field);

// Value in the stored form of Field's record field (ECantExtract without
// one).
std::string mdb_variant_to_field_buffer(TField* Field, const Variant& Value);
// Value in the stored form of Spec's data type (texts one byte more).
std::string mdb_variant_to_field_buffer(IFieldSpec* Spec, const Variant& Value);

// Field's value as bytes at Dest (Field->Size() bytes; zeros for null).
void GetCodeFieldValue(TField* Field, void* Dest);
// A non-null byte-array Value into Dest; the array must fit Length bytes
// (contract). A null Value writes nothing.
void GetCodeValue(const Variant& Value, void* Dest, int Length);
// Length bytes at Buffer as a byte-array Variant.
void GetCodeAsVariant(const void* Buffer, int Length, Variant& Value);
