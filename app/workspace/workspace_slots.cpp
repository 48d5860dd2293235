#include "app/workspace/workspace_slots.h"

#include <map>
#include <string>

namespace {

// One table per kind of routine. std::map keeps the address of a value
// while other names come and go, which Find's contract relies on.
template <class Routine>
std::map<std::string, Routine, std::less<>>& Slots() {
  static std::map<std::string, Routine, std::less<>> slots;
  return slots;
}

template <class Routine>
void Register(std::string_view Name, Routine Value) {
  Slots<Routine>().insert_or_assign(std::string(Name), std::move(Value));
}

template <class Routine>
void Unregister(std::string_view Name) {
  auto& slots = Slots<Routine>();
  if (auto it = slots.find(Name); it != slots.end()) slots.erase(it);
}

template <class Routine>
const Routine* Find(std::string_view Name) {
  auto& slots = Slots<Routine>();
  auto it = slots.find(Name);
  return it == slots.end() ? nullptr : &it->second;
}

}  // namespace

void RegisterEventSlot(std::string_view Name, TSlotEventRoutine Routine) {
  Register(Name, std::move(Routine));
}
void UnregisterEventSlot(std::string_view Name) { Unregister<TSlotEventRoutine>(Name); }
const TSlotEventRoutine* FindEventSlot(std::string_view Name) {
  return Find<TSlotEventRoutine>(Name);
}

void RegisterConnectionSlot(std::string_view Name, TSlotConnectionRoutine Routine) {
  Register(Name, std::move(Routine));
}
void UnregisterConnectionSlot(std::string_view Name) { Unregister<TSlotConnectionRoutine>(Name); }
const TSlotConnectionRoutine* FindConnectionSlot(std::string_view Name) {
  return Find<TSlotConnectionRoutine>(Name);
}

void RegisterCommandSlot(std::string_view Name, TSlotCommandRoutine Routine) {
  Register(Name, std::move(Routine));
}
void UnregisterCommandSlot(std::string_view Name) { Unregister<TSlotCommandRoutine>(Name); }
const TSlotCommandRoutine* FindCommandSlot(std::string_view Name) {
  return Find<TSlotCommandRoutine>(Name);
}

bool CallEventSlot(std::string_view Name, TComEvent& Event) {
  const TSlotEventRoutine* routine = FindEventSlot(Name);
  if (routine == nullptr) return false;
  (*routine)(Event);
  return true;
}
