// The framework's SQL interfaces over the SQLite query dataset:
// `TMeridSQLWrapper` answers IMeridSQLDataSet and ISQLParameters for a query,
// `TMeridParameterWrapper` answers ISQLParameter for one of its parameters.
// A parameter has at most one wrapper while both live: the wrapper answers
// kEvFindSQLParameter on its parameter and frees itself with it, so an
// ISQLParameter must not be used after the query's text has changed.
#pragma once

#include <string>
#include <string_view>

#include "core/bus/sbase_class.h"
#include "uiframework/datasets/merid_db_intf.h"
#include "uiframework/datasets/sqlite_query_dataset.h"

// Sent to a parameter; data: TMeridParameterWrapper** (answered by its
// wrapper, which sets Handled).
inline constexpr std::string_view kEvFindSQLParameter = "I5I5LPCE4";

class TMeridSQLWrapper : public TInterfacedSBaseClass,
                         public IMeridSQLDataSet,
                         public ISQLParameters {
  KALO_CLASS(TMeridSQLWrapper, TInterfacedSBaseClass)
 public:
  // The query is not owned and must outlive the wrapper.
  explicit TMeridSQLWrapper(TSQLiteQueryDataSet* Query) : FQuery(Query) {}
  HRESULT QueryInterface(const TGUID& iid, void** out) override {
    return QueryInterfaceOf<IMeridSQLDataSet, ISQLParameters>(this, iid, out);
  }

  bool GetForceSQLText() override { return FForceSQLText; }
  void SetForceSQLText(bool Value) override { FForceSQLText = Value; }
  std::string GetSQLText() override { return FQuery->SQL(); }
  // A non-empty text also sets the force flag; an empty one leaves it.
  void SetSQLText(const std::string& Value) override;
  // Unidirectional fetching; true also counts fetched records (cmFetched),
  // false visible ones (cmVisible).
  bool GetSelectAllData() override { return FQuery->FetchOptions().Unidirectional; }
  void SetSelectAllData(bool Value) override;
  ComPtr<ISQLParameters> GetParametrs() override { return ComPtr<ISQLParameters>(this); }

  // Raises EDatabaseError for a name the query has no parameter of.
  ComPtr<ISQLParameter> ParamByName(const std::string& Name) override;
  // The parameter at the position (from 1) in the text; EListError outside.
  ComPtr<ISQLParameter> ParamByPosition(int Position);
  ComPtr<ISQLParameter> GetItem(int Index) override;
  int ParamCount() override { return FQuery->Params()->Count(); }

 private:
  TSQLiteQueryDataSet* FQuery;
  bool FForceSQLText = false;
};

class TMeridParameterWrapper : public TInterfacedSBaseClass, public ISQLParameter {
  KALO_CLASS(TMeridParameterWrapper, TInterfacedSBaseClass)
 public:
  // Use GetParameter: it keeps one wrapper per parameter.
  explicit TMeridParameterWrapper(TParam* Param);
  ~TMeridParameterWrapper() override;
  HRESULT QueryInterface(const TGUID& iid, void** out) override {
    return QueryInterfaceOf<ISQLParameter>(this, iid, out);
  }

  // Every value goes to the parameter unchanged as the nearest kind it has:
  // the integer widths as integers, the floats as a float, wide texts as
  // code page 1251 texts (EConvertError for a character it cannot hold),
  // byte strings as blobs, a GUID as its text.
  void SetAsInteger(int32_t Value) override { FParam->SetAsInteger(Value); }
  void SetAsBoolean(bool Value) override { FParam->SetAsBoolean(Value); }
  void SetAsSingle(float Value) override { FParam->SetAsFloat(Value); }
  void SetAsFloat(double Value) override { FParam->SetAsFloat(Value); }
  void SetAsExtended(long double Value) override { FParam->SetAsFloat(static_cast<double>(Value)); }
  void SetAsBCD(const Variant& Value) override { FParam->SetAsCurrency(Value.ToCurrency()); }
  void SetAsFMTBCD(const Variant& Value) override { FParam->SetAsCurrency(Value.ToCurrency()); }
  void SetAsCurrency(const Variant& Value) override { FParam->SetAsCurrency(Value.ToCurrency()); }
  void SetAsShortInt(int8_t Value) override { FParam->SetAsSmallInt(Value); }
  void SetAsByte(uint8_t Value) override { FParam->SetAsWord(Value); }
  void SetAsSmallInt(int16_t Value) override { FParam->SetAsSmallInt(Value); }
  void SetAsWord(uint16_t Value) override { FParam->SetAsWord(Value); }
  void SetAsLongWord(uint32_t Value) override { FParam->SetAsLargeInt(Value); }
  void SetAsLargeInt(int64_t Value) override { FParam->SetAsLargeInt(Value); }
  void SetAsString(const std::string& Value) override { FParam->SetAsString(Value); }
  void SetAsFixedChar(const std::string& Value) override { FParam->SetAsString(Value); }
  void SetAsWideString(const std::u16string& Value) override;
  void SetAsAnsiString(const std::string& Value) override { FParam->SetAsString(Value); }
  void SetAsByteStr(const std::string& Value) override { FParam->SetAsBlob(Value); }
  void SetAsVarByteStr(const std::string& Value) override { FParam->SetAsBlob(Value); }
  void SetAsBlob(const std::string& Value) override { FParam->SetAsBlob(Value); }
  void SetAsMemo(const std::string& Value) override { FParam->SetAsMemo(Value); }
  void SetAsWideMemo(const std::u16string& Value) override;
  void SetAsXML(const std::string& Value) override { FParam->SetAsMemo(Value); }
  void SetAsDate(double Value) override { FParam->SetAsDate(Value); }
  void SetAsDateTime(double Value) override { FParam->SetAsDateTime(Value); }
  void SetAsSQLTimeStamp(double Value) override { FParam->SetAsDateTime(Value); }
  void SetAsTime(double Value) override { FParam->SetAsTime(Value); }
  void SetAsGUID(const TGUID& Value) override { FParam->SetAsString(GUIDToString(Value)); }
  // The parameters keep their order in the text: EDatabaseError.
  void SetPosition(int32_t Value) override;
  void SetName(const std::string& Value) override { FParam->SetName(Value); }
  void SetDataType(TFieldType Value) override { FParam->SetDataType(Value); }
  void SetPrecision(int32_t Value) override { FParam->SetPrecision(Value); }
  void SetNumericScale(int32_t Value) override { FParam->SetNumericScale(Value); }
  void SetParamType(uint8_t Value) override {
    FParam->SetParamType(static_cast<TParamType>(Value));
  }
  void SetSize(int32_t Value) override { FParam->SetSize(Value); }
  void SetAsVariant(const Variant& Value) override { FParam->SetValue(Value); }

  int32_t GetAsInteger() override { return FParam->AsInteger(); }
  bool GetAsBoolean() override { return FParam->AsBoolean(); }
  float GetAsSingle() override { return static_cast<float>(FParam->AsFloat()); }
  double GetAsFloat() override { return FParam->AsFloat(); }
  long double GetAsExtended() override { return FParam->AsFloat(); }
  Variant GetAsCurrency() override { return Variant::FromCurrency(FParam->AsCurrency()); }
  Variant GetAsBCD() override { return GetAsCurrency(); }
  Variant GetAsFMTBCD() override { return GetAsCurrency(); }
  uint32_t GetAsLongWord() override { return static_cast<uint32_t>(FParam->AsLargeInt()); }
  std::string GetAsString() override { return FParam->AsString(); }
  std::u16string GetAsWideString() override;
  std::string GetAsAnsiString() override { return FParam->AsString(); }
  int64_t GetAsLargeInt() override { return FParam->AsLargeInt(); }
  std::string GetAsByteStr() override { return FParam->AsBlob(); }
  double GetAsDateTime() override { return FParam->AsDateTime(); }
  double GetAsSQLTimeStamp() override { return FParam->AsDateTime(); }
  TGUID GetAsGUID() override { return StringToGUID(FParam->AsString()); }
  std::string GetSQLName() override { return FParam->Name(); }
  bool GetIsNull() override { return FParam->IsNull(); }
  // From 1, in the order of the text.
  int32_t GetPosition() override { return FParam->Index() + 1; }
  std::string GetName() override { return FParam->Name(); }
  TFieldType GetDataType() override { return FParam->DataType(); }
  int32_t GetPrecision() override { return FParam->Precision(); }
  int32_t GetNumericScale() override { return FParam->NumericScale(); }
  uint8_t GetParamType() override { return FParam->ParamType(); }
  int32_t GetSize() override { return FParam->Size(); }
  Variant GetAsVariant() override { return FParam->Value(); }

  TParam* Param() const { return FParam; }

 private:
  void hnd_Find(TComEvent& event);

  TParam* FParam;
};

// True and the wrapper that answered kEvFindSQLParameter on the parameter.
bool FindParameter(TParam* Param, TMeridParameterWrapper*& Wrapper);
// The parameter's wrapper, made when it has none.
ComPtr<ISQLParameter> GetParameter(TParam* Param);
