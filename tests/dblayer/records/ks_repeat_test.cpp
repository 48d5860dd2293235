#include "dblayer/records/ks_repeat.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/engine/api/api_fixture.h"
#include "tests/support/child_process.h"

namespace {

// What the wait procedure saw, and what it answers.
std::vector<bool> gCalls;
std::vector<std::string> gMess;
int gAllow = 0;                   // answers true this many times
ChildProcess* gHolder = nullptr;  // released at the first wait

bool RecordingWait(bool start) {
  gCalls.push_back(start);
  gMess.push_back(TestMess);
  if (!start) return false;
  if (gHolder != nullptr) {
    gHolder->Release();
    EXPECT_EQ(gHolder->Join(), 0);
    gHolder = nullptr;
  }
  return gAllow-- > 0;
}

class RepeatOpenTest : public ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    tKsTable h = nullptr;
    ASSERT_EQ(Create("GUEST", 0, h), 0);
    ASSERT_EQ(ksTableClose(h), 0);
    gCalls.clear();
    gMess.clear();
    gAllow = 0;
    previous_ = AccessWaitProc;
    AccessWaitProc = &RecordingWait;
  }
  void TearDown() override { AccessWaitProc = previous_; }

  // A process that holds GUEST exclusively until released.
  std::unique_ptr<ChildProcess> Holder() {
    auto child = std::make_unique<ChildProcess>([this](ChildProcess& self) {
      ApiContext own(dir_.path(), "OTHER");
      tKsTable h = nullptr;
      if (ksTableOpen(Path("GUEST"), "RK", "WK", 0, h) != 0) return 1;
      self.Ready();
      self.AwaitRelease();
      return ksTableClose(h) == 0 ? 0 : 2;
    });
    EXPECT_TRUE(child->WaitReady());
    return child;
  }

  TAccessWaitProc previous_ = nullptr;
};

TEST_F(RepeatOpenTest, WaitsUntilTheHolderReleases) {
  auto holder = Holder();
  gHolder = holder.get();
  gAllow = 1;
  tKsTable h = nullptr;
  EXPECT_EQ(repksTableOpen(Path("GUEST"), "RK", "WK", 0, h), 0);
  EXPECT_EQ(gCalls, (std::vector<bool>{true, false}));
  EXPECT_EQ(gMess.front(), " (ksTableOpen)");
  EXPECT_EQ(TestMess, "");
  EXPECT_EQ(ksTableClose(h), 0);
}

TEST_F(RepeatOpenTest, ARefusedRetryEndsTheWaitOnce) {
  auto holder = Holder();
  tKsTable h = nullptr;
  EXPECT_EQ(repksTableOpen(Path("GUEST"), "RK", "WK", 0, h), -1);
  EXPECT_EQ(gCalls, (std::vector<bool>{true, false}));
  EXPECT_EQ(TestMess, "");
  holder->Release();
  EXPECT_EQ(holder->Join(), 0);
}

TEST_F(RepeatOpenTest, OtherFailuresReturnAtOnce) {
  tKsTable h = nullptr;
  EXPECT_EQ(repksTableOpen(Path("GUEST"), "BAD", "WK", 0, h),
            ksTableOpen(Path("GUEST"), "BAD", "WK", 0, h));
  EXPECT_NE(repksTableOpen(Path("NONE"), "RK", "WK", 0, h), 0);  // -1 of another class
  EXPECT_TRUE(gCalls.empty());
  EXPECT_FALSE(WithOutWaitAccess(true));
}

}  // namespace
