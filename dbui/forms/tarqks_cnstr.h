// The start and end of the database library's services on the application's
// bus, in units that start in a fixed order: the base wiring (station
// options, password hashing, authorization, record identifiers, table
// datasets, the users' duplicate rules), the services, the small unit of
// request factories and table datasets, and the registration of classes
// that resources name. Each unit runs its steps in its order and its end
// runs them in the reverse order; each is counted: the first start
// installs, further starts only count, and the stop matching the first
// start removes. The program starts them after the framework and the
// engine connection's handlers and before its own handlers, so that the
// program's answers, installed later, run first.
#pragma once

#include <span>
#include <string_view>

// One step of a unit: what it installs, named as the bus or the code knows it.
struct TTarqKsStep {
  std::string_view Name;
  void (*Install)(bool Install);
};
struct TTarqKsUnit {
  std::string_view Name;
  std::span<const TTarqKsStep> Steps;
};
// The units in the order TarqKsStart starts them.
std::span<const TTarqKsUnit> TarqKsUnits();

void TarqKsCnstr0(bool Start);
void TarqKsCnstr(bool Start);
void TarqKsMiniCnstr(bool Start);
void TarqKsRegistration(bool Start);
// All units in order; the stop in the reverse order.
void TarqKsStart(bool Start);

// Told of every step a unit runs (tests record the order); nil by default.
using TTarqKsStepObserver = void (*)(std::string_view Unit, std::string_view Step, bool Install);
extern TTarqKsStepObserver TarqKsStepObserver;

// The class names that the registration makes known, in its order; the
// classes of the list that this build has no class for are left out.
std::span<const std::string_view> TarqKsRegisteredClassNames();
