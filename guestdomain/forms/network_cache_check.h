// The check at start that the database folder is not on a Windows-share
// mount with attribute caching (see guestdomain/common/network_cache.h).
#pragma once

#include <string>

#include "platform/os/mounts.h"

// True when DatabaseFolder's mount is fine. Otherwise shows the warning
// "Внимание!" that names the mount and the option to set ("actimeo=0"),
// with OK (go on at the user's risk: true) and Cancel (the caller ends the
// program: false). Changes nothing on the system.
bool CheckSMB2CacheParameters(const std::string& DatabaseFolder,
                              const std::string& MountTable = os::kProcessMountTable);
