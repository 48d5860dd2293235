#include "guestdomain/forms/guestcore_forms_module.h"

#include "platform/os/dynlib.h"

namespace {
// Any object of this library tells its load address.
const char kMarker = 0;
}  // namespace

TModuleHandle GuestcoreFormsModule() { return os::ModuleBaseOf(&kMarker); }
