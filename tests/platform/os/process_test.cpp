/*
 * Runs small shell commands through the spawn and wait calls and checks the code each one yields,
 * then checks how paths are written as file addresses.
 */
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
  // A child ended by a signal reports 128 plus the signal number, here 137.
  EXPECT_EQ(code, 128 + 9);
  // A failed start is reported by the spawn itself as an errno value, so there is no child to wait
  // for.
  EXPECT_EQ(os::SpawnProcess({"/nonexistent/program"}, {}, &pid), ENOENT);
  EXPECT_EQ(os::SpawnProcess({}, {}, &pid), EINVAL);
}

TEST(ProcessTest, AFilesAddressEscapesWhatIsNoPathCharacter) {
  EXPECT_EQ(os::FileUri("/tmp/a-b_c.d~/Logs 1,2.7z"), "file:///tmp/a-b_c.d~/Logs%201%2C2.7z");
  // Code page 1251 in memory, UTF-8 in the address: "Лог".
  EXPECT_EQ(os::FileUri("/\xCB\xEE\xE3"), "file:///%D0%9B%D0%BE%D0%B3");
}

}  // namespace
