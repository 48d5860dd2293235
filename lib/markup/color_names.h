// Colours by the names reports give them ("Red" for clRed), for the print
// markup's colour command.
#pragma once

#include <string>

#include "platform/widgets/graphics.h"

// Color := the colour named Name ("clRed", "clWindowText", any letter case);
// false for a name that is no colour.
bool ColorFromName(const std::string& Name, TColor& Color);
