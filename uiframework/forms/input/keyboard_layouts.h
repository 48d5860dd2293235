// Switching the keyboard between the Russian and the English layout for
// fields typed in one language. Under X the active group of the X keyboard
// is locked to the group whose layout is "ru" (Russian) or "us" (English),
// as the desktop's layout list (the X server's rules names, such as
// "us,ru") orders them. Where there is no such group, and where the window
// system gives applications no way to change the layout (Wayland, which
// leaves it to the compositor, or no display), the keyboard stays as the
// user set it and the program log says why, once per reason.
#pragma once

#include <string>
#include <vector>

void SwitchToRussianLayout();
void SwitchToEnglishLayout();

// The layouts of the X keyboard's groups in their order, from the rules
// names' layout list ("us,ru" gives "us", "ru"); empty without X.
std::vector<std::string> KeyboardGroupLayouts();
