// What the three script modules share inside the library: each module's
// builder (run when the engine starts) and the error helpers.
#pragma once

#include <string>

typedef struct _object PyObject;
class Exception;

// Fill a new module with its functions, types, errors and variables.
void BuildMeridApp(PyObject* Module);
void BuildMeridSys(PyObject* Module);
void BuildMeridStream(PyObject* Module);
// Forget the types made by the builders (the engine is stopping).
void ForgetMeridAppTypes();
void ForgetMeridStreamTypes();

// Sets the module's error ErrorName with Text (1251); returns nil for the
// caller to hand back to the interpreter.
PyObject* RaiseModuleError(PyObject* Module, const char* ErrorName, const std::string& Text);
// Sets a RuntimeError "<Prefix> <message of Error>"; returns nil.
PyObject* RaisePrefixed(const std::string& Prefix, const Exception& Error);
