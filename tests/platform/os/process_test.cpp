#include "platform/os/process.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

TEST(ProcessTest, ExitCodesAndMissingPrograms) {
  pid_t pid = 0;
  ASSERT_EQ(os::SpawnProcess({"sh", "-c", "exit 3"}, {}, &pid), 0);
  int code = 0;
  ASSERT_EQ(os::WaitProcess(pid, &code), 0);
  EXPECT_EQ(code, 3);
  ASSERT_EQ(os::SpawnProcess({"sh", "-c", "kill -9 $$"}, {}, &pid), 0);
  ASSERT_EQ(os::WaitProcess(pid, &code), 0);
  EXPECT_EQ(code, 128 + 9);
  EXPECT_EQ(os::SpawnProcess({"/nonexistent/program"}, {}, &pid), ENOENT);
  EXPECT_EQ(os::SpawnProcess({}, {}, &pid), EINVAL);
}

}  // namespace
