// Request texts: the framework's textual form of a selection over one table,
// a fragment of serialized-object XML (object_xml.h) describing a tree of
// request factory components. The builders here make the pieces (limit
// texts, groups, transfer lists); callers concatenate and nest them.
//
// Every text is code page 1251, one element a line (CR LF), two blanks a
// nesting level; the high-bound block of a range is one line. Every value
// and every name (field, table) is written as the serialized-object writer
// writes an attribute: the program's entities first (EncodeXMLString), then
// XML's own escaping, so that any text but one holding NUL (refused), markup,
// quotes and control bytes included, reaches the request as it was given and
// a name can never add elements or attributes. Tail, Limits and Extra are
// request text fragments inserted as they are: they must be built by these
// builders only, never from outside text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "descriptions/db_const.h"
#include "descriptions/hier_codes.h"
#include "uiframework/datasets/field_value_utils.h"

class IFieldSpec;
class IDataTypeSpec;
class TField;
class TDataSet;

// Whether a limit's value is a request parameter (ValueIsParam).
enum TLimitKind : uint8_t { limValue, limParameter };

enum TListOperationOption : uint8_t { loUseUnion };
using TListOperationOptions = uint8_t;  // bit 0: loUseUnion
inline constexpr TListOperationOptions kUseUnion = 1u << loUseUnion;

inline constexpr char _SFieldTypeNotSupported[] =
    "GetSelectStr: Указанный тип поля данных не поддерживается";

// A name or value as it stands in a request text (request_value_refused.h).
std::string RequestTextValue(const std::string& Text);

// --- limits on one field ---
std::string GetSelectStr(const std::string& FieldName, RequestType Op, int32_t Value,
                         const std::string& Tail = "", TLimitKind Kind = limValue);
std::string GetSelectStr(const std::string& FieldName, RequestType Op, int32_t Lo, int32_t Hi,
                         const std::string& Tail = "", TLimitKind LoKind = limValue,
                         TLimitKind HiKind = limValue);
std::string GetSelectStrByLargeInt(const std::string& FieldName, RequestType Op, int64_t Value,
                                   const std::string& Tail = "", TLimitKind Kind = limValue);
// Fixed-point with 18 decimals.
std::string GetSelectStrByFloat(const std::string& FieldName, RequestType Op, long double Value,
                                const std::string& Tail = "", TLimitKind Kind = limValue);
std::string GetSelectStr(const std::string& FieldName, RequestType Op, bool Value,
                         const std::string& Tail = "", TLimitKind Kind = limValue);
std::string GetSelectStr(const std::string& FieldName, RequestType Op, const std::string& Value,
                         const std::string& Tail = "", TLimitKind Kind = limValue);
// Keeps a literal from becoming the Boolean form.
inline std::string GetSelectStr(const std::string& FieldName, RequestType Op, const char* Value,
                                const std::string& Tail = "", TLimitKind Kind = limValue) {
  return GetSelectStr(FieldName, Op, std::string(Value), Tail, Kind);
}
std::string GetSelectStrWithLowAndHigh(const std::string& FieldName, RequestType Op,
                                       const std::string& Lo, const std::string& Hi,
                                       const std::string& Tail = "", TLimitKind LoKind = limValue,
                                       TLimitKind HiKind = limValue);
// Dates as the engine's day numbers, or date-times converted to them.
std::string GetSelectStrByDate(const std::string& FieldName, RequestType Op, uint16_t Value,
                               const std::string& Tail = "", TLimitKind Kind = limValue);
std::string GetSelectStrByDate(const std::string& FieldName, RequestType Op, uint16_t Lo,
                               uint16_t Hi, const std::string& Tail = "",
                               TLimitKind LoKind = limValue, TLimitKind HiKind = limValue);
std::string GetSelectStrByDateTime(const std::string& FieldName, RequestType Op, double Value,
                                   const std::string& Tail = "", TLimitKind Kind = limValue);
std::string GetSelectStrByDateTime(const std::string& FieldName, RequestType Op, double Lo,
                                   double Hi, const std::string& Tail = "",
                                   TLimitKind LoKind = limValue, TLimitKind HiKind = limValue);
// Times as the engine's time values, or the time of day of date-times.
std::string GetSelectStrByTime(const std::string& FieldName, RequestType Op, int32_t Value,
                               const std::string& Tail = "", TLimitKind Kind = limValue);
std::string GetSelectStrByTime(const std::string& FieldName, RequestType Op, int32_t Lo, int32_t Hi,
                               const std::string& Tail = "", TLimitKind LoKind = limValue,
                               TLimitKind HiKind = limValue);
std::string GetSelectStrByTimeOfDay(const std::string& FieldName, RequestType Op, double Value,
                                    const std::string& Tail = "", TLimitKind Kind = limValue);
std::string GetSelectStrByTimeOfDay(const std::string& FieldName, RequestType Op, double Lo,
                                    double Hi, const std::string& Tail = "",
                                    TLimitKind LoKind = limValue, TLimitKind HiKind = limValue);
// A code value: its text, its size and positions per level in the field's description.
std::string GetSelectStr(const std::string& FieldName, RequestType Op, const tCodeValue& Value,
                         const std::string& Tail = "", TLimitKind Kind = limValue);
// A float compared with a field: the field's float type, its packed spec
// and as many decimals as the type's precision.
std::string GetSelectStr(const std::string& FieldName, RequestType Op, IFieldSpec* Spec,
                         double Value, const std::string& Tail = "", TLimitKind Kind = limValue);
// By the value's DataType: texts, Boolean, date (day number of the
// date-time), time (of day), integers, floats (GetSelectStrByFloat), code,
// large integer; another type raises ESException _SFieldTypeNotSupported.
std::string GetSelectStr(const std::string& FieldName, RequestType Op, const TFieldValue& Value,
                         const std::string& Tail = "", TLimitKind Kind = limValue);
std::string GetSelectStr(const std::string& FieldName, RequestType Op, DataType Type,
                         const Variant& Value, const std::string& Tail = "",
                         TLimitKind Kind = limValue);
std::string GetSelectStr(const std::string& FieldName, RequestType Op, IDataTypeSpec* Spec,
                         const Variant& Value, const std::string& Tail = "",
                         TLimitKind Kind = limValue);
// By the dataset field's type: texts, small integer, integer and word,
// Boolean, float (of the field's spec), date, time, byte arrays (code
// fields), large integer; another type raises Exception
// _SFieldTypeNotSupported.
std::string GetSelectStr(const std::string& FieldName, RequestType Op, TField* Field,
                         const std::string& Tail = "", TLimitKind Kind = limValue);
// The field SourceFieldName of DataSet (its field-not-found error when
// missing), as the previous form.
std::string GetSelectStr(const std::string& FieldName, RequestType Op, TDataSet* DataSet,
                         const std::string& SourceFieldName, const std::string& Tail = "",
                         TLimitKind Kind = limValue);

// A limit without a field and value.
std::string GetSelectStr(RequestType Op, const std::string& Tail = "");

// --- lists, groups, paths ---
std::string GetInListSelectStr(const std::string& FieldName, RequestType Op, int32_t Lo, int32_t Hi,
                               const std::string& Extra = "");
std::string GetInListSelectStr(const std::string& FieldName, RequestType Op,
                               const std::string& SubLimits, int32_t Lo, int32_t Hi,
                               const std::string& Extra = "");
std::string GetInListSelectStr(const std::vector<std::string>& FieldNames, RequestType Op,
                               int32_t Lo, int32_t Hi);
std::string GetInListSelectStr(const std::vector<std::string>& FieldNames, RequestType Op,
                               const std::string& SubLimits, int32_t Lo, int32_t Hi);
// Op must be slMin or slMax (contract).
std::string GetMinMaxInListSelectStr(const std::string& FieldName, RequestType Op,
                                     const std::string& SubLimits, const std::string& Extra = "");
std::string GetListSelects(lOperation Oper, bool Compl, const std::string& Limits,
                           const std::string& Tail = "", TListOperationOptions Options = 0);
// Path: first table, its outgoing field, then for each middle table its
// incoming field, the table and its outgoing field, then the last table's
// incoming field and the last table (4 + 3k names; contract).
std::string GetTransferInfo(const std::vector<std::string>& Path);

// The root text of a request over TableName holding Limits.
std::string RootRequestText(const std::string& TableName, const std::string& Limits);

class TCustomConnection;
class tRootReq;

// A new request (the caller's) over TableName of the connection's schema
// whose limits are Limits: the root text is parsed, converted with the
// request factory classes as the only allowed ones, loaded into factories
// and recovered strictly (uiframework/requests/recover_request.h). Raises
// EDOMParseError for text that is not XML, EObjectXML for another class,
// the loader's error for an unknown property, and the logged EError of the
// strict recovery (with its notices) for a table or field the schema lacks.
// Nothing built is left behind on failure.
tRootReq* CreateRequest(TCustomConnection* Connection, const std::string& TableName,
                        const std::string& Limits);

class TComponent;

// A request text parsed once and made again and again with another value:
// Limits holds kRequestPlaceholder inside some of its text values, and
// Make(Value) gives the request that CreateRequest would give for Limits
// with Value in each placeholder's place, without building and parsing the
// text again (a look-up field asks for one request per key typed). The
// factory tree is kept; each Make writes the values into it and recovers a
// new request from it.
inline constexpr char kRequestPlaceholder[] = "\x01\x7F\x01";

class TPreparedRequest {
 public:
  // Raises as CreateRequest does for Limits.
  TPreparedRequest(TCustomConnection* Connection, const std::string& TableName,
                   const std::string& Limits);
  ~TPreparedRequest();
  TPreparedRequest(const TPreparedRequest&) = delete;
  TPreparedRequest& operator=(const TPreparedRequest&) = delete;

  // False when some placeholder of the text did not come out as a whole
  // text value of a limit (Make must not be used then).
  bool Usable() const { return usable_; }
  // A new request (the caller's); refuses what CreateRequest refuses.
  tRootReq* Make(const std::string& Value);

 private:
  struct Slot;
  TCustomConnection* connection_;
  TComponent* factories_ = nullptr;  // owned
  std::vector<Slot> slots_;
  bool usable_ = false;
};

// When DataSet offers IDataSetWithConnection: the request of Limits on its
// connection and table, added to its request list under RequestName (a
// fresh name in the first form); the list owns it from then on. A dataset
// without that interface is left as it is, and nothing is reported.
void AddReqStr(TObject* DataSet, const std::string& Limits);
void AddReqStr(TObject* DataSet, const std::string& RequestName, const std::string& Limits);

// The request of the factory tree stored as the module resource
// ResourceName (the program's own layouts, loaded by the one component
// loader; Components are passed on to it), recovered strictly; the tree is
// freed in every case. A root that is no request factory raises
// EInvalidCast. With TableName the request is then checked and re-targeted
// by CheckLoadReq (its errors pass on). The caller owns the request.
tRootReq* LoadRequestFromRes(TCustomConnection* Connection, const std::string& ResourceName,
                             const std::vector<TComponent*>& Components = {});
tRootReq* LoadRequestFromRes(TCustomConnection* Connection, const std::string& TableName,
                             const std::string& ResourceName,
                             const std::vector<TComponent*>& Components = {});
