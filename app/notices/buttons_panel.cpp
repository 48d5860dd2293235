/*
 * Lines up buttons from right to left on a card by nesting panels. current_ is the innermost
 * panel, the free space left of the buttons placed so far; PlaceButton takes its right edge and
 * moves current_ to a new panel that fills the rest. GetButtonsPanel returns the same object for
 * repeated calls on one card, which keeps the buttons in one row.
 */
#include "app/notices/buttons_panel.h"

#include "descriptions/components/component_utils.h"
#include "descriptions/components/object_attributes.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/stdctrls.h"
#include "uiframework/forms/text_measure.h"

namespace {
constexpr int32_t kButtonTextPadding = 20;
// The room left of each button and below it.
constexpr int32_t kButtonGap = 3;
}  // namespace

TButtonsPanel::TButtonsPanel(TCustomForm* Card) : card_(Card), current_(nullptr) {
  auto* area = static_cast<TWinControl*>(FindComponentByName(Card, kCardButtonArea, false));
  // The area keeps a little room from the card's left edge.
  area->Margins()->SetBounds(kButtonGap, 0, 0, 0);
  area->SetAlignWithMargins(true);
  current_ = NewInnerPanel(nullptr);
  current_->SetParent(area);
}

// The card owns the panel, so nothing here frees it. With a null Parent the caller must set one,
// as the constructor does.
TPanel* TButtonsPanel::NewInnerPanel(TPanel* Parent) {
  auto* panel = new TPanel(card_);
  panel->SetBevelOuter(bvNone);
  panel->SetCaption("");
  panel->SetTabOrder(0);
  if (Parent != nullptr) panel->SetParent(Parent);
  panel->SetAlign(alClient);
  return panel;
}

TButton* TButtonsPanel::AddButton(const std::string& Caption) {
  auto* button = new TButton(card_);
  button->SetCaption(Caption);
  button->SetWidth(GetTextWidth(card_, Caption) + kButtonTextPadding);
  PlaceButton(button);
  return button;
}

void TButtonsPanel::PlaceButton(TButton* Button) {
  Button->Margins()->SetBounds(kButtonGap, 0, 0, kButtonGap);
  Button->SetAlignWithMargins(true);
  Button->SetParent(current_);
  Button->SetAlign(alRight);
  Button->SetTabOrder(1);
  // In a panel 300 pixels wide, a button of 80 with its left margin of 3 leaves 217 for the new
  // panel, where the next button goes.
  current_ = NewInnerPanel(current_);
}

TButtonsPanel* GetButtonsPanel(TCustomForm* Card) {
  if (auto* panel = As<TButtonsPanel>(GetAttrAsObject(Card, kButtonsPanelAttr))) return panel;
  auto* panel = new TButtonsPanel(Card);
  SetAttrAsObject(Card, kButtonsPanelAttr, panel, true);
  return panel;
}
