// tMappedFileStream: growth, persistence, and sharing between processes.
#include "lib/streams/mapped_file_stream.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>

#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace {

// Maps files in a temporary directory through tMappedFileStream and compares the view in memory
// with the size the file system reports. FileSize gives -1 when stat fails, so a file that is gone
// differs from one that is empty. The first tests work within one process: growth, what closing
// leaves behind, fragments and a refused read-only mapping. The last two open the same file in a
// child process as well, where WaitReady, Release and Join fix the order in which the two sides
// write, look and close.
off_t FileSize(const std::string& name) {
  struct stat st;
  return ::stat(name.c_str(), &st) == 0 ? st.st_size : -1;
}

TEST(MappedFileStreamTest, ShortFileKeepsBytesAndGetsZeros) {
  TempDir dir;
  const std::string name = dir.File("short.dat");
  std::ofstream(name, std::ios::binary) << "abc";
  Owned<tMappedFileStream> m = MakeOwned<tMappedFileStream>(name, 4096, true);
  EXPECT_EQ(m->Size(), 4096);
  // The explicit length of 4 keeps the zero byte in the comparison; it is the first byte added
  // behind "abc".
  EXPECT_EQ(std::string(static_cast<char*>(m->Memory()), 4), std::string("abc\0", 4));
  EXPECT_EQ(FileSize(name), 4096);
  // The fixed view never grows by writing.
  m->SetPosition(4094);
  // Three bytes at 4094 would end at 4097, one past the view. Nothing is written, not even the two
  // bytes that would fit.
  EXPECT_EQ(m->Write("xyz", 3), 0);
}

TEST(MappedFileStreamTest, PersistenceDecidesWhatIsLeft) {
  TempDir dir;
  for (bool persistent : {true, false}) {
    const std::string name = dir.File(persistent ? "keep.dat" : "temp.dat");
    {
      // The inner block ends the stream's life before the size is read, because the outcome is
      // decided on closing. A persistent file keeps the full 8192 bytes, not the few written; the
      // other is emptied but stays in its directory.
      Owned<tMappedFileStream> m = MakeOwned<tMappedFileStream>(name, 8192, persistent);
      m->WriteString("data");
    }
    EXPECT_EQ(FileSize(name), persistent ? 8192 : 0) << persistent;
  }
}

TEST(MappedFileStreamTest, ViewReserveAndFragments) {
  TempDir dir;
  const std::string name = dir.File("grow.dat");
  Owned<tMappedFileStream> m = MakeOwned<tMappedFileStream>(name, 4096, true);
  static_cast<char*>(m->Memory())[10] = 'Q';
  m->SetResSize(3 * 65536);
  EXPECT_EQ(m->Size(), 3 * 65536);
  EXPECT_EQ(FileSize(name), 3 * 65536);
  // Memory() is asked again after the resize, since an address taken before it need not hold any
  // longer.
  EXPECT_EQ(static_cast<char*>(m->Memory())[10], 'Q');
  static_cast<char*>(m->Memory())[65536 + 5] = 'R';

  void* addr = nullptr;
  int32_t count = 100;
  EXPECT_TRUE(m->GetAddrParam(65536, addr, count));
  EXPECT_EQ(count, 100);
  // The address is that of the fragment's first byte, so index 5 here is byte 65541 of the file,
  // where 'R' was put.
  EXPECT_EQ(static_cast<char*>(addr)[5], 'R');
  EXPECT_EQ(m->Size(), 100);  // size describes the fragment only
  EXPECT_EQ(m->FragmentPosition(), 65536u);

  try {
    m->MapFragment(100, 10);  // not on the 64 KiB grid
    FAIL();
  } catch (const EStreamError& e) {
    EXPECT_NE(e.Message().find("(позиция: 100, длина: 10)"), std::string::npos);
    EXPECT_EQ(m->Memory(), nullptr);  // no view is left mapped
  }
}

TEST(MappedFileStreamTest, ReadOnlyMappingOfShortFileFails) {
  TempDir dir;
  const std::string name = dir.File("ro.dat");
  std::ofstream(name, std::ios::binary) << "abc";
  // The view needs 4096 bytes and the file has 3. Without write access it can't be extended, so
  // the constructor fails and the file keeps its length.
  EXPECT_THROW(MakeOwned<tMappedFileStream>(name, "", kStreamRead | kStreamShareDenyNone, 4096),
               EStreamError);
  EXPECT_EQ(FileSize(name), 3);
}

TEST(MappedFileStreamTest, TwoProcessesSeeEachOthersWrites) {
  TempDir dir;
  const std::string name = dir.File("shared.dat");
  ChildProcess child([&](ChildProcess& self) {
    Owned<tMappedFileStream> m = MakeOwned<tMappedFileStream>(name, 4096, false);
    std::memcpy(m->Memory(), "child", 5);
    self.Ready();
    self.AwaitRelease();
    // The parent writes between Ready and Release, so its bytes must be visible by now. The result
    // becomes the value Join returns, with 2 for a mismatch.
    return std::memcmp(static_cast<char*>(m->Memory()) + 100, "parent", 6) == 0 ? 0 : 2;
  });
  ASSERT_TRUE(child.WaitReady());
  Owned<tMappedFileStream> m = MakeOwned<tMappedFileStream>(name, 4096, false);
  EXPECT_EQ(std::string(static_cast<char*>(m->Memory()), 5), "child");
  std::memcpy(static_cast<char*>(m->Memory()) + 100, "parent", 6);
  child.Release();
  EXPECT_EQ(child.Join(), 0);
}

TEST(MappedFileStreamTest, ClosingNonPersistentStreamSparesOtherUser) {
  TempDir dir;
  const std::string name = dir.File("cache.dat");
  ChildProcess child([&](ChildProcess& self) {
    Owned<tMappedFileStream> m = MakeOwned<tMappedFileStream>(name, 65536, false);
    std::memset(m->Memory(), 'c', 65536);
    self.Ready();
    self.AwaitRelease();
    // Touching every page would raise SIGBUS had the file been cut.
    int rc = 0;
    for (int i = 0; i < 65536; ++i) rc |= static_cast<char*>(m->Memory())[i] != 'c';
    return rc;
  });
  ASSERT_TRUE(child.WaitReady());
  {
    // This view is smaller than the file the child has mapped. Neither opening nor closing it may
    // shorten the file to 4096 or to 0.
    Owned<tMappedFileStream> m = MakeOwned<tMappedFileStream>(name, 4096, false);
    EXPECT_EQ(static_cast<char*>(m->Memory())[0], 'c');
  }
  EXPECT_EQ(FileSize(name), 65536);
  child.Release();
  // Join comes before the last size check, because the file is emptied when the child's stream
  // closes.
  EXPECT_EQ(child.Join(), 0);
  // The last user empties it.
  EXPECT_EQ(FileSize(name), 0);
}

}  // namespace
