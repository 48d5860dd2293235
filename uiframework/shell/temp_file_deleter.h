// Deferred deletion of temporary files that other parts hand over (a
// document opened in an outside viewer, a copy made for an archive): a file
// goes once its delay has passed and the user has paused for
// kDeleterInactivityMs, so deleting never competes with the user's work; a
// file that cannot be deleted yet (still open elsewhere) stays listed and is
// tried again. At the end of the program every listed file is deleted,
// whatever its delay.
//
// One deleter serves the process: made on first use, it ends with the
// application's event list. UI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline constexpr int32_t kDeleterInactivityMs = 20000;

// Queues FileName for deletion DelayMs after now.
void AddTempFileToDelete(const std::string& FileName, uint32_t DelayMs);
// Queues FileName for deletion at the end of the program only.
void AddTempFileToDeleteOnExit(const std::string& FileName);

// The files listed now, in the order they were queued (for checks).
std::vector<std::string> TempFilesToDelete();
// Deletes every listed file now and forgets the list, as the end of the
// program does (files that cannot be deleted are left behind).
void DeleteAllTempFiles();
