// Engine contexts through the API: creation, start, shutdown, the start
// parameters, the bracket's depth and the handling of fatal I/O errors.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

#include "engine/tables/table_manager.h"
#include "platform/os/fault_fs.h"
#include "tests/engine/api/api_fixture.h"

namespace {

tContextTM& ThreadLevel() { return *dynamic_cast<tContextTM*>(KsThreadContext()); }

// Every bracketed call, each with a nil or unknown table, gives the bracket's
// status before anything else.
void ExpectEveryCallRefused(const std::string& root) {
  tKsTable none = nullptr;
  tElementArray elems = GuestElements();
  STATT state;
  ELEMENT e;
  tElementArray list;
  tCompareMethod method;
  const std::pair<const char*, std::function<int16_t()>> calls[] = {
      {"ksCloseAllTables", [] { return ksCloseAllTables(); }},
      {"ksTableOpen", [&] { return ksTableOpen(root + "/T", "", "", 0, none); }},
      {"ksTableCreate", [&] { return ksTableCreate(root + "/T", elems, "", "", "", 0, none); }},
      {"ksTableClose", [&] { return ksTableClose(none); }},
      {"ksFlushTable", [&] { return ksFlushTable(none); }},
      {"ksCompareTabHandles", [&] { return ksCompareTabHandles(none, none); }},
      {"ksTableHandleByName", [&] { return ksTableHandleByName(root + "/T", none); }},
      {"ksTableElement", [&] { return ksTableElement(none, 1, e); }},
      {"ksTableElementList", [&] { return ksTableElementList(none, list); }},
      {"ksGetElementRank", [&] { return ksGetElementRank(none, 1, method); }},
      {"ksTableState", [&] { return ksTableState(none, state); }},
  };
  for (const auto& [name, call] : calls) EXPECT_EQ(call(), -87) << name;
  EXPECT_FALSE(IsKsInstalled());
  EXPECT_FALSE(IsKsExclusiveInstalled());
  EXPECT_FALSE(WasFatalKsError());
  std::string temp = "old";
  ksTempPath(temp);
  EXPECT_EQ(temp, "");
}

}  // namespace

TEST(KsFrame, CallsNeedAnActiveContextOfTheThread) {
  TempDir dir;
  ExpectEveryCallRefused(dir.path());  // no context yet

  tKsContextRef context = nullptr;
  EXPECT_EQ(ksCreate(context), 0);
  ASSERT_NE(context, nullptr);
  ExpectEveryCallRefused(dir.path());  // created, not started

  INIT init = StartParams(dir.path(), "ST");
  ASSERT_EQ(ksInit(context, &init), 0);
  EXPECT_TRUE(IsKsInstalled());
  EXPECT_FALSE(IsKsExclusiveInstalled());
  EXPECT_EQ(ksCloseAllTables(), 0);
  std::string temp;
  ksTempPath(temp);
  EXPECT_EQ(temp, dir.path() + "/temp/ST/");

  // Another thread has no context of its own.
  int16_t other = 0;
  std::thread([&] { other = ksCloseAllTables(); }).join();
  EXPECT_EQ(other, -87);

  ksShut(context);
  EXPECT_EQ(context, nullptr);
  ExpectEveryCallRefused(dir.path());
  ksShut(context);  // a nil context is no fault
}

TEST(KsFrame, OnlyTheFirstContextOfAThreadBecomesItsContext) {
  TempDir dir;
  tKsContextRef first = nullptr;
  tKsContextRef second = nullptr;
  ksCreate(first);
  ksCreate(second);
  ASSERT_NE(first, second);
  INIT init = StartParams(dir.path(), "ST");
  ASSERT_EQ(ksInit(second, &init), 0);
  EXPECT_FALSE(IsKsInstalled());  // the thread's context is still the first
  ksShut(second);
  INIT init1 = StartParams(dir.path(), "ST1");
  ASSERT_EQ(ksInit(first, &init1), 0);
  EXPECT_TRUE(IsKsInstalled());
  ksShut(first);
  EXPECT_FALSE(IsKsInstalled());
}

TEST(KsFrame, AFailedStartLeavesTheContextInactiveAndMayBeRepeated) {
  TempDir dir;
  tKsContextRef context = nullptr;
  ksCreate(context);
  INIT bad = StartParams(dir.path(), "A/B");
  EXPECT_EQ(ksInit(context, &bad), -103);
  EXPECT_FALSE(IsKsInstalled());
  EXPECT_EQ(ksCloseAllTables(), -87);
  // The temporary folder was made, but the transaction log cannot be opened.
  INIT noLog = StartParams(dir.path(), "AB");
  noLog.TransPath = dir.path() + "/MISSING";
  EXPECT_EQ(ksInit(context, &noLog), -1);
  EXPECT_FALSE(IsKsInstalled());
  tErrorInfo info;
  ksExtError(info);
  EXPECT_EQ(info.FileName.rfind(dir.path() + "/MISSING/", 0), 0u) << info.FileName;
  INIT good = StartParams(dir.path(), "AB");
  EXPECT_EQ(ksInit(context, &good), 0);
  EXPECT_TRUE(IsKsInstalled());
  // Started again, and again without new parameters.
  EXPECT_EQ(ksInit(context, &good), 0);
  EXPECT_EQ(ksInit(context, nullptr), 0);
  EXPECT_TRUE(IsKsInstalled());
  ksShut(context);
}

TEST(KsFrame, StartParametersAreClamped) {
  struct Case {
    int16_t files, waitTime, delayUnits;
    int32_t transTimeOut;
    int16_t wantFiles, wantWait, wantDelay;
    int32_t wantTimeOut;
  } cases[] = {
      {100, 0, 400, 0, 200, 1, 360, 1},    // all below or above their bounds
      {-5, -3, -1, -7, 200, 1, 0, 1},      // negative
      {200, 1, 0, 1, 200, 1, 0, 1},        // at the bounds
      {800, 9, 360, 30, 800, 9, 360, 30},  // within
  };
  TempDir dir;
  for (const Case& c : cases) {
    INIT init = StartParams(dir.path(), "ST");
    init.Files = c.files;
    init.WaitTime = c.waitTime;
    init.DelayUnits = c.delayUnits;
    init.TransTimeOut = c.transTimeOut;
    ApiContext ks(init);
    ASSERT_EQ(ks.status(), 0);
    tDataIOManager& io = ThreadLevel().IOManager();
    const tTableManagerParams& tm = ThreadLevel().TableManager().Params();
    EXPECT_EQ(io.HandleLimit(), c.wantFiles) << c.files;
    EXPECT_EQ(io.WaitTime(), c.wantWait) << c.waitTime;
    EXPECT_EQ(tm.WaitTime, c.wantWait) << c.waitTime;
    EXPECT_EQ(io.DelayUnit(), c.wantDelay) << c.delayUnits;
    EXPECT_EQ(tm.DelayUnits, c.wantDelay) << c.delayUnits;
    EXPECT_EQ(tm.TransTimeOut, c.wantTimeOut) << c.transTimeOut;
    // The caller's record keeps what it asked for.
    EXPECT_EQ(init.Files, c.files);
  }
}

TEST(KsFrame, AutomaticCacheLimitsReachTheManagersAndTheCaller) {
  TempDir dir;
  INIT init = StartParams(dir.path(), "ST");
  init.AutoCache = true;
  init.MaxCRSize = 1;
  init.CRPoolSize = 2;
  init.PPoolSize = 3;
  ApiContext ks(init);
  ASSERT_EQ(ks.status(), 0);
  // Any machine that runs the tests is reckoned above 32 MiB, so the limits
  // follow the memory left to the engine, never below the fixed ones.
  const int32_t kb = static_cast<int32_t>(ThreadLevel().MemoLeft() / 1024);
  EXPECT_GE(init.MaxCRSize, 256);
  EXPECT_GE(init.CRPoolSize, 2048);
  EXPECT_NEAR(init.MaxCRSize, std::max(256, kb / 32), 64);
  EXPECT_NEAR(init.CRPoolSize, std::max(2048, kb / 4), 512);
  EXPECT_EQ(init.PPoolSize, init.CRPoolSize);
  EXPECT_EQ(ThreadLevel().IOManager().PoolKB(), init.PPoolSize);
  EXPECT_EQ(ThreadLevel().TableManager().Params().MaxCRSize, init.MaxCRSize);
  EXPECT_EQ(ThreadLevel().TableManager().Params().CRPoolSize, init.CRPoolSize);

  // Without AutoCache the caller's limits are taken as they are.
  INIT fixed = StartParams(dir.path(), "ST");
  fixed.MaxCRSize = 300;
  fixed.CRPoolSize = 3000;
  fixed.PPoolSize = 4000;
  ASSERT_EQ(ksInit(ks.ref(), &fixed), 0);
  EXPECT_EQ(fixed.MaxCRSize, 300);
  EXPECT_EQ(ThreadLevel().IOManager().PoolKB(), 4000);
  EXPECT_EQ(ThreadLevel().TableManager().Params().CRPoolSize, 3000);
}

TEST(KsFrame, ExclusiveModeIsReported) {
  TempDir dir;
  INIT init = StartParams(dir.path(), "ST");
  init.Mode = kKsModeTransactions | kKsModeExclusive;
  ApiContext ks(init);
  ASSERT_EQ(ks.status(), 0);
  EXPECT_TRUE(IsKsExclusiveInstalled());
}

TEST_F(ApiTest, NestedCallsHandleAFatalErrorOnceWhenTheOutermostLeaves) {
  os::FaultFileSystem faults;
  os::ScopedFileSystem scope(&faults);
  ASSERT_EQ(EnterApiCall(), 0);  // the outer call
  faults.FailWrite(1, EBADF);
  tKsTable h = nullptr;
  EXPECT_EQ(Create("GUESTS", 0, h), -1);  // the inner call
  EXPECT_EQ(h, nullptr);
  EXPECT_EQ(KsThreadContext()->Depth(), 1);
  EXPECT_FALSE(WasFatalKsError());  // not before the outer call ends
  LeaveApiCall();
  EXPECT_EQ(KsThreadContext()->Depth(), 0);
  EXPECT_TRUE(WasFatalKsError());
  EXPECT_FALSE(WasFatalKsError());  // told once
  // The caller still sees the failure that happened.
  tErrorInfo info;
  ksExtError(info);
  EXPECT_EQ(info.Operation, 3);
  EXPECT_EQ(info.OsCode, 6);
  // And the engine goes on.
  EXPECT_EQ(Create("GUESTS", 0, h), 0);
  EXPECT_EQ(ksTableClose(h), 0);
  EXPECT_FALSE(WasFatalKsError());
}

TEST_F(ApiTest, ABreakFromAnotherThreadStopsTheNextFileOperation) {
  std::thread([&] { ksBreak(ks_.ref()); }).join();
  ksBreak(nullptr);  // nothing to break
  tKsTable h = nullptr;
  EXPECT_EQ(Create("GUESTS", 0, h), -1);
  EXPECT_EQ(ksErrorInfo(), 1);
  std::string text;
  ksMessage(-1, text);
  EXPECT_EQ(text.substr(text.size() - std::string("Прервано пользователем").size()),
            "Прервано пользователем");
  EXPECT_FALSE(EKSException(-1, "GUESTS").GetExceptionFlag(0));  // not for the log
  // The break is spent.
  EXPECT_EQ(Create("GUESTS", 0, h), 0);
  EXPECT_EQ(ksTableClose(h), 0);
}
