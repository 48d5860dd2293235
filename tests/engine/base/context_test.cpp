// The engine context, its start parameters, the per-thread slot and the flat
// entry points.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/ks_context.h"

namespace {

constexpr uint64_t kMB = 1024 * 1024;

os::MemoryStatus Machine(uint64_t physical, uint64_t virtualSpace = uint64_t{1} << 47) {
  os::MemoryStatus s;
  s.totalPhysical = physical;
  s.totalVirtual = virtualSpace;
  return s;
}

std::vector<std::string> gCalls;
void OnStart(int16_t kind, uint32_t total, const char* name) {
  gCalls.push_back("start " + std::to_string(kind) + " " + std::to_string(total) + " " + name);
}
void OnDraw(int32_t pos) { gCalls.push_back("draw " + std::to_string(pos)); }
void OnStop() { gCalls.push_back("stop"); }

struct EventSink {
  std::vector<std::string> ids;
  void hnd_Event(tEventNotify& e) { ids.push_back(e.Id + ":" + std::to_string(e.Tag)); }
};

// Puts a fresh context into this thread's slot for the test.
class ThreadContext : public ::testing::Test {
 protected:
  void SetUp() override {
    context_ = MakeOwned<tKsContext>(Machine(512 * kMB));
    SetKsThreadContext(context_.get());
    gCalls.clear();
  }
  void TearDown() override { context_.reset(); }
  Owned<tKsContext> context_;
};

}  // namespace

TEST(EngineMemory, SizedFromThePhysicalMemory) {
  struct Case {
    uint64_t physical;
    uint64_t virtualSpace;
    int32_t memSize;
    int32_t budget;
  } cases[] = {
      {8192 * kMB, uint64_t{1} << 47, 1024 * kMB, 1000 * kMB},  // capped at 1 GiB
      {8192 * kMB, 2048 * kMB, 768 * kMB, 744 * kMB},           // small address space
      {96 * kMB, uint64_t{1} << 47, 96 * kMB, 72 * kMB},
      {95 * kMB, uint64_t{1} << 47, 95 * kMB, 79 * kMB},
      {64 * kMB, uint64_t{1} << 47, 64 * kMB, 48 * kMB},
      {63 * kMB, uint64_t{1} << 47, 63 * kMB, static_cast<int32_t>(63 * kMB / 4)},
  };
  for (const Case& c : cases) {
    const tEngineMemory m = SizeEngineMemory(Machine(c.physical, c.virtualSpace));
    EXPECT_EQ(m.memSize, c.memSize) << c.physical / kMB;
    EXPECT_EQ(m.memBudget, c.budget) << c.physical / kMB;
  }
}

TEST(EngineMemory, WorkMemory) {
  uint32_t size = 0;
  void* p = amMemoBound(1000, 300, &size);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(size, 900u);
  EXPECT_EQ(amMemoFree(p), nullptr);
  size = 7;
  EXPECT_EQ(amMemoBound(200, 300, &size), nullptr);
  EXPECT_EQ(amMemoBound(200, 0, &size), nullptr);
  EXPECT_EQ(size, 7u);

  auto* z = static_cast<unsigned char*>(amMemoCalloc(4096));
  ASSERT_NE(z, nullptr);
  EXPECT_TRUE(std::all_of(z, z + 4096, [](unsigned char b) { return b == 0; }));
  z = static_cast<unsigned char*>(amMemoReAlloc(z, 8192));
  ASSERT_NE(z, nullptr);
  EXPECT_EQ(z[4095], 0);
  EXPECT_EQ(amMemoReAlloc(z, 0), nullptr);
  EXPECT_EQ(amMemoLeft(), kMinMemoLeft);  // no context on this thread
}

TEST_F(ThreadContext, FlatEntryPointsReachTheThreadsContext) {
  INIT init;
  init.OnStartProgress = OnStart;
  init.OnDrawProgress = OnDraw;
  init.OnStopProgress = OnStop;
  EventSink sink;
  init.OnEventNotify = tOnEventNotify::Bind<&EventSink::hnd_Event>(&sink);
  context_->SetParam(init);

  amStartPI(1, 500, "T");
  amDrawPI(250);
  amStopPI();
  EXPECT_EQ(gCalls, (std::vector<std::string>{"start 1 500 T", "draw 250", "stop"}));

  amSetErrorName("GUEST");
  amInfoMessage(4, 10, 2, "PROBLEM");
  EXPECT_EQ(context_->ErrorInfo().Info().ErrorName, "GUEST");
  EXPECT_EQ(context_->ErrorInfo().Info().InfoText,
            "\r\nПроиндексировано  10 ключа(ей). 2 отвергнутых записей выведено в таблицу PROBLEM");

  context_->UserInfo().EventNotify("A0N0WPMUB", nullptr);
  EXPECT_EQ(sink.ids, std::vector<std::string>{"A0N0WPMUB:0"});
  EXPECT_GE(amMemoLeft(), kMinMemoLeft);
}

TEST_F(ThreadContext, ProgressWithoutCallbacksAndEventsWithoutHookAreSilent) {
  amStartPI(0, 1, "x");
  amDrawPI(1);
  amStopPI();
  context_->UserInfo().EventNotify("1FKK1LAEB", nullptr);
  EXPECT_TRUE(gCalls.empty());
}

TEST_F(ThreadContext, StartParametersFlowToTheManagers) {
  INIT init;
  init.Files = 300;
  init.WaitTime = 7;
  init.DelayUnits = 4;
  init.TransTimeOut = 9;
  init.Mode = 9;
  init.TempPath = "/tmp/t";
  init.StationName = "ST1";
  init.TransPath = "/db/TRANS";
  init.MaxCRSize = 11;
  init.CRPoolSize = 12;
  init.PPoolSize = 13;
  context_->SetParam(init);
  const tIOManagerParams& io = context_->IOManagerParams();
  EXPECT_EQ(io.Files, 300);
  EXPECT_EQ(io.WaitTime, 7);
  EXPECT_EQ(io.DelayUnits, 4);
  EXPECT_EQ(io.PPoolSize, 13);
  EXPECT_EQ(io.TempPath, "/tmp/t");
  EXPECT_EQ(io.StationName, "ST1");
  const tTableManagerParams& tm = context_->TableManagerParams();
  EXPECT_EQ(tm.Mode, 9);
  EXPECT_EQ(tm.TransTimeOut, 9);
  EXPECT_EQ(tm.WaitTime, 7);
  EXPECT_EQ(tm.DelayUnits, 4);
  EXPECT_EQ(tm.MaxCRSize, 11);
  EXPECT_EQ(tm.CRPoolSize, 12);
  EXPECT_EQ(tm.StationName, "ST1");
  EXPECT_EQ(tm.TransPath, "/db/TRANS");
}

TEST(KsContext, AutoCacheLimitsAreWrittenBack) {
  // At 32 MiB or less the fixed limits stay.
  Owned<tKsContext> small = MakeOwned<tKsContext>(Machine(32 * kMB));
  INIT init;
  init.AutoCache = true;
  small->SetParam(init);
  EXPECT_EQ(init.MaxCRSize, 256);
  EXPECT_EQ(init.CRPoolSize, 2048);
  EXPECT_EQ(init.PPoolSize, 2048);
  EXPECT_EQ(small->TableManagerParams().MaxCRSize, 256);
  EXPECT_EQ(small->IOManagerParams().PPoolSize, 2048);

  // Above, they follow the memory left: budget 1000 MiB minus the heap in use.
  Owned<tKsContext> big = MakeOwned<tKsContext>(Machine(8192 * kMB));
  INIT auto2;
  auto2.AutoCache = true;
  big->SetParam(auto2);
  const int32_t kb = static_cast<int32_t>(big->MemoLeft() / 1024);
  EXPECT_NEAR(auto2.MaxCRSize, kb / 32, 64);
  EXPECT_NEAR(auto2.CRPoolSize, kb / 4, 512);
  EXPECT_EQ(auto2.PPoolSize, auto2.CRPoolSize);
  EXPECT_GT(auto2.MaxCRSize, 256);
}

TEST(KsContext, OnlyTheOutermostCallRunsTheLeaveHook) {
  // Stands for the level that handles fatal I/O errors when a call ends.
  class CountingContext : public tKsContext {
   public:
    using tKsContext::tKsContext;
    void LeaveOutermostCall() override { ++leaves; }
    int leaves = 0;
  };
  Owned<CountingContext> c = MakeOwned<CountingContext>(Machine(256 * kMB));
  SetKsThreadContext(c.get());
  c->SetActive(true);
  ASSERT_EQ(EnterApiCall(), 0);
  ASSERT_EQ(EnterApiCall(), 0);  // a nested call
  LeaveApiCall();
  EXPECT_EQ(c->leaves, 0);
  LeaveApiCall();
  EXPECT_EQ(c->leaves, 1);
  LeaveApiCall();  // nothing in progress: no second run
  EXPECT_EQ(c->leaves, 1);
  c->SetActive(false);
  EXPECT_EQ(EnterApiCall(), -87);
  LeaveApiCall();  // a refused entry leaves nothing to run
  EXPECT_EQ(c->leaves, 1);
}

TEST(KsContext, ApiBracketNeedsAnActiveContextOfThisThread) {
  EXPECT_EQ(EnterApiCall(), -87);  // no context
  Owned<tKsContext> c = MakeOwned<tKsContext>(Machine(256 * kMB));
  SetKsThreadContext(c.get());
  EXPECT_EQ(EnterApiCall(), -87);  // not activated
  c->SetActive(true);
  ASSERT_EQ(EnterApiCall(), 0);
  ASSERT_EQ(EnterApiCall(), 0);  // nested
  EXPECT_EQ(c->Depth(), 2);
  LeaveApiCall();
  LeaveApiCall();
  LeaveApiCall();  // an extra leave does not go below 0
  EXPECT_EQ(c->Depth(), 0);

  // Another thread has its own (empty) slot.
  tKsStatus other = 0;
  std::thread([&] { other = EnterApiCall(); }).join();
  EXPECT_EQ(other, -87);

  c.reset();  // freeing the thread's context empties the slot
  EXPECT_EQ(KsThreadContext(), nullptr);
  EXPECT_EQ(EnterApiCall(), -87);
}
