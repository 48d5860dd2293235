// The canonical form of an existing path: absolute, with every symbolic
// link, "." and ".." resolved (realpath). Paths on a mounted network share
// come back under their mount point.
#pragma once

#include <string>

namespace os {

// *out := the canonical form of `path` (1251 text both ways); 0 or an errno
// (ENOENT when a part does not exist).
int RealPath(const std::string& path, std::string* out);

}  // namespace os
