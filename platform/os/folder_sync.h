// Durable moves between folders. A name created, renamed to or removed in a
// folder reaches the disk only with that folder's own sync, so a file moved
// into a folder is safe only once that folder is synced: only then may its
// source go or its arrival be recorded elsewhere.
#pragma once

#include <string>

namespace os {

// Syncs the folder that holds `path` (the current folder for a bare name):
// 0 or the errno.
int SyncFolderOf(const std::string& path);
// The same, raising the system's error (RaiseLastOSError) on failure.
void SyncFolderOfE(const std::string& path);

}  // namespace os
