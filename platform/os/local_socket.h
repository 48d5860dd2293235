// Messages to another program of the user over a local (Unix domain) stream
// socket in the user's run-time folder, where only the user can reach it.
#pragma once

#include <string>

namespace os {

// The socket `name` of the run-time folder (runtime_folder.h); "" when
// that folder cannot be had. The name must be one path component of
// letters, digits, "-" and "_".
std::string LocalSocketPath(const std::string& name);

// Connects to the socket `path`, writes all of `bytes` and closes. 0 or an
// errno (ENAMETOOLONG for a path the socket address cannot hold).
int SendToLocalSocket(const std::string& path, const std::string& bytes);

}  // namespace os
