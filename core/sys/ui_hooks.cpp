// User-interface hooks of the core and the idle-aware delay.
#include "core/sys/ui_hooks.h"

#include "platform/os/ticks.h"

TIdleProc IdleProc = nullptr;
TKeyPressedProc fKeyPressed = nullptr;
TEnableStatusProc fEnableStatus = nullptr;
TStatusMessageProc fStatusMessage = nullptr;
TMessageBoxProc fMessageBoxSt = nullptr;
TIdleProc fProcessNonKeyboardMessages = nullptr;
TIsInProcessMessagesProc fIsInProcessMessages = nullptr;

bool IsInProcessMessages() {
  return fIsInProcessMessages != nullptr && fIsInProcessMessages();
}

void CallIdleProc() {
  if (IdleProc != nullptr) IdleProc();
}

char KeyPressed() { return fKeyPressed != nullptr ? fKeyPressed() : 27; }

void EnableStatus(TObject* obj) {
  if (fEnableStatus != nullptr) fEnableStatus(obj);
}

void StatusMessage(TObject* obj, const std::string& text, bool flag) {
  if (fStatusMessage != nullptr) fStatusMessage(obj, text, flag);
}

void StatusMessage(const std::string& text) { StatusMessage(nullptr, text, false); }

void ProcessNonKeyboardMessages() {
  if (fProcessNonKeyboardMessages != nullptr) fProcessNonKeyboardMessages();
}

void Delay(int ms) {
  if (ms <= 0) return;
  // Short waits sleep at once; long ones keep the idle work (a console's
  // input polling, a progress line) alive.
  if (ms <= 300) {
    os::SleepMs(static_cast<unsigned>(ms));
    return;
  }
  const uint64_t start = os::TickCount();
  while (os::TickCount() - start < static_cast<uint64_t>(ms)) {
    CallIdleProc();
    os::SleepMs(10);
  }
}
