// Pieces of the program that its wiring names before they exist: the routine
// that attaches a table's handlers to a new card, a browser plug-in or
// colouring, an access checker, a validator, an idle start task after the
// login, a tool-bar command. The part of the program that builds a piece
// registers it here under the class or routine name the wiring uses, when
// the program starts; the wiring looks the name up when its event comes and
// skips a name nobody registered (a tool-bar command without its routine is
// shown disabled). Menu modules need no slot: they are found by class name
// in the class registry (GetClass).
//
// Names are unique across kinds (they are class and routine names), so each
// kind of routine has one table. UI thread only.
#pragma once

#include <functional>
#include <string_view>

#include "core/bus/event.h"

class TCustomConnection;

// A routine that serves one application event for the wiring: it reads the
// event's data record as the event's sender declares it.
using TSlotEventRoutine = std::function<void(TComEvent& Event)>;
// An idle start task after a login, run for the login's connection.
using TSlotConnectionRoutine = std::function<void(TCustomConnection* Connection)>;
// A command without arguments (a tool-bar button, a menu entry).
using TSlotCommandRoutine = std::function<void()>;

// Register replaces an earlier routine of the same name; Unregister of an
// unknown name does nothing. Find returns nullptr for a name nobody
// registered; the pointer stays valid until that name is registered again or
// unregistered.
void RegisterEventSlot(std::string_view Name, TSlotEventRoutine Routine);
void UnregisterEventSlot(std::string_view Name);
const TSlotEventRoutine* FindEventSlot(std::string_view Name);

void RegisterConnectionSlot(std::string_view Name, TSlotConnectionRoutine Routine);
void UnregisterConnectionSlot(std::string_view Name);
const TSlotConnectionRoutine* FindConnectionSlot(std::string_view Name);

void RegisterCommandSlot(std::string_view Name, TSlotCommandRoutine Routine);
void UnregisterCommandSlot(std::string_view Name);
const TSlotCommandRoutine* FindCommandSlot(std::string_view Name);

// Calls the event routine registered under Name; false (nothing called) when
// there is none.
bool CallEventSlot(std::string_view Name, TComEvent& Event);
