#include "uiframework/forms/hint_messages.h"

#include "platform/widgets/controls.h"
#include "platform/widgets/hint_balloon.h"
#include "uiframework/shell/hint_message.h"

namespace {

void ShowBalloon(TObject* Control, const std::string& Text, bool) {
  if (Control == nullptr) {
    ShowHintBalloon(nullptr, Text);
    return;
  }
  auto* control = dynamic_cast<TWinControl*>(Control);
  if (control == nullptr || (control->ComponentState() & csDestroying) != 0 || !control->CanFocus())
    return;
  ShowHintBalloon(control, Text);
}

}  // namespace

void StartHintMessages() { ShowHintMessageProc = &ShowBalloon; }

void StopHintMessages() {
  if (ShowHintMessageProc == &ShowBalloon) ShowHintMessageProc = nullptr;
}
