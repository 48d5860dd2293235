// The I/O manager: parameters, the station's temp folder (names, marker,
// liveness lock, emptying and removal across processes), table paths, free
// space and cluster sizes.
#include "engine/io/io_manager.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include "engine/base/context.h"
#include "engine/cache/dictionary.h"
#include "engine/io/station_folder.h"
#include "platform/os/lock.h"
#include "tests/engine/io/io_fixture.h"
#include "tests/support/child_process.h"

namespace fs = std::filesystem;

namespace {

void Touch(const std::string& path, const std::string& text = "x") { std::ofstream(path) << text; }

std::set<std::string> Tree(const std::string& root) {
  std::set<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(root)) names.insert(e.path().string());
  return names;
}

TEST(StationName, OnlyOnePlainFolderName) {
  struct Case {
    std::string name;
    bool valid;
  } cases[] = {
      {"USER", true},
      {"Станция 1", true},
      {"a.b", true},
      {"", false},
      {".", false},
      {"..", false},
      {"a/b", false},
      {"a\\b", false},
      {"/abs", false},
      {"tab\there", false},
      {"del\x7F", false},
      {std::string(255, 'x'), true},
      {std::string(256, 'x'), false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsValidStationName(c.name), c.valid) << c.name;
}

TEST(IOManager, SetParamBoundsAndTempFolder) {
  TempDir dir;
  tContext context;
  Owned<tDataIOManager> m(new tDataIOManager(context));
  EXPECT_EQ(m->HandleLimit(), 800);
  EXPECT_EQ(m->WaitTime(), 5);
  EXPECT_EQ(m->DelayUnit(), 3);
  EXPECT_EQ(m->PoolKB(), 32);
  EXPECT_EQ(m->MemShare(), context.MemBudget() / 6);
  m->SetParam(10, 0, 1000, 64, dir.path() + "/root/../tmp", "S1");
  EXPECT_EQ(m->HandleLimit(), 200);
  EXPECT_EQ(m->WaitTime(), 1);
  EXPECT_EQ(m->DelayUnit(), 360);
  EXPECT_EQ(m->TempFolder(), dir.path() + "/tmp/S1/");
  m->SetParam(900, 7, -4, 0, "/x", "S");
  EXPECT_EQ(m->HandleLimit(), 900);
  EXPECT_EQ(m->DelayUnit(), 0);
}

TEST(IOManager, ActivateMakesPrivateMarkedFolderAndDestroyRemovesIt) {
  TempDir dir;
  IoContext io(dir.path());
  ASSERT_EQ(io.Activate(), 0);
  const std::string folder = dir.path() + "/temp/ST";
  struct stat st {};
  ASSERT_EQ(stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_TRUE(fs::exists(folder + "/" + kTempMarkerName));
  EXPECT_NE(io.Manager().Dictionary(), nullptr);
  io.Reset();
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_TRUE(fs::exists(dir.path() + "/temp"));
}

TEST(IOManager, BadStationNameTouchesNothing) {
  for (const char* station : {"..", "a/b", "", "."}) {
    TempDir dir;
    fs::create_directories(dir.path() + "/temp/a/b");
    Touch(dir.path() + "/temp/a/b/keep");
    Touch(dir.path() + "/outside");
    const auto before = Tree(dir.path());
    {
      IoContext io(dir.path(), station);
      EXPECT_EQ(io.Activate(), kKsBadStationName) << station;
      EXPECT_EQ(io.Manager().Dictionary(), nullptr);
    }
    EXPECT_EQ(Tree(dir.path()), before) << station;
  }
}

TEST(IOManager, ForeignFolderIsRefusedAndKept) {
  TempDir dir;
  fs::create_directories(dir.path() + "/temp/ST");
  Touch(dir.path() + "/temp/ST/someones-file");
  {
    IoContext io(dir.path());
    EXPECT_EQ(io.Activate(), kKsIOError);
    EXPECT_EQ(io.Error().Operation, 5);
    EXPECT_EQ(io.Error().OsCode, 5);
  }
  EXPECT_TRUE(fs::exists(dir.path() + "/temp/ST/someones-file"));
}

TEST(IOManager, EmptyExistingFolderIsAdopted) {
  TempDir dir;
  fs::create_directories(dir.path() + "/temp/ST");
  IoContext io(dir.path());
  EXPECT_EQ(io.Activate(), 0);
  EXPECT_TRUE(fs::exists(dir.path() + "/temp/ST/" + kTempMarkerName));
}

TEST(IOManager, LeftoversOfADeadProcessAreEmptied) {
  TempDir dir;
  const std::string folder = dir.path() + "/temp/ST";
  ChildProcess child([&](ChildProcess&) {
    IoContext io(dir.path());
    if (io.Activate() != 0) _exit(1);
    Touch(folder + "/LEFTOVER.TMP");
    _exit(0);  // dies without its destructors: the folder stays
  });
  ASSERT_EQ(child.Join(), 0);
  ASSERT_TRUE(fs::exists(folder + "/LEFTOVER.TMP"));
  IoContext io(dir.path());
  ASSERT_EQ(io.Activate(), 0);
  EXPECT_FALSE(fs::exists(folder + "/LEFTOVER.TMP"));
}

TEST(IOManager, LiveProcessKeepsItsFilesAndTheFolder) {
  TempDir dir;
  const std::string folder = dir.path() + "/temp/ST";
  ChildProcess child([&](ChildProcess& self) {
    IoContext io(dir.path());
    if (io.Activate() != 0) _exit(1);
    Touch(folder + "/LIVE.TMP");
    self.Ready();
    self.AwaitRelease();
    io.Reset();  // the last user removes the folder
    _exit(fs::exists(folder) ? 2 : 0);
  });
  ASSERT_TRUE(child.WaitReady());
  {
    IoContext io(dir.path());
    ASSERT_EQ(io.Activate(), 0);
    EXPECT_TRUE(fs::exists(folder + "/LIVE.TMP"));
  }
  EXPECT_TRUE(fs::exists(folder + "/LIVE.TMP"));
  child.Release();
  EXPECT_EQ(child.Join(), 0);
}

// The shared cache lives in the station folder: a process that starts while
// another one of the station holds cached objects must leave them alone.
TEST(IOManager, CacheOfALiveProcessSurvivesAnotherStart) {
  TempDir dir;
  const std::string table = dir.path() + "/T.KDR";
  ChildProcess child([&](ChildProcess& self) {
    IoContext io(dir.path());
    if (io.Activate() != 0) _exit(1);
    io.Manager().Dictionary()->AddResource(table, "k", 1);
    self.Ready();
    self.AwaitRelease();
    _exit(0);
  });
  ASSERT_TRUE(child.WaitReady());
  IoContext io(dir.path());
  ASSERT_EQ(io.Activate(), 0);
  tCRDictionary& dict = *io.Manager().Dictionary();
  const int32_t number = dict.AddResource(table, "k", 1);
  EXPECT_FALSE(dict.FreeResource(number));  // the child's use is still there
  child.Release();
  EXPECT_EQ(child.Join(), 0);
}

// A process that opened the marker of a folder whose last user is removing
// it waits, then makes the folder afresh: its liveness lock must be on the
// marker that later processes see.
TEST(IOManager, StartDuringRemovalMakesAFreshFolder) {
  TempDir dir;
  const std::string folder = dir.path() + "/temp/ST";
  auto leaving = std::make_unique<tStationFolder>(folder);
  int16_t operation = 0;
  ASSERT_EQ(leaving->Prepare(1000, &operation), 0);
  Touch(folder + "/OLD.TMP");
  // Hold the guard as a remover would, so the starter waits with the old
  // marker open.
  std::unique_ptr<os::File> guard;
  ASSERT_EQ(
      os::CurrentFileSystem()->Open(folder + "/" + kTempMarkerName, os::kOpenReadWrite, 0, &guard),
      0);
  ASSERT_EQ(os::LockRange(guard->Fd(), 1, 1, os::LockKind::kExclusive, false), 0);
  tStationFolder starting(folder);
  int started = -1;
  std::thread starter([&] { started = starting.Prepare(5000, &operation); });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  ASSERT_EQ(os::UnlockRange(guard->Fd(), 1, 1), 0);
  guard.reset();
  // The other user is gone as far as the starter's lock is concerned: it
  // holds none yet, so the leaving process removes the folder.
  leaving->Remove(1000);
  leaving.reset();
  starter.join();
  ASSERT_EQ(started, 0);
  EXPECT_TRUE(fs::exists(folder + "/" + kTempMarkerName));
  EXPECT_FALSE(fs::exists(folder + "/OLD.TMP"));
  // A third user sees the starter.
  tStationFolder third(folder);
  ASSERT_EQ(third.Prepare(1000, &operation), 0);
  EXPECT_TRUE(third.SharedWithOthers());
}

TEST(IOManager, TablePathMayNotBeTheTempFolder) {
  TempDir dir;
  IoContext io(dir.path());
  const std::string temp = io.Manager().TempFolder();
  EXPECT_EQ(io.Manager().IsValidTablePath(temp), kKsTempIsTablePath);
  EXPECT_EQ(io.Manager().IsValidTablePath(dir.path() + "/TEMP/st"), kKsTempIsTablePath);
  EXPECT_EQ(io.Manager().IsValidTablePath(dir.path() + "/temp"), 0);
}

TEST(IOManager, FreeSpaceAndClusterSize) {
  TempDir dir;
  IoContext io(dir.path());
  ASSERT_EQ(io.Activate(), 0);
  tDataIOManager& m = io.Manager();
  bool ok = false;
  EXPECT_EQ(m.FreeSpaceExists(dir.path(), 1, 1, ok), 0);
  EXPECT_TRUE(ok);
  std::string text;
  io.Context().ErrorInfo().GetInfoMessage(text);
  EXPECT_EQ(text, "");

  const int64_t huge = int64_t{1} << 60;
  EXPECT_EQ(m.FreeSpaceExists(dir.path(), huge, 0, ok), 0);
  EXPECT_FALSE(ok);
  io.Context().ErrorInfo().GetInfoMessage(text);
  const std::string expected = "\r\nТребуется " + std::to_string((huge + 1024 * 1024) / 1024) +
                               " Кб свободного дискового пространства на диске \"" + dir.path() +
                               "\".";
  EXPECT_EQ(text, expected);
  // Both on one volume: the sum must fit.
  EXPECT_EQ(m.FreeSpaceExists(dir.path(), huge, huge, ok), 0);
  EXPECT_FALSE(ok);

  int32_t size = 0;
  EXPECT_EQ(m.DefineClusterSize(dir.path(), size), 0);
  EXPECT_GT(size, 0);
  EXPECT_LE(size, 65536);
  EXPECT_EQ(size % 512, 0);
}

}  // namespace
