#include "uiframework/forms/input/keyboard_layouts.h"

void SwitchToRussianLayout() {}
void SwitchToEnglishLayout() {}
