// The contract between the user-interface framework and the connection and
// dataset classes that an application plugs in: the data-access interfaces
// with their GUIDs, the types they pass, the events of the application-wide
// data services and the messages of the accessors (intf_accessors.h).
//
// Connections and datasets are components, which count no references: they
// answer AddRef/Release with -1, so a ComPtr to one of their interfaces never
// frees them and must not outlive them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/exceptions/exceptions.h"
#include "descriptions/qualified_name.h"
#include "platform/classes/custom_connection.h"
#include "platform/rtl/interface.h"
#include "platform/rtl/variant.h"

class IDBSchemaSpec;
class TSubSchema;
class TStringList;
class tRootReq;
class tSimTable;
// Owned by the shell's authorization layer; the connection only hands it on.
class TAuthorization;
// Join and sort descriptions of the requests model; a layout takes them
// over when they are set.
class TJoinInfo;
class TSortInfo;

enum TSDataSetLayoutState : uint8_t { dslsRequest, dslsSort, dslsJoin };
// A set of TSDataSetLayoutState: bit n stands for the state of ordinal n.
using TSDataSetLayoutStateSet = uint8_t;
constexpr TSDataSetLayoutStateSet LayoutStateBit(TSDataSetLayoutState s) {
  return static_cast<TSDataSetLayoutStateSet>(1u << s);
}

enum THintFirstRowsUseState : uint8_t { hfrus_Default, hfrus_DontUse, hfrus_Use };
enum TLimitRowNumberType : uint8_t { lrRownum, lrLimit, lrFirst };

// A grid footer's sum: the field and its text.
struct TFieldSum {
  TQualifiedName Field;
  std::string Sum;
};
using TFieldsSum = std::vector<TFieldSum>;

using TConnectionsOpenArray = std::vector<TCustomConnection*>;

class EInterfaceNotSupported : public ESException {
  KALO_EXCEPTION(EInterfaceNotSupported, ESException)
 public:
  using ESException::ESException;
};
class EFieldByQualifiedName : public ESException {
  KALO_EXCEPTION(EFieldByQualifiedName, ESException)
 public:
  using ESException::ESException;
};

inline constexpr char _SIntfFromNil[] = "Невозможно извлечь интерфейс %s из nil";
inline constexpr char _SConnectionNoIntf[] = "Соединение %s не поддерживает интерфейс %s";
inline constexpr char _SDataSetNoIntf[] = "Набор данных %s не поддерживает интерфейс %s";
inline constexpr char _SObjectNoIntf[] = "Обьект класса %s не поддерживает интерфейс %s";
inline constexpr char _SFieldByQualifiedName[] =
    "Не найдено поле в таблице \"%s\". Параметры поиска: алиас: \"%s\" имя: \"%s\".";

// Each interface names itself (Name) for the accessors' messages.

class IMeridConnection : public virtual IInterface {
 public:
  static constexpr TGUID IID = MakeGUID("{644BE624-76FD-472D-94CA-451482798DD1}");
  static constexpr std::string_view Name = "IMeridConnection";
  // A new, closed table dataset of this connection owned by Owner.
  virtual TDataSet* CreateDataSet(TComponent* Owner, bool FullAccessRights) = 0;
  // True when TableName holds a record whose KeyField equals the DB-layer
  // field buffer at Key; the record goes to Table and the caller frees it.
  // Unless SkipAccessCheck, a record the user's access category does not
  // admit is freed and gives false with Table nil.
  virtual bool FindRecByKey(const std::string& TableName, const std::string& KeyField,
                            const void* Key, const std::vector<std::string>& Fields,
                            tSimTable*& Table, bool SkipAccessCheck) = 0;
  virtual bool IsTBDSubSchema(TSubSchema* SubSchema) = 0;
  virtual std::string UserName() = 0;
  // Both raise while no database is open.
  virtual ComPtr<IDBSchemaSpec> GetDBSchemaSpec() = 0;
  virtual TAuthorization* GetAuthorization() = 0;
  virtual bool FieldIsNull(TField* Field) = 0;
  virtual TObject* GetDBSchemaSpecObject() = 0;
  virtual bool IsPerformingAsyncRequest() = 0;
  virtual std::string GetSchema() = 0;
  virtual void SetSchema(const std::string& Value) = 0;
  // False when the described table TableName has no data in the database
  // (its files were never made or are gone), so nothing can be read from
  // it; a connection that cannot tell answers true.
  virtual bool TableIsPresent(const std::string& /*TableName*/) { return true; }
};

class IDataSetWithConnection : public virtual IInterface {
 public:
  static constexpr TGUID IID = MakeGUID("{AE888DED-5735-4255-9AC4-CE2B01298DB5}");
  static constexpr std::string_view Name = "IDataSetWithConnection";
  virtual TCustomConnection* GetDBConnection() = 0;
  virtual std::string GetTableName() = 0;
  virtual void SetDBConnection(TCustomConnection* Value) = 0;
  virtual void SetTableName(const std::string& Value) = 0;
};

class IDataSetRecId : public virtual IDataSetWithConnection {
 public:
  static constexpr TGUID IID = MakeGUID("{0F1140C4-54C8-4CF5-972B-9FCEF3B0C15D}");
  static constexpr std::string_view Name = "IDataSetRecId";
  // A text that identifies the current record across requeries.
  virtual std::string GetRecId() = 0;
  // Makes the record part of the record set; its record number there.
  virtual int32_t AddRecByRecId(const std::string& RecId, bool MoveTo) = 0;
};

class IDataSetSafeRefresh : public virtual IDataSetRecId {
 public:
  static constexpr TGUID IID = MakeGUID("{6AE4E41B-8F75-44AB-8C81-2743909B5324}");
  static constexpr std::string_view Name = "IDataSetSafeRefresh";
  // Re-reads the records, staying on the current one.
  virtual void SafeRefresh() = 0;
};

// A dataset over a table that other stations write: its records are chosen
// once, and a refresh only re-reads those, so records another station adds
// come in only when the dataset is chosen again.
class IDataSetOthersCommits : public virtual IInterface {
 public:
  static constexpr TGUID IID = MakeGUID("{0C3F7E5A-2B61-4D8E-9A47-6E15C2B9D3F0}");
  static constexpr std::string_view Name = "IDataSetOthersCommits";
  // When the table changed since the records were chosen (the engine's
  // change count of the table moved on), chooses them again by the same
  // requests, staying on the current record, and answers true; false and
  // nothing done when it did not change, or the dataset is closed, not
  // browsing, was opened empty, or shows a selection handed to it.
  virtual bool TakeOthersCommits() = 0;
};

class IMeridDataSet : public virtual IDataSetSafeRefresh {
 public:
  static constexpr TGUID IID = MakeGUID("{1F5691C8-77DA-4F8B-AB38-BD70F873BFB3}");
  static constexpr std::string_view Name = "IMeridDataSet";
  virtual bool GetEmptyTable() = 0;
  virtual void OpenEmpty() = 0;
  virtual void PositionOnMainkeyvalue(const Variant& Value) = 0;
  virtual void Rebuild() = 0;
  virtual void Requery() = 0;
  virtual void ExcludeRow() = 0;
  virtual bool GetFullAccessRights() = 0;
  virtual void SetFullAccessRights(bool Value) = 0;
};

class IMeridRequests : public virtual IInterface {
 public:
  static constexpr TGUID IID = MakeGUID("{37849B14-83C7-42DC-A989-9E3717A18AA3}");
  static constexpr std::string_view Name = "IMeridRequests";
  // One new root joining copies of every request of the list by AND over
  // the dataset's table (data_utils.h CreateCompositeRequest); nil for an
  // empty list. The caller owns it.
  virtual tRootReq* CreateCompositeRequest() = 0;
  // The named request list: request objects under their names.
  virtual TStringList* GetRequests() = 0;
  virtual void ValidateRequests() = 0;
};

class ISDataSetLayout : public virtual IInterface {
 public:
  static constexpr TGUID IID = MakeGUID("{44C7797D-E46C-47DC-A812-AE30661FF219}");
  static constexpr std::string_view Name = "ISDataSetLayout";
  virtual TSDataSetLayoutStateSet GetState() = 0;
  virtual ComPtr<IMeridRequests> GetIMeridRequests() = 0;
  virtual TJoinInfo* GetJoinInfo() = 0;
  virtual TSortInfo* GetSortInfo() = 0;
  // The layout owns what it is given.
  virtual void SetJoinInfo(TJoinInfo* Value) = 0;
  virtual void SetSortInfo(TSortInfo* Value) = 0;
  virtual void ApplyNewInfo(TSDataSetLayoutState State) = 0;
};

class IScrollSynchronize : public virtual IInterface {
 public:
  static constexpr TGUID IID = MakeGUID("{338AD005-666D-40A3-A3CF-1F2C7B7A76F6}");
  static constexpr std::string_view Name = "IScrollSynchronize";
  virtual void SyncByRecID(const std::string& RecId) = 0;
  virtual void SyncByKeyValue(const std::string& KeyField, const Variant& Value) = 0;
};

class ISQLParameter : public virtual IInterface {
 public:
  static constexpr TGUID IID = MakeGUID("{8C9CDA9C-3CC0-49E8-929E-C42413F33CFD}");
  static constexpr std::string_view Name = "ISQLParameter";
  virtual void SetAsInteger(int32_t Value) = 0;
  virtual void SetAsBoolean(bool Value) = 0;
  virtual void SetAsSingle(float Value) = 0;
  virtual void SetAsFloat(double Value) = 0;
  virtual void SetAsExtended(long double Value) = 0;
  virtual void SetAsBCD(const Variant& Value) = 0;
  virtual void SetAsFMTBCD(const Variant& Value) = 0;
  virtual void SetAsCurrency(const Variant& Value) = 0;
  virtual void SetAsShortInt(int8_t Value) = 0;
  virtual void SetAsByte(uint8_t Value) = 0;
  virtual void SetAsSmallInt(int16_t Value) = 0;
  virtual void SetAsWord(uint16_t Value) = 0;
  virtual void SetAsLongWord(uint32_t Value) = 0;
  virtual void SetAsLargeInt(int64_t Value) = 0;
  virtual void SetAsString(const std::string& Value) = 0;
  virtual void SetAsFixedChar(const std::string& Value) = 0;
  virtual void SetAsWideString(const std::u16string& Value) = 0;
  virtual void SetAsAnsiString(const std::string& Value) = 0;
  virtual void SetAsByteStr(const std::string& Value) = 0;
  virtual void SetAsVarByteStr(const std::string& Value) = 0;
  virtual void SetAsBlob(const std::string& Value) = 0;
  virtual void SetAsMemo(const std::string& Value) = 0;
  virtual void SetAsWideMemo(const std::u16string& Value) = 0;
  virtual void SetAsXML(const std::string& Value) = 0;
  virtual void SetAsDate(double Value) = 0;
  virtual void SetAsDateTime(double Value) = 0;
  virtual void SetAsSQLTimeStamp(double Value) = 0;
  virtual void SetAsTime(double Value) = 0;
  virtual void SetAsGUID(const TGUID& Value) = 0;
  virtual void SetPosition(int32_t Value) = 0;
  virtual void SetName(const std::string& Value) = 0;
  virtual void SetDataType(TFieldType Value) = 0;
  virtual void SetPrecision(int32_t Value) = 0;
  virtual void SetNumericScale(int32_t Value) = 0;
  virtual void SetParamType(uint8_t Value) = 0;
  virtual void SetSize(int32_t Value) = 0;
  virtual void SetAsVariant(const Variant& Value) = 0;
  virtual int32_t GetAsInteger() = 0;
  virtual bool GetAsBoolean() = 0;
  virtual float GetAsSingle() = 0;
  virtual double GetAsFloat() = 0;
  virtual long double GetAsExtended() = 0;
  virtual Variant GetAsCurrency() = 0;
  virtual Variant GetAsBCD() = 0;
  virtual Variant GetAsFMTBCD() = 0;
  virtual uint32_t GetAsLongWord() = 0;
  virtual std::string GetAsString() = 0;
  virtual std::u16string GetAsWideString() = 0;
  virtual std::string GetAsAnsiString() = 0;
  virtual int64_t GetAsLargeInt() = 0;
  virtual std::string GetAsByteStr() = 0;
  virtual double GetAsDateTime() = 0;
  virtual double GetAsSQLTimeStamp() = 0;
  virtual TGUID GetAsGUID() = 0;
  virtual std::string GetSQLName() = 0;
  virtual bool GetIsNull() = 0;
  virtual int32_t GetPosition() = 0;
  virtual std::string GetName() = 0;
  virtual TFieldType GetDataType() = 0;
  virtual int32_t GetPrecision() = 0;
  virtual int32_t GetNumericScale() = 0;
  virtual uint8_t GetParamType() = 0;
  virtual int32_t GetSize() = 0;
  virtual Variant GetAsVariant() = 0;
};

class ISQLParameters : public virtual IInterface {
 public:
  static constexpr TGUID IID = MakeGUID("{BF332CC3-76E9-41FF-B68A-42A0CDB0D4D9}");
  static constexpr std::string_view Name = "ISQLParameters";
  virtual ComPtr<ISQLParameter> ParamByName(const std::string& Name) = 0;
  virtual int ParamCount() = 0;
  virtual ComPtr<ISQLParameter> GetItem(int Index) = 0;
};

class IMeridSQLDataSet : public virtual IInterface {
 public:
  static constexpr TGUID IID = MakeGUID("{A8D5E58F-5ABE-4C63-819D-E731475D88AA}");
  static constexpr std::string_view Name = "IMeridSQLDataSet";
  virtual bool GetForceSQLText() = 0;
  virtual void SetForceSQLText(bool Value) = 0;
  virtual std::string GetSQLText() = 0;
  virtual void SetSQLText(const std::string& Value) = 0;
  virtual ComPtr<ISQLParameters> GetParametrs() = 0;
  virtual bool GetSelectAllData() = 0;
  virtual void SetSelectAllData(bool Value) = 0;
};

class IMeridSQLConnection : public virtual IInterface {
 public:
  static constexpr TGUID IID = MakeGUID("{B8917147-728F-4E3F-96D0-3CDCC31A575D}");
  static constexpr std::string_view Name = "IMeridSQLConnection";
};

class ISQLSupport : public virtual IInterface {
 public:
  static constexpr TGUID IID = MakeGUID("{D6B68CC1-198C-46DC-9E6B-C2F34615AF85}");
  static constexpr std::string_view Name = "ISQLSupport";
  virtual std::string GetSQLSchemaName() = 0;
  // `Name` (a table, alias, column or label) quoted as the server's SQL
  // wants it, so that no name can change what a statement does.
  virtual std::string QuoteName(const std::string& Name) = 0;
};

class ISQLCommand : public virtual IInterface {
 public:
  static constexpr TGUID IID = MakeGUID("{460D2A17-9C20-469E-9123-B8ACE4892683}");
  static constexpr std::string_view Name = "ISQLCommand";
};

class IMeridOracleDataSet : public virtual IInterface {
 public:
  static constexpr TGUID IID = MakeGUID("{EC6F200B-22C3-4F09-98B7-FEAD14AF03B7}");
  static constexpr std::string_view Name = "IMeridOracleDataSet";
  virtual THintFirstRowsUseState GetHintFirstRowsUseState() = 0;
  virtual void SetHintFirstRowsUseState(THintFirstRowsUseState Value) = 0;
};

class INeedCalcRecordCount : public virtual IInterface {
 public:
  static constexpr TGUID IID = MakeGUID("{FD8CBEEE-5B3C-4CD3-A228-D3E06CA579DB}");
  static constexpr std::string_view Name = "INeedCalcRecordCount";
  virtual void CalcTotalRecordCount() = 0;
  virtual int GetTotalRecordCount() = 0;
  virtual bool GetTotalRecordCountCalculated() = 0;
};

// Only asked for; the name is spelled as the protocol has it.
class IConnectionSupportReadOlnyTransaction : public virtual IInterface {
 public:
  static constexpr TGUID IID = MakeGUID("{4BF89EC6-E39E-4927-905A-5D6900D6EFF6}");
  static constexpr std::string_view Name = "IConnectionSupportReadOlnyTransaction";
};

// The base of components that answer interfaces without counting
// references: every interface the class lists is answered, AddRef and
// Release give -1. Use as the body of QueryInterface overrides:
//   return QueryInterfaceOf<IDataSetWithConnection>(this, iid, out);
class TUncountedInterface : public virtual IInterface {
 public:
  int32_t AddRef() override { return -1; }
  int32_t Release() override { return -1; }

 protected:
  ~TUncountedInterface() = default;
};
