// The Python modules that packages offer: each package adds its registration
// at start-up; the engine sets every registration up after it starts and
// tears them down before it stops.
#pragma once

#include <vector>

#include "core/bus/sbase_class.h"

class TSPyRegisteredModule : public TSBaseClass {
  KALO_CLASS(TSPyRegisteredModule, TSBaseClass)
 public:
  // Builds the registration's module, types and exceptions on the engine.
  virtual void SetUpModule() = 0;
  virtual void TearDownModule() = 0;
};

class TSPyRegisteredModules : public TObject {
  KALO_CLASS(TSPyRegisteredModules, TObject)
 public:
  ~TSPyRegisteredModules() override;
  // The list owns the registration.
  void Add(TSPyRegisteredModule* module);
  void Initialize();
  void Finalize();
  int GetCount() const { return static_cast<int>(items_.size()); }
  TSPyRegisteredModule* GetItem(int index) const { return items_.at(index); }

 private:
  std::vector<TSPyRegisteredModule*> items_;
};

// The single list, made on first use.
TSPyRegisteredModules& RegisteredPyModules();
