// The stored form of user requests (dblayer/requests/user_req.h): one
// factory per kind copies its handler's settings into published properties
// and children, and on reading makes the user request, puts a new handler
// of the kind on it and writes the settings back. The handler's own set-up
// (run with the whole tree's) then mends what no longer fits its table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "uiframework/requests/recover_request.h"
#include "uiframework/requests/req_factories.h"

class TCustomConnection;
class TDopReqHandler;
class tUserReq;

extern const TTypeInfo kSelectTypeInfo;   // slNone .. slUserRequest
extern const TTypeInfo kLimitStyleInfo;   // lmValue .. lmGParam
extern const TTypeInfo kTypeClassInfo;    // tcNone .. tcRecordId
extern const TTypeInfo kIsfStoreSetInfo;  // tisfChange, tisfEntry, tisfSliv

// What the four user-request factories share.
class TUserReqFactory : public TRequestFactory {
  KALO_CLASS(TUserReqFactory, TRequestFactory)
 public:
  // A new empty user request of the factory's kind, flags 0 (the caller
  // owns it).
  virtual tUserReq* CreateRequest() = 0;
  // Puts a new handler of the kind on Node (made by CreateRequest, already
  // in its tree with its path and flags) and fills it from the factory.
  // Names the schema lacks go to Report; the request is still built.
  virtual void SetupRequest(TCustomConnection* Connection, tUserReq* Node,
                            const TReqReportProc& Report) = 0;

 protected:
  tUserReq* NewUserReq(const char* KindId);
};

// One bound of a day-of-week request.
class tDOWLimitInfo : public TReqOwnerComponent {
  KALO_CLASS(tDOWLimitInfo, TReqOwnerComponent)
 public:
  uint8_t Style() const { return style_; }
  void SetStyle(uint8_t v) { style_ = v; }
  uint8_t Value() const { return value_; }
  void SetValue(uint8_t v) { value_ = v; }
  const std::string& ParamName() const { return paramName_; }
  void SetParamName(const std::string& v) { paramName_ = v; }
  const std::string& ParamLongName() const { return paramLongName_; }
  void SetParamLongName(const std::string& v) { paramLongName_ = v; }

 private:
  uint8_t style_ = 0;
  uint8_t value_ = 0;
  std::string paramName_, paramLongName_;
};

// Days of the week: the comparison, the date field by name and the bounds
// present ("LowLimit", "HighLimit").
class tDOWReqFactory : public TUserReqFactory {
  KALO_CLASS(tDOWReqFactory, TUserReqFactory)
 public:
  uint8_t Oper() const { return oper_; }
  void SetOper(uint8_t v) { oper_ = v; }
  const std::string& FldName() const { return fldName_; }
  void SetFldName(const std::string& v) { fldName_ = v; }

  void SetNode(tRequest* Node) override;
  tUserReq* CreateRequest() override;
  // A stored parameter name keeps its first 10 characters and a caption
  // its first 255, as the handler's bound holds them.
  void SetupRequest(TCustomConnection* Connection, tUserReq* Node,
                    const TReqReportProc& Report) override;

 private:
  uint8_t oper_ = 0;
  std::string fldName_;
};

// A field name in a list of a group match.
class tStringItem : public TReqOwnerComponent {
  KALO_CLASS(tStringItem, TReqOwnerComponent)
 public:
  const std::string& Value() const { return value_; }
  void SetValue(const std::string& v) { value_ = v; }

 private:
  std::string value_;
};

// The additional request of a user request: its table, the handler's
// request index (the part of the request's text that edits it) and the
// factory tree of the request ("ReqFactory", absent without one).
class TDopReqFactory : public TReqOwnerComponent {
  KALO_CLASS(TDopReqFactory, TReqOwnerComponent)
 public:
  const std::string& Table() const { return table_; }
  void SetTable(const std::string& v) { table_ = v; }
  uint16_t ReqIndex() const { return reqIndex_; }
  void SetReqIndex(uint16_t v) { reqIndex_ = v; }

  // Fills the factory from a handler (which stays the caller's).
  void SetHandler(TDopReqHandler* Handler);
  // Writes the factory into Handler: the request index, the table (none
  // and a report when the schema lacks a named one) and, with
  // "ReqFactory", a new additional request built from it.
  void Apply(TCustomConnection* Connection, TDopReqHandler* Handler, const TReqReportProc& Report);

 private:
  std::string table_;
  uint16_t reqIndex_ = 0;
};

// A group match: both tables by name, the paired field names ("SrcList",
// "DstList", each absent when empty) and the additional constraints.
class TGrProjReqFactory : public TUserReqFactory {
  KALO_CLASS(TGrProjReqFactory, TUserReqFactory)
 public:
  const std::string& SrcName() const { return srcName_; }
  void SetSrcName(const std::string& v) { srcName_ = v; }
  const std::string& DstName() const { return dstName_; }
  void SetDstName(const std::string& v) { dstName_ = v; }

  void SetNode(tRequest* Node) override;
  tUserReq* CreateRequest() override;
  void SetupRequest(TCustomConnection* Connection, tUserReq* Node,
                    const TReqReportProc& Report) override;

 private:
  std::string srcName_, dstName_;
};

// The required difference of a field comparison; which values carry it
// depends on the compared class. Its `What` is written as tcNone and never
// read back.
class tDiffInfo : public TReqOwnerComponent {
  KALO_CLASS(tDiffInfo, TReqOwnerComponent)
 public:
  int32_t vInt() const { return int_; }
  void SetvInt(int32_t v) { int_ = v; }
  double vReal() const { return real_; }
  void SetvReal(double v) { real_ = v; }
  int32_t vYears() const { return years_; }
  void SetvYears(int32_t v) { years_ = v; }
  int32_t vMonths() const { return months_; }
  void SetvMonths(int32_t v) { months_ = v; }
  int32_t vDays() const { return days_; }
  void SetvDays(int32_t v) { days_ = v; }
  int32_t vTime() const { return time_; }
  void SetvTime(int32_t v) { time_ = v; }

 private:
  int32_t int_ = 0;
  double real_ = 0;
  int32_t years_ = 0, months_ = 0, days_ = 0, time_ = 0;
};

// One operand of a field comparison: its parameter and, in "Operand", its
// path from the request's table.
class tDiffParam : public TReqOwnerComponent {
  KALO_CLASS(tDiffParam, TReqOwnerComponent)
 public:
  const std::string& ParamName() const { return paramName_; }
  void SetParamName(const std::string& v) { paramName_ = v; }
  uint8_t ParamType() const { return paramType_; }
  void SetParamType(uint8_t v) { paramType_ = v; }

 private:
  std::string paramName_;
  uint8_t paramType_ = 0;
};

// A comparison of two fields: the operation, the compared class, the kind
// of difference, the difference ("Difference") and the four operands
// ("DiffParams", "Item1" .. "Item4").
class tCmpFieldsReqFactory : public TUserReqFactory {
  KALO_CLASS(tCmpFieldsReqFactory, TUserReqFactory)
 public:
  uint8_t Operation() const { return operation_; }
  void SetOperation(uint8_t v) { operation_ = v; }
  uint8_t CompareType() const { return compareType_; }
  void SetCompareType(uint8_t v) { compareType_ = v; }
  uint8_t DifferenceType() const { return differenceType_; }
  void SetDifferenceType(uint8_t v) { differenceType_ = v; }

  void SetNode(tRequest* Node) override;
  tUserReq* CreateRequest() override;
  // Fewer than four operands stored raise the stream's EReadError
  // (_SInvalidStreamFormat) before the node is touched.
  void SetupRequest(TCustomConnection* Connection, tUserReq* Node,
                    const TReqReportProc& Report) override;

 private:
  uint8_t operation_ = 0;
  uint8_t compareType_ = 0;
  uint8_t differenceType_ = 0;
};

// Technical information: the comparison, the tested moments and the four
// limits present ("LowDateLimit", "LowTimeLimit", "HighDateLimit",
// "HighTimeLimit").
class tTechInfoRequest : public TUserReqFactory {
  KALO_CLASS(tTechInfoRequest, TUserReqFactory)
 public:
  uint8_t Oper() const { return oper_; }
  void SetOper(uint8_t v) { oper_ = v; }
  uint8_t Fields() const { return fields_; }
  void SetFields(uint8_t v) { fields_ = v; }

  void SetNode(tRequest* Node) override;
  tUserReq* CreateRequest() override;
  void SetupRequest(TCustomConnection* Connection, tUserReq* Node,
                    const TReqReportProc& Report) override;

 private:
  uint8_t oper_ = 0;
  uint8_t fields_ = 0;
};

// The classes above, for streaming (req_factories.h registers them).
std::vector<TClass> UserReqFactoryClasses();
// The answer to the factory request for a user request that carries one
// of the four kinds: a new factory owned by Owner; nil otherwise.
TComponent* NewUserReqFactory(TObject* Obj, TComponent* Owner);
