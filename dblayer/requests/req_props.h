// The request API, properties: code outside the request classes reads a
// node or a limit into a flat record, changes the record and writes it
// back. Every node write sets the node up again, so its flags stay current.
// Also the small display helpers of the request editors.
#pragma once

#include <cstdint>
#include <string>

#include "dblayer/requests/req_api_build.h"
#include "dblayer/requests/req_const.h"

class tRSListBase;
class tUserReq;
class tLimitReq;

// A node's properties. Fields below LogicOp apply by kind of node.
struct tReqProperty {
  uint16_t Flags = 0;  // request flags, the access level (RPL) in the high byte
  bool IgnoreAccess = false;
  tRootReq* Root = nullptr;
  TObject* Parent = nullptr;  // the owner of a sub-request
  tRequest* Next = nullptr;
  tRequest* Prior = nullptr;
  tIARecord* ParamRec = nullptr;
  tFieldInfoMethod FieldInfo;
  TObject* Table = nullptr;
  PTransferInfo TransInfo = nullptr;
  ReqLogicOp LogicOp = rqAnd;
  // Logical nodes.
  tRSListBase* RSList = nullptr;
  tRequest* FirstChild = nullptr;
  // User nodes: the node itself.
  tUserReq* UserReq = nullptr;
  // Conditions; FieldNo is -1 when the record describes no node.
  int16_t FieldNo = 0;
  DataType FieldType = indNone;
  uint32_t FieldSpec = 0;
  PFieldList FieldList = nullptr;
  int16_t GroupField = 0;
  FunCalcType GroupFunc = fFunNone;
  RequestType LimitOp = slNone;
  tLimit* LoLimit = nullptr;
  tLimit* HiLimit = nullptr;
  tReqLimit* ReqLimit = nullptr;
};

// A limit's properties; Style 0xFF and Flags lfError describe no limit.
struct tLimProperty {
  uint8_t Style = 0;  // LimitStyle
  uint16_t Flags = 0;
  uint16_t Size = 0;
  void* Value = nullptr;
  std::string ParamName;  // of a parameter limit, or of a relative date's offset
  uint32_t Spec = 0;
  ::DataType DataType = indNone;
  tRelLimitBaseType BaseKind = rlbtToday;
  uint16_t BaseDate = 0;
  std::string BaseParamName;
  uint16_t Period = 0;
  bool FromStart = false;
  uint16_t OffsetUnit = 0;
  int16_t Offset = 0;  // signed amount; for a parameter offset only its sign
  LimitStyle OffsetKind = lmValue;
  // Read, never written back: a parameter limit's record, a global
  // parameter's field-information code.
  tIARecord* ParamRec = nullptr;
  TFieldInfoProc FieldInfoCode = nullptr;
};

// Reads a node (none: FieldNo -1 and nothing else).
void GetReqProperty(TObject* node, tReqProperty& prop);
tReqProperty GetReqProperty(TObject* node);
// Writes the record back and sets the node up; the RPL byte is the only
// part of Flags written, a condition's field never changes. A ParamRec
// handed to a node without root is freed and cleared. Nothing for none.
void SetReqProperty(TObject* node, tReqProperty& prop);
// Reads a limit. A relative date whose base is no value or parameter limit
// raises the logged EError "Относительная граница запроса: Неверный тип
// базовой границы" naming its class, the fields read so far filled.
void GetLimProperty(tLimit* limit, tLimProperty& prop);
tLimProperty GetLimProperty(tLimit* limit);
void SetLimProperty(tLimit* limit, const tLimProperty& prop);

// The high byte of the node's Flags.
void SetReqRPL(TObject* node, uint8_t level);
// The node's edit codes (cut to 255 characters) and its text without any
// "~" for the request editors.
void GetEditParam(TObject* node, bool flag, std::string& codes);
void DrawReq(TObject* node, bool flag, std::string& text);
// Numbers every descendant; a node that is not logical raises an EError
// naming its class.
void GetReadyForEdit(TObject* node);
// The short name of the node's table; empty for none.
void reqSubName(TObject* node, std::string& name);
