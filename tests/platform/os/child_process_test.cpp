// The fork helper of the multi-process tests: a child always ends in its own
// body, whatever the body does, and the parent's waits end too.
#include "tests/support/child_process.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(ChildProcessTest, EveryWayOfEndingGivesItsCode) {
  ChildProcess returned([] { return 7; });
  EXPECT_EQ(returned.Join(), 7);
  ChildProcess plain([](ChildProcess&) {});
  EXPECT_EQ(plain.Join(), 0);
  // A body that raises must not run on through the rest of this program.
  ChildProcess raising([]() -> int { throw std::runtime_error("body failed"); });
  EXPECT_EQ(raising.Join(), ChildProcess::kChildThrew);
  ChildProcess exiting([] { _exit(3); });
  EXPECT_FALSE(exiting.WaitReady());  // ended without getting ready
  EXPECT_EQ(exiting.Join(), 3);
  ChildProcess killed([](ChildProcess& self) {
    self.Ready();
    for (;;) pause();
  });
  ASSERT_TRUE(killed.WaitReady());
  killed.Kill();
  EXPECT_EQ(killed.Join(), 128 + SIGKILL);
}

TEST(ChildProcessTest, NumbersPassAndWaitsEnd) {
  ChildProcess child([](ChildProcess& self) {
    self.Ready(41);
    self.AwaitRelease();
    self.Ready(42);
    self.AwaitRelease();
  });
  int32_t value = 0;
  ASSERT_TRUE(child.WaitReady(&value));
  EXPECT_EQ(value, 41);
  child.Release();
  ASSERT_TRUE(child.WaitReady(&value));
  EXPECT_EQ(value, 42);
  // Not released: a wait for it to get ready again or to end runs out.
  EXPECT_FALSE(child.WaitReady(nullptr, 50));
  EXPECT_EQ(child.Join(50), ChildProcess::kTimedOut);
}

}  // namespace
