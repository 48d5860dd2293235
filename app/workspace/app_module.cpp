#include "app/workspace/app_module.h"

#include "platform/os/dynlib.h"

namespace {
// Any object of this library tells its load address.
const char kMarker = 0;
}  // namespace

TModuleHandle KaloAppModule() { return os::ModuleBaseOf(&kMarker); }
