#include "platform/os/handle.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <fstream>

#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace {

void WriteText(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(HandleTest, ShareModesOfTwoOpens) {
  struct Case {
    uint32_t first, second;
    int expected;
  } cases[] = {
      {0x20, 0x20, 0},      // read deny-write + read deny-write
      {0x20, 0x42, EBUSY},  // the first denies the second's write
      {0x42, 0x20, EBUSY},  // the second would deny the first's write
      {0x42, 0x42, 0},      // both share everything
      {0x12, 0x40, EBUSY},  // exclusive first
      {0x40, 0x12, EBUSY},  // exclusive second
      {0x00, 0x40, EBUSY},  // sharing 0 is exclusive as well
      {0x32, 0x41, 0},      // deny-read lets a writer in
      {0x32, 0x40, EBUSY},  // ... but no reader
  };
  TempDir dir;
  const std::string name = dir / "f";
  WriteText(name, "x");
  for (const Case& c : cases) {
    os::FileHandle a = os::kInvalidHandle, b = os::kInvalidHandle;
    ASSERT_EQ(os::OpenWithMode(name, c.first, &a), 0);
    EXPECT_EQ(os::OpenWithMode(name, c.second, &b), c.expected)
        << std::hex << c.first << " then " << c.second;
    EXPECT_EQ(b == os::kInvalidHandle, c.expected != 0);
    os::CloseFileHandle(a);
    if (b != os::kInvalidHandle) os::CloseFileHandle(b);
  }
}

TEST(HandleTest, CreationModes) {
  TempDir dir;
  const std::string existing = dir / "existing";
  WriteText(existing, "data");
  struct Case {
    std::string name;
    uint32_t mode;
    int expected;
    std::string contentAfter;
  } cases[] = {
      {dir / "missing", 0x42, ENOENT, "<none>"},
      {existing, 0x242, EEXIST, "data"},
      {dir / "new1", 0x242, 0, ""},
      {existing, 0x342, 0, "data"},
      {existing, 0x100, 0, ""},  // create always empties
      {dir.path(), 0x40, EISDIR, "<none>"},
  };
  for (const Case& c : cases) {
    os::FileHandle h = os::kInvalidHandle;
    EXPECT_EQ(os::OpenWithMode(c.name, c.mode, &h), c.expected) << c.name << " " << c.mode;
    if (h != os::kInvalidHandle) os::CloseFileHandle(h);
    if (c.contentAfter != "<none>") {
      EXPECT_EQ(ReadText(c.name), c.contentAfter) << c.name;
    }
  }
}

TEST(HandleTest, RefusedCreateLeavesTheOtherUsersDataAlone) {
  TempDir dir;
  const std::string name = dir / "f";
  WriteText(name, "precious");
  ChildProcess child([&](ChildProcess& self) {
    os::FileHandle h = os::kInvalidHandle;
    if (os::OpenWithMode(name, 0x12, &h) != 0) _exit(1);
    self.Ready();
    self.AwaitRelease();
  });
  ASSERT_TRUE(child.WaitReady());
  os::FileHandle h = os::kInvalidHandle;
  EXPECT_EQ(os::OpenWithMode(name, 0x100, &h), EBUSY);
  EXPECT_EQ(os::OpenWithMode(name, 0x20, &h), EBUSY);
  EXPECT_EQ(ReadText(name), "precious");
  child.Release();
  EXPECT_EQ(child.Join(), 0);
  ASSERT_EQ(os::OpenWithMode(name, 0x20, &h), 0);
  EXPECT_EQ(os::CloseFileHandle(h), 0);
  EXPECT_EQ(os::CloseFileHandle(h), EBADF);
}

TEST(HandleTest, PositionCallsThroughAHandle) {
  TempDir dir;
  os::FileHandle h = os::kInvalidHandle;
  ASSERT_EQ(os::OpenWithMode(dir / "f", 0x100, &h), 0);
  size_t done = 0;
  ASSERT_EQ(os::HandleWrite(h, "abcdef", 6, &done), 0);
  uint64_t pos = 0;
  ASSERT_EQ(os::HandleSeek(h, 2, SEEK_SET, &pos), 0);
  char buf[8] = {};
  ASSERT_EQ(os::HandleRead(h, buf, 8, &done), 0);
  EXPECT_EQ(std::string(buf, done), "cdef");
  ASSERT_EQ(os::HandleTruncate(h, 3), 0);
  uint64_t size = 0;
  ASSERT_EQ(os::HandleSize(h, &size), 0);
  EXPECT_EQ(size, 3u);
  EXPECT_EQ(os::HandleSync(h), 0);
  os::CloseFileHandle(h);
  EXPECT_EQ(os::HandleRead(h, buf, 1, &done), EBADF);
}

}  // namespace
