/*
 * Holds the stop request and progress pointer that the run and its checks share. The status and
 * bar routines update the progress object and, when Ask is set, end in ContinueCheck, which asks
 * the user once Cancel was pressed. A stop request stays in force until it is set anew, which
 * ExecuteItems does between checks.
 */
#include "app/integrity/integrity_progress.h"

#include <algorithm>

#include "lib/progress/progress.h"
#include "platform/widgets/message_dialog.h"

namespace {

TCheckStopRequest stopRequest = kCheckGoOn;
tProgress* progress = nullptr;

TModalResult AskByMessageDialog() {
  Owned<TForm> box(CreateMessageDialog("Прекратить текущую проверку?", mtConfirmation,
                                       MsgDlgButtons({mbYes, mbCancel, mbYesToAll}), mbCancel));
  return box->ShowModal();
}

}  // namespace

TAskStopDialog AskStopDialog = &AskByMessageDialog;

TCheckStopRequest CheckStopRequest() { return stopRequest; }
void SetCheckStopRequest(TCheckStopRequest Request) { stopRequest = Request; }
tProgress* IntegrityProgress() { return progress; }
void SetIntegrityProgress(tProgress* Progress) { progress = Progress; }

bool AskStopCheck() {
  const TModalResult answer = AskStopDialog();
  // An answer other than Yes or Yes to all, such as a dismissed box, counts as going on and
  // replaces any earlier request.
  stopRequest = answer == mrYes        ? kCheckStopCurrent
                : answer == mrYesToAll ? kCheckStopRun
                                       : kCheckGoOn;
  return stopRequest != kCheckGoOn;
}

bool ContinueCheck() {
  // A request already made is answered first, so the user is not asked again while the check winds
  // down.
  if (stopRequest != kCheckGoOn) return false;
  // The object's update answers false once its user has pressed Cancel.
  if (progress != nullptr && !progress->Update() && AskStopCheck()) return false;
  return true;
}

bool IsCheckStopped() { return stopRequest != kCheckGoOn; }

bool SetCheckStatus(bool Ask, const std::string& Text) {
  if (progress == nullptr) return true;
  progress->SetText(Text);
  return Ask ? ContinueCheck() : true;
}

bool SetCheckProgress(bool Ask, double Fraction) {
  if (progress == nullptr) return true;
  progress->SetRatio(float(Fraction));
  if (!progress->GetSwitch(3)) progress->SetSwitch(3, true);
  return Ask ? ContinueCheck() : true;
}

bool SetCheckStatusAndProgress(bool Ask, const std::string& Text, double Fraction) {
  if (progress == nullptr) return true;
  // Ask is false here so that the question can come up only once, after both text and bar are
  // updated.
  SetCheckStatus(false, Text);
  return SetCheckProgress(Ask, Fraction);
}

void ShowProcessingStatus() { SetCheckStatus(false, "Обработка..."); }

// Level 3 gives six blanks and level 7 gives ten. The lower bound keeps a negative level from
// becoming a huge size_t.
std::string MakeIndent(int Level) { return std::string(size_t(std::clamp(Level, 0, 5)) * 2, ' '); }
