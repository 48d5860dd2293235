// What the units of "MeridDB" share: the builders, the script types, text
// arguments and the error convention of the module's functions.
#pragma once

#include <string>

#include "descriptions/python/py_engine.h"
#include "platform/rtl/exception.h"

typedef struct _object PyObject;
typedef struct _typeobject PyTypeObject;

// The module and its parts: the field and record types, the table type.
void BuildMeridDB(PyObject* Module);
void ForgetMeridDBTypes();
void BuildMeridDBObjects(PyObject* Module);
void ForgetMeridDBObjects();
void BuildMeridDBTable(PyObject* Module);
void ForgetMeridDBTable();
void BuildMeridDBIncluder(PyObject* Module);
void ForgetMeridDBIncluder();
// The module "MeridReq".
void BuildMeridReq(PyObject* Module);
void ForgetMeridReqTypes();
// The modules "MeridBinData" and "MeridCfg".
void BuildMeridBinData(PyObject* Module);
void BuildMeridCfg(PyObject* Module);

// The module's types while the engine runs (nil otherwise).
PyTypeObject* MeridDBFieldType();
PyTypeObject* MeridDBRecordType();
PyTypeObject* MeridDBTableType();

// Adds the selection methods to the new type "tTable".
void AddSelectionMethods(PyTypeObject* Type);

// A script text (UTF-8) in code page 1251; text that 1251 cannot hold
// raises.
std::string ScriptText(const char* Utf8);

// Runs Work; a failure becomes a RuntimeError "<Prefix> <message>" unless
// an interpreter error is pending already (then that one stands).
template <class Work>
PyObject* Guarded(const char* Prefix, Work work) {
  try {
    return work();
  } catch (const Exception& e) {
    pyRaiseException(Prefix, &e);
    return nullptr;
  }
}
