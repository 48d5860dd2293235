// The names of the shared cache's objects, all derived from the cache folder
// F (upper-cased and expanded): the dictionary mutex is F with every path
// separator replaced by "_"; a pool's mutex is (F/pool) so replaced, then
// "_Mutex"; the dictionary file is F/DBCDict; a pool's areas are F/pool_A
// and F/pool_R.
//
// The names of mutexes and the folder key compare case-folded, as the engine
// names files; the files themselves are created and opened under the
// folder's spelling on disk (this file system tells case apart).
#pragma once

#include <string>

// F: the expanded folder, upper-cased in code page 1251, without a trailing
// separator.
std::string CacheFolderKey(const std::string& folder);
// The expanded folder as it is spelled on disk, without a trailing separator.
std::string CacheDiskFolder(const std::string& folder);
// `path` with every "/" and "\" replaced by "_".
std::string CacheMutexName(const std::string& path);

// Empties the mapped cache file `path` when no process maps it: content left
// there by a process that was killed before it could clean up. Call while
// holding the mutex that guards the file. Does nothing when the file is
// absent or cannot be checked.
void DiscardLeftoverCacheFile(const std::string& path);
