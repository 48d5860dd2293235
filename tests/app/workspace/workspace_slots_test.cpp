#include "app/workspace/workspace_slots.h"

#include <gtest/gtest.h>

#include <string>

TEST(WorkspaceSlots, ANameIsFoundOnlyWhileRegisteredAndKindsDoNotMix) {
  std::string calls;
  EXPECT_EQ(FindEventSlot("TFHSlotProbe"), nullptr);
  TComEvent event{};
  EXPECT_FALSE(CallEventSlot("TFHSlotProbe", event));

  RegisterEventSlot("TFHSlotProbe", [&](TComEvent&) { calls += "a"; });
  RegisterCommandSlot("TFHSlotProbeCommand", [&] { calls += "c"; });
  const TSlotEventRoutine* first = FindEventSlot("TFHSlotProbe");
  ASSERT_NE(first, nullptr);
  // Other names coming and going leave a found routine where it is.
  RegisterEventSlot("TFHSlotOther", [](TComEvent&) {});
  UnregisterEventSlot("TFHSlotOther");
  EXPECT_EQ(FindEventSlot("TFHSlotProbe"), first);
  EXPECT_EQ(FindCommandSlot("TFHSlotProbe"), nullptr);

  EXPECT_TRUE(CallEventSlot("TFHSlotProbe", event));
  RegisterEventSlot("TFHSlotProbe", [&](TComEvent&) { calls += "b"; });
  EXPECT_TRUE(CallEventSlot("TFHSlotProbe", event));
  (*FindCommandSlot("TFHSlotProbeCommand"))();
  EXPECT_EQ(calls, "abc");

  UnregisterEventSlot("TFHSlotProbe");
  UnregisterEventSlot("TFHSlotProbe");
  UnregisterCommandSlot("TFHSlotProbeCommand");
  EXPECT_EQ(FindEventSlot("TFHSlotProbe"), nullptr);
  EXPECT_EQ(FindCommandSlot("TFHSlotProbeCommand"), nullptr);
}
