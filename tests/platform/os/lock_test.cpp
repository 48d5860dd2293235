#include "platform/os/lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr uint64_t k4G = 0x100000000ULL;

int OpenRw(const std::string& path) {
  return open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
}

class LockTest : public ::testing::Test {
 protected:
  TempDir dir_;
  std::string file_ = dir_ / "locked";
};

TEST_F(LockTest, LockOfAChildProcessConflictsUntilItEnds) {
  ChildProcess child([&](ChildProcess& self) {
    int fd = OpenRw(file_);
    if (os::LockRange(fd, 0, 10, os::LockKind::kExclusive, false) != 0) _exit(1);
    // A 64-bit range must stay 64-bit: this one starts above 4 GiB.
    if (os::LockRange(fd, k4G + 100, 1, os::LockKind::kExclusive, false) != 0) _exit(2);
    self.Ready();
    self.AwaitRelease();
  });
  ASSERT_TRUE(child.WaitReady());
  int fd = OpenRw(file_);
  bool conflict = false;
  EXPECT_EQ(os::TestRange(fd, 9, 1, os::LockKind::kShared, &conflict), 0);
  EXPECT_TRUE(conflict);
  EXPECT_EQ(os::LockRange(fd, 5, 1, os::LockKind::kExclusive, false), EAGAIN);
  EXPECT_EQ(os::LockRange(fd, 10, 90, os::LockKind::kExclusive, false), 0);
  EXPECT_EQ(os::LockRange(fd, 100, 1, os::LockKind::kExclusive, false), 0);  // not cut to 32 bits
  EXPECT_EQ(os::LockRange(fd, k4G + 100, 1, os::LockKind::kShared, false), EAGAIN);
  child.Release();
  EXPECT_EQ(child.Join(), 0);
  EXPECT_EQ(os::LockRange(fd, 0, 10, os::LockKind::kExclusive, false), 0);
  close(fd);
}

TEST_F(LockTest, LocksBelongToTheOpenNotToTheProcess) {
  int a = OpenRw(file_);
  int b = OpenRw(file_);
  int c = OpenRw(file_);
  ASSERT_EQ(os::LockRange(a, 0, 4, os::LockKind::kExclusive, false), 0);
  EXPECT_EQ(os::LockRange(b, 2, 1, os::LockKind::kShared, false), EAGAIN);
  // Closing another descriptor of the file keeps a's lock (classic locks
  // would vanish here).
  close(c);
  EXPECT_EQ(os::LockRange(b, 2, 1, os::LockKind::kShared, false), EAGAIN);
  EXPECT_EQ(os::UnlockRange(a, 0, 4), 0);
  EXPECT_EQ(os::LockRange(b, 2, 1, os::LockKind::kShared, false), 0);
  close(a);
  close(b);
}

TEST_F(LockTest, RangeLimits) {
  int a = OpenRw(file_);
  int b = OpenRw(file_);
  EXPECT_EQ(os::LockRange(a, 0, 0, os::LockKind::kExclusive, false), 0);  // nothing locked
  EXPECT_EQ(os::LockRange(b, 0, 1, os::LockKind::kExclusive, false), 0);
  EXPECT_EQ(os::UnlockRange(b, 0, 1), 0);
  EXPECT_EQ(os::LockRange(a, os::kShareLockBase, 1, os::LockKind::kExclusive, false), EINVAL);
  // "Everything" is cut below the share-mode bytes, which stay usable.
  ASSERT_EQ(os::LockRange(a, 10, UINT64_MAX, os::LockKind::kExclusive, false), 0);
  EXPECT_EQ(os::LockRange(b, os::kShareLockBase - 1, 1, os::LockKind::kShared, false), EAGAIN);
  EXPECT_EQ(os::AcquireShareMode(b, os::kShareAccessRead), 0);
  close(a);
  close(b);
}

TEST_F(LockTest, ShareModesTakeEffectOnReadOnlyDescriptors) {
  int w = OpenRw(file_);
  int r = open(file_.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(os::AcquireShareMode(r, os::kShareAccessRead | os::kShareDenyWrite), 0);
  EXPECT_EQ(os::AcquireShareMode(w, os::kShareAccessRead | os::kShareAccessWrite), EBUSY);
  bool inUse = false;
  EXPECT_EQ(os::TestShareMode(w, &inUse), 0);
  EXPECT_TRUE(inUse);
  EXPECT_EQ(os::ReleaseShareMode(r), 0);
  EXPECT_EQ(os::AcquireShareMode(w, os::kShareAccessRead | os::kShareAccessWrite), 0);
  close(r);
  close(w);
}

}  // namespace
