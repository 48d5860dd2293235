#include "app/update/startup_info.h"

#include "core/sys/identity.h"
#include "core/sys/ini_sections.h"
#include "core/sys/paths.h"
#include "platform/os/errors.h"
#include "platform/os/startup_shortcut.h"
#include "platform/rtl/logging.h"

void ReadStartupInfo() {
  std::string entry;
  if (!os::StartupShortcut(&entry)) return;
  const std::string file = AddBackSlash(StartDirectory) + kStartupInfoFile;
  if (const int err =
          WriteIniSection(file, "PARAMETERS", {{"StartupLnkDir", ExtractFilePath(entry)}});
      err != 0)
    LogMessage(file + ": " + os::ErrorText(err));
}
