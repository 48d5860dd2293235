// The numeric codes that database scripts pass (module "MeridDBC"): select
// modes, field conditions, request logic, aggregates, sort orders, technical
// date-time kinds and field type identifiers, and their translation into the
// data layer's enumerations.
#pragma once

#include <string_view>
#include <vector>

#include "dblayer/requests/req_api_build.h"
#include "descriptions/db_const.h"

typedef struct _object PyObject;

// One module constant: an integer, or the text when Text is set.
struct TScriptConstant {
  const char* Name;
  int Value;
  const char* Text = nullptr;
};
// The 78 constants in the order the module sets them.
const std::vector<TScriptConstant>& MeridDBCConstants();

// Sets every constant on a new "MeridDBC" module.
void BuildMeridDBC(PyObject* Module);

// The request type of a field condition code; a code that requests do not
// know raises EError "Недопустимый код условия запроса: %d.".
RequestType FieldConditionToRequestType(int Code);
// rq_And .. rq_NotOr; any other code raises EError
// "Недопустимый код логической операции запроса: %d.".
ReqLogicOp ConvertReqLogicOper(int Code);
