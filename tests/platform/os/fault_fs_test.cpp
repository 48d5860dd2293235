#include "platform/os/fault_fs.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/os/handle.h"
#include "tests/support/temp_dir.h"

namespace {

std::string Content(const std::string& path) {
  std::unique_ptr<os::File> f;
  if (os::DefaultFileSystem()->Open(path, os::kOpenRead, 0, &f) != 0) return "<absent>";
  uint64_t size = 0;
  f->Size(&size);
  std::string s(size, '\0');
  size_t done = 0;
  f->PRead(0, s.data(), s.size(), &done);
  return s.substr(0, done);
}

std::unique_ptr<os::File> OpenRw(os::FileSystem& fs, const std::string& path) {
  std::unique_ptr<os::File> f;
  EXPECT_EQ(fs.Open(path, os::kOpenReadWrite | os::kOpenCreate, 0644, &f), 0);
  return f;
}

class FaultFsTest : public ::testing::Test {
 protected:
  TempDir dir_;
  os::FaultFileSystem fs_;
};

TEST_F(FaultFsTest, NthWriteFailsWithoutWriting) {
  auto f = OpenRw(fs_, dir_ / "a");
  fs_.FailWrite(2, ENOSPC);
  size_t done = 99;
  EXPECT_EQ(f->Write("one", 3, &done), 0);
  EXPECT_EQ(f->Write("two", 3, &done), ENOSPC);
  EXPECT_EQ(done, 0u);
  EXPECT_EQ(f->PWrite(3, "333", 3, &done), 0);  // the fault fires once
  EXPECT_EQ(Content(dir_ / "a"), "one333");
  EXPECT_EQ(fs_.WriteCount(), 3u);
}

TEST_F(FaultFsTest, CutWriteKeepsOnlyThePrefix) {
  auto f = OpenRw(fs_, dir_ / "a");
  fs_.CutWrite(1, 2);
  size_t done = 0;
  EXPECT_EQ(f->PWrite(0, "abcdef", 6, &done), EIO);
  EXPECT_EQ(done, 2u);
  EXPECT_EQ(Content(dir_ / "a"), "ab");
}

TEST_F(FaultFsTest, FullDiskChargesOnlyGrowth) {
  auto f = OpenRw(fs_, dir_ / "a");
  size_t done = 0;
  ASSERT_EQ(f->PWrite(0, "xxxxxxxx", 8, &done), 0);
  fs_.SetFreeSpace(3);
  // Overwriting costs nothing; of 6 bytes that grow the file by 6, 3 fit.
  EXPECT_EQ(f->PWrite(0, "yyyyyyyy", 8, &done), 0);
  EXPECT_EQ(f->PWrite(6, "zzzzzzzz", 8, &done), ENOSPC);
  EXPECT_EQ(done, 5u);
  EXPECT_EQ(f->Truncate(20), ENOSPC);
  ASSERT_EQ(f->Seek(0, SEEK_END, nullptr), 0);
  EXPECT_EQ(f->Write("w", 1, &done), ENOSPC);
  EXPECT_EQ(Content(dir_ / "a"), "yyyyyyzzzzz");
  fs_.SetFreeSpace(std::nullopt);
  EXPECT_EQ(f->PWrite(11, "!", 1, &done), 0);
}

TEST_F(FaultFsTest, CrashDropsEveryUnsyncedChange) {
  {
    auto f = OpenRw(fs_, dir_ / "synced");
    ASSERT_EQ(os::WriteAll(*f, 0, "hello world", 11), 0);
    ASSERT_EQ(f->Sync(), 0);
    // After the sync: an overwrite inside, growth and a shrink, none synced.
    ASSERT_EQ(os::WriteAll(*f, 0, "HELLO", 5), 0);
    ASSERT_EQ(os::WriteAll(*f, 11, "!!!", 3), 0);
  }
  {
    auto g = OpenRw(fs_, dir_ / "shrunk");
    ASSERT_EQ(os::WriteAll(*g, 0, "0123456789", 10), 0);
    ASSERT_EQ(g->Sync(), 0);
    ASSERT_EQ(g->Truncate(2), 0);
  }
  auto fresh = OpenRw(fs_, dir_ / "fresh");
  ASSERT_EQ(os::WriteAll(*fresh, 0, "never synced", 12), 0);
  auto kept = OpenRw(fs_, dir_ / "kept");
  ASSERT_EQ(os::WriteAll(*kept, 0, "synced twice", 12), 0);
  ASSERT_EQ(kept->Sync(), 0);
  EXPECT_EQ(fs_.SyncCount(), 3u);

  ASSERT_EQ(fs_.SimulateCrash(), 0);
  EXPECT_EQ(Content(dir_ / "synced"), "hello world");
  EXPECT_EQ(Content(dir_ / "shrunk"), "0123456789");
  EXPECT_EQ(Content(dir_ / "fresh"), "<absent>");
  EXPECT_EQ(Content(dir_ / "kept"), "synced twice");
  // The descriptors of the "dead process" are gone.
  size_t done = 0;
  EXPECT_EQ(kept->PWrite(0, "x", 1, &done), EIO);
  EXPECT_EQ(Content(dir_ / "kept"), "synced twice");
}

// With names bound to their folder's sync: a synced file whose folder was
// not synced vanishes, a rename into a synced folder stays even when the
// name it came from does not, and a removal or a replacing rename in an
// unsynced folder is undone with the content it took away.
TEST_F(FaultFsTest, CrashDropsNamesOfUnsyncedFolders) {
  std::filesystem::create_directory(dir_ / "a");
  std::filesystem::create_directory(dir_ / "b");
  const auto synced = [&](const std::string& path, const std::string& text) {
    auto f = OpenRw(fs_, path);
    ASSERT_EQ(os::WriteAll(*f, 0, text.data(), text.size()), 0);
    ASSERT_EQ(f->Sync(), 0);
  };
  synced(dir_ / "b/old", "old");
  synced(dir_ / "b/gone", "gone");
  fs_.DropUnsyncedEntries(true);
  synced(dir_ / "a/marker", "m");
  synced(dir_ / "a/moved", "new");
  ASSERT_EQ(fs_.Rename(dir_ / "a/moved", dir_ / "b/old", true), 0);
  const uint64_t before = fs_.ChangeCount();
  ASSERT_EQ(fs_.SyncDir(dir_ / "b/"), 0);
  EXPECT_EQ(fs_.ChangeCount(), before + 1);  // a folder sync is a step now
  synced(dir_ / "b/late", "late");
  ASSERT_EQ(fs_.Rename(dir_ / "b/late", dir_ / "b/gone", true), 0);
  synced(dir_ / "a/kept", "kept");
  ASSERT_EQ(fs_.Unlink(dir_ / "b/gone"), 0);
  ASSERT_EQ(fs_.SyncDir(dir_ / "a"), 0);

  ASSERT_EQ(fs_.SimulateCrash(), 0);
  EXPECT_EQ(Content(dir_ / "a/marker"), "m");
  EXPECT_EQ(Content(dir_ / "a/kept"), "kept");
  EXPECT_EQ(Content(dir_ / "b/old"), "new");
  EXPECT_EQ(Content(dir_ / "b/gone"), "gone");
  EXPECT_EQ(Content(dir_ / "b/late"), "<absent>");

  // Without the folder's sync the marker is lost while a later rename into
  // a synced folder stays: the state a move must never depend on.
  synced(dir_ / "a/marker2", "m");
  synced(dir_ / "a/next", "next");
  ASSERT_EQ(fs_.Rename(dir_ / "a/next", dir_ / "b/next", false), 0);
  ASSERT_EQ(fs_.SyncDir(dir_ / "b"), 0);
  ASSERT_EQ(fs_.SimulateCrash(), 0);
  EXPECT_EQ(Content(dir_ / "a/marker2"), "<absent>");
  EXPECT_EQ(Content(dir_ / "b/next"), "next");
}

// Every change of files or names is one step; the hook runs before the
// change of its turn reaches the disk, and reads, stats and listings are no
// steps.
TEST_F(FaultFsTest, HookRunsJustBeforeTheNthChange) {
  const std::string a = dir_ / "a";
  const std::string b = dir_ / "b";
  const std::string sub = dir_ / "sub";
  std::unique_ptr<os::File> f;
  std::string temp;
  size_t done = 0;
  char c = 0;
  struct Step {
    const char* what;
    std::function<void()> run;
    std::function<bool()> made;  // the change is on disk; none for a sync
  } steps[] = {
      {"create", [&] { ASSERT_EQ(fs_.Open(a, os::kOpenReadWrite | os::kOpenCreate, 0644, &f), 0); },
       [&] { return Content(a) == ""; }},
      {"write", [&] { ASSERT_EQ(f->Write("xy", 2, &done), 0); },
       [&] { return Content(a) == "xy"; }},
      {"pwrite", [&] { ASSERT_EQ(f->PWrite(0, "z", 1, &done), 0); },
       [&] { return Content(a) == "zy"; }},
      {"truncate", [&] { ASSERT_EQ(f->Truncate(1), 0); }, [&] { return Content(a) == "z"; }},
      {"sync", [&] { ASSERT_EQ(f->Sync(), 0); }, nullptr},
      {"empty on open",
       [&] { ASSERT_EQ(fs_.Open(a, os::kOpenReadWrite | os::kOpenTruncate, 0, &f), 0); },
       [&] { return Content(a) == ""; }},
      {"rename", [&] { ASSERT_EQ(fs_.Rename(a, b, false), 0); }, [&] { return Content(b) == ""; }},
      {"unlink", [&] { ASSERT_EQ(fs_.Unlink(b), 0); }, [&] { return Content(b) == "<absent>"; }},
      {"mkdir", [&] { ASSERT_EQ(fs_.MakeDir(sub, 0700), 0); },
       [&] { return std::filesystem::is_directory(sub); }},
      {"temp", [&] { ASSERT_EQ(fs_.CreateTemp(sub, "t", &temp, &f), 0); },
       [&] { return Content(temp) == ""; }},
      {"unlink temp", [&] { ASSERT_EQ(fs_.Unlink(temp), 0); },
       [&] { return Content(temp) == "<absent>"; }},
      {"rmdir", [&] { ASSERT_EQ(fs_.RemoveDir(sub), 0); },
       [&] { return !std::filesystem::exists(sub); }},
  };
  const uint64_t before = fs_.ChangeCount();
  for (const Step& step : steps) {
    bool ran = false;
    bool madeAtHook = false;
    fs_.BeforeChange(1, [&] {
      ran = true;
      madeAtHook = step.made && step.made();
    });
    // Reads, stats and listings are no changes.
    if (f) f->PRead(0, &c, 1, &done);
    os::FileStat st;
    fs_.Stat(dir_.path(), &st);
    std::vector<os::DirEntry> entries;
    fs_.ListDir(dir_.path(), &entries);
    ASSERT_FALSE(ran) << step.what;
    step.run();
    EXPECT_TRUE(ran) << step.what;
    EXPECT_FALSE(madeAtHook) << step.what;
    if (step.made) {
      EXPECT_TRUE(step.made()) << step.what;
    }
  }
  EXPECT_EQ(fs_.ChangeCount() - before, std::size(steps));
  // Opening an existing file without emptying it changes nothing.
  std::unique_ptr<os::File> g;
  ASSERT_EQ(fs_.Open(dir_ / "c", os::kOpenReadWrite | os::kOpenCreate, 0644, &g), 0);
  fs_.BeforeChange(1, [] { ADD_FAILURE() << "no change expected"; });
  ASSERT_EQ(fs_.Open(dir_ / "c", os::kOpenReadWrite | os::kOpenCreate, 0644, &g), 0);
  EXPECT_EQ(fs_.ChangeCount() - before, std::size(steps) + 1);
}

TEST_F(FaultFsTest, ReplacesTheFileLayerOfHandles) {
  os::ScopedFileSystem scoped(&fs_);
  os::FileHandle h = os::kInvalidHandle;
  ASSERT_EQ(os::OpenWithMode(dir_ / "h", 0x342, &h), 0);
  fs_.FailWrite(1);
  size_t done = 0;
  EXPECT_EQ(os::HandleWrite(h, "abc", 3, &done), EIO);
  EXPECT_EQ(os::CloseFileHandle(h), 0);
  ASSERT_EQ(fs_.SimulateCrash(), 0);
  EXPECT_EQ(Content(dir_ / "h"), "<absent>");
}

}  // namespace
