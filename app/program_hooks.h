// The hooks and slots of the program in one place. A lower library asks a
// question it cannot answer itself (a file dialog, an input box, a picker,
// a preview) through a procedure variable that the start-up unit of a
// higher library sets; the program's wiring names routines (card handlers,
// browser plug-ins, checkers, validators, login tasks, tool-bar commands)
// that the program's units register under those names. A hook left unset
// or a name nobody registered makes its command do nothing in the program,
// while a test that installs its own answer sees it work: these tables let
// a check of the running program name what is missing.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct TProgramHook {
  const char* Name;   // the procedure variable
  const char* Owner;  // the start-up unit that sets it
  // Whether it is set now.
  std::function<bool()> IsSet;
  // Unset is a valid state: the caller has its own answer then.
  bool Optional = false;
};
const std::vector<TProgramHook>& ProgramHooks();

// "Name (Owner)" of each hook that is not optional and not set now.
std::vector<std::string> UnsetProgramHooks();

enum class TSlotKind { Event, Connection, Command };

struct TAskedSlot {
  std::string Name;
  TSlotKind Kind;
  std::string AskedBy;  // who looks it up: "card of REGISTRY", "tool bar", ...
};

// Every slot the wiring looks up for the tables Tables (cards, browsers,
// row checkers, validators, technical frames), the registration card's
// own, the login's idle tasks, the application events passed to slots and
// the tool bar's commands; each name once.
std::vector<TAskedSlot> AskedSlots(const std::vector<std::string>& Tables);

// "Name (AskedBy)" of each slot of AskedSlots(Tables) nobody registered.
std::vector<std::string> UnregisteredSlots(const std::vector<std::string>& Tables);
