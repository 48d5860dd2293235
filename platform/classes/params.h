// Parameters of queries and stored procedures: `TParam` (a named, typed
// value) and `TParams`, which also finds the ":name" parameters of an SQL
// text.
#pragma once

#include <string>
#include <vector>

#include "platform/classes/fields.h"

inline constexpr char _SParameterNotFound[] = "Параметр '%s' не найден";

enum TParamType : uint8_t { ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult };

class TParams;

class TParam : public TCollectionItem {
  KALO_CLASS(TParam, TCollectionItem)
 public:
  TParam() = default;

  const std::string& Name() const { return name_; }
  void SetName(const std::string& Value) { name_ = Value; }
  TFieldType DataType() const { return dataType_; }
  void SetDataType(TFieldType Value) { dataType_ = Value; }
  TParamType ParamType() const { return paramType_; }
  void SetParamType(TParamType Value) { paramType_ = Value; }
  int Size() const { return size_; }
  void SetSize(int Value) { size_ = Value; }
  int Precision() const { return precision_; }
  void SetPrecision(int Value) { precision_ = Value; }
  int NumericScale() const { return numericScale_; }
  void SetNumericScale(int Value) { numericScale_ = Value; }
  // Whether a value was given (also Null): bound parameters only are sent.
  bool Bound() const { return bound_; }
  void SetBound(bool Value) { bound_ = Value; }

  // Null or Empty is no value.
  bool IsNull() const { return value_.IsClear(); }
  void Clear();
  const Variant& Value() const { return value_; }
  // Without a data type yet, the Variant's kind gives one.
  void SetValue(const Variant& Value);

  // Each setter gives the parameter its data type. No value reads as "", 0,
  // false.
  std::string AsString() const { return VarToStr(value_); }
  void SetAsString(const std::string& Value) { Set(ftString, Variant(Value)); }
  int32_t AsInteger() const { return IsNull() ? 0 : value_.ToInteger(); }
  void SetAsInteger(int32_t Value) { Set(ftInteger, Variant(Value)); }
  void SetAsSmallInt(int16_t Value) { Set(ftSmallint, Variant(static_cast<short>(Value))); }
  void SetAsWord(uint16_t Value) { Set(ftWord, Variant(static_cast<unsigned short>(Value))); }
  int64_t AsLargeInt() const { return IsNull() ? 0 : value_.ToInt64(); }
  void SetAsLargeInt(int64_t Value) { Set(ftLargeint, Variant(static_cast<long long>(Value))); }
  double AsFloat() const { return IsNull() ? 0 : value_.ToDouble(); }
  void SetAsFloat(double Value) { Set(ftFloat, Variant(Value)); }
  // Scaled by 10000.
  int64_t AsCurrency() const { return IsNull() ? 0 : value_.ToCurrency(); }
  void SetAsCurrency(int64_t Value) { Set(ftCurrency, Variant::FromCurrency(Value)); }
  TBcd AsBCD() const { return CurrToBcd(AsCurrency()); }
  void SetAsBCD(const TBcd& Value) { Set(ftBCD, Variant::FromCurrency(BcdToCurr(Value))); }
  bool AsBoolean() const { return !IsNull() && value_.ToBoolean(); }
  void SetAsBoolean(bool Value) { Set(ftBoolean, Variant(Value)); }
  TDateTime AsDateTime() const { return IsNull() ? 0 : value_.ToDateTime(); }
  void SetAsDateTime(TDateTime Value) { Set(ftDateTime, Variant::FromDate(Value)); }
  void SetAsDate(TDateTime Value) { Set(ftDate, Variant::FromDate(Value)); }
  void SetAsTime(TDateTime Value) { Set(ftTime, Variant::FromDate(Value)); }
  void SetAsMemo(const std::string& Value) { Set(ftMemo, Variant(Value)); }
  // The bytes of a blob or byte array.
  std::string AsBlob() const { return IsNull() ? std::string() : value_.ToBytes(); }
  void SetAsBlob(const std::string& Value) { Set(ftBlob, Variant::FromBytes(Value)); }

  // The field's data type and value (Null when it has none).
  void AssignField(TField* Field);
  // The field's data type with another value.
  void AssignFieldValue(TField* Field, const Variant& Value);
  // Name, types, sizes and value of another parameter.
  void Assign(TPersistent* Source) override;
  std::string DisplayName() const override { return name_; }

 private:
  void Set(TFieldType Type, const Variant& Value);

  std::string name_;
  Variant value_;
  TFieldType dataType_ = ftUnknown;
  TParamType paramType_ = ptUnknown;
  int size_ = 0;
  int precision_ = 0;
  int numericScale_ = 0;
  bool bound_ = false;
};

class TParams : public TCollection {
  KALO_CLASS(TParams, TCollection)
 public:
  explicit TParams(TPersistent* Owner = nullptr);

  TParam* Items(int Index) const { return static_cast<TParam*>(TCollection::Items(Index)); }
  TParam* CreateParam(TFieldType DataType, const std::string& Name, TParamType ParamType);
  // By name, any case; nullptr when missing.
  TParam* FindParam(const std::string& Name) const;
  // Raises EDatabaseError "Параметр '<name>' не найден".
  TParam* ParamByName(const std::string& Name) const;
  // The values of the parameters of the same names in Source.
  void AssignValues(const TParams* Source);

  // The SQL text with each ":name" (or ":"quoted name"") replaced by "?";
  // "::" stands for one ":", and nothing inside quotes or after "--" on a
  // line is a parameter. DoCreate adds a parameter for every name not there
  // yet; Order (when given) receives the names in the order of their "?".
  std::string ParseSQL(const std::string& SQL, bool DoCreate,
                       std::vector<std::string>* Order = nullptr);
};
