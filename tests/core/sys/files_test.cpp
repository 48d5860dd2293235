#include "core/sys/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>

#include "core/exceptions/exceptions.h"
#include "platform/os/errors.h"
#include "platform/os/ticks.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr int64_t k4G = 0x100000000LL;

void WriteText(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteText(dir_ / "file1", "12345");
    mkdir((dir_ / "sub").c_str(), 0755);
  }
  TempDir dir_;
};

TEST_F(FilesTest, ExistenceTellsAMissingFileFromAFailedTest) {
  symlink((dir_ / "loop2").c_str(), (dir_ / "loop1").c_str());
  symlink((dir_ / "loop1").c_str(), (dir_ / "loop2").c_str());
  struct Case {
    std::string name;
    bool result, exists;
  } cases[] = {
      {dir_ / "file1", true, true},        {dir_ / "sub", true, false},  // a folder is not a file
      {dir_ / "nodir/file1", true, false},                               // missing folder
      {dir_ / "file*", true, false},    // a wildcard that matches another name
      {dir_ / "file1/x", true, false},  // a file used as a folder
      {dir_ / "loop1", false, false},   // the test itself fails
  };
  for (const Case& c : cases) {
    bool exists = true;
    EXPECT_EQ(SFileExists(c.name, exists), c.result) << c.name;
    EXPECT_EQ(exists, c.exists) << c.name;
  }
  EXPECT_TRUE(SFileExistsE(dir_ / "file1"));
  try {
    SFileExistsE(dir_ / "loop1");
    FAIL() << "no exception";
  } catch (const EError& e) {
    EXPECT_NE(e.Message().find("Ошибка при проверке существования файла"), std::string::npos);
    EXPECT_TRUE(e.GetExceptionFlag(0));  // marked for the log
  }
}

TEST_F(FilesTest, SizesNamesAndFolders) {
  EXPECT_EQ(FileGetSize(dir_ / "file1"), 5);
  EXPECT_EQ(FileGetSize(dir_ / "fi?e*"), 5);
  EXPECT_EQ(FileGetSize(dir_ / "none*"), -1);
  EXPECT_EQ(FileGetSize(dir_ / "none"), -1);
  EXPECT_EQ(FileGetSize(dir_ / "sub"), 0);
  EXPECT_TRUE(PathExists(dir_ / "sub"));
  EXPECT_FALSE(PathExists(dir_ / "file1"));
  EXPECT_TRUE(PathExists(""));
  EXPECT_TRUE(IsValidFileName(dir_ / "new.txt"));
  EXPECT_TRUE(IsValidFileName(""));
  EXPECT_FALSE(IsValidFileName(dir_ / "missing/new.txt"));
  for (const char* bad : {"a*b", "a?b", "a:b", "a<b", "a>b", "a|b", "a\"b", "a\\b"}) {
    os::SetLastError(EIO);
    EXPECT_FALSE(IsValidFileName(dir_ / bad)) << bad;
    EXPECT_EQ(os::LastError(), 0);
  }
  link((dir_ / "file1").c_str(), (dir_ / "hard").c_str());
  EXPECT_TRUE(SameFile(dir_ / "file1", dir_ / "hard"));
  EXPECT_FALSE(SameFile(dir_ / "file1", dir_ / "sub"));
  EXPECT_FALSE(SameFile(dir_ / "file1", dir_ / "missing"));
}

TEST_F(FilesTest, LockHeldByAnotherProcessIsBusyAfterTheRetryWindow) {
  const std::string name = dir_ / "file1";
  ChildProcess child([&](ChildProcess& self) {
    os::FileHandle h = wFileOpen(name, 0x42);
    if (h == os::kInvalidHandle || FileLock(h, 0, 10) != 0) _exit(1);
    if (FileLock(h, k4G + 5, int64_t{1}) != 0) _exit(2);
    self.Ready();
    self.AwaitRelease();
  });
  ASSERT_TRUE(child.WaitReady());
  os::FileHandle h = wFileOpen(name, 0x42);
  ASSERT_NE(h, os::kInvalidHandle);
  int err = wFileLock(h, 5, 1);
  EXPECT_TRUE(os::IsBusyError(err)) << err;
  EXPECT_EQ(FileLock(h, int64_t{5}, int64_t{1}), err);
  // The 64-bit forms use the whole offset: 5 and 4 GiB + 5 are different bytes.
  EXPECT_EQ(wFileLock(h, int64_t{10}, int64_t{1}), 0);
  EXPECT_TRUE(os::IsBusyError(wFileLock(h, k4G + 5, int64_t{1})));
  EXPECT_EQ(FileUnLock(h, int64_t{10}, int64_t{1}), 0);
  child.Release();
  EXPECT_EQ(child.Join(), 0);
  EXPECT_EQ(wFileLock(h, 5, 1), 0);
  EXPECT_EQ(FileUnLock(h, 5, 1), 0);
  EXPECT_EQ(FileFlush(h), 0);
  os::CloseFileHandle(h);
}

TEST_F(FilesTest, LockReleasedWithinTheWindowIsTaken) {
  const std::string name = dir_ / "file1";
  ChildProcess child([&](ChildProcess& self) {
    os::FileHandle h = wFileOpen(name, 0x42);
    if (h == os::kInvalidHandle || FileLock(h, 0, 10) != 0) _exit(1);
    self.Ready();
    self.AwaitRelease();  // ending releases the lock
  });
  ASSERT_TRUE(child.WaitReady());
  os::FileHandle h = wFileOpen(name, 0x42);
  // The holder ends during the first pause of the retry window, 50 ms in.
  os::ManualClock clock;
  os::ScopedClock useClock(&clock);
  const uint64_t start = clock.Ticks();
  int joined = -1;
  clock.OnSleep = [&](uint64_t) {
    if (joined >= 0) return;
    child.Release();
    joined = child.Join();
  };
  EXPECT_EQ(wFileLock(h, 5, 1), 0);
  EXPECT_EQ(joined, 0);
  EXPECT_EQ(clock.Ticks() - start, 50u);  // taken at the first retry
  os::CloseFileHandle(h);
}

TEST_F(FilesTest, AHandleOpenedForReadingLocksAgainstWriters) {
  const std::string name = dir_ / "file1";
  os::FileHandle reader = wFileOpen(name, 0x40);
  os::FileHandle writer = wFileOpen(name, 0x42);
  ASSERT_NE(reader, os::kInvalidHandle);
  ASSERT_NE(writer, os::kInvalidHandle);
  EXPECT_EQ(FileLock(reader, 0, 10), 0);
  EXPECT_TRUE(os::IsBusyError(FileLock(writer, 5, 1)));
  EXPECT_EQ(FileUnLock(reader, 0, 10), 0);
  EXPECT_EQ(FileLock(writer, 5, 1), 0);
  EXPECT_TRUE(os::IsBusyError(FileLock(reader, int64_t{5}, int64_t{1})));
  os::CloseFileHandle(reader);
  os::CloseFileHandle(writer);
}

TEST_F(FilesTest, OpenOfAnExclusiveFileFailsAfterTheWindowAndOfAMissingOneAtOnce) {
  const std::string name = dir_ / "file1";
  ChildProcess child([&](ChildProcess& self) {
    if (SFileCreate(dir_ / "file1") == os::kInvalidHandle) _exit(1);
    self.Ready();
    self.AwaitRelease();
  });
  ASSERT_TRUE(child.WaitReady());
  EXPECT_EQ(wFileOpen(name, 0x20), os::kInvalidHandle);
  EXPECT_TRUE(os::IsBusyError(os::LastError()));
  EXPECT_EQ(wFileOpen(dir_ / "missing", 0x20), os::kInvalidHandle);
  EXPECT_EQ(os::LastError(), ENOENT);
  child.Release();
  EXPECT_EQ(child.Join(), 0);
  os::FileHandle h = wFileOpen(name, 0x20);
  EXPECT_NE(h, os::kInvalidHandle);
  os::CloseFileHandle(h);
}

TEST_F(FilesTest, DeleteCopyRename) {
  const std::string ro = dir_ / "readonly";
  WriteText(ro, "r");
  chmod(ro.c_str(), 0444);
  DeleteFileE(ro);
  EXPECT_NE(access(ro.c_str(), F_OK), 0);
  try {
    DeleteFileE(dir_ / "missing");
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Не удалось удалить файл " + (dir_ / "missing") + ".");
  }
  EXPECT_THROW(DeleteFileE(dir_ / "sub"), Exception);

  WriteText(dir_ / "other", "other");
  EXPECT_THROW(CopyFileE(dir_ / "file1", dir_ / "other", true), Exception);
  EXPECT_EQ(ReadText(dir_ / "other"), "other");
  CopyFileE(dir_ / "file1", dir_ / "other", false);
  EXPECT_EQ(ReadText(dir_ / "other"), "12345");
  EXPECT_FALSE(CopyFile(dir_ / "missing", dir_ / "x", false));

  try {
    RenameFileE(dir_ / "file1", dir_ / "other");
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(),
              "Не удалось переименовать файл " + (dir_ / "file1") + " в " + (dir_ / "other") + ".");
  }
  RenameFileE(dir_ / "file1", dir_ / "moved");
  EXPECT_EQ(ReadText(dir_ / "moved"), "12345");
}

}  // namespace
