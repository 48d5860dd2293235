// Another name for a registered class, for streams written under a class
// name that has since changed: GetClass (object.h) answers the alias with
// the class. Kept apart from object.h so that the few callers alone see it.
#pragma once

#include <string>

#include "platform/rtl/object.h"

// Registers cls (as RegisterClass does) and Alias as another name of it.
// False, and nothing changed for Alias, when Alias already names another
// class.
bool RegisterClassAlias(TClass cls, const std::string& Alias);
