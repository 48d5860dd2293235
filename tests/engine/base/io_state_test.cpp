// Retry pacing of shared-file operations.
#include "engine/base/io_state.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Runs requests that needed the given attempt counts, then starts one more and
// returns the base delay it adapted to.
int32_t BaseAfter(tIOState& s, const std::vector<int>& history) {
  for (int attempts : history) {
    s.StartIOReq();
    for (int i = 1; i < attempts; ++i) s.IncRepeat();
    s.FinishIOReq();
  }
  s.StartIOReq();
  return s.BaseDelay();
}

}  // namespace

TEST(IOState, FirstAttemptAdaptsBaseToTheLastTwoRequests) {
  struct Case {
    std::vector<int> history;  // attempts of the earlier requests, oldest first
    int32_t base;
  } cases[] = {
      {{}, 100},      // no history
      {{1}, 100},     // only one request known
      {{2, 1}, 90},   // last 1 after 2: minus a tenth
      {{1, 1}, 100},  // last 1 after 1
      {{2, 2}, 110},  // last 2 after 2: plus a tenth
      {{3, 2}, 120},  // last 2 after 3: plus a fifth
      {{1, 2}, 100},  // last 2 after 1
      {{1, 3}, 140},  // last 3 after 1: plus two fifths
      {{2, 4}, 140},  // last 4 after 2
      {{3, 3}, 150},  // last 3 after 3: plus a half
      {{5, 9}, 150},
  };
  for (const Case& c : cases) {
    tIOState s(100, 10, 10000);
    EXPECT_EQ(BaseAfter(s, c.history), c.base) << "history size " << c.history.size();
  }
}

TEST(IOState, BaseIsClampedToTheBounds) {
  tIOState up(100, 10, 120);
  EXPECT_EQ(BaseAfter(up, {3, 3}), 120);
  tIOState down(100, 95, 1000);
  EXPECT_EQ(BaseAfter(down, {2, 1}), 95);
  tIOState below(5, 200, 3000);  // a base under the lower bound is lifted at once
  EXPECT_EQ(below.StartIOReq(), 200);
}

TEST(IOState, EachRepeatWaitsTwoFifthsLongerWithinTheBound) {
  tIOState s(100, 10, 300);
  EXPECT_EQ(s.StartIOReq(), 100);
  const int32_t expected[] = {140, 196, 274, 300, 300};
  for (int32_t d : expected) {
    s.IncRepeat();
    EXPECT_EQ(s.IODelay(), d) << "attempt " << s.Attempt();
  }
  // A long run of repeats stays at the bound instead of overflowing.
  for (int i = 0; i < 200; ++i) s.IncRepeat();
  EXPECT_EQ(s.IODelay(), 300);
}

TEST(IOState, FinishShiftsTheHistory) {
  tIOState s(100, 10, 1000);
  s.StartIOReq();
  s.IncRepeat();
  s.FinishIOReq();
  s.StartIOReq();
  s.FinishIOReq();
  EXPECT_EQ(s.LastAttempts(), 1);
  EXPECT_EQ(s.PrevAttempts(), 2);
}
