// The framework's own settings in the project configuration (fconfig.h):
// the define, defaults and updated handlers of its fields, the hand-over of
// the two-digit year window and the scanning JPEG quality when the
// configuration changes, and the answer whether text input is upper case.
// Also the simplest answer to the data layer's request for the station
// settings dialog: a prompt for the station name.
#pragma once

#include <cstdint>
#include <string>

// The JPEG quality of scans; 65 until the configuration sets it.
extern uint8_t cnf_var_ScanJPEGQuality;

// Installs (true) or removes (false) the application handlers of define,
// defaults, updated and the upper-case flag. Updated sets the core's
// Threshold2000 and the run time's TwoDigitYearCenturyWindow from
// "ПорогГод2" (years from the threshold to 99 in the previous century,
// below it in the current one) and cnf_var_ScanJPEGQuality from
// "КачествJPG".
void InstallCnfDef(bool install);

// The visual layer's input box: (caption, prompt, in/out text) -> whether
// the user pressed OK. Nil (no visual layer) answers as a cancel.
using TInputQueryProc = bool (*)(const std::string& Caption, const std::string& Prompt,
                                 std::string& Text);
extern TInputQueryProc InputQueryProc;

// Installs (true) or removes (false) the handler of the station settings
// dialog: an input box for the database station name; OK stores the text.
void InstallSimpleCnfErrorHandlers(bool install);
