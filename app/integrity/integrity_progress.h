// The progress and stop routines that the integrity checks call while they
// run. One run has one stop request and at most one progress object; the
// progress window follows that object (its text is the window's status
// line, its Cancel button the user's wish to stop, which AskStopCheck then
// confirms).
#pragma once

#include <cstdint>
#include <string>

#include "platform/widgets/forms.h"

class tProgress;

// The stop request of the run.
enum TCheckStopRequest : uint8_t {
  kCheckGoOn = 0,
  kCheckStopCurrent = 1,  // stop the running check, go on with the next
  kCheckStopRun = 2,      // stop the whole run
};
TCheckStopRequest CheckStopRequest();
void SetCheckStopRequest(TCheckStopRequest Request);

// The progress object the routines report to; nil when none (then they
// report nothing and answer "go on"). Not owned; the caller clears it
// before freeing the object.
tProgress* IntegrityProgress();
void SetIntegrityProgress(tProgress* Progress);

// The question "Прекратить текущую проверку?" with Yes, Cancel and Yes to
// all; returns the modal result. Replaceable so that tests can answer.
using TAskStopDialog = TModalResult (*)();
extern TAskStopDialog AskStopDialog;

// Asks whether to stop: Yes sets the request to kCheckStopCurrent, Yes to
// all to kCheckStopRun, Cancel to kCheckGoOn; true when a stop was asked.
bool AskStopCheck();
// False when a stop was requested already, or when the progress object
// reports a press of Cancel and AskStopCheck confirms it; else true.
bool ContinueCheck();
// The stop request is not kCheckGoOn.
bool IsCheckStopped();
// The status line becomes Text; with Ask the answer is ContinueCheck, else
// true. Without a progress object: true and nothing shown.
bool SetCheckStatus(bool Ask, const std::string& Text);
// The bar shows Fraction (0..1; the object raises EAbort when its user has
// cancelled) and is switched on; with Ask the answer is ContinueCheck.
bool SetCheckProgress(bool Ask, double Fraction);
bool SetCheckStatusAndProgress(bool Ask, const std::string& Text, double Fraction);
// The status line "Обработка...".
void ShowProcessingStatus();
// Two blanks per level, at most five levels.
std::string MakeIndent(int Level);
