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

typedef struct _object PyObject;

// A module that one function fills: made and published in sys.modules when
// the engine starts; `Forget` (may be nil) drops what the builder kept, and
// the module is taken out, when the engine stops.
class TSPyBuiltModule : public TSPyRegisteredModule {
  KALO_CLASS(TSPyBuiltModule, TSPyRegisteredModule)
 public:
  TSPyBuiltModule(const char* Name, void (*Build)(PyObject*), void (*Forget)() = nullptr)
      : name_(Name), build_(Build), forget_(Forget) {}
  void SetUpModule() override;
  void TearDownModule() override;

 private:
  const char* name_;
  void (*build_)(PyObject*);
  void (*forget_)();
};

// Adds the registration to the list (which owns it); when the engine runs
// already the module is built at once.
void AddRegisteredPyModule(TSPyRegisteredModule* module);
