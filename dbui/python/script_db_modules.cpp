#include "dbui/python/script_db_modules.h"

#include "dbui/python/script_db_codes.h"
#include "dbui/python/script_db_parts.h"
#include "descriptions/python/py_registry.h"
#include "uiframework/shell/script_modules.h"

void RegisterDbScriptModules() {
  static const bool registered = [] {
    // The binary data answers "MeridStream" objects.
    RegisterScriptModules();
    AddRegisteredPyModule(new TSPyBuiltModule("MeridDBC", &BuildMeridDBC));
    AddRegisteredPyModule(new TSPyBuiltModule("MeridDB", &BuildMeridDB, &ForgetMeridDBTypes));
    AddRegisteredPyModule(new TSPyBuiltModule("MeridReq", &BuildMeridReq, &ForgetMeridReqTypes));
    AddRegisteredPyModule(new TSPyBuiltModule("MeridBinData", &BuildMeridBinData));
    AddRegisteredPyModule(new TSPyBuiltModule("MeridCfg", &BuildMeridCfg));
    return true;
  }();
  (void)registered;
}

namespace {
// The modules are in the host's list as soon as the library is loaded, so
// every interpreter the program starts has them.
[[maybe_unused]] const bool kRegisteredAtLoad = (RegisterDbScriptModules(), true);
}  // namespace
