// Shared libraries loaded by name (dynlib.h).
#include "platform/os/dynlib.h"

#include <dlfcn.h>

namespace os {

void* LoadLibraryByName(const std::string& name, std::string* error) {
  // RTLD_NOLOAD yields a handle only for a library already in the process; the second call does
  // the real loading.
  void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle == nullptr) handle = dlopen(name.c_str(), RTLD_NOW);
  if (handle == nullptr && error != nullptr) {
    // dlerror describes the latest failure, here that of the second dlopen.
    const char* text = dlerror();
    *error = text != nullptr ? text : std::string();
  }
  return handle;
}

void* LibraryProcedure(void* library, const std::string& name) {
  return library == nullptr ? nullptr : dlsym(library, name.c_str());
}

uintptr_t ModuleBaseOf(const void* address) {
  Dl_info info{};
  // Unlike most calls here, dladdr returns 0 for failure.
  if (dladdr(address, &info) == 0) return 0;
  return reinterpret_cast<uintptr_t>(info.dli_fbase);
}

}  // namespace os
