// TFieldValue: a field's value carried together with the DB data type of the
// field it came from, and the routines that fill and store it.
#pragma once

#include <cstdint>
#include <string>

#include "descriptions/db_const.h"
#include "descriptions/hier_codes.h"
#include "platform/classes/custom_connection.h"
#include "platform/rtl/variant.h"

struct TFieldValue {
  Variant Value;
  // Of the field's spec; indNone when the field has none.
  ::DataType DataType = indNone;

  const Variant& AsVariant() const { return Value; }
  void SetAsVariant(const Variant& V) { Value = V; }
  // Empty for Empty and Null; a date (indDate) in the long form of the
  // system's dates ("05 января 2024 года"); a code in its text form;
  // otherwise the value's text.
  std::string AsString() const;
  // 0 (false) for Empty and Null, else the value converted.
  int32_t AsInteger() const;
  int64_t AsInt64() const;
  double AsFloat() const;
  bool AsBoolean() const;
  TDateTime AsDateTime() const;
  tCodeValue AsCode() const { return VariantToCode(Value); }
  void SetEmpty() { Value = Variant(); }
  void SetNull() { Value = Null(); }
  // False for Empty and Null and for what the DB comparison finds equal to
  // Null (an empty text, a code of zero bytes).
  bool DataExist() const;
  // DB comparison of the values (the types are not compared).
  bool Equal(const Variant& V) const;
  bool Equal(const TFieldValue& V) const { return Equal(V.Value); }
};

// The field's value (old value) and the type of its field spec.
TFieldValue GetFieldValue(TField* Field);
TFieldValue GetFieldValue(TDataSet* DataSet, const std::string& FieldName);
TFieldValue GetFieldOldValue(TField* Field);
TFieldValue GetFieldOldValue(TDataSet* DataSet, const std::string& FieldName);
void SetFieldValue(TDataSet* DataSet, const std::string& FieldName, const TFieldValue& Value);
// The type of the field in the connection's schema (raises when the table
// or the field is missing); for a code the empty code of the type's size,
// otherwise Empty.
TFieldValue EmptyFieldValue(TCustomConnection* Connection, const std::string& TableName,
                            const std::string& FieldName);
