/*
 * Calls the user interface hooks both unset and set; they are global pointers, so each test that
 * sets one clears it again.
 */
#include "core/sys/ui_hooks.h"

#include <gtest/gtest.h>

namespace {

int idleCalls = 0;
void CountIdle() { ++idleCalls; }

std::string lastStatus;
// Starts as true so that the false checked later must come from the call.
bool lastFlag = true;
void RecordStatus(TObject*, const std::string& text, bool flag) {
  lastStatus = text;
  lastFlag = flag;
}

TEST(UiHooksTest, UnsetHooksHaveTheirAnswers) {
  EXPECT_EQ(KeyPressed(), 27);
  StatusMessage("nobody listens");
  EnableStatus();
  CallIdleProc();
  ProcessNonKeyboardMessages();
}

TEST(UiHooksTest, HooksReceiveTheirArguments) {
  fStatusMessage = &RecordStatus;
  StatusMessage("text");
  fStatusMessage = nullptr;
  EXPECT_EQ(lastStatus, "text");
  EXPECT_FALSE(lastFlag);
}

TEST(UiHooksTest, LongDelayKeepsIdleWorkGoing) {
  IdleProc = &CountIdle;
  idleCalls = 0;
  Delay(200);  // one sleep, no idle work
  EXPECT_EQ(idleCalls, 0);
  Delay(400);  // 10 ms steps with idle work before each
  IdleProc = nullptr;
  // About 40 steps fit into 400 ms; the low bound allows for sleeps that overrun.
  EXPECT_GT(idleCalls, 5);
}

}  // namespace
