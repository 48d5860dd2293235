// The start and end of the database library's services on the application's
// bus: each installs its application handlers in one fixed order and the
// end removes them in the reverse order. Counted: the first start installs,
// further starts only count, and the stop matching the first start removes.
// The program starts it after the framework and before its own handlers, so
// that the program's answers, installed later, run first.
#pragma once

#include <span>
#include <string_view>

// One step of the start: what it installs, named as the bus knows it.
struct TTarqKsStep {
  std::string_view Name;
  void (*Install)(bool Install);
};
// The steps in their order.
std::span<const TTarqKsStep> TarqKsCnstrSteps();

void TarqKsCnstr(bool Start);
