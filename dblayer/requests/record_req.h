// The user request kind "Сравнение полей" ("87B43NO6R"): keeps the records
// in which one field compares with another by an operation, optionally
// with a required difference (a number, a calendar shift in years, months
// and days, or seconds), given as constants or read from parameters. The
// fields lie in the request's table or are reached from it through links.
// `tRecordRequestHnd` carries the kind on one node and dies with it; its
// apply (the filtering) is in record_req_apply.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/bus/sbase_class.h"
#include "descriptions/db_const.h"

struct TComEvent;
class tUserReq;

inline constexpr const char* kRecordKindId = "87B43NO6R";
inline constexpr std::string_view kEvGetRecordHandler = "FYRVRK2SM";

enum TypeClass : uint8_t { tcNone, tcInteger, tcReal, tcDate, tcTime, tcText, tcCode, tcDateTime, tcRecordId };
// A set of TypeClass: bit n = member n.
using TypeClassMask = uint16_t;
inline constexpr TypeClassMask tcm(TypeClass c) { return static_cast<TypeClassMask>(1u << c); }

// The class of a type (its top bit ignored).
TypeClass GetTypeClass(uint8_t type);
// The first field of `descr` (from 1) whose class is in `mask`; -1 when
// none or without a descriptor.
int16_t GetAnyField(TObject* descr, TypeClassMask mask);
// A new one-step path to that field (the caller owns it); none when no
// field qualifies.
PTransferInfo GetAnyFieldTransInfo(TObject* descr, TypeClassMask mask);

class tRecordRequestHnd : public TSBaseClass {
  KALO_CLASS(tRecordRequestHnd, TSBaseClass)
 public:
  // Operations: operand 1 stands on the left.
  enum : uint8_t { opEq, opNe, opLt, opLe, opGt, opGe };
  // Difference types: none, equal to, at least, at most the given one.
  enum : uint8_t { dtNone, dtEqual, dtAtLeast, dtAtMost };
  // Where a difference slot's value comes from.
  enum : uint8_t { ptConst, ptParamRec, ptGlobal };

  // Binds to `req` and installs the answers on it.
  explicit tRecordRequestHnd(tUserReq* req);
  // Frees the operand paths.
  ~tRecordRequestHnd() override;

  // The type and length of an operand's final field; indNone and 0 for a
  // slot outside 1..4 or without operand.
  DataType OperandType(int slot) const;
  uint16_t OperandLen(int slot) const;
  // Takes `path` (owned; none allowed) as operand `slot` (1..4).
  void SetOperand(int slot, PTransferInfo path);
  const tTransferInfo* Operand(int slot) const { return operands_[slot - 1]; }

  // Recomputes CompareType from the operands' classes.
  void CheckCompareType();
  // Drops the parameter of a slot whose class is not in `mask`.
  void CheckParam(int slot, TypeClassMask mask);
  // The initial state: no difference, operands 1 and 2 on the first typed
  // field of the request's table, "равно".
  void Reset();
  // Whether the handler still fits its table; fixes what it can.
  bool Correct();
  // The mask of a difference slot's parameter for the current comparison.
  TypeClassMask SlotMask(int slot) const;
  // Whether a used difference slot takes a parameter.
  bool UsesParams() const;

  uint8_t Operation = opEq;
  uint8_t CompareType = 0;
  uint8_t DifferenceType = dtNone;
  // The difference constants: vYears is also the integer difference.
  int32_t vYears = 0;
  int32_t vMonths = 0;
  int32_t vDays = 0;
  int32_t vTime = 0;
  long double vReal = 0;
  int32_t& vInt() { return vYears; }
  std::string ParamName[4];
  uint8_t ParamType[4] = {};
  tUserReq* Req = nullptr;

 private:
  void hnd_Init(TComEvent& event);
  void hnd_Copy(TComEvent& event);
  void hnd_Apply(TComEvent& event);
  void hnd_Text(TComEvent& event);
  void hnd_ReCalc(TComEvent& event);
  void hnd_SetUp(TComEvent& event);
  void hnd_Get(TComEvent& event);
  void hnd_CanChange(TComEvent& event);

  std::string OperandText(int slot) const;
  std::string DifferenceText() const;

  PTransferInfo operands_[4] = {};  // owned
};

// The node's handler, none when it is not of this kind.
tRecordRequestHnd* GetRecRequest(tUserReq* req);
// "1 год 2 суток": the non-zero parts with the Russian count forms; the
// time text likewise from hours, minutes and seconds.
std::string DifferenceDateText(int32_t years, int32_t months, int32_t days);
std::string DifferenceTimeText(int32_t seconds);

// The filtering of the apply (record_req_apply.cpp): narrows or replaces
// the apply data's result; false on failure.
bool ApplyRecordRequest(tRecordRequestHnd& h, struct tUserReqApplyData& data);

void RegisterRecordKind();
void UnRegisterRecordKind();
