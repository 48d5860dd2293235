// The start and end of the general library as a whole, after the core's
// (core/core_unit.h). StartLib chains the object linker into the before-free
// hook, opens the program log (createLog false: a program or a test that
// keeps no log file, as the marker of the main module says), arranges the
// unfreed-memory report for the process's end (lib/log/unfreed_report.h),
// starts the progress and status-line unit (lib/progress/lib_utils.h) and the
// exception reports (lib/log/exception_report.h); StopLib undoes them in
// reverse order. Starts are counted.
#pragma once

void StartLib(bool createLog = true);
void StopLib();
