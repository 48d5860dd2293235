/*
 * Checks actions that are put off to a pass of the idle manager, run once and then free an object
 * handed to them. The tests create such an action with new, drive the passes by calling Perform on
 * the root manager and compare what the callback recorded. A TSafeRef on the handed object tells
 * whether it has been freed.
 */
#include "uiframework/input/idle_action.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "core/idle/idle.h"
#include "core/refs/safe_ref.h"
#include "core/sys/ui_hooks.h"
#include "uiframework/input/idle_vcl.h"

namespace {

struct Action {
  static void Run(void* self) {
    auto* a = static_cast<Action*>(self);
    a->inside.push_back(IsInIdleAvoidProcessMessages());
    if (a->scheduleAnother) {
      // Cleared before the new action is made, or each run would schedule yet another.
      a->scheduleAnother = false;
      new TIdleAvoidProcessMessages(TIdleAvoidProcessMessages::TCallback::FromFunction<&Run>(a),
                                    nullptr);
    }
    if (a->raise) throw EError("отказ");
  }
  std::vector<bool> inside;
  bool scheduleAnother = false;
  bool raise = false;
};

TEST(IdleAvoidProcessMessages, RunsOnceAtALaterPassAndFreesWhatItOwns) {
  Action action;
  action.scheduleAnother = true;
  auto* owned = new TSBaseClass;
  auto watch = MakeOwned<TSafeRef>(owned);
  new TIdleAvoidProcessMessages(
      TIdleAvoidProcessMessages::TCallback::FromFunction<&Action::Run>(&action), owned);
  EXPECT_FALSE(IsInIdleAvoidProcessMessages());
  GetIdleManager(nullptr)->Perform();
  EXPECT_EQ(action.inside, std::vector<bool>{true});
  EXPECT_FALSE(watch->Assigned());
  GetIdleManager(nullptr)->Perform();  // the one scheduled inside: now, not nested
  EXPECT_EQ(action.inside, (std::vector<bool>{true, true}));
  // Further passes show that neither action repeats itself.
  for (int i = 0; i < 3; ++i) GetIdleManager(nullptr)->Perform();
  EXPECT_EQ(action.inside.size(), 2u);
  EXPECT_FALSE(IsInIdleAvoidProcessMessages());
}

bool AlwaysInside() { return true; }

// A plain procedure gets nil: it reaches its state some other way.
Action* gAction = nullptr;
void RunPlain(void* data) {
  EXPECT_EQ(data, nullptr);
  Action::Run(gAction);
}

TEST(IdleAvoidProcessMessages, WaitsOutNestedProcessingAndFreesAlsoWhenItRaises) {
  Action action;
  action.raise = true;
  auto* owned = new TSBaseClass;
  auto watch = MakeOwned<TSafeRef>(owned);
  gAction = &action;
  new TIdleAvoidProcessMessages(&RunPlain, owned);
  fIsInProcessMessages = &AlwaysInside;
  // While the hook reports nested message processing, the pass ends in EAbort. The action stays
  // scheduled with its object alive, and runs once the hook is gone.
  EXPECT_THROW(GetIdleManager(nullptr)->Perform(), EAbort);
  fIsInProcessMessages = nullptr;
  EXPECT_TRUE(action.inside.empty());
  EXPECT_TRUE(watch->Assigned());
  // The callback's own error reaches the caller, yet the object is freed and the action is not
  // tried again.
  EXPECT_THROW(GetIdleManager(nullptr)->Perform(), EError);
  EXPECT_EQ(action.inside.size(), 1u);
  EXPECT_FALSE(watch->Assigned());
  EXPECT_FALSE(IsInIdleAvoidProcessMessages());
  GetIdleManager(nullptr)->Perform();
  EXPECT_EQ(action.inside.size(), 1u);
}

}  // namespace
