#include "uiframework/forms/control_focus.h"

#include <vector>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "platform/widgets/comctrls.h"
#include "platform/widgets/forms.h"

namespace {

TWinControl* Windowed(TControl* Control) {
  if (auto* win = As<TWinControl>(Control)) return win;
  return Control != nullptr ? Control->Parent() : nullptr;
}

// A form is hidden while it is not on the screen; a sheet that is not its
// page control's active page is hidden; any control whose own flag says so.
bool Hidden(TControl* c) {
  if (As<TCustomForm>(c) != nullptr) return !c->Showing();
  if (!c->Visible()) return true;
  auto* sheet = As<TTabSheet>(c);
  return sheet != nullptr && sheet->PageControl() != nullptr &&
         sheet->PageControl()->ActivePage() != sheet;
}

// The walk of the focusing: false when the control cannot be reached;
// otherwise, when `act`, brings the sheets forward and focuses it.
bool Reach(TControl* Control, bool act) {
  TWinControl* win = Windowed(Control);
  if (win == nullptr || !win->TakesFocus()) return false;
  if (win->CanFocus()) {
    if (act) win->SetFocus();
    return true;
  }
  std::vector<TTabSheet*> sheets;
  TControl* c = win;
  for (; c != nullptr; c = c->Parent()) {
    if (Hidden(c) || !c->Enabled()) {
      auto* sheet = As<TTabSheet>(c);
      if (sheet == nullptr || sheet->PageControl() == nullptr) return false;
      sheets.push_back(sheet);
    }
    if (As<TCustomForm>(c) != nullptr) break;
  }
  if (c == nullptr) return false;  // on no form
  if (act) {
    for (TTabSheet* sheet : sheets) sheet->PageControl()->SetActivePage(sheet);
    win->SetFocus();
  }
  return true;
}

void DefaultSelectControl(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_SelectControl*>(event.Data);
  data->Result = Reach(data->Control, true);
}

TCustomForm* TopForm(TControl* Control) {
  TCustomForm* form = nullptr;
  for (TControl* c = Control; c != nullptr; c = c->Parent())
    if (auto* f = As<TCustomForm>(c)) form = f;
  return form;
}

}  // namespace

bool SelectControl(TControl* Control) {
  TEvent_SelectControl data{Control, false};
  SendEventEx(GetAppEventList(), kEvSelectControl, &data,
              ProcToEventHandler(&DefaultSelectControl));
  return data.Result;
}

bool ControlCanBeSelected(TControl* Control) { return Reach(Control, false); }

bool SCanFocus(TWinControl* Control) {
  TCustomForm* form = TopForm(Control);
  return form != nullptr && form->Showing() && form->Enabled() && Control->CanFocus();
}

bool IsFocusedOrContainsFocus(TWinControl* Control) {
  Contract(Control != nullptr);
  return Control->ContainsFocus();
}
