/*
 * Computes positions for small windows and stacked frames from the bounds of what is already on
 * screen.
 */
#include "app/common/form_helpers.h"

#include <algorithm>

#include "platform/widgets/controls.h"
#include "platform/widgets/forms.h"

namespace {
constexpr int32_t kCornerGap = 32;
}  // namespace

void PlaceFormAtMainFormCorner(TCustomForm* Form) {
  TCustomForm* main = Application()->MainForm();
  if (main == nullptr) return;
  // A main form at 100 and 1000 wide puts a 300 wide form at 100 + 1000 - 300 - 32 = 768.
  Form->SetLeft(main->Left() + main->Width() - Form->Width() - kCornerGap);
  Form->SetTop(main->Top() + main->Height() - Form->Height() - kCornerGap);
}

void PlaceBelowPanelContent(TControl* Control, TWinControl* Panel, int32_t Gap) {
  int32_t bottom = 0;
  for (int i = 0; i < Panel->ControlCount(); ++i) {
    TControl* control = Panel->Controls(i);
    if (control->Visible()) bottom = std::max(bottom, control->Top() + control->Height());
  }
  // Top is set before alTop takes effect, since top-aligned controls are ordered by it. Without
  // visible controls bottom is 0 and Top equals Gap.
  Control->SetTop(bottom + Gap);
  Control->SetParent(Panel);
  Control->SetAlign(alTop);
}
