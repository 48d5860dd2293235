// The application's action update delay: the least time in milliseconds
// between two idle updates of the main form's actions, read when the main
// form is made; 0 (the default): after every outside event. One value for
// the process, as the application is one.
#pragma once

#include <cstdint>

int32_t ActionUpdateDelay();
void SetActionUpdateDelay(int32_t Milliseconds);
