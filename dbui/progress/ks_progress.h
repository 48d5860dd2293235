// The answer to a cancel of a wait for a locked table or a repeated key:
// the user confirms stopping the wait, and a stop is written to the log.
#pragma once

#include <string>

// Installs (true) or removes (false) the application handler that adds the
// wait confirmation to every new progress window.
void InstallKSProgress(bool Install);

// The log entry of a stopped wait, with the current date and time.
std::string WaitCancelledLogText(const std::string& question);
