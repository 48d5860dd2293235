// Path shapes, folder trees, the program's local folders and temporary file
// names.
//
// Paths are native POSIX paths; the separator is "/". The routines keep the
// names that the whole system calls them by:
// - AddBackSlash / DeleteBackSlash add or drop the trailing separator "/";
//   the root "/" (the drive root of other systems) and "//" stay unchanged.
// - PathStyle: 0 an absolute path on a network file system (NFS, SMB/CIFS,
//   ... as os::FileSystem::IsOnNetwork finds), 1 an absolute local path,
//   3 a relative path. 2 (relative to the root of the current drive) has no
//   POSIX counterpart and is never returned.
// - PathWithDrive makes a path absolute (the current folder in front).
#pragma once

#include <string>
#include <vector>

// Data of the application event "CXX3ZFJKE" (GetLocalDirName).
struct TEvent_GetLocalDirName {
  std::string DirName;  // in
  std::string Result;   // out
};
inline constexpr const char* kEvGetLocalDirName = "CXX3ZFJKE";

std::string AddBackSlash(const std::string& s);
// The folder part of a file name with its trailing "/" ("" without one), and
// the name without its folder.
std::string ExtractFilePath(const std::string& name);
std::string ExtractFileName(const std::string& name);
std::string DeleteBackSlash(const std::string& s);
// The folder that holds `path` (a trailing "/" is ignored), without a
// trailing "/": "/" for an entry of the root, "." for a bare name.
std::string ParentOf(const std::string& path);
int PathStyle(const std::string& path);
// The absolute form of `path`: relative paths get the current folder in
// front; "." and ".." parts are resolved in the text (links are not followed).
std::string PathWithDrive(const std::string& path);
// `path` relative to the folder `base` when it lies below it, else `path`
// unchanged.
std::string RelativeDir(const std::string& path, const std::string& base);

// Creates the folder with all missing parents; true when it exists
// afterwards (also for an empty name).
bool SCreateDir(const std::string& dir);
// SCreateDir, raising the error of GetLocalDir when it fails.
void SCreateDirE(const std::string& dir);
// Deletes everything inside `dir` (files with DeleteFileE's second try,
// folders recursively); the folder itself stays. False when `dir` does not
// exist or something could not be deleted (the walk stops there). Symbolic
// links are deleted, never followed.
bool RemoveDirTree(const std::string& dir);
// Deletes the files inside `dir` that are not in use; subfolders and files
// that another process holds (a lock or share mode on them) are left. True
// when `dir` exists and every other file was deleted.
bool ClearPath(const std::string& dir);
// Deletes the files of the folder part of `mask` whose names match its file
// part ("*" and "?"); true when every match was deleted.
bool DeleteFiles(const std::string& mask);

// The program's local folder for `name`: the answer of an application handler
// of "CXX3ZFJKE", else AddBackSlash(StartDirectory) + name.
std::string GetLocalDirName(const std::string& name);
// GetLocalDirName, created when missing; raises EError (logged) "Не удалось
// создать каталог "%s". Ошибка: %s" when it cannot be created.
std::string GetLocalDir(const std::string& name);
// Creates a new empty file with a unique name (prefix + 6 random characters,
// mode 0600, created exclusively) in `dir`, or in GetLocalDir("TEMP") when
// `dir` is empty, and returns its name; "" when it cannot be created.
std::string GetTempFileName(const std::string& dir, const std::string& prefix);
// name := a file name that no entry has yet: `dir` (GetLocalDir("TEMP") when
// empty), 8 random hexadecimal digits, then `ext` (a "." is put in front of
// it when it lacks one). Nothing is created, so that the caller may create,
// copy or move a file there. Raises EOSError when the system's random
// generator fails.
void GetNewFileName(std::string& name, const std::string& dir, const std::string& ext);

// Does `name` match the wildcard mask ("*" any run, "?" one character)?
// Letters compare with their case, as the file system compares names.
bool MatchesFileMask(const std::string& name, const std::string& mask);
