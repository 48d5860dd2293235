#include "uiframework/forms/forms_module.h"

#include "platform/os/dynlib.h"

namespace {
// Any object of this library tells its load address.
const char kMarker = 0;
}  // namespace

TModuleHandle FormsModule() { return os::ModuleBaseOf(&kMarker); }

std::string FormsString(uint32_t Id) {
  std::string text;
  FindResourceString(FormsModule(), Id, &text);
  return text;
}
