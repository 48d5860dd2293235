// Switching the keyboard between the Russian and the English layout for
// fields typed in one language. The desktop gives applications no portable
// way to change the active layout (Wayland leaves it to the compositor), so
// both calls leave the layout as the user set it.
#pragma once

void SwitchToRussianLayout();
void SwitchToEnglishLayout();
