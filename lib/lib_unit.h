// The start and end of the general library as a whole, after the core's
// (core/core_unit.h). StartLib chains the object linker into the before-free
// hook and opens the program log (createLog false: a program or a test that
// keeps no log file, as the marker of the main module says); StopLib undoes
// both in reverse order. Starts are counted.
#pragma once

void StartLib(bool createLog = true);
void StopLib();
