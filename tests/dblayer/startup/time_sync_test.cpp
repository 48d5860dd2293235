/*
 * Checks how the station's clock is compared with a file server's and moved forward to match it.
 * ServerFs rewrites the modification times of files in the test folder, and the measured delta
 * comes from those stamps. It reads the same manual clock that a synchronisation sets, so an
 * offset means the server's lead over the station as it stands now, even after the station's clock
 * has moved.
 */
#include "dblayer/startup/time_sync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>

#include "core/bus/bus.h"
#include "core/sys/paths.h"
#include "dblayer/startup/net_cnf.h"
#include "platform/os/fault_fs.h"
#include "platform/os/wall_clock.h"
#include "platform/rtl/format.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"

namespace {

// Deltas are counted in hundredths of a second and clocks in nanoseconds: a delta of 200 is
// 2,000,000,000 ns, or two seconds.
constexpr int64_t kNsPerCs = 10000000;
constexpr int64_t kStart = int64_t{1700000000} * 1000000000;  // a station time in ns

// The file server as the test sets it: the modification time of every file
// in `folder` is the time of `server` (a clock in ns) plus `offsetCs`,
// alternately shifted by `jitterCs` either way. A folder may be reported as
// lying on a network file system.
class ServerFs : public os::FaultFileSystem {
 public:
  ServerFs(std::string folder, os::WallClock* server)
      : folder_(std::move(folder)), server_(server) {}
  // The real Stat runs first; after a failure, or for a path outside the folder, its result is
  // passed on unchanged and not counted. The slash in the prefix keeps out the folder itself and
  // neighbours whose names merely begin alike.
  int Stat(const std::string& path, os::FileStat* stat) override {
    const int err = FaultFileSystem::Stat(path, stat);
    if (err != 0 || path.rfind(folder_ + "/", 0) != 0) return err;
    ++stamps;
    // stamps has just been raised, so the first stamp is shifted back and the second forward; over
    // an even number of them the shifts cancel out.
    const int64_t jitter = (stamps % 2 == 0 ? jitterCs : -jitterCs) * kNsPerCs;
    const int64_t ns = server_->NowNs() + offsetCs * kNsPerCs + jitter;
    stat->modified = ns / 1000000000;
    stat->modifiedNsec = static_cast<int32_t>(ns % 1000000000);
    return 0;
  }
  int IsOnNetwork(const std::string& path, bool* network) override {
    *network = onNetwork && path.rfind(folder_, 0) == 0;
    return 0;
  }

  int64_t offsetCs = 0;
  int64_t jitterCs = 0;
  bool onNetwork = false;
  int stamps = 0;

 private:
  std::string folder_;
  os::WallClock* server_;
};

class TimeSync : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.path().empty());
    TimeSyncServerName.clear();
  }
  // DbParameters is global and a test below changes it, so the defaults are put back.
  void TearDown() override { SetDefaultDbParameters(); }

  // The probes are gone.
  bool FolderEmpty() const {
    std::vector<os::DirEntry> entries;
    return os::CurrentFileSystem()->ListDir(dir_.path(), &entries) == 0 && entries.empty();
  }

  // The order matters: server_ needs dir_ and clock_, and destruction in reverse ends the scoped
  // replacements before the clock and file system they point to.
  TempDir dir_;
  os::ManualWallClock clock_{kStart};
  os::ScopedWallClock scopedClock_{&clock_};
  ServerFs server_{dir_.path(), &clock_};
  os::ScopedFileSystem scopedFs_{&server_};
};

// The bias is in minutes and is what must be added to local time to get UTC, so the sign flips in
// the text: -345 is 5 hours 45 minutes ahead and gives UTC+5:45.
TEST(TimeZone, BiasText) {
  const struct {
    int32_t bias;
    const char* text;
  } cases[] = {
      {0, "UTC"}, {-180, "UTC+3:00"}, {330, "UTC-5:30"}, {-345, "UTC+5:45"}, {60, "UTC-1:00"}};
  for (const auto& c : cases) EXPECT_EQ(BiasToTZ(c.bias), c.text) << c.bias;
}

TEST_F(TimeSync, DeltaIsMeasuredAgainstTheProbesStamp) {
  for (int64_t offset : {int64_t{250}, int64_t{-1234}, int64_t{0}}) {
    server_.offsetCs = offset;
    int64_t delta = 0;
    EXPECT_TRUE(GetRemoteDelta(dir_.path(), delta)) << offset;
    EXPECT_EQ(delta, offset);
  }
  // Three measurements of 200 stamps each.
  EXPECT_EQ(server_.stamps, 600);
  EXPECT_TRUE(FolderEmpty());
  // Stamps half a second or more apart are no steady measurement.
  server_.offsetCs = 300;
  // Shifts of 51 either way put neighbouring stamps 102 hundredths apart, which is refused; 50
  // gives 100, which passes below. The delta is filled in even on refusal, and is 300 because the
  // opposite shifts cancel.
  server_.jitterCs = 51;
  int64_t delta = 0;
  EXPECT_FALSE(GetRemoteDelta(dir_.path(), delta));
  EXPECT_EQ(delta, 300);
  server_.jitterCs = 50;
  EXPECT_TRUE(GetRemoteDelta(dir_.path(), delta));
}

// The real clocks: the file system's stamps of a probe written now, moved
// seven seconds ahead as if the server's clock led by that much.
TEST(TimeSyncOnDisk, RealFileTimesGiveTheDelta) {
  TempDir dir;
  class Ahead : public os::FaultFileSystem {
   public:
    int Stat(const std::string& path, os::FileStat* stat) override {
      const int err = FaultFileSystem::Stat(path, stat);
      stat->modified += 7;
      return err;
    }
  } ahead;
  os::ScopedFileSystem scoped(&ahead);
  int64_t delta = 0;
  ASSERT_TRUE(GetRemoteDelta(dir.path(), delta));
  // Seven seconds are 700 hundredths; the margin allows for real time passing between the clock
  // reading and the file's stamp.
  EXPECT_NEAR(static_cast<double>(delta), 700.0, 50.0);
}

TEST_F(TimeSync, TheClockMovesOnlyForwardAndOnlyWithTheRight) {
  clock_.permitted = true;
  // Without force, 99 is too small to act on and 200 is enough; with force, 99 is applied as well.
  // Zero and negative deltas leave the clock alone even when forced.
  const struct {
    int64_t delta;
    bool force;
    eClockSet outcome;
  } cases[] = {
      {200, false, eClockSet::kSet},       {99, false, eClockSet::kUnchanged},
      {99, true, eClockSet::kSet},         {-200, false, eClockSet::kUnchanged},
      {-200, true, eClockSet::kUnchanged}, {0, true, eClockSet::kUnchanged},
  };
  for (const auto& c : cases) {
    const int64_t before = clock_.Peek();
    EXPECT_EQ(WinSync(c.delta, c.force), c.outcome) << c.delta;
    const int64_t moved = c.outcome == eClockSet::kSet ? c.delta * kNsPerCs : 0;
    EXPECT_EQ(clock_.Peek(), before + moved) << c.delta;
  }

  clock_.permitted = false;
  // The log message takes the server's name from here, and shows the delta of 250 as 2.50 s.
  TimeSyncServerName = "/mnt/hotel";
  LogCapture log;
  const int64_t before = clock_.Peek();
  EXPECT_EQ(WinSync(250, false), eClockSet::kNotPermitted);
  EXPECT_EQ(clock_.Peek(), before);
  EXPECT_EQ(log.Count("Часы станции отстают от часов сервера /mnt/hotel на 2.50 с."), 1);
}

TEST_F(TimeSync, SyncTimeSetsABehindClockAndReportsWhatItMeasured) {
  clock_.permitted = true;
  server_.offsetCs = 200;  // the station is two seconds behind
  tEvent_SyncTime result = SyncTime("  " + dir_.path() + " ");
  EXPECT_EQ(result.Delta, 200);
  EXPECT_EQ(result.Clock, eClockSet::kSet);
  EXPECT_EQ(clock_.Peek(), kStart + 200 * kNsPerCs);
  EXPECT_EQ(TimeSyncServerName, dir_.path());

  server_.offsetCs = -200;  // two seconds ahead: left alone
  result = SyncTime(dir_.path());
  EXPECT_EQ(result.Clock, eClockSet::kUnchanged);
  EXPECT_EQ(clock_.Peek(), kStart + 200 * kNsPerCs);
  EXPECT_TRUE(FolderEmpty());
}

TEST_F(TimeSync, FailedSynchronisationsNameTheServerAndLogTheCauses) {
  const std::string failed =
      Format("Ошибка. Не удалось синхронизировать время с сервером %s.", dir_.path().c_str());
  // Five unsteady measurements: the error, with no cause listed.
  server_.jitterCs = 80;
  {
    LogCapture log;
    try {
      SyncTime(dir_.path());
      ADD_FAILURE() << "synchronised";
    } catch (const EError& e) {
      EXPECT_EQ(e.Message(), failed);
    }
    // Five tries of 200 stamps each: 80 either way puts neighbours 160 apart, so no try is steady.
    EXPECT_EQ(server_.stamps, 1000);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0], "Не удалось установить время. Произошли следующие ошибки:\r\n");
  }
  // A folder where no probe can be made: one try, its cause logged.
  const std::string missing = dir_ / "missing";
  LogCapture log;
  EXPECT_THROW(SyncTime(missing), EError);
  EXPECT_EQ(log.Count("Не удалось создать пробный файл в папке \"" + missing + "\""), 1);

  try {
    SyncTime("   ");
    ADD_FAILURE() << "synchronised";
  } catch (const EError& e) {
    EXPECT_EQ(e.Message(), "Не задано имя сервера для синхронизации времени.");
  }
  EXPECT_THROW(SyncTime("relative/folder"), EError);
}

TEST_F(TimeSync, AHandlerMayAnswerInstead) {
  // Kept in a variable because the removal must name the same handler that was installed.
  const TComEventHandler handler = ProcToEventHandler([](void*, TComEvent& event) {
    static_cast<tEvent_SyncTime*>(event.Data)->Delta = 42;
    event.Handled = true;
  });
  InstallAppEventHandler(kEvSyncTime, handler);
  // The empty name raises no error here: once the handler sets Handled, its delta is returned and
  // nothing is measured, hence no stamps.
  const tEvent_SyncTime result = SyncTime("");
  RemoveAppEventHandler(kEvSyncTime, handler);
  EXPECT_EQ(result.Delta, 42);
  EXPECT_EQ(server_.stamps, 0);
}

TEST_F(TimeSync, TheTimeServerOfADatabaseFolder) {
  DbParameters.TimeServer = "/old";
  EXPECT_TRUE(SetTimeServerNameDef(dir_.path()));  // a local database
  EXPECT_EQ(DbParameters.TimeServer, "");
  std::string name = "x";
  DefineTimeServerName(dir_.path(), name);
  EXPECT_EQ(name, "");

  server_.onNetwork = true;
  EXPECT_TRUE(SetTimeServerNameDef(dir_.path() + "/"));
  EXPECT_EQ(DbParameters.TimeServer, dir_.path());
}

}  // namespace
