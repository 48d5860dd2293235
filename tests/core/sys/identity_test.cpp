// Program identity, version information and the start-up state.
#include "core/sys/identity.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "core/dates/sdate.h"
#include "core/exceptions/exceptions.h"
#include "platform/os/process_info.h"
#include "platform/rtl/date_time.h"

namespace {

// The test program's file name (the tests may run under another name).
std::string ProgramFileName() {
  // When the path has no slash, rfind gives npos, and npos + 1 wraps to 0, so the whole path is
  // taken as the name.
  const std::string path = os::ProgramPath();
  return path.substr(path.rfind('/') + 1);
}

TEST(Identity, TheRunningProgramHasTheBuildsVersion) {
  TFileVersionInfo info;
  // /proc/self/exe is Linux's link to the running executable. The names checked below must be
  // those of the file behind the link, not "exe".
  ASSERT_TRUE(GetFileVerInfo("/proc/self/exe", info));
  EXPECT_EQ(info.Major, KALO_VERSION_MAJOR);
  EXPECT_EQ(info.Minor, KALO_VERSION_MINOR);
  EXPECT_EQ(info.Release, KALO_VERSION_PATCH);
  EXPECT_EQ(info.FileVersion, KALO_VERSION);
  EXPECT_EQ(info.ProductName, KALO_PROJECT_NAME);
  EXPECT_EQ(info.InternalName, ProgramFileName());
  EXPECT_EQ(info.OriginalFilename, ProgramFileName());
  // The date of the build, as the version line of the log and the about box
  // show it.
  TDateTime built = 0;
  EXPECT_EQ(info.BuildDate.size(), 10u) << info.BuildDate;
  EXPECT_TRUE(TryStrToDate(info.BuildDate, built)) << info.BuildDate;
}

TEST(Identity, OtherFilesHaveNoVersion) {
  TFileVersionInfo info;
  // A stale value put in first, so that the zero after the failed call can only come from the call
  // itself.
  info.Major = 7;
  EXPECT_FALSE(GetFileVerInfo("/", info));
  EXPECT_EQ(info.Major, 0);  // cleared
  EXPECT_FALSE(GetFileVerInfo("/no/such/file", info));
  try {
    // The form without a record has no result to report failure with, so it throws. ADD_FAILURE is
    // reached only if it returns.
    GetFileVerInfo("/no/such/file");
    ADD_FAILURE();
  } catch (const EError& e) {
    EXPECT_EQ(e.Message(), "Не удалось прочитать версию приложения \"/no/such/file\".");
    EXPECT_TRUE(e.GetExceptionFlag(0));  // logged
  }
}

TEST(Identity, FixUpsOfTheProgramsRecord) {
  TFileVersionInfo failed;
  // With false, for a record that could not be read, the names come from the path: "kalo.bin"
  // gives "kalo" without its extension and OriginalFilename keeps it.
  CompleteProgramVersion(failed, false, "/opt/kalo/kalo.bin");
  EXPECT_EQ(failed.InternalName, "kalo");
  EXPECT_EQ(failed.FileDescription, "kalo");
  EXPECT_EQ(failed.OriginalFilename, "kalo.bin");

  // A record that was read keeps an empty InternalName; OriginalFilename is
  // always filled.
  TFileVersionInfo read;
  read.FileDescription = "Kalo";
  CompleteProgramVersion(read, true, "/opt/kalo/kalo");
  EXPECT_EQ(read.InternalName, "");
  EXPECT_EQ(read.OriginalFilename, "kalo");
}

TEST(Identity, StartFixesTheStateAndNestedStopsClearIt) {
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  StartIdentity();
  // Starts are counted: after two of them the first StopIdentity leaves the names in place and the
  // second one empties them.
  StartIdentity();
  EXPECT_EQ(StartDirectory, cwd);
  EXPECT_EQ(ProjectFileName(), ProgramFileName());
  EXPECT_EQ(ProjectName(), ProgramFileName());
  EXPECT_EQ(SettingsFileName(), std::string(cwd) + "/" + ProgramFileName() + ".ini");
  EXPECT_NE(StartRDate, 0);
  StopIdentity();
  EXPECT_EQ(ProjectFileName(), ProgramFileName());
  StopIdentity();
  EXPECT_EQ(StartDirectory, "");
  EXPECT_EQ(ProjectFileName(), "");
  EXPECT_EQ(SettingsFileName(), "");
}

TEST(Identity, MemoryStatus) {
  TMemoryStatusEx status;
  ASSERT_TRUE(GlobalMemoryStatusEx(status));
  EXPECT_GT(status.totalPhys, 0u);
  EXPECT_LE(status.availPhys, status.totalPhys);
  EXPECT_LE(status.memoryLoad, 100u);
  TMemoryStatusEx wrong;
  // The record carries its own length, and the call refuses one that does not fit. The
  // default-constructed record above already passes.
  wrong.length = 32;
  EXPECT_FALSE(GlobalMemoryStatusEx(wrong));
}

}  // namespace
