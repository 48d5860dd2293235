// The launcher entry that started this process, in place of the start-up
// information's shortcut name of other systems: a desktop launcher of the
// GIO family names its entry file in GIO_LAUNCHED_DESKTOP_FILE, with the
// started process's id in GIO_LAUNCHED_DESKTOP_FILE_PID. Children inherit
// both, so the id tells whether the entry started this very process.
#pragma once

#include <string>

namespace os {

// True and *entry (code page 1251) when a launcher entry started this
// process and its path is representable in 1251.
bool StartupShortcut(std::string* entry);

}  // namespace os
