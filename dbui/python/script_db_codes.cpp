#include "dbui/python/script_db_codes.h"

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "core/exceptions/exceptions.h"
#include "descriptions/python/py_engine.h"
#include "platform/rtl/format.h"

const std::vector<TScriptConstant>& MeridDBCConstants() {
  static const std::vector<TScriptConstant> constants = {{"sm_And", 1},
                                                         {"sm_Or", 2},
                                                         {"sm_Xor", 3},
                                                         {"sm_Not", 5},
                                                         {"sm_New", 256},
                                                         {"fc_Parent", 128},
                                                         {"fc_Equal", 1},
                                                         {"fc_NotEqual", 2},
                                                         {"fc_Great", 3},
                                                         {"fc_GreatEqual", 4},
                                                         {"fc_Less", 5},
                                                         {"fc_LessEqual", 6},
                                                         {"fc_WildCard", 7},
                                                         {"fc_WildCase", 8},
                                                         {"fc_Between", 9},
                                                         {"fc_Outside", 10},
                                                         {"fc_Inside", 11},
                                                         {"fc_Outward", 12},
                                                         {"fc_AllChilds", 13},
                                                         {"fc_DirectChilds", 14},
                                                         {"fc_LeafChilds", 15},
                                                         {"fc_InRange", 11},
                                                         {"fc_NotInRange", 10},
                                                         {"fc_NotBetween", 12},
                                                         {"fc_CodeAll", 13},
                                                         {"fc_RootAll", 141},
                                                         {"fc_CodeLeaf", 15},
                                                         {"fc_RootLeaf", 143},
                                                         {"fc_CodeVassal", 14},
                                                         {"fc_RootVassal", 142},
                                                         {"fc_InList", 16},
                                                         {"fc_NotInList", 17},
                                                         {"fc_ExistProperty", 18},
                                                         {"fc_AbsentProperty", 19},
                                                         {"fc_EntryInList", 20},
                                                         {"fc_NotEntryInList", 21},
                                                         {"fc_UserRequest", 22},
                                                         {"fc_Sound", 23},
                                                         {"fc_Distinct", 24},
                                                         {"fc_OSK", 25},
                                                         {"fc_Min", 26},
                                                         {"fc_Max", 27},
                                                         {"rq_And", 0},
                                                         {"rq_Or", 1},
                                                         {"rq_NotAnd", 2},
                                                         {"rq_NotOr", 3},
                                                         {"func_Count", 1},
                                                         {"func_Sum", 2},
                                                         {"func_Avg", 3},
                                                         {"func_Max", 4},
                                                         {"func_Min", 5},
                                                         {"func_Distinct", 6},
                                                         {"func_First", 7},
                                                         {"sort_Ascend", 1},
                                                         {"sort_Descend", 2},
                                                         {"attr_PhNumber", 0, "PhNumber"},
                                                         {"tisfChange", 0},
                                                         {"tisfEntry", 1},
                                                         {"tisfSliv", 2},
                                                         {"tp_None", 0},
                                                         {"tp_Boolean", 1},
                                                         {"tp_Char", 2},
                                                         {"tp_Byte", 3},
                                                         {"tp_SmallInt", 4},
                                                         {"tp_Word", 5},
                                                         {"tp_LongInt", 6},
                                                         {"tp_LargeInt", 7},
                                                         {"tp_Single", 8},
                                                         {"tp_Real", 9},
                                                         {"tp_Double", 10},
                                                         {"tp_Extended", 11},
                                                         {"tp_Comp", 12},
                                                         {"tp_Ascii", 13},
                                                         {"tp_Binary", 14},
                                                         {"tp_Code", 15},
                                                         {"tp_Date", 16},
                                                         {"tp_Time", 17},
                                                         {"tp_ShortStr", 18}};
  return constants;
}

void BuildMeridDBC(PyObject* Module) {
  for (const TScriptConstant& c : MeridDBCConstants()) {
    const int failed = c.Text != nullptr ? PyModule_AddStringConstant(Module, c.Name, c.Text)
                                         : PyModule_AddIntConstant(Module, c.Name, c.Value);
    if (failed != 0) pyRaiseError();
  }
}

RequestType FieldConditionToRequestType(int Code) {
  static constexpr RequestType kByCode[] = {slNone,          slEqual,
                                            slNotEqual,      slGreat,
                                            slGreatEqual,    slLess,
                                            slLessEqual,     slWildCard,
                                            slWildCase,      slBetween,
                                            slNotInRange,    slInRange,
                                            slNotBetween,    slCodeAll,
                                            slCodeVassal,    slCodeLeaf,
                                            slInList,        slNotInList,
                                            slExistProperty, slAbsentProperty,
                                            slEntryInList,   slNotEntryInList,
                                            slUserRequest,   slSound,
                                            slDistinct,      slOSK,
                                            slMin,           slMax};
  if (Code >= 1 && Code < static_cast<int>(std::size(kByCode))) return kByCode[Code];
  if (Code == 141) return slRootAll;
  if (Code == 142) return slRootVassal;
  if (Code == 143) return slRootLeaf;
  throw EError(Format("Недопустимый код условия запроса: %d.", Code));
}

ReqLogicOp ConvertReqLogicOper(int Code) {
  if (Code < rqAnd || Code > rqNotOr) {
    throw EError(Format("Недопустимый код логической операции запроса: %d.", Code));
  }
  return static_cast<ReqLogicOp>(Code);
}
