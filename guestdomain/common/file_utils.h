// The guest domain's file helpers: its folders under the exchange folder
// (shared by every station and the outside signer) and under the start
// directory (the station's own), careful copies and moves into folders that other programs
// watch, the export time stamp of file and folder names, and the test whether
// a file is free for writing.
//
// Programs that watch the export folders react to a new name at once, so a
// file never appears there half written: it is copied under a ".tmp" name
// first and renamed when whole. On Linux the rename replaces an existing
// target in one step, so the target is the old file or the new one at every
// moment.
#pragma once

#include <string>
#include <vector>

#include "platform/rtl/date_time.h"

// The folder that every station and the outside signer share: the import,
// mail, save, error and export folders, the exchange logs and the signer's
// files lie there. The main program sets it to the folder of the database it
// opens; empty (a program the signer starts in that folder) stands for the
// start directory. Temporary folders and the program log stay under the
// start directory, the station's own.
extern std::string ExchangeDirectory;

// AddBackSlash(ExchangeDirectory, or StartDirectory when it is empty).
std::string ExchangeRoot();

// AddBackSlash(ExchangeRoot() + Name), created with its parents (failure is
// a contract violation).
std::string InitializeExchangeSubDirectory(const std::string& Name);

// AddBackSlash(AddBackSlash(StartDirectory) + Name), created with its
// parents (failure is a contract violation).
std::string InitializeStartSubDirectory(const std::string& Name);

// True when the folder holds nothing; a folder that cannot be listed counts
// as not empty.
bool IsDirectoryEmpty(const std::string& Folder);

// Copies FileName into every folder of Folders under its name with the
// extension ".tmp", then, when every copy exists, renames each to the file's
// own name; then, when asked, deletes the source. On any failure every copy
// made so far (under whatever name it has then) is deleted and the failure
// goes on (the core's file errors). Every folder a copy went into is synced
// before the source goes, and before the call returns.
void CheckMoveFileTo(const std::string& FileName, const std::vector<std::string>& Folders,
                     bool DeleteSource);
// One folder: a move on the same file system renames the file into the
// folder (an existing file there makes it fail); otherwise the file is copied
// under the ".tmp" name, renamed over its own name there and, when moving,
// the source is deleted. The folder is synced before the source goes and
// before the call returns. On failure the ".tmp" copy is deleted.
void CheckMoveFileTo(const std::string& FileName, const std::string& Folder, bool Move);

// The name of FileName's copy in Folder while it is written.
std::string MoveTempFileName(const std::string& FileName, const std::string& Folder);

// Opens the file for reading and writing with nobody else allowed in, and
// closes it again. False for the answers that mean "in use or not ours":
// EACCES and EPERM, a share mode held by another open, another program that
// has the file open without any lock (seen by a write lease where the file
// system grants one), and EIO or ESTALE of a network mount. Any other
// failure, a missing file included, raises EOSError.
bool IsFileAccessibleForWrite(const std::string& FileName);

// "yyyymmddhhnnss".
std::string FormatExportDateTimeString(TDateTime Value);

// Appends the strings in order.
void AppendKeys(std::vector<std::string>& Keys, const std::vector<std::string>& Values);
