// The station's temp folder when its processes die or stop at any moment:
// a removal cut short at any point, a start during a removal, and processes
// killed at random while others come and go.
#include "engine/io/station_folder.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/fault_fs.h"
#include "platform/rtl/format.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

constexpr int kKilled = 250;
constexpr int kNotPrepared = 251;

void Touch(const std::string& path) { std::ofstream(path) << "x"; }

std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

// A child that takes the station folder alone, fills it and removes it. With
// n > 0 it dies (or, with `pause`, stops until released) just before the
// removal's n-th change of files or names. It exits with the number of
// changes the removal made.
std::function<void(ChildProcess&)> Remover(const std::string& folder, uint64_t n, bool pause) {
  return [=](ChildProcess& self) {
    tStationFolder station(folder);
    int16_t operation = 0;
    if (station.Prepare(1000, &operation) != 0) _exit(kNotPrepared);
    for (const char* name : {"A.TMP", "B.TMP", "C.TMP", "D.TMP", "E.TMP", "F.TMP"}) {
      Touch(folder + "/" + name);
    }
    os::FaultFileSystem faults;
    os::ScopedFileSystem scoped(&faults);
    if (n > 0) {
      faults.BeforeChange(n, [&self, pause] {
        if (!pause) _exit(kKilled);
        self.Ready();
        self.AwaitRelease();
      });
    }
    station.Remove(1000);
    _exit(static_cast<int>(faults.ChangeCount()));
  };
}

// Runs `check` for each point n of a removal, each time with a fresh temp
// root.
void ForEachPointOfARemoval(const std::function<void(uint64_t n, const std::string& root)>& check) {
  TempDir counting;
  ChildProcess counter(Remover(counting.path() + "/temp/ST", 0, false));
  const int changes = counter.Join();
  ASSERT_GT(changes, 0);
  ASSERT_LT(changes, kKilled);
  for (uint64_t n = 1; n <= static_cast<uint64_t>(changes); ++n) {
    TempDir dir;
    check(n, dir.path() + "/temp");
  }
}

TEST(StationFolder, TombstoneNamesAreNoStationNames) {
  EXPECT_FALSE(IsValidStationName(std::string(kTombstonePrefix) + "0123ABCD"));
  EXPECT_FALSE(IsValidStationName(kTombstonePrefix));
  EXPECT_TRUE(IsValidStationName(kTempMarkerName));
  EXPECT_TRUE(IsValidStationName(".kstemp+1"));
}

// Whatever point a dying remover reached, the next start of the station
// takes the folder (never a foreign folder with files and no marker), and
// the temp root is left without leftovers once that start removes it.
TEST(StationFolder, RemovalCutShortAnywhereLeavesNothingInTheWay) {
  ForEachPointOfARemoval([](uint64_t n, const std::string& root) {
    const std::string folder = root + "/ST";
    {
      ChildProcess child(Remover(folder, n, false));
      ASSERT_EQ(child.Join(), kKilled) << n;
    }
    tStationFolder next(folder);
    int16_t operation = 0;
    ASSERT_EQ(next.Prepare(1000, &operation), 0) << n;
    EXPECT_FALSE(next.SharedWithOthers()) << n;
    EXPECT_EQ(Names(folder), std::set<std::string>{kTempMarkerName}) << n;
    next.Remove(1000);
    EXPECT_TRUE(fs::is_empty(root)) << n;
  });
}

// A start while the last user removes the folder, whatever point the
// removal stands at, ends with a folder of its own: a marker at the folder's
// path that a later start sees in use, and files that stay.
TEST(StationFolder, StartDuringARemovalGetsTheFolderAtThePath) {
  ForEachPointOfARemoval([](uint64_t n, const std::string& root) {
    const std::string folder = root + "/ST";
    ChildProcess child(Remover(folder, n, true));
    ASSERT_TRUE(child.WaitReady()) << n;
    tStationFolder starting(folder);
    int16_t operation = 0;
    int started = -1;
    std::thread starter([&] { started = starting.Prepare(10000, &operation); });
    // The start gets as far as it can while the removal stands still.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    child.Release();
    starter.join();
    child.Join();
    ASSERT_EQ(started, 0) << n;
    Touch(folder + "/MINE.TMP");
    tStationFolder later(folder);
    ASSERT_EQ(later.Prepare(1000, &operation), 0) << n;
    EXPECT_TRUE(later.SharedWithOthers()) << n;
    EXPECT_TRUE(fs::exists(folder + "/MINE.TMP")) << n;
  });
}

// Processes of one station start, work and leave over and over while some
// are killed at random moments. No start may fail, and no process may lose
// its files to another that believes itself alone.
TEST(StationFolder, ProcessesKilledAtRandomNeverShareOrBlockTheFolder) {
  constexpr int kProcesses = 8;
  constexpr int kRounds = 150;
  constexpr int kKills = 100;
  constexpr int kLostFile = 3;
  TempDir dir;
  const std::string root = dir.path() + "/temp";
  const std::string folder = root + "/ST";
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE(seed);
  std::mt19937 random(seed);
  const auto spawn = [&]() {
    const unsigned childSeed = random();
    return std::make_unique<ChildProcess>([&folder, childSeed] {
      std::mt19937 pause(childSeed);
      for (int round = 0; round < kRounds; ++round) {
        tStationFolder station(folder);
        int16_t operation = 0;
        if (station.Prepare(30000, &operation) != 0) return kNotPrepared;
        const std::string mine = Format("%s/%d-%d.TMP", folder.c_str(), getpid(), round);
        Touch(mine);
        usleep(pause() % 3000);
        if (!fs::exists(mine)) return kLostFile;
        station.Remove(30000);
      }
      return 0;
    });
  };
  const auto expectClean = [](int code) {
    EXPECT_TRUE(code == 128 + SIGKILL || code == 0) << "exit code " << code;
  };
  std::vector<std::unique_ptr<ChildProcess>> children;
  for (int p = 0; p < kProcesses; ++p) children.push_back(spawn());
  for (int k = 0; k < kKills; ++k) {
    usleep(random() % 5000);
    std::unique_ptr<ChildProcess>& victim = children[random() % kProcesses];
    victim->Kill();
    expectClean(victim->Join());
    victim = spawn();
  }
  for (std::unique_ptr<ChildProcess>& child : children) expectClean(child->Join());
  tStationFolder last(folder);
  int16_t operation = 0;
  ASSERT_EQ(last.Prepare(1000, &operation), 0);
  EXPECT_EQ(Names(folder), std::set<std::string>{kTempMarkerName});
  last.Remove(1000);
  EXPECT_TRUE(fs::is_empty(root));
}

}  // namespace
