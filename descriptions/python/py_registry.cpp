/*
 * Keeps the list of registered Python modules, builds them in order of addition and tears them
 * down in the same order. A module registered while the engine runs is built at once.
 */
#include "descriptions/python/py_registry.h"

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "descriptions/python/py_engine.h"
#include "descriptions/python/py_object.h"
#include "platform/rtl/logging.h"

TSPyRegisteredModules::~TSPyRegisteredModules() {
  // Teardown calls methods of the items, so it must come before they are freed.
  LogFailureOf("Модули Python не сняты", [this] { Finalize(); });
  for (TSPyRegisteredModule* item : items_) item->Free();
}

void TSPyRegisteredModules::Add(TSPyRegisteredModule* module) { items_.push_back(module); }

void TSPyRegisteredModules::Initialize() {
  for (TSPyRegisteredModule* item : items_) item->SetUpModule();
}

void TSPyRegisteredModules::Finalize() {
  for (TSPyRegisteredModule* item : items_) item->TearDownModule();
}

TSPyRegisteredModules& RegisteredPyModules() {
  static TSPyRegisteredModules* list = new TSPyRegisteredModules;
  return *list;
}

void TSPyBuiltModule::SetUpModule() {
  PyObject* module = pyCreateModule(name_);
  try {
    // Filling precedes publishing, so no import can see a half-built module. Afterwards
    // sys.modules holds its own reference.
    build_(module);
    pyPublishModule(module);
  } catch (...) {
    Py_DECREF(module);
    throw;
  }
  Py_DECREF(module);
}

void TSPyBuiltModule::TearDownModule() {
  if (forget_ != nullptr) forget_();
  pyUnpublishModule(name_);
}

void AddRegisteredPyModule(TSPyRegisteredModule* module) {
  RegisteredPyModules().Add(module);
  if (pyEngineExists()) {
    PyGILState_STATE gil = PyGILState_Ensure();
    module->SetUpModule();
    PyGILState_Release(gil);
  }
}
