#include "dbui/python/script_db_modules.h"

#include "dbui/python/script_db_codes.h"
#include "dbui/python/script_db_parts.h"
#include "descriptions/python/py_registry.h"

void RegisterDbScriptModules() {
  static const bool registered = [] {
    AddRegisteredPyModule(new TSPyBuiltModule("MeridDBC", &BuildMeridDBC));
    AddRegisteredPyModule(new TSPyBuiltModule("MeridDB", &BuildMeridDB, &ForgetMeridDBTypes));
    AddRegisteredPyModule(new TSPyBuiltModule("MeridReq", &BuildMeridReq, &ForgetMeridReqTypes));
    return true;
  }();
  (void)registered;
}
