#include "platform/os/environment.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace os {

std::string EnvironmentVariable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

std::string UserName() {
  // The account, not $USER: a task registered by the account must name it.
  if (const passwd* entry = getpwuid(geteuid()); entry != nullptr) return entry->pw_name;
  return EnvironmentVariable("USER");
}

}  // namespace os
