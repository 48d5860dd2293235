#include "platform/os/startup_shortcut.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/os/codepage.h"

namespace os {

bool StartupShortcut(std::string* entry) {
  const char* file = getenv("GIO_LAUNCHED_DESKTOP_FILE");
  const char* pid = getenv("GIO_LAUNCHED_DESKTOP_FILE_PID");
  if (file == nullptr || *file == '\0' || pid == nullptr) return false;
  if (std::to_string(getpid()) != pid) return false;
  return TryUtf8ToCp1251(file, entry);
}

}  // namespace os
