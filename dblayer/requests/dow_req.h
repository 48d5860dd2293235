// The user request kind "По дням недели" ("3DVMU5S1F"): keeps the records
// whose date field falls on chosen days of the week (1 Monday .. 7
// Sunday), by a condition on the day number with one or two bounds, each a
// constant day, a field of the root's parameter record or a global
// parameter. `tDOWRequestHnd` carries the kind on one node: it answers the
// node's events and dies with it.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

#include "core/bus/sbase_class.h"
#include "dblayer/requests/req_const.h"
#include "descriptions/db_const.h"

struct TComEvent;
class tUserReq;
namespace objlib {
class tStream;
}

inline constexpr const char* kDOWKindId = "3DVMU5S1F";
// The event by which a node answers its day-of-week handler.
inline constexpr std::string_view kEvGetDOWHandler = "DU2SE4AAU";

// One bound: a constant day (lmValue), a field of the parameter record
// (lmParam) or a global parameter (lmGParam, with its caption).
struct tDOWLimit {
  uint8_t Style = lmValue;
  uint8_t Value = 1;
  std::string ParamName;      // up to 10 characters
  std::string ParamLongName;  // up to 255
};

class tDOWRequestHnd : public TSBaseClass {
  KALO_CLASS(tDOWRequestHnd, TSBaseClass)
 public:
  // Binds to `req` and installs the answers on it.
  explicit tDOWRequestHnd(tUserReq* req);

  // The first field of `descr` (from 1) whose type is one of `types`; -1
  // when none or without a descriptor.
  static int16_t SampleField(TObject* descr, std::initializer_list<DataType> types);
  // The day number of a bound; false when it has none (a missing
  // parameter, or one holding 0 that is not flagged not-null).
  bool GetValue(const tDOWLimit* bound, int32_t& value);
  // The name of the date field in the request's table ("" without one).
  std::string OperandName();

  uint8_t Oper = slEqual;
  std::unique_ptr<tDOWLimit> LowLimit;
  std::unique_ptr<tDOWLimit> HighLimit;  // only for two-bound conditions
  int16_t DateField = -1;
  tUserReq* Req = nullptr;

 private:
  void hnd_Init(TComEvent& event);
  void hnd_Copy(TComEvent& event);
  void hnd_Apply(TComEvent& event);
  void hnd_ReCalc(TComEvent& event);
  void hnd_Text(TComEvent& event);
  void hnd_SetUp(TComEvent& event);
  void hnd_Get(TComEvent& event);
  void hnd_CanChange(TComEvent& event);

  // A bound that cannot be used any more becomes the constant Monday.
  bool BoundFits(const tDOWLimit& bound);
  std::string BoundText(const tDOWLimit& bound);
};

// The node's handler, none when it is not of this kind.
tDOWRequestHnd* GetDOWRequestHnd(tUserReq* req);
// The name of a day (1 "понедельник" .. 7 "воскресенье"); "" otherwise.
std::string DayName(int day);
// A stored bound: presence byte, style byte, then the day byte, the
// parameter's name, or the name and the caption. An empty name gives the
// constant Monday. Every length is checked against what the stream has
// left; a cut or damaged form raises the stream's read error.
std::unique_ptr<tDOWLimit> ReadDOWLimit(objlib::tStream& stream);

// The kind's prepare handler and its entry in the registry.
void RegisterDOWKind();
void UnRegisterDOWKind();
