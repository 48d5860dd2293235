/*
 * Hooks the application's exception event: EHelpSystemException and classes derived from it are
 * marked handled, while other exceptions pass through untouched.
 */
#include "uiframework/forms/shell/help_viewer_dummy.h"

#include "core/bus/bus.h"
#include "platform/widgets/forms.h"

namespace {

void SwallowHelpErrors(void*, TComEvent& Event) {
  const auto* data = static_cast<TEvent_App_Exception*>(Event.Data);
  if (dynamic_cast<const EHelpSystemException*>(data->E) != nullptr) Event.Handled = true;
}

}  // namespace

void InstallHelpViewerDummy(bool Install) {
  SetupAppEventHandler(kEvAppException, ProcToEventHandler(&SwallowHelpErrors), Install);
}
