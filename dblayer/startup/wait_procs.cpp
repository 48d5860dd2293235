/*
 * Paces and shows the waits between retries of the data layer. Each kind of wait has its own
 * global indicator, which WaitStep creates on the first call, steps on later ones and frees when
 * the loop reports its end. InstallWaitProcs connects the waits to the retry loops through four
 * procedure variables, and RemoveWaitProcs restores the defaults.
 */
#include "dblayer/startup/wait_procs.h"

#include <cstdlib>

#include "core/sys/message_box.h"
#include "dblayer/records/ks_repeat.h"
#include "dblayer/startup/net_cnf.h"
#include "dblayer/startup/trans_man.h"
#include "dblayer/tables/tab_select.h"
#include "lib/progress/progress.h"
#include "lib/progress/status_line.h"
#include "platform/os/ticks.h"

namespace {

constexpr const char* kCaption = "Минуточку ... ";
constexpr uint32_t kShowAfterMs = 2000;
constexpr unsigned kCheckMs = 100;
constexpr size_t kDataAccessMessageLength = 54;
constexpr const char* kGoOnQuestion = "Прерывание ожидания нежелательно. Продолжить ожидание?";

tWaitPI* gTransactionWait = nullptr;
tWaitPI* gKeyWait = nullptr;
tWaitPI* gAccessWait = nullptr;

}  // namespace

tWaitPI::tWaitPI(const std::string& message, int32_t allowed) : allowed_(allowed) {
  progress_ = CreateProgressWindowDef(kCaption, message, false, kShowAfterMs);
  if (progress_ == nullptr) return;
  progress_->AddAttr(kWaitPIAttr, Variant(true));
  // The wait asks its own question.
  progress_->SetAskBeforeCancel(false);
  // The transaction state is read once, when the window is made; a later change does not alter the
  // switch.
  progress_->SetSwitch(2, !IsTransaction());
}

tWaitPI::~tWaitPI() = default;

bool tWaitPI::Step(int32_t delayMs) {
  // With 3 allowed, three calls wait and the fourth returns false at once, without a delay.
  if (made_ >= allowed_) return false;
  ++made_;
  const uint64_t start = os::TickCount();
  for (;;) {
    const uint64_t now = os::TickCount();
    // Taking the absolute difference keeps a tick count that went backwards from wrapping into a
    // huge unsigned value.
    const uint64_t passed = now >= start ? now - start : start - now;
    // Tested before the window and the sleep, so a zero or negative delay returns at once. A delay
    // of 250 ms ends at the first check after it, about 300 ms.
    if (passed >= static_cast<uint64_t>(std::max(delayMs, 0))) return true;
    if (progress_ != nullptr &&
        !progress_->UpdateRatio(static_cast<float>(made_) / static_cast<float>(allowed_)) &&
        progress_->ConfirmCancel(kGoOnQuestion)) {
      return false;
    }
    os::SleepMs(kCheckMs);
  }
}

bool WaitStep(tWaitPI*& indicator, const std::string& message, int32_t allowed, bool goingOn,
              int32_t delayMs) {
  if (!goingOn) {
    FreeAndNil(indicator);
    return false;
  }
  // `message` and `allowed` count on the first call alone. A false from Step leaves the indicator
  // in place, still used up, until the loop calls with goingOn false.
  if (indicator == nullptr) indicator = new tWaitPI(message, allowed);
  return indicator->Step(delayMs);
}

bool WaitForTransactionStart(bool goingOn, const std::string& text, int32_t delayMs) {
  if (goingOn) {
    SendStatusText(text);
  } else {
    SendEnableStatus();
  }
  return WaitStep(gTransactionWait, "Ожидаем освобождения таблицы.", hHoldWaitCount(), goingOn,
                  delayMs);
}

bool WaitForKeyForming(bool goingOn) {
  return WaitStep(gKeyWait, "Повторяем формирование ключа.", hHoldWaitCount(), goingOn,
                  hHoldDelayMS());
}

std::string DataAccessWaitMessage() {
  return ("Ожидаем открытия доступа к данным." + TestMess).substr(0, kDataAccessMessageLength);
}

bool WaitForDataAccess(bool goingOn) {
  return WaitStep(gAccessWait, DataAccessWaitMessage(), hHoldWaitCount(), goingOn, hHoldDelayMS());
}

bool AskChangeDuplicateKey() {
  return MessageBox("Дублируется введенное Вами значение уникального ключа. Изменить его?",
                    kMbYesNo | kMbKindConfirmation) == kMbResultYes;
}

bool IsWaitPIProgress(tProgress* progress) {
  return progress != nullptr && !progress->get_Attr(kWaitPIAttr).IsNull();
}

void InstallWaitProcs() {
  TraStartWaitProc = &WaitForTransactionStart;
  AccessWaitProc = &WaitForDataAccess;
  RepAddSimProc = &WaitForKeyForming;
  RepUserAddProc = &AskChangeDuplicateKey;
}

void RemoveWaitProcs() {
  FreeAndNil(gTransactionWait);
  FreeAndNil(gKeyWait);
  FreeAndNil(gAccessWait);
  // A procedure that someone else has installed since then stays; the indicators are freed in
  // either case.
  if (TraStartWaitProc == &WaitForTransactionStart) TraStartWaitProc = &WithOutWaitTraStart;
  if (AccessWaitProc == &WaitForDataAccess) AccessWaitProc = &WithOutWaitAccess;
  if (RepAddSimProc == &WaitForKeyForming) RepAddSimProc = &WithOutRepAddSim;
  if (RepUserAddProc == &AskChangeDuplicateKey) RepUserAddProc = &WithOutRepUserAdd;
}
