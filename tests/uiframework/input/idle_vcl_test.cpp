/*
 * Checks the tree of idle managers that follows component ownership, and the application's root
 * controller with its locks, timer and record of user activity. Passes are started by hand through
 * Perform, IdlePass, ApplicationIdle or TimerStep, and an IdleWorker counts how often it got a
 * turn. The root controller and the activity time are global and outlive a test, so tests that
 * lock or change them put them back.
 */
#include "uiframework/input/idle_vcl.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "platform/os/ticks.h"
#include "tests/support/idle_worker.h"

namespace {

// Root passes until the worker ran or the turns are used up; the runs.
int RunsWithin(IdleWorker& worker, int turns = 6) {
  // Counts from the runs at entry and stops at the first pass that adds one. A result of 0
  // therefore means that all the turns went by without reaching the worker.
  int before = worker.runs;
  for (int i = 0; i < turns && worker.runs == before; ++i) GetIdleManager(nullptr)->Perform();
  return worker.runs - before;
}

TEST(IdleControllers, ManagersFollowOwnersOnDemand) {
  EXPECT_EQ(GetIdleManager(nullptr), GetIdleManager(nullptr));
  auto owner = MakeOwned<TComponent>();
  auto child = MakeOwned<TComponent>();
  owner->InsertComponent(child.get());
  EXPECT_EQ(FindIdleManager(owner.get()), nullptr);
  // Asked for the child alone, yet the owner gets a manager as well, so that the child's has a
  // parent to take its turns from.
  TIdleManager* manager = GetIdleManager(child.get());
  EXPECT_EQ(GetIdleManager(child.get()), manager);
  ASSERT_NE(FindIdleManager(owner.get()), nullptr);  // made on the way
  EXPECT_EQ(manager->ProviderClient()->Manager(), FindIdleManager(owner.get()));
  EXPECT_EQ(FindIdleManager(owner.get())->ProviderClient()->Manager(), GetIdleManager(nullptr));
  EXPECT_EQ(FindIdleController(child.get())->Manager(), manager);

  IdleWorker worker(manager);
  EXPECT_EQ(RunsWithin(worker), 1);
  owner->RemoveComponent(child.get());  // no owner: stops
  EXPECT_EQ(RunsWithin(worker), 0);
  auto other = MakeOwned<TComponent>();
  other->InsertComponent(child.get());
  EXPECT_EQ(manager->ProviderClient()->Manager(), GetIdleManager(other.get()));
  EXPECT_EQ(RunsWithin(worker), 1);
  other->RemoveComponent(child.get());
  child.reset();  // the controller and its manager go with the component
  EXPECT_EQ(worker.client->Manager(), nullptr);
}

TEST(IdleControllers, LockedApplicationDoesNoIdleWorkUntilEveryLockIsGone) {
  auto* root = As<TAppIdleController>(FindIdleController(nullptr));
  // The root controller may not exist yet, depending on which tests ran before; asking for the
  // root manager creates it.
  if (root == nullptr) {
    GetIdleManager(nullptr);
    root = As<TAppIdleController>(FindIdleController(nullptr));
  }
  ASSERT_NE(root, nullptr);
  IdleWorker worker(GetIdleManager(nullptr));
  // Locks are counted: after two of them a single release still leaves the worker at 0 runs, and
  // the second lets it run.
  EnableApplicationIdle(false);
  EnableApplicationIdle(false);
  bool done = false;
  root->ApplicationIdle(done);
  EnableApplicationIdle(true);
  root->ApplicationIdle(done);
  EXPECT_EQ(worker.runs, 0);
  EXPECT_FALSE(done);  // left as the application set it
  EnableApplicationIdle(true);
  root->ApplicationIdle(done);
  EXPECT_EQ(worker.runs, 1);
  EXPECT_THROW(EnableApplicationIdle(true), ESContractViolated);
  EXPECT_TRUE(root->Enabled());
}

TEST(IdleControllers, PassesAlternateAndTheTimerStepsInOnlyAfter100Ms) {
  // Time moves through Advance alone, which makes the 100 ms limit below exact.
  os::ManualClock clock;
  os::ScopedClock scoped(&clock);
  GetIdleManager(nullptr);
  auto* root = As<TAppIdleController>(FindIdleController(nullptr));
  ASSERT_NE(root, nullptr);
  std::vector<bool> done;
  for (int i = 0; i < 4; ++i) done.push_back(root->IdlePass());  // nothing to do
  EXPECT_EQ(done, std::vector<bool>(4, true));
  IdleWorker worker(GetIdleManager(nullptr));
  done.clear();
  for (int i = 0; i < 4; ++i) done.push_back(root->IdlePass());
  // Never two passes in a row ask to be called again at once.
  EXPECT_NE(done[0], done[1]);
  EXPECT_NE(done[1], done[2]);
  EXPECT_NE(done[2], done[3]);

  bool idleDone = false;
  root->ApplicationIdle(idleDone);
  int runs = worker.runs;
  clock.Advance(100);
  root->TimerStep();
  // Exactly 100 ms after the last idle pass is still too early; the step at 101 ms runs the
  // worker.
  EXPECT_EQ(worker.runs, runs);
  clock.Advance(1);
  root->TimerStep();
  EXPECT_EQ(worker.runs, runs + 1);
}

TEST(IdleControllers, BackgroundTimeEndsOnlyWithTheUsersInput) {
  os::ManualClock clock;
  os::ScopedClock scoped(&clock);
  SetComeBackgroundTime();
  EXPECT_TRUE(IsComeBackgroundTime(100));
  EXPECT_TRUE(IsComeBackgroundTime(20000));
  struct Case {
    uint32_t msg;
    bool activity;
  };
  // The cases sit on both sides of each limit: 255 and 266 do not count as activity while 256 and
  // 265 do, and 522 counts where 523 does not.
  const std::vector<Case> cases = {
      {512, false},  // mouse move
      {255, false}, {256, true},  {265, true}, {266, false}, {513, true},
      {522, true},  {523, false}, {562, true}, {16, true},
  };
  for (const Case& c : cases) {
    // Set again for each message, so activity from the previous case cannot pass for this one's.
    SetComeBackgroundTime();
    TAppIdleController::UserMessage(c.msg);
    EXPECT_EQ(IsComeBackgroundTime(100), !c.activity) << c.msg;
  }
  NoteUserActivity();
  clock.Advance(100);
  EXPECT_FALSE(IsComeBackgroundTime(100));
  clock.Advance(1);
  EXPECT_TRUE(IsComeBackgroundTime(100));
  EXPECT_EQ(UserInactivityTime().Date, 0);
  EXPECT_EQ(UserInactivityTime().Time, 101);
  clock.Advance(kMsPerDay);
  // The total is now one day and 101 ms: whole days go to Date, the rest to Time.
  EXPECT_EQ(UserInactivityTime().Date, 1);
  EXPECT_TRUE(IsComeBackgroundTime(1000000));
  // Drops the activity noted against the manual clock, which would mean nothing to a later test.
  SetComeBackgroundTime();
}

}  // namespace
