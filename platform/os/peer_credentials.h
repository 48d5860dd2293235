// Who is at the other end of a local (Unix domain) socket: a program's
// local endpoints serve only processes of the user who runs the program.
#pragma once

namespace os {

// True when the peer of the connected local socket Fd runs as this
// process's user; false for another user or when the system does not tell.
bool IsPeerOfThisUser(int Fd);

}  // namespace os
