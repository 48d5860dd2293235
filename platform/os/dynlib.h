// Shared libraries loaded by name (dlopen/dlsym).
#pragma once

#include <cstdint>
#include <string>

namespace os {

// The library `name`: the copy already loaded when there is one, else a new
// load. Null on failure, with the loader's text in `error`. Libraries stay
// loaded for the life of the process.
void* LoadLibraryByName(const std::string& name, std::string* error);
// The address of the procedure `name` of `library`; null when absent.
void* LibraryProcedure(void* library, const std::string& name);
// The load address of the program or library that holds `address`: the
// handle by which a module's own resources are found. 0 when no loaded
// module holds it.
uintptr_t ModuleBaseOf(const void* address);

}  // namespace os
