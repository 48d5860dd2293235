// The start and end of the guest-domain library as a whole: its units start
// one after another in a fixed order and end in the reverse order. Each unit
// counts its starts, so that it works only at its first start and its end
// only at the stop that brings its count back to zero; a library started
// twice is set up once and torn down once, at the last stop. Most units only
// count: their tables are constants. Those that work install the address
// and authority searches with the backup exclusion (GuestcoreKSCnstr) and
// the package's wiring (GuestcoreCnstr). The program starts the library
// after the framework's own start, before its own units, so that its
// handlers, installed later, run first.
#pragma once

#include <span>
#include <string_view>

struct TGuestcoreUnit {
  std::string_view Name;
  void (*Setup)(bool Install);  // nil: the unit only counts
};
// The units in the order of their starts.
std::span<const TGuestcoreUnit> GuestcoreUnits();

// Told of every unit's start (true) and stop (false) as it is reached,
// counted or not; tests record the order through it.
using TGuestcoreUnitObserver = void (*)(std::string_view Name, bool Start);
extern TGuestcoreUnitObserver GuestcoreUnitObserver;

// Starts (true) every unit in order, or stops (false) them in reverse.
void GuestcoreStartup(bool Start);
