// File handles: the integers by which the system's file routines name open files.
//
// A handle names an os::File of the current file system (file.h) in one
// process-wide table, so everything that works with handles (the run time's
// file routines, the core's lock and flush routines, handle streams) still
// goes through the replaceable file layer. -1 is the invalid handle; 0 is
// never handed out.
//
// OpenWithMode turns the 16-bit open-mode word of the file streams into an
// open with share-mode emulation (lock.h):
//
//   bits 0-1   access: 0 read, 1 write, 2 read and write
//   bits 4-7   sharing: 0 or 1 exclusive, 2 others may read (deny write),
//              3 others may write (deny read), 4 others may read and write
//   bits 8-11  creation: 0 open existing, 1 create always (empties an
//              existing file), 2 create only when absent, 3 open or create,
//              4 and 5 open existing
//   bit 12     temporary-file attribute (no meaning on Linux)
//
// The exact value 0x100 means create always, read and write, exclusive.
// A file is emptied only after its share mode was granted, so a refused open
// never touches another user's data.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/os/file.h"

namespace os {

using FileHandle = int;
constexpr FileHandle kInvalidHandle = -1;

// Takes ownership of `file` and returns its new handle.
FileHandle AddFileHandle(std::unique_ptr<File> file);
// The file of a handle; nullptr for an unknown or closed handle. The file
// stays valid while the returned reference is held, even if another thread
// closes the handle meanwhile.
std::shared_ptr<File> FileOfHandle(FileHandle handle);
// Closes the file and forgets the handle; EBADF for an unknown handle.
int CloseFileHandle(FileHandle handle);

// Opens `path` by the mode word (above) through the current file system.
// Returns 0 and *handle, or an errno (EBUSY when the share mode is refused,
// ENOENT, EEXIST, EISDIR ...) with *handle = kInvalidHandle.
int OpenWithMode(const std::string& path, uint32_t mode, FileHandle* handle);

// Position-based calls on a handle (EBADF for an unknown handle).
int HandleRead(FileHandle handle, void* buf, size_t n, size_t* done);
int HandleWrite(FileHandle handle, const void* buf, size_t n, size_t* done);
int HandleSeek(FileHandle handle, int64_t offset, int whence, uint64_t* position);
// Reads at `offset` without moving the position (one system call).
int HandlePRead(FileHandle handle, uint64_t offset, void* buf, size_t n, size_t* done);
int HandleSize(FileHandle handle, uint64_t* size);
// Sets the end of the file at `size`.
int HandleTruncate(FileHandle handle, uint64_t size);
int HandleSync(FileHandle handle);
// Asks the system to forget the file's cached pages that are already on the
// disk, so that the next read comes from the disk itself (after a sync: all
// of them). Only a hint: 0 also where the system keeps no such cache.
int HandleDropCachedPages(FileHandle handle);
// The descriptor behind a handle (locks, mappings); -1 for an unknown one.
int HandleFd(FileHandle handle);

}  // namespace os
