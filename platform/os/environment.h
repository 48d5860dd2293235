// The process's environment and the account it runs under.
#pragma once

#include <string>

namespace os {

// The variable's value ("" when it is not set).
std::string EnvironmentVariable(const char* name);
// The login name of the account this process runs under ("" when unknown).
std::string UserName();

}  // namespace os
