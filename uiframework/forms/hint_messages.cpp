/*
 * Plugs a function into the shell's hint hook that picks the window by its target: none, a
 * control, or another object, which shows nothing.
 */
#include "uiframework/forms/hint_messages.h"

#include "platform/widgets/controls.h"
#include "uiframework/forms/shell/hint_window.h"
#include "uiframework/shell/hint_message.h"

namespace {

void ShowWindow(TObject* Control, const std::string& Text, int64_t Time) {
  if (Control == nullptr) {
    ShowHintWindow(Text, Time);
    return;
  }
  // Something that is no control has nowhere to point.
  if (auto* control = dynamic_cast<TControl*>(Control)) ShowHintWindow(control, Text, Time);
}

}  // namespace

void StartHintMessages() { ShowHintMessageProc = &ShowWindow; }

void StopHintMessages() {
  // A procedure that someone else has set since then stays in place.
  if (ShowHintMessageProc == &ShowWindow) ShowHintMessageProc = nullptr;
}
