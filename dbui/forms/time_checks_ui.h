// The windows and sounds of the station's time checks: the time-zone
// dialog (a warning box with the two command buttons "Закрыть программу",
// the default, and "Перезапустить позже", their notes under the text) and
// the synchroniser's beep. SetupTimeChecksUI installs them as the checks'
// routines and has the checks made (CreateTimeChecks, owned by the
// application) when the application's main loop is about to start (true),
// or takes all that back (false).
#pragma once

#include <memory>

class QMessageBox;

// The dialog, not yet shown.
std::unique_ptr<QMessageBox> CreateTimeZoneDialog();
// Shows the dialog modally; the button chosen (kTimeZoneClose when closed
// otherwise).
int ShowTimeZoneDialog();

void SetupTimeChecksUI(bool Install);
