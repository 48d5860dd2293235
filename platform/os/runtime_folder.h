// The run-time folder that holds the lock files of named mutexes and the
// shared files of named events and mappings, and the rule that turns a
// system object's name into one file name inside it.
//
// The folder is $XDG_RUNTIME_DIR/kalo when that variable names a folder, else
// /tmp/kalo-<uid>. It is created with mode 0700 and refused unless it is a
// real folder (not a link) owned by the user with no access for others, so
// another user can neither read our objects nor plant files for us.
#pragma once

#include <string>

namespace os {

// Returns 0 and *folder (no trailing slash), or an errno (EPERM when the
// folder exists with the wrong owner, type or permissions).
int RuntimeFolder(std::string* folder);

// Makes `path` (its parent must exist) with mode 0700 when missing; 0 when it
// is then a real folder (not a link) owned by the user with no access for
// others, EPERM when not, or the errno of a failure.
int EnsurePrivateFolder(const std::string& path);

// One file name for an object name: letters, digits, '.', '_' and '-' stay,
// every other byte becomes %XX, so distinct names never meet and no name can
// leave the folder. Long names are cut and end in a hash of the whole name.
std::string RuntimeObjectFileName(const std::string& kind, const std::string& name);

}  // namespace os
