// The user's data root: the folder under which the program keeps what it
// writes for this user (its settings, the demo database, local folders),
// never inside the installed program's folder.
//
// It is $XDG_DATA_HOME/kalo when that variable holds an absolute path, else
// $HOME/.local/share/kalo (the XDG default), else the run-time folder's
// neighbour /tmp/kalo-data-<uid> for an account without a home, which is
// used only as a real folder of the user's with no access for others.
#pragma once

#include <string>

namespace os {

// Returns 0 and *folder (no trailing slash), created with its parents when
// missing (mode 0700 for what is made), or an errno (EPERM for a fallback
// folder of another owner, a link, or one open to others).
int UserDataFolder(std::string* folder);

}  // namespace os
