#include "app/update/startup_info.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/sys/identity.h"
#include "platform/os/codepage.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace {

class StartupInfo : public ::testing::Test {
 protected:
  StartupInfo() : saved_(StartDirectory) { StartDirectory = start_.path(); }
  ~StartupInfo() override {
    StartDirectory = saved_;
    unsetenv("GIO_LAUNCHED_DESKTOP_FILE");
    unsetenv("GIO_LAUNCHED_DESKTOP_FILE_PID");
  }
  std::string Info() { return start_ / kStartupInfoFile; }

  TempDir start_;
  std::string saved_;
};

TEST_F(StartupInfo, TheLauncherEntryOfThisProcessNamesItsFolder) {
  // The environment holds UTF-8.
  setenv("GIO_LAUNCHED_DESKTOP_FILE",
         os::Cp1251ToUtf8("/usr/share/applications/Гостиница/kalo.desktop").c_str(), 1);
  // The entry of a parent's launch, inherited, is not this start's.
  setenv("GIO_LAUNCHED_DESKTOP_FILE_PID", std::to_string(getppid()).c_str(), 1);
  ReadStartupInfo();
  EXPECT_FALSE(std::filesystem::exists(Info()));

  setenv("GIO_LAUNCHED_DESKTOP_FILE_PID", std::to_string(getpid()).c_str(), 1);
  ReadStartupInfo();
  EXPECT_EQ(testsupport::ReadFile(Info()),
            "[PARAMETERS]\r\nStartupLnkDir=/usr/share/applications/Гостиница/\r\n");
}

}  // namespace
