// Files whose names the disk holds in a form that no name of the system can
// reach: bytes that are not UTF-8, or characters that code page 1251 lacks.
// FileSystem::ListDir leaves them out; an incoming folder still has to see
// them, report them and move them aside.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace os {

// The regular files of `dir` (a name of the system) that ListDir leaves
// out, by their names as the disk holds them; 0 or the errno.
int ListForeignFiles(const std::string& dir, std::vector<std::string>* names);
// Moves the file `name` (as ListForeignFiles gives it) of `dir` to `to` (a
// name of the system), never over an existing file (EEXIST); a name with a
// folder part gives EINVAL. 0 or the errno.
int MoveForeignFile(const std::string& dir, const std::string& name, const std::string& to);
// A disk name in a form of the system's names: every UTF-8 character that
// 1251 holds stays, but '%'; every other byte becomes "%XX" (upper-case hex),
// so that different names stay different.
std::string SafeFileName(std::string_view diskName);

}  // namespace os
