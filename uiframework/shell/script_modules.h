// The framework's modules for scripts of the embedded interpreter:
// "MeridApp" (message boxes, file choice and progress windows), "MeridSys"
// (dates, times, paths and the program log) and "MeridStream" (streams).
// Other libraries hand their progress objects and streams to scripts as
// "MeridApp.TProgress" and "MeridStream.TStream" objects.
//
// The modules are registered with the interpreter's host once per process
// (RegisterScriptModules) and built whenever the engine starts; scripts
// import them by name. Their errors are module classes: "ProgressInterrupt"
// (the user cancelled a progress), "PyProgressException", "UserInterrupt"
// and "PyStreamException" (a stream method failed, "<class>.<method>: <text>").
//
// Texts cross as Python str (code page 1251 on our side); stream bytes as
// Python bytes (a stream holds binary data as often as text).
#pragma once

#include <string>

typedef struct _object PyObject;
class tProgress;
class TStream;

inline constexpr char _SReadOnlyProperty[] =
    "Попытка установки свойства \"только для чтения\" (%s).";
inline constexpr char _SBadFormatCall[] = "Неверный формат вызова. Ожидалось (str, int) или (int).";

// Adds the three registrations to the host's list (once); when the engine
// runs already they are built at once.
void RegisterScriptModules();

// A new "MeridApp.TProgress" over Progress (a new reference; nil for a nil
// progress). With Owns the progress is freed with the script object.
PyObject* CreatePyProgress(tProgress* Progress, bool Owns);
// The progress behind a script object (nil: none, or not a TProgress).
tProgress* GetProgressInstance(PyObject* Object);
// A new "MeridStream.TStream" over Stream (a new reference).
PyObject* CreatePyStream(TStream* Stream, bool Owns);

// Sends everything the interpreter prints to standard output and standard
// error, error traces included, to the program log, line by line.
void RedirectPythonOutput();
