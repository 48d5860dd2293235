// The vocabulary that request trees, their condition nodes and their limit
// values share: the node and limit flags, the text markers and the phrases of
// the request texts, the field-information call through which a request asks
// the application for global parameters, the set-up record of limits, and the
// weight of a condition for the ordering of AND nodes.
#pragma once

#include <cstdint>
#include <string>

#include "descriptions/db_const.h"

class TObject;
class tIARecord;
class tRootReq;

// ---- Node flags (low byte of tRequest::Flags; the high byte is the access
// level byte of the request) ----
inline constexpr uint16_t rqfGroup = 0x01;
inline constexpr uint16_t rqfWithLink = 0x02;
inline constexpr uint16_t rqfWithSubName = 0x04;
inline constexpr uint16_t rqfInvalid = 0x08;
inline constexpr uint16_t rqfInstalled = 0x10;
inline constexpr uint16_t rqfUser = 0x20;
inline constexpr uint16_t rqfVer20 = 0x80;

// ---- Limit flags (tLimit::Flags) ----
inline constexpr uint16_t lfHigh = 0x10;
inline constexpr uint16_t lfError = 0x20;
inline constexpr uint16_t lfVirtual = 0x40;
inline constexpr uint16_t lfOnCall = 0x80;
inline constexpr uint16_t lfAbsent = 0x100;

enum LimitStyle : uint8_t { lmValue, lmRel, lmCalc, lmParam, lmLink, lmGParam };
enum tRelLimitBaseType : uint8_t { rlbtToday, rlbtValue, rlbtParam, rlbtGParam };
// Periods and offset units of relative dates.
enum tRelPeriod : uint16_t { rpYear, rpMonth, rpDay, rpQuarter, rpDecade, rpWeek };

// ---- Text markers of the request texts; the request editors read them ----
inline constexpr char kMark1 = '\x01';
inline constexpr char kMark2 = '\x02';
inline constexpr char kMark3 = '\x03';
// Ends a value text that was cut.
inline constexpr char kCutMark = '\x10';

// The display text of a node with its element string (one character per
// editable element of Text).
struct TRequestVisParams {
  std::string Text;
  std::string Attr;
};

// `text` must not be empty. A last #1 or #2 stays; a last #3 becomes #1
// unless c is #3; after any other character c is appended.
void AddMarker(std::string& text, char c);

// The phrases of the request texts by their fixed numbers: the logic
// phrases (1056 + 2 x negated for AND, 1057 + 2 x negated for OR), the word
// before a limit value (1136 + operation), the unit words of relative dates
// (1194 + unit), their period phrases (1216 + period, + 6 at the end) and
// the operation phrases (1536 + operation). An unknown number answers "".
const char* ReqString(int id);
// The phrase of an operation and the word before its limit value; "" for
// an operation outside slBetween .. slFullTextSearch.
const char* OpPhrase(RequestType op);
const char* OpValueWord(RequestType op);

// ---- The field-information call ----
// (data, kind, name, index). Kinds: 1 the count of the global parameters,
// 2 the number of the named one (<= 0: none), 3 and 4 the name and the
// title of the index-th (from 1; a new short string the caller frees), 5
// the address of its value (0: no value), 6 its DataType (0: a set), 7 its
// format or, for a set, its table object, 8 its flag bits, 9 an
// application of a tree begins. The answer is pointer-wide so
// that the kinds answering an address or an object can do so.
using TFieldInfoProc = intptr_t (*)(void* data, int16_t kind, const std::string& name,
                                    int32_t index);
inline constexpr int16_t kFiCount = 1;
inline constexpr int16_t kFiParamNumber = 2;
inline constexpr int16_t kFiName = 3;
inline constexpr int16_t kFiTitle = 4;
inline constexpr int16_t kFiValueAddr = 5;
inline constexpr int16_t kFiDataType = 6;
inline constexpr int16_t kFiSpec = 7;
inline constexpr int16_t kFiParamFlags = 8;
inline constexpr int16_t kFiApplyStart = 9;

// A field-information method: code and data.
struct tFieldInfoMethod {
  TFieldInfoProc Code = nullptr;
  void* Data = nullptr;
  explicit operator bool() const { return Code != nullptr; }
  // Code must be set.
  intptr_t operator()(int16_t kind, const std::string& name, int32_t index) const {
    return Code(Data, kind, name, index);
  }
};

// The application's field-information procedure, none until the framework
// sets it; every new root copies it. Main thread only.
extern TFieldInfoProc AppFieldInfoProc;
// A second procedure of the same shape for the application's own use; it
// starts as UserAFNone, which answers 0.
extern TFieldInfoProc UserAF;
intptr_t UserAFNone(void* data, int16_t kind, const std::string& name, int32_t index);

// What a limit is set up with: the request's root, its parameter record and
// its field-information method.
struct tSetUpRec {
  tRootReq* Root = nullptr;
  tIARecord* ParamRec = nullptr;
  tFieldInfoMethod FieldInfo;
};

// The type a limit of condition `op` on a field of `fieldType` must have
// (isLow: the low limit).
DataType LimitType(RequestType op, DataType fieldType, bool isLow);
// The format it must have (0: any).
uint32_t LimitSpec(RequestType op, DataType type, uint32_t spec);
// The bytes a limit value of that type and format takes: the length in the
// format's low word plus its NUL for texts, codes, binary data and record
// identifiers, else the type's own length.
uint32_t SizeOfLimitValue(DataType type, uint32_t spec);

// The estimated cost of a condition, for the ordering of AND children.
struct tWeightInfo {
  TObject* Table = nullptr;
  int32_t FieldNo = -1;
  int32_t FieldLength = 0;
  uint32_t FieldFlags = 0;
  TObject* RefTable = nullptr;
  bool Slow = false;
  bool NotKey = false;
  bool HasPath = false;
};

// Field flag bits the request layer reads.
inline constexpr uint32_t kFieldKeyFlag = 0x2000;
inline constexpr uint32_t kFieldUniqueFlag = 0x4000;
inline constexpr uint32_t kFieldMainOrUniqueFlags = 0xC000;
inline constexpr uint32_t kFieldParamAlwaysFlag = 0x200000;
