// Whether the About box may be shown now: asked on the application list
// ("E7LVXK664"), so that a phase that must not be disturbed (a database
// being opened) can refuse it.
#pragma once

#include <string_view>

// Data: TEvent_AboutBoxAllowed; a handler that refuses sets Allowed false.
inline constexpr std::string_view kEvAboutBoxAllowed = "E7LVXK664";
struct TEvent_AboutBoxAllowed {
  bool Allowed = true;
};

// False installs the application handler that refuses the box, true
// removes it; the same state twice changes nothing.
void EnableAboutBox(bool Enable);
bool IsAboutBoxAllowed();
