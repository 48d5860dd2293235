// File utilities of the core: existence tests that tell a missing file from a
// failed test, opening and byte-range locking with a short retry on sharing
// and network errors, flushing, and deleting, copying and renaming with
// errors that name the files.
//
// Everything goes through the file layer of platform/os (file.h, handle.h,
// lock.h). Handles are os::FileHandle values (-1 invalid). Routines whose
// names end in E raise; their twins return False, -1 or an errno value.
//
// The busy retry: an operation that fails with a busy error (os::IsBusyError:
// a lock or share mode of another open, a passing network fault) is tried
// again after `FileRepeatDelay` ms while less than FileRepeatDelay x
// FileCountRepeat ms (250 ms) have passed since the first try; the first try
// is immediate and the last result is returned.
#pragma once

#include <cstdint>
#include <string>

#include "platform/os/handle.h"

extern int FileCountRepeat;  // 5 waits in a retry window
extern int FileRepeatDelay;  // 50 ms per wait

// Existence and attributes.

// False only when the test itself failed (errno kept as the last error).
// `exists` is true only for a file (not a folder) whose own name matches:
// a name with wildcards ("*", "?") that matches another name does not count.
bool SFileExists(const std::string& name, bool& exists);
// `exists` of SFileExists; a failed test raises EError (logged) "Ошибка при
// проверке существования файла %s. Ошибка: %s".
bool SFileExistsE(const std::string& name);
// Size of the first entry that matches `name` (the file part may hold "*" and
// "?"), low 32 bits; -1 when none.
int FileGetSize(const std::string& name);
// The folder exists; an empty name means the current folder.
bool PathExists(const std::string& dir);
// False when the name's folder part does not exist, or its file part holds
// one of " * / : < > ? \ | (then the last error is set to 0).
bool IsValidFileName(const std::string& name);
// Both names exist and are the same file (same device and inode).
bool SameFile(const std::string& a, const std::string& b);
// The open descriptor `fd` is the file that `name` names now: not one that
// was deleted or renamed away meanwhile, nor one put in its place.
bool OpenFileIsNamed(int fd, const std::string& name);
// Existence of a file, raising EError with "Файл "%s" не найден." when absent.
void CheckFileExists(const std::string& name);

// Opening, locking, flushing.

// Opens by the open-mode word (platform/os/handle.h) with the busy retry;
// -1 on failure (the error is the last error).
os::FileHandle wFileOpen(const std::string& name, uint32_t mode);
// Creates or empties the file, read and write, not shared; -1 on failure.
os::FileHandle SFileCreate(const std::string& name);
// Exclusive lock / unlock of a byte range: 0 or the errno. A conflicting
// lock of another open gives a busy error (EAGAIN) at once. A handle opened
// for reading only takes a shared lock, which conflicts with the locks of
// writers but not with those of other readers. The 32-bit
// forms take Offset and Count as unsigned 32-bit values; the 64-bit forms
// use the whole 64-bit values.
int FileLock(os::FileHandle handle, int32_t offset, int32_t count);
int FileLock(os::FileHandle handle, int64_t offset, int64_t count);
int FileUnLock(os::FileHandle handle, int32_t offset, int32_t count);
int FileUnLock(os::FileHandle handle, int64_t offset, int64_t count);
// FileLock with the busy retry: 0 or the last error.
int wFileLock(os::FileHandle handle, int32_t offset, int32_t count);
int wFileLock(os::FileHandle handle, int64_t offset, int64_t count);
// Makes the file's writes durable: 0 or the errno.
int FileFlush(os::FileHandle handle);

// Deleting, copying, renaming: the E-forms raise a plain Exception (not
// logged) that names the files.

// Deletes a file (not a folder: EISDIR); when that fails with another error
// than ENOENT, makes the file writable by its owner and tries once more.
// 0 or the errno.
int SDeleteFile(const std::string& name);
// Deletes a file; when that fails (other than for a missing file) and the
// name is not a folder, makes the file writable by its owner and tries once
// more. Failure: "Не удалось удалить файл %s." (also when it did not exist).
void DeleteFileE(const std::string& name);
// Copies; with failIfExists an existing destination makes it fail. The
// destination is replaced as a whole or not at all.
bool CopyFile(const std::string& src, const std::string& dst, bool failIfExists);
// "Не удалось скопировать файл %s в %s."
void CopyFileE(const std::string& src, const std::string& dst, bool failIfExists);
// Moves a file; an existing destination is not replaced; across file systems
// the file is copied and the original deleted.
// Failure: "Не удалось переименовать файл %s в %s."
void RenameFileE(const std::string& oldName, const std::string& newName);
// Puts a file in place of newName in one step (both on one file system), so
// that newName is the old file or the new one at every moment. Failure: the
// text of RenameFileE.
void ReplaceFileE(const std::string& oldName, const std::string& newName);
