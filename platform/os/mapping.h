// Mapped files: views of a file mapped shared into memory (mmap), and the
// use mark by which the users of one mapped file know whether they are alone.
//
// A named Windows mapping is, here, the file itself: every process that maps
// the same file shares its pages. A mapping without a file gets a file in the
// run-time folder (named) or an anonymous one that is unlinked at once.
//
// Shrinking a file that another process maps makes its next access raise
// SIGBUS there. So every user of a mapped file holds a shared lock on the use
// byte while it maps the file, and a user may truncate it only after it got
// the exclusive lock on that byte (no other user).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/os/file.h"
#include "platform/os/lock.h"

namespace os {

// The use byte, below the share-mode area and far beyond any data.
constexpr uint64_t kMappingUseLock = kShareLockBase - 0x100;
// Views start at multiples of this, as the Windows allocation granularity.
constexpr uint64_t kMappingGranularity = 65536;

// Maps `length` bytes of fd from `offset` (a multiple of
// kMappingGranularity, else EINVAL). Returns 0 and *addr, or an errno.
int MapView(int fd, uint64_t offset, size_t length, bool writable, void** addr);
int UnmapView(void* addr, size_t length);

// Marks fd's open file as a user of the mapped file (shared lock on the use
// byte; waits while a last user empties the file).
int HoldMappingUse(int fd);
// *alone := no other open file holds the use byte; when alone, the caller
// holds it exclusively until ReleaseMappingUse or close. fd must be writable.
int TryLastMappingUse(int fd, bool* alone);
int ReleaseMappingUse(int fd);

// The backing file of a mapping without a file of its own: for a named one a
// file in the run-time folder shared by every process that uses the name, for
// an unnamed one (empty name) a private file that is already unlinked.
int OpenMappingBacking(const std::string& mapName, std::unique_ptr<File>* file);

}  // namespace os
