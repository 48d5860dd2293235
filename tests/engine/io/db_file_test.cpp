// Database files and the flat file functions: positions, exact reads, the
// error record, events, reopening, the busy retry against another process
// and the user break.
#include "engine/io/db_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "engine/io/am_files.h"
#include "engine/io/os_code.h"
#include "platform/os/fault_fs.h"
#include "platform/os/lock.h"
#include "platform/os/ticks.h"
#include "tests/engine/io/io_fixture.h"
#include "tests/support/child_process.h"

namespace {

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class DBFileTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(io_.Activate(), 0); }
  std::string Path(const std::string& name) const { return dir_ / name; }

  TempDir dir_;
  IoContext io_{dir_.path(), "ST", 1};
};

TEST(OsCode, BusyErrnosBecomeTheRetriedCodes) {
  struct Case {
    int err;
    int16_t code;
    bool busy;
  } cases[] = {
      {EAGAIN, 33, true},
      {EBUSY, 32, true},
      {EACCES, 5, true},
      {EIO, 59, true},
      {ENOENT, 2, false},
      {EBADF, 6, false},
      {ENOSPC, 112, false},
      {0, 0, false},
      {EXDEV, static_cast<int16_t>(kOsCodeErrnoBase + EXDEV), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OsCodeOfErrno(c.err), c.code) << c.err;
    EXPECT_EQ(IsBusyOsCode(c.code), c.busy) << c.err;
  }
  EXPECT_EQ(ErrnoOfOsCode(OsCodeOfErrno(EXDEV)), EXDEV);
}

TEST_F(DBFileTest, ExactReadAtTheEndAndSeekFromTheEnd) {
  WriteFile(Path("F100"), std::string(100, 'a'));
  tDBFile* f = nullptr;
  ASSERT_EQ(amOpen(Path("F100"), kDBOpenShared, f), 0);
  EXPECT_EQ(amLseek(f, 10, 2), 90);
  char buf[10];
  EXPECT_EQ(amReadFile(f, 95, buf, 10), -1);
  EXPECT_EQ(io_.Error().Operation, 2);
  EXPECT_EQ(io_.Error().OsCode, 38);
  EXPECT_EQ(io_.Error().ErrorClass, kErrorClassEndOfFile);
  amLseek(f, 95, 0);
  EXPECT_EQ(amRead(f, buf, 10), 5);
  EXPECT_EQ(f->Position(), 100);
  amClose(f);
}

// Held writes stay in memory, are read back as if written, and reach the
// file in one write; a write that does not continue them writes them first.
TEST_F(DBFileTest, HeldWritesAreReadBackAndWrittenInOnePiece) {
  WriteFile(Path("H"), std::string(10, 'a') + "stale");
  tDBFile* f = nullptr;
  ASSERT_EQ(amOpen(Path("H"), kDBOpenShared, f), 0);
  f->HoldWrites(10);
  ASSERT_EQ(amWriteFile(f, 10, "bbbb", false, 4), 0);
  ASSERT_EQ(amWriteFile(f, 14, "cccc", false, 4), 0);
  ASSERT_EQ(amWriteFile(f, 12, "BB", false, 2), 0);  // inside: overwrites
  ASSERT_EQ(amWriteFile(f, 0, "A", false, 1), 0);    // before: straight to the file
  EXPECT_EQ(ReadFile(Path("H")), "A" + std::string(9, 'a') + "stale");
  EXPECT_EQ(f->HeldSize(), 8);
  EXPECT_EQ(amFileLength(f), 18);
  struct Read {
    int32_t pos, count;
    bool exact;
    int32_t got;
    std::string bytes;
  } reads[] = {
      {6, 10, true, 10, "aaaabbBBcc"},  // file, then memory
      {12, 6, true, 6, "BBcccc"},       // memory only
      {16, 4, false, 2, "cc"},          // short at the held end
      {16, 4, true, -1, ""},            // exact: end of file
  };
  for (const Read& r : reads) {
    std::string buf(static_cast<size_t>(r.count), '?');
    amLseek(f, r.pos, 0);
    const int32_t got = f->FileRead(buf.data(), r.count, r.exact);
    EXPECT_EQ(got, r.got) << r.pos;
    if (got > 0) {
      EXPECT_EQ(buf.substr(0, static_cast<size_t>(got)), r.bytes) << r.pos;
      EXPECT_EQ(f->Position(), r.pos + got);
    }
    amLseek(f, r.pos, 0);
    EXPECT_EQ(f->FileReadD(buf.data(), r.count, r.exact), r.got) << "straight " << r.pos;
  }
  ASSERT_EQ(f->WriteHeld(), 0);
  EXPECT_EQ(ReadFile(Path("H")), "A" + std::string(9, 'a') + "bbBBcccc");
  EXPECT_EQ(f->HeldSize(), 0);
  // Holding goes on behind the written bytes; a write with a gap writes
  // what is held first and then itself.
  ASSERT_EQ(amWriteFile(f, 18, "dd", false, 2), 0);
  ASSERT_EQ(amWriteFile(f, 24, "e", false, 1), 0);
  EXPECT_EQ(f->HeldSize(), 0);
  EXPECT_EQ(ReadFile(Path("H")).substr(18), std::string("dd\0\0\0\0e", 7));
  // Cutting the file cuts the held bytes; forgetting them leaves the file.
  ASSERT_EQ(amWriteFile(f, 25, "ffff", false, 4), 0);
  ASSERT_EQ(amSetSize(f, 20), 0);
  EXPECT_EQ(f->HeldSize(), 0);
  EXPECT_EQ(amFileLength(f), 20);
  ASSERT_EQ(amWriteFile(f, 20, "gg", false, 2), 0);
  EXPECT_EQ(amFileLength(f), 22);
  f->HoldWrites(-1);
  EXPECT_FALSE(f->HoldsWrites());
  EXPECT_EQ(amFileLength(f), 20);
  // With a limit, the write that passes it writes what is held.
  f->HoldWrites(20, 4);
  ASSERT_EQ(amWriteFile(f, 20, "hhh", false, 3), 0);
  EXPECT_EQ(f->HeldSize(), 3);
  ASSERT_EQ(amWriteFile(f, 23, "ii", false, 2), 0);
  EXPECT_EQ(f->HeldSize(), 0);
  EXPECT_EQ(ReadFile(Path("H")).substr(20), "hhhii");
  amClose(f);
}

TEST_F(DBFileTest, EventsReportOperationPositionAndCount) {
  tDBFile* f = nullptr;
  ASSERT_EQ(amCreate(Path("EV"), f), 0);
  ASSERT_EQ(amWriteFile(f, 7, "hello", false, 5), 0);
  char buf[5];
  ASSERT_EQ(amReadFile(f, 8, buf, 3), 0);
  ASSERT_EQ(f->FileLock(100, 4), 0);
  ASSERT_EQ(f->FileUnLock(100, 4), 0);
  amClose(f);
  struct Expected {
    int32_t op, a, b;
  } expected[] = {{6, 0, 0}, {3, 7, 5}, {2, 8, 3}, {11, 100, 4}, {7, 0, 0}};
  const auto& events = io_.Events().events;
  ASSERT_EQ(events.size(), std::size(expected));
  for (size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(events[i].file, Path("EV"));
    EXPECT_EQ(events[i].info.Operation, expected[i].op) << i;
    EXPECT_EQ(events[i].info.A, expected[i].a) << i;
    EXPECT_EQ(events[i].info.B, expected[i].b) << i;
    EXPECT_EQ(events[i].info.Retries, 0);
  }
}

TEST_F(DBFileTest, OwnEventMethodTakesThePlaceOfTheHook) {
  struct Sink {
    int calls = 0;
    void hnd_IO(tDBFile*, tInfo_DataIO*) { ++calls; }
  } sink;
  tDBFile* f = nullptr;
  ASSERT_EQ(amCreate(Path("OWN"), f), 0);
  const size_t hookEvents = io_.Events().events.size();
  f->SetIOEvent(tIOEventNotify::Bind<&Sink::hnd_IO>(&sink));
  amWrite(f, "x", 1);
  amClose(f);
  EXPECT_EQ(sink.calls, 2);  // write, close
  EXPECT_EQ(io_.Events().events.size(), hookEvents);
}

TEST_F(DBFileTest, ReopeningACreatedFileKeepsItsData) {
  tDBFile* f = nullptr;
  ASSERT_EQ(amCreate(Path("KEEP"), f), 0);
  ASSERT_EQ(amWriteFile(f, 0, "data", false, 4), 0);
  ASSERT_EQ(f->FileClose(), 0);
  char buf[4];
  ASSERT_EQ(amReadFile(f, 0, buf, 4), 0);  // reopens first
  EXPECT_EQ(std::string(buf, 4), "data");
  io_.Manager().SetFatal();
  io_.Manager().HandleFatalError();
  EXPECT_TRUE(io_.Manager().Recovered());
  EXPECT_TRUE(f->IsOpened());
  EXPECT_EQ(ReadFile(Path("KEEP")), "data");
  amClose(f);
}

TEST_F(DBFileTest, FailuresOfNamesAndOpens) {
  tDBFile* f = reinterpret_cast<tDBFile*>(1);
  EXPECT_EQ(amOpen(Path("MISSING"), 0, f), -1);
  EXPECT_EQ(f, nullptr);
  EXPECT_EQ(io_.Error().Operation, 6);
  EXPECT_EQ(io_.Error().OsCode, 2);
  int32_t size = 0;
  EXPECT_EQ(amFileParm(Path("MISSING"), size), 0);
  EXPECT_LT(size, 0);
  EXPECT_EQ(amFileExists(Path("MISSING")), 0);
  EXPECT_EQ(amUnlink(Path("MISSING")), -1);
  EXPECT_EQ(io_.Error().Operation, 5);
  EXPECT_EQ(amUnlinkIfExists(Path("MISSING")), 0);

  // Create-only-if-absent answers 1 for an existing file and leaves it.
  WriteFile(Path("TOUT"), "old");
  EXPECT_EQ(amCreateTout(Path("TOUT"), "new", 3, f, true), 1);
  EXPECT_EQ(ReadFile(Path("TOUT")), "old");
  EXPECT_EQ(amCreateTout(Path("TOUT2"), "new", 3, f, true), 0);
  EXPECT_EQ(ReadFile(Path("TOUT2")), "new");
  EXPECT_EQ(amRename(Path("TOUT2"), Path("TOUT")), -1);  // never replaces
  EXPECT_EQ(io_.Error().Operation, 9);
  EXPECT_EQ(amRead(nullptr, nullptr, 1), -1);
}

TEST_F(DBFileTest, TempFilesLiveInTheTempFolder) {
  std::string name;
  tDBFile* f = nullptr;
  ASSERT_EQ(amCreateTmp(name, f), 0);
  EXPECT_EQ(f->FileName(), io_.Manager().TempFolder() + name);
  amClose(f);
  tDBFile* g = nullptr;
  ASSERT_EQ(amOpenT(name, 0, g), 0);
  amClose(g);
  amUnlinkT(name);
  EXPECT_FALSE(std::filesystem::exists(io_.Manager().TempFolder() + name));
}

TEST_F(DBFileTest, CopyReportsAShortSource) {
  WriteFile(Path("SRC"), std::string(70000, 'q'));
  tDBFile* src = nullptr;
  tDBFile* dst = nullptr;
  ASSERT_EQ(amOpen(Path("SRC"), 0, src), 0);
  ASSERT_EQ(amCreate(Path("DST"), dst), 0);
  EXPECT_EQ(amCopyFile(dst, src, 70000), 0);
  EXPECT_EQ(ReadFile(Path("DST")), std::string(70000, 'q'));
  EXPECT_EQ(amCopyFile(dst, src, 70001), -1);
  EXPECT_EQ(io_.Error().FileName, Path("SRC"));
  EXPECT_EQ(io_.Error().OsCode, 38);
  amClose(src);
  amClose(dst);
}

TEST_F(DBFileTest, NegativeCountsFailBeforeTouchingTheBuffer) {
  WriteFile(Path("NEG"), std::string(100, 'n'));
  tDBFile* f = nullptr;
  ASSERT_EQ(amOpen(Path("NEG"), 0, f), 0);
  char guard[8] = "intact";
  struct Case {
    const char* what;
    std::function<int32_t()> call;
    int16_t operation;
  } cases[] = {
      {"FileReadD", [&] { return f->FileReadD(guard, -1, false); }, 2},
      {"FileRead", [&] { return f->FileRead(guard, -5, false); }, 2},
      {"FileWrite", [&] { return f->FileWrite(guard, -1); }, 3},
  };
  for (const Case& c : cases) {
    f->FFileSeek(0, 0);
    EXPECT_EQ(c.call(), -1) << c.what;
    EXPECT_EQ(io_.Error().Operation, c.operation) << c.what;
    EXPECT_EQ(io_.Error().OsCode, 87) << c.what;
    EXPECT_EQ(f->Position(), 0) << c.what;
  }
  EXPECT_STREQ(guard, "intact");
  EXPECT_EQ(ReadFile(Path("NEG")), std::string(100, 'n'));
  amClose(f);
}

// An invalid handle in an API call: when the outermost call leaves, every
// file is closed and opened again and the caller still sees the failure.
TEST_F(DBFileTest, FatalErrorIsHandledWhenTheOutermostCallLeaves) {
  tDBFile* f = nullptr;
  ASSERT_EQ(amCreate(Path("FATAL"), f), 0);
  ASSERT_EQ(amWriteFile(f, 0, "kept", false, 4), 0);
  ASSERT_EQ(f->FileClose(), 0);  // reopened through the faulty layer
  os::FaultFileSystem faults;
  os::ScopedFileSystem scope(&faults);
  io_.Context().SetActive(true);
  ASSERT_EQ(EnterApiCall(), 0);
  ASSERT_EQ(EnterApiCall(), 0);  // a nested call
  faults.FailWrite(1, EBADF);
  EXPECT_EQ(amWriteFile(f, 4, "lost", false, 4), -1);
  EXPECT_TRUE(io_.Manager().Fatal());
  LeaveApiCall();
  EXPECT_TRUE(io_.Manager().Fatal());  // not yet: the outer call goes on
  io_.Events().events.clear();
  LeaveApiCall();
  EXPECT_FALSE(io_.Manager().Fatal());
  EXPECT_TRUE(io_.Manager().Recovered());
  ASSERT_EQ(io_.Events().events.size(), 2u);
  EXPECT_EQ(io_.Events().events[0].info.Operation, 7);
  EXPECT_EQ(io_.Events().events[1].info.Operation, 6);
  EXPECT_TRUE(f->IsOpened());
  EXPECT_EQ(io_.Error().Operation, 3);
  EXPECT_EQ(io_.Error().OsCode, 6);
  char buf[4];
  EXPECT_EQ(amReadFile(f, 0, buf, 4), 0);
  EXPECT_EQ(std::string(buf, 4), "kept");
  io_.Context().SetActive(false);
  amClose(f);
}

// Another process holds a lock on the range for the whole test.
class BusyLockTest : public DBFileTest {
 protected:
  void SetUp() override {
    DBFileTest::SetUp();
    WriteFile(Path("SHARED"), std::string(64, 's'));
    child_ = std::make_unique<ChildProcess>([this](ChildProcess& self) {
      tDBFile* f = nullptr;
      if (amOpen(Path("SHARED"), kDBOpenShared, f) != 0 || f->FileLock(10, 4) != 0) _exit(1);
      self.Ready();
      self.AwaitRelease();
      _exit(0);
    });
    ASSERT_TRUE(child_->WaitReady());
    ASSERT_EQ(amOpen(Path("SHARED"), kDBOpenShared, file_), 0);
  }
  void TearDown() override {
    amClose(file_);
    child_->Release();
    EXPECT_EQ(child_->Join(), 0);
  }
  std::unique_ptr<ChildProcess> child_;
  tDBFile* file_ = nullptr;
};

TEST_F(BusyLockTest, RetriedForTheWaitTimeThenBusy) {
  os::ManualClock clock;
  os::ScopedClock useClock(&clock);
  const uint64_t start = clock.Ticks();
  EXPECT_EQ(file_->FileLock(12, 1), -1);
  EXPECT_EQ(io_.Error().Operation, 11);
  EXPECT_EQ(io_.Error().OsCode, kOsCodeLockViolation);
  EXPECT_EQ(io_.Error().ErrorClass, kErrorClassBusy);
  EXPECT_EQ(file_->LockCount(), 0);
  // Wait time 1 s, delay unit 3: tries at 0, 462 ms and (cut) 1000 ms.
  const IoEvents::Event& e = io_.Events().events.back();
  EXPECT_EQ(e.info.Operation, 11);
  EXPECT_EQ(e.info.Retries, 2);
  EXPECT_EQ(e.info.Duration, 1000);
  EXPECT_EQ(clock.Ticks() - start, 1000u);  // the last pause is cut to the wait time
  // A range next to the held one is free at once.
  EXPECT_EQ(file_->FileLock(14, 1), 0);
}

TEST_F(BusyLockTest, UserBreakEndsTheWaitWithinOneStep) {
  io_.Manager().SetParam(800, 30, 3, 32, dir_.path() + "/temp", "ST");
  os::ManualClock clock;
  os::ScopedClock useClock(&clock);
  const uint64_t start = clock.Ticks();
  uint64_t breakAt = 0;
  unsigned longestPause = 0;
  uint64_t before = start;
  clock.OnSleep = [&](uint64_t now) {
    longestPause = std::max(longestPause, static_cast<unsigned>(now - before));
    before = now;
    // The user breaks while the wait sleeps, 300 ms into it.
    if (breakAt == 0 && now - start >= 300) {
      breakAt = now;
      io_.Manager().RequestBreak();
    }
  };
  EXPECT_EQ(file_->FileLock(10, 1), -1);
  ASSERT_NE(breakAt, 0u);
  EXPECT_EQ(clock.Ticks(), breakAt);  // no further pause once the break is there
  EXPECT_LE(longestPause, 55u);       // the break is looked at every 55 ms
  EXPECT_EQ(io_.Error().OsCode, kOsCodeUserBreak);
  EXPECT_EQ(io_.Error().ErrorClass, kErrorClassUserBreak);
  EXPECT_FALSE(io_.Manager().BreakPending());  // consumed
}

}  // namespace
