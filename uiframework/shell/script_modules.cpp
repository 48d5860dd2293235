#include "uiframework/shell/script_modules.h"

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "core/exceptions/exceptions.h"
#include "descriptions/python/py_engine.h"
#include "descriptions/python/py_object.h"
#include "descriptions/python/py_registry.h"
#include "platform/os/codepage.h"
#include "uiframework/shell/script_module_parts.h"

namespace {

// The interpreter's output goes to the program log a whole line at a time
// (print writes its text and its line end apart); flush hands on a started
// line.
constexpr char kRedirect[] =
    "import sys, MeridSys\n"
    "class tLogOutput:\n"
    "  def __init__(self):\n"
    "    self._line = ''\n"
    "  def write(self, message):\n"
    "    text = self._line + str(message)\n"
    "    lines = text.split('\\n')\n"
    "    self._line = lines.pop()\n"
    "    for line in lines:\n"
    "      MeridSys.LogPrint(line)\n"
    "    return len(message)\n"
    "  def flush(self):\n"
    "    if self._line:\n"
    "      line, self._line = self._line, ''\n"
    "      MeridSys.LogPrint(line)\n"
    "def LogOutput():\n"
    "  sys.stdout = _LogOutput\n"
    "  sys.stderr = _LogOutput\n"
    "_LogOutput = tLogOutput()\n"
    "LogOutput()\n";

}  // namespace

void RegisterScriptModules() {
  static const bool registered = [] {
    AddRegisteredPyModule(new TSPyBuiltModule("MeridSys", &BuildMeridSys));
    AddRegisteredPyModule(new TSPyBuiltModule("MeridApp", &BuildMeridApp, &ForgetMeridAppTypes));
    AddRegisteredPyModule(
        new TSPyBuiltModule("MeridStream", &BuildMeridStream, &ForgetMeridStreamTypes));
    return true;
  }();
  (void)registered;
}

void RedirectPythonOutput() {
  RegisterScriptModules();
  pyCreateEngine();
  // In the main module's own names, which live as long as the engine.
  TPEContext context;
  context.ExecString(kRedirect);
}

PyObject* RaiseModuleError(PyObject* Module, const char* ErrorName, const std::string& Text) {
  PyObject* error = PyObject_GetAttrString(Module, ErrorName);
  if (error == nullptr) return nullptr;
  PyErr_SetString(error, os::Cp1251ToUtf8(Text).c_str());
  Py_DECREF(error);
  return nullptr;
}

PyObject* RaisePrefixed(const std::string& Prefix, const Exception& Error) {
  pyRaiseException(Prefix, &Error);
  return nullptr;
}
