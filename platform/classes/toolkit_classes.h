// The classes of the class library and of the component packs that stored
// forms, frames and reports name, and that must therefore be creatable by
// name. The one list of them lives in toolkit_classes.cpp; every layer that
// brings one of these classes registers it at its start, so the names not
// registered yet can be read off the list.
#pragma once

#include <string>
#include <vector>

struct TToolkitClass {
  const char* Pack;  // the unit that registers the pack's list
  const char* Name;
};

// Every class of the list, pack by pack, in the packs' order.
const std::vector<TToolkitClass>& ToolkitClasses();
// The classes of the list that are not registered by name (yet).
std::vector<TToolkitClass> MissingToolkitClasses();
