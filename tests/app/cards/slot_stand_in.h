// A slot of the program answered by a test's own routine for as long as the
// stand-in lives; the routine registered before comes back afterwards, so
// tests that run later see the program's own.
#pragma once

#include <optional>
#include <string>

#include "app/workspace/workspace_slots.h"

class SlotStandIn {
 public:
  SlotStandIn(std::string Name, TSlotEventRoutine Routine) : name_(std::move(Name)) {
    if (const TSlotEventRoutine* before = FindEventSlot(name_)) before_ = *before;
    RegisterEventSlot(name_, std::move(Routine));
  }
  ~SlotStandIn() {
    if (before_) {
      RegisterEventSlot(name_, *before_);
    } else {
      UnregisterEventSlot(name_);
    }
  }
  SlotStandIn(const SlotStandIn&) = delete;
  SlotStandIn& operator=(const SlotStandIn&) = delete;

 private:
  std::string name_;
  std::optional<TSlotEventRoutine> before_;
};
