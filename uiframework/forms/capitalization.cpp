/*
 * Two application handlers rewrite the typed character or the pasted text inside the event's own
 * data. The flag and the control's attribute are asked at each event, so a change of either takes
 * effect at the next input without reinstalling.
 */
#include "uiframework/forms/capitalization.h"

#include "core/bus/bus.h"
#include "lib/progress/lib_utils.h"
#include "platform/os/codepage.h"
#include "platform/widgets/controls.h"
#include "uiframework/forms/clipboard_viewer.h"

namespace {

void hnd_KeyPress(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_Control_KeyPress*>(event.Data);
  if (GetUppercaseFlag() && !KeepsInputCase(data->Sender)) data->Key = os::UpperChar1251(data->Key);
}

void hnd_Paste(void*, TComEvent& event) {
  auto* data = static_cast<tEvent_ClipboardOperation*>(event.Data);
  if (GetUppercaseFlag() && !KeepsInputCase(data->Control))
    data->Text = os::UpperCase1251(data->Text);
}

}  // namespace

void KeepInputCase(TSBaseClass* Control) { Control->set_Attr(kKeepInputCaseAttr, Variant(true)); }

bool KeepsInputCase(TSBaseClass* Control) {
  // Only the attribute's presence counts, so even a stored false would keep the case. Input with
  // no control is capitalized.
  return Control != nullptr && !Control->get_Attr(kKeepInputCaseAttr).IsNull();
}

void InstallCapitalization() {
  InstallClipboardViewer();
  InstallAppEventHandler(kEvAppKeyPress, ProcToEventHandler(&hnd_KeyPress));
  InstallAppEventHandler(kEvAppClipboardPaste, ProcToEventHandler(&hnd_Paste));
}

void RemoveCapitalization() {
  RemoveAppEventHandler(kEvAppClipboardPaste, ProcToEventHandler(&hnd_Paste));
  RemoveAppEventHandler(kEvAppKeyPress, ProcToEventHandler(&hnd_KeyPress));
  RemoveClipboardViewer();
}
