// Open-file-description locks and the share-mode emulation over them.
#include "platform/os/lock.h"

#include <fcntl.h>

#include <cerrno>

namespace os {
namespace {

constexpr uint64_t kAccessReadByte = kShareLockBase + 0;
constexpr uint64_t kAccessWriteByte = kShareLockBase + 1;
constexpr uint64_t kDenyReadByte = kShareLockBase + 2;
constexpr uint64_t kDenyWriteByte = kShareLockBase + 3;

// Fills `fl` for the data range, cut at kShareLockBase; false for a range
// that starts in or beyond the share area.
bool DataRange(uint64_t offset, uint64_t length, short type, struct flock* fl) {
  if (offset >= kShareLockBase) return false;
  uint64_t room = kShareLockBase - offset;
  *fl = {};
  fl->l_type = type;
  fl->l_whence = SEEK_SET;
  fl->l_start = static_cast<off_t>(offset);
  fl->l_len = static_cast<off_t>(length < room ? length : room);
  return true;
}

int Fcntl(int fd, int cmd, struct flock* fl) {
  while (::fcntl(fd, cmd, fl) != 0) {
    // Only a blocking wait is interrupted; it is resumed.
    if (errno != EINTR) return errno;
  }
  return 0;
}

int SetByte(int fd, uint64_t at, short type) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(at);
  fl.l_len = 1;
  return Fcntl(fd, F_OFD_SETLK, &fl);
}

int HeldByOther(int fd, uint64_t at, bool* held) {
  struct flock fl {};
  fl.l_type = F_WRLCK;  // conflicts with any lock of another open
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(at);
  fl.l_len = 1;
  int err = Fcntl(fd, F_OFD_GETLK, &fl);
  *held = err == 0 && fl.l_type != F_UNLCK;
  return err;
}

}  // namespace

int LockRange(int fd, uint64_t offset, uint64_t length, LockKind kind, bool wait) {
  if (length == 0) return 0;
  struct flock fl;
  if (!DataRange(offset, length, kind == LockKind::kShared ? F_RDLCK : F_WRLCK, &fl)) {
    return EINVAL;
  }
  return Fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl);
}

int UnlockRange(int fd, uint64_t offset, uint64_t length) {
  if (length == 0) return 0;
  struct flock fl;
  if (!DataRange(offset, length, F_UNLCK, &fl)) return EINVAL;
  return Fcntl(fd, F_OFD_SETLK, &fl);
}

int TestRange(int fd, uint64_t offset, uint64_t length, LockKind kind, bool* conflict) {
  *conflict = false;
  if (length == 0) return 0;
  struct flock fl;
  if (!DataRange(offset, length, kind == LockKind::kShared ? F_RDLCK : F_WRLCK, &fl)) {
    return EINVAL;
  }
  int err = Fcntl(fd, F_OFD_GETLK, &fl);
  if (err == 0) *conflict = fl.l_type != F_UNLCK;
  return err;
}

int AcquireShareMode(int fd, unsigned flags) {
  // Take our own bytes first, then look for a conflicting holder: whichever
  // of two racing opens looks second sees the other.
  struct Mine {
    unsigned flag;
    uint64_t byte;
    uint64_t conflictsWith;  // the byte whose holders this flag cannot live with
  };
  const Mine mine[] = {
      {kShareAccessRead, kAccessReadByte, kDenyReadByte},
      {kShareAccessWrite, kAccessWriteByte, kDenyWriteByte},
      {kShareDenyRead, kDenyReadByte, kAccessReadByte},
      {kShareDenyWrite, kDenyWriteByte, kAccessWriteByte},
  };
  int err = 0;
  for (const Mine& m : mine) {
    if ((flags & m.flag) == 0) continue;
    err = SetByte(fd, m.byte, F_RDLCK);
    if (err != 0) break;
  }
  for (const Mine& m : mine) {
    if (err != 0) break;
    if ((flags & m.flag) == 0) continue;
    bool held = false;
    err = HeldByOther(fd, m.conflictsWith, &held);
    if (err == 0 && held) err = EBUSY;
  }
  if (err != 0) ReleaseShareMode(fd);
  return err;
}

int TestShareMode(int fd, bool* inUse) {
  *inUse = false;
  for (uint64_t at = kAccessReadByte; at <= kDenyWriteByte && !*inUse; ++at) {
    int err = HeldByOther(fd, at, inUse);
    if (err != 0) return err;
  }
  return 0;
}

int ReleaseShareMode(int fd) {
  struct flock fl {};
  fl.l_type = F_UNLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(kShareLockBase);
  fl.l_len = 4;
  return Fcntl(fd, F_OFD_SETLK, &fl);
}

int TestOtherOpens(int fd, bool* inUse) {
  *inUse = false;
  // A write lease is granted only while no other descriptor has the file
  // open; it is given back at once, so no one is ever notified of a break.
  if (fcntl(fd, F_SETLEASE, F_WRLCK) == 0) {
    fcntl(fd, F_SETLEASE, F_UNLCK);
    return 0;
  }
  const int err = errno;
  if (err == EAGAIN || err == EBUSY) {
    *inUse = true;
    return 0;
  }
  return err;
}

}  // namespace os
