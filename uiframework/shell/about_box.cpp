/*
 * Switches the About box off and on through one application handler and asks the list whether it
 * is allowed.
 */
#include "uiframework/shell/about_box.h"

#include "core/bus/bus.h"

namespace {

thread_local bool tRefusing = false;

void hnd_Refuse(void*, TComEvent& event) {
  static_cast<TEvent_AboutBoxAllowed*>(event.Data)->Allowed = false;
  event.Handled = true;
}

}  // namespace

void EnableAboutBox(bool Enable) {
  // Unequal means settled: Enable true with tRefusing false needs no change.
  if (Enable != tRefusing) return;
  SetupAppEventHandler(kEvAboutBoxAllowed, ProcToEventHandler(&hnd_Refuse), !Enable);
  tRefusing = !Enable;
}

bool IsAboutBoxAllowed() {
  TEvent_AboutBoxAllowed data;
  SendEvent(GetAppEventList(), kEvAboutBoxAllowed, &data);
  return data.Allowed;
}
