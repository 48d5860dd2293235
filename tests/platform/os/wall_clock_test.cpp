/*
 * Checks the offset from UTC, a settable clock installed for one scope, and the sub-second part of
 * a file's modification time.
 */
#include "platform/os/wall_clock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>

#include <fstream>

#include "platform/os/file.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(WallClock, BiasFollowsTheProcesssTimeZone) {
  const struct {
    const char* zone;
    // The bias is UTC minus local time in minutes, so three hours ahead of UTC gives -180.
    int32_t bias;
  } cases[] = {{"UTC0", 0}, {"<+03>-3", -180}, {"<-0530>5:30", 330}};
  for (const auto& c : cases) {
    // The zone is set in a child process, so the change to TZ does not reach the other tests.
    ChildProcess child([&] {
      setenv("TZ", c.zone, 1);
      tzset();
      return os::UtcBiasMinutes() == c.bias ? 0 : 1;
    });
    EXPECT_EQ(child.Join(), 0) << c.zone;
  }
}

TEST(WallClock, ManualClockIsSetOnlyWhenPermitted) {
  os::ManualWallClock clock(1000);
  os::ScopedWallClock scoped(&clock);
  EXPECT_EQ(os::CurrentWallClock()->NowNs(), 1000);
  EXPECT_EQ(clock.Set(5000), EPERM);
  EXPECT_EQ(clock.Peek(), 1000);
  clock.permitted = true;
  EXPECT_EQ(clock.Set(5000), 0);
  EXPECT_EQ(clock.Peek(), 5000);
  // The refused call is not counted, only the one that took effect.
  EXPECT_EQ(clock.sets, 1);
}

TEST(WallClock, FileTimesKeepTheirFractionOfASecond) {
  TempDir dir;
  const std::string name = dir / "stamp";
  std::ofstream(name) << "x";
  // The first entry is the access time and the second the modification time, so only the latter
  // has a fraction.
  const timespec times[2] = {{1700000000, 0}, {1700000000, 123456789}};
  ASSERT_EQ(utimensat(AT_FDCWD, name.c_str(), times, 0), 0);
  os::FileStat stat;
  ASSERT_EQ(os::CurrentFileSystem()->Stat(name, &stat), 0);
  EXPECT_EQ(stat.modified, 1700000000);
  EXPECT_EQ(stat.modifiedNsec, 123456789);
}

}  // namespace
