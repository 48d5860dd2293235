#include "guestdomain/export/directories_checker.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/sys/identity.h"
#include "tests/guestdomain/refusing_fs.h"
#include "tests/support/file_bytes.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::WriteFile;

class CheckerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = StartDirectory;
    StartDirectory = dir_.path();
    TryEncodeDate(2026, 12, 18, start_);
    TDateTime time = 0;
    TryEncodeTime(8, 9, 10, 0, time);
    start_ += time;
  }
  void TearDown() override { StartDirectory = saved_; }
  void Touch(const std::string& name) {
    fs::create_directories(fs::path(dir_ / name).parent_path());
    WriteFile(dir_ / name, name);
  }

  TempDir dir_;
  std::string saved_;
  TDateTime start_ = 0;
};

TEST_F(CheckerTest, LeftoversMoveBelowTheErrorFolderWithTheirPaths) {
  for (const char* name : {"EXPORT/x/a.tmp", "EXPORT/b.xml", "EXP_SAVE/c.tmp", "EXP_OUT/d.zip",
                           "EXP_OUT/TEMP/websender.lck", "TEMP/EXP_TEMP/y/e.dat"}) {
    Touch(name);
  }
  LogCapture log;
  const std::string errorDir = dir_ / "EXP_ERROR/20261218080910/";
  {
    TTempDirectoriesChecker checker(dir_ / "EXP_TER.TXT", start_);
    EXPECT_EQ(checker.ErrorDir(), errorDir);
    checker.CheckDirectories();
    EXPECT_TRUE(checker.FilesFound());
    EXPECT_TRUE(checker.MoveSucceeded());
  }
  for (const char* moved : {"EXPORT/x/a.tmp", "EXP_SAVE/c.tmp", "TEMP/EXP_TEMP/y/e.dat"}) {
    EXPECT_EQ(ReadFile(errorDir + moved), moved);
    EXPECT_FALSE(fs::exists(dir_ / moved)) << moved;
  }
  for (const char* kept : {"EXPORT/b.xml", "EXP_OUT/d.zip", "EXP_OUT/TEMP/websender.lck"}) {
    EXPECT_TRUE(fs::exists(dir_ / kept)) << kept;
  }
  EXPECT_EQ(log.Count("TTempDirectoriesChecker: файл \"" + dir_ / "EXPORT/x/a.tmp" +
                      "\" перемещён в \"" + errorDir + "EXPORT/x/\"."),
            1);
  const std::string protocol = ReadFile(dir_ / "EXP_TER.TXT");
  EXPECT_LT(protocol.find("Дата: "), protocol.find(", Время: ")) << "the time stamp of now";
  EXPECT_NE(protocol.find(" - В каталогах экспорта обнаружены временные файлы. Обнаруженные "),
            std::string::npos)
      << protocol;

  TExportDirectoriesChecker(dir_ / "EXP_TER.TXT", start_ + 1).CheckDirectories();
  EXPECT_TRUE(fs::exists(dir_ / "EXP_ERROR/20261219080910/EXPORT/b.xml"));
}

TEST_F(CheckerTest, NothingFoundLeavesNoErrorFolderAndAFailedMoveIsReported) {
  Touch("EXPORT/sub/keep.xml");
  fs::create_directories(dir_ / "EXP_ERROR/20261218080910/EXPORT/empty");
  LogCapture log;
  {
    TTempDirectoriesChecker checker(dir_ / "EXP_TER.TXT", start_);
    checker.CheckDirectories();
    EXPECT_FALSE(checker.FilesFound());
  }
  EXPECT_FALSE(fs::exists(dir_ / "EXP_ERROR/20261218080910"));
  EXPECT_FALSE(fs::exists(dir_ / "EXP_TER.TXT")) << "nothing found, nothing written";
  EXPECT_EQ(log.Count("пустой каталог"), 3);

  Touch("EXPORT/locked/a.tmp");
  {
    RefusingFileSystem refusing(dir_ / "EXPORT/locked");
    os::ScopedFileSystem scoped(&refusing);
    TTempDirectoriesChecker checker(dir_ / "EXP_TER.TXT", start_);
    checker.CheckDirectories();
    EXPECT_TRUE(checker.FilesFound());
    EXPECT_FALSE(checker.MoveSucceeded());
  }
  EXPECT_TRUE(fs::exists(dir_ / "EXPORT/locked/a.tmp"));
  EXPECT_EQ(log.Count("не удаётся переместить файл"), 1);
  EXPECT_NE(ReadFile(dir_ / "EXP_TER.TXT").find("Не удаётся переместить"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir_ / "EXP_ERROR/20261218080910")) << "left empty, so removed";
}

}  // namespace
