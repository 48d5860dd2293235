// Shared libraries loaded by name (dlopen/dlsym).
#pragma once

#include <string>

namespace os {

// The library `name`: the copy already loaded when there is one, else a new
// load. Null on failure, with the loader's text in `error`. Libraries stay
// loaded for the life of the process.
void* LoadLibraryByName(const std::string& name, std::string* error);
// The address of the procedure `name` of `library`; null when absent.
void* LibraryProcedure(void* library, const std::string& name);

}  // namespace os
