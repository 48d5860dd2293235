#include "descriptions/python/py_registry.h"

#include "platform/rtl/logging.h"

TSPyRegisteredModules::~TSPyRegisteredModules() {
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
