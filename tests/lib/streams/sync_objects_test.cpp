// TMutex, tEvent and WaitObjects across threads and processes.
#include "lib/streams/sync_objects.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "tests/support/child_process.h"

namespace {

std::string UniqueName(const std::string& base) {
  return base + "\\" + std::to_string(::getpid()) + "\\" +
         ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

TEST(MutexTest, KilledHolderReleasesTheMutex) {
  const std::string name = UniqueName("C:\\cache/dir");
  ChildProcess child([&](ChildProcess& self) {
    Owned<TMutex> m = MakeOwned<TMutex>(name);
    if (!m->Get(-1)) return 1;
    self.Ready();
    for (;;) ::pause();
  });
  ASSERT_TRUE(child.WaitReady());
  Owned<TMutex> m = MakeOwned<TMutex>(name);
  EXPECT_FALSE(m->Get(0));   // held by the child: refused at once
  EXPECT_FALSE(m->Get(30));  // and after a short wait
  child.Kill();
  EXPECT_EQ(child.Join(), 128 + SIGKILL);
  // Owned in both answers, and abandoned until the owner declares the
  // guarded state sound.
  EXPECT_TRUE(m->Get(5000));
  EXPECT_EQ(m->WaitFor(0), wrAbandoned);
  m->MarkConsistent();
  m->Release();
  m->Release();
  EXPECT_EQ(m->WaitFor(0), wrSignaled);
  m->Release();
}

TEST(MutexTest, HoldReleasesAtTheEndOfItsScopeUnlessKept) {
  const std::string name = UniqueName("hold");
  Owned<TMutex> m = MakeOwned<TMutex>(name);
  const auto freeElsewhere = [&] {
    bool taken = false;
    std::thread([&] {
      taken = m->Get(0);
      if (taken) m->Release();
    }).join();
    return taken;
  };
  {
    TMutexHold hold(*m);
    EXPECT_FALSE(hold.Abandoned());
    EXPECT_FALSE(freeElsewhere());
  }
  EXPECT_TRUE(freeElsewhere());
  {
    TMutexHold hold(*m);
    hold.Keep();
  }
  EXPECT_FALSE(freeElsewhere());
  m->Release();
  EXPECT_TRUE(freeElsewhere());
}

TEST(MutexTest, RecursiveInOneThreadExclusiveAcrossThreads) {
  const std::string name = UniqueName("mutex");
  Owned<TMutex> a = MakeOwned<TMutex>(name);
  Owned<TMutex> b = MakeOwned<TMutex>(name);  // the same mutex by name
  ASSERT_TRUE(a->Get(0));
  ASSERT_TRUE(b->Get(0));  // the owner may take it again
  std::atomic<bool> other{true};
  std::thread([&] { other = a->Get(20); }).join();
  EXPECT_FALSE(other);
  a->Release();
  std::thread([&] { other = b->Get(0); }).join();
  EXPECT_FALSE(other);  // still held once
  b->Release();
  std::thread([&] {
    other = a->Get(0);
    if (other) a->Release();
  }).join();
  EXPECT_TRUE(other);
}

TEST(EventTest, SignalFromAnotherProcess) {
  const std::string name = UniqueName("event");
  Owned<tEvent> e = MakeOwned<tEvent>(name, false);
  EXPECT_EQ(e->WaitFor(0), wrTimeout);
  ChildProcess child([&] { MakeOwned<tEvent>(name, false)->Signal(); });
  EXPECT_TRUE(e->Wait(5000));
  EXPECT_FALSE(e->Wait(0));  // auto-reset: one wait per signal
  EXPECT_EQ(child.Join(), 0);
}

TEST(EventTest, WaitObjectsPicksTheSignalledOne) {
  Owned<tEvent> first = MakeOwned<tEvent>();
  Owned<tEvent> second = MakeOwned<tEvent>();
  std::vector<THandledObject*> list{first.get(), second.get()};
  EXPECT_EQ(WaitObjects(&list, 0, false, false), os::kWaitTimeout);
  second->Signal();
  EXPECT_EQ(WaitObjects(&list, 100, false, false), 1u);
  EXPECT_EQ(WaitObjects(&list, 0, true, false), os::kWaitTimeout);
  first->Signal();
  EXPECT_EQ(WaitObjects(&list, 100, true, false), 0u);
  second->Reset();
  EXPECT_TRUE(first->Wait(0));  // manual reset: stays signalled
}

}  // namespace
