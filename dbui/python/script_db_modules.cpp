#include "dbui/python/script_db_modules.h"

#include "dbui/python/script_db_codes.h"
#include "descriptions/python/py_registry.h"

void RegisterDbScriptModules() {
  static const bool registered = [] {
    AddRegisteredPyModule(new TSPyBuiltModule("MeridDBC", &BuildMeridDBC));
    return true;
  }();
  (void)registered;
}
