// Byte-range locks and share modes: the one lock helper of the system.
//
// Every lock is a Linux open-file-description lock (fcntl F_OFD_SETLK,
// F_OFD_SETLKW, F_OFD_GETLK). Such a lock belongs to the open file
// description, like a Windows lock belongs to its handle: two opens of one
// file conflict even inside one process, closing another descriptor of the
// file releases nothing, and a process that dies releases its locks. Classic
// process-wide locks (F_SETLK, flock) are never used.
//
// Differences from Windows locks that callers must know: a second lock of the
// same range through the same open file succeeds (it is not refused), and
// unlocking part of a locked range splits it.
//
// Offsets are unsigned 64-bit as in the Windows calls; the kernel's offsets
// are signed, so the usable data range is [0, kShareLockBase). A range that
// reaches past kShareLockBase is cut there (a lock "to the end of everything"
// covers all data but never the share-mode bytes); a range starting at or
// beyond it fails with EINVAL. A zero-length range locks nothing and
// succeeds.
//
// Share modes. Windows lets an open refuse other opens ("deny write",
// exclusive). Every participant emulates that with shared (read) locks on
// reserved bytes at the top of the offset range, far beyond any data:
//
//   kShareLockBase + 0   held by every open with read access
//   kShareLockBase + 1   held by every open with write access
//   kShareLockBase + 2   held by every open that denies read to others
//   kShareLockBase + 3   held by every open that denies write to others
//
// An open first takes its bytes, then asks (F_OFD_GETLK) whether another open
// holds a byte that conflicts: its access against their deny bytes, its deny
// flags against their access bytes. On a conflict it drops its bytes and
// fails with EBUSY (a busy error: the core's retry waits for it). Shared
// locks are used so that a descriptor opened read-only can take part. Two
// conflicting opens that race within microseconds may both be refused; the
// retry of the caller sorts that out.
#pragma once

#include <cstdint>

namespace os {

// First byte of the share-mode area (the last 256 offsets the kernel allows).
constexpr uint64_t kShareLockBase = 0x7FFFFFFFFFFFFF00ULL;

enum class LockKind { kShared, kExclusive };

// Locks [offset, offset + length) on the open file description of fd.
// wait false: a conflicting lock of another open fails at once with EAGAIN.
// wait true: blocks until granted (interrupted waits are resumed). An
// exclusive lock needs fd open for writing (else EBADF).
int LockRange(int fd, uint64_t offset, uint64_t length, LockKind kind, bool wait);
int UnlockRange(int fd, uint64_t offset, uint64_t length);
// *conflict := another open file description holds a lock in the range that
// would conflict with `kind`. Works on any descriptor (also read-only).
int TestRange(int fd, uint64_t offset, uint64_t length, LockKind kind, bool* conflict);

// Share-mode access and deny flags (combine with |).
enum ShareFlags : unsigned {
  kShareAccessRead = 1,
  kShareAccessWrite = 2,
  kShareDenyRead = 4,
  kShareDenyWrite = 8,
  kShareDenyAll = kShareDenyRead | kShareDenyWrite,
};

// Takes the share mode of one open on fd (see above); EBUSY on a conflict,
// leaving no share byte held. Released when the open file description is
// closed (or with ReleaseShareMode).
int AcquireShareMode(int fd, unsigned flags);
int ReleaseShareMode(int fd);
// *inUse := another open file description keeps a share mode on the file.
int TestShareMode(int fd, bool* inUse);

// *inUse := another descriptor (of any process, or another open of this
// one) has the file open, whether or not it took a lock or share mode: for
// files that outside programs may still be writing. Asked with a write lease
// that is given back at once. Only the file's owner may ask, and only on
// local file systems: elsewhere the error of the lease (EACCES, EINVAL, ...)
// is returned and nothing is known.
int TestOtherOpens(int fd, bool* inUse);

}  // namespace os
