// The panel of extra buttons on a record card: card handlers add their
// buttons to the card's button area ("ControlPanel") through one panel per
// card, so buttons of different handlers stand side by side, right to left
// in the order they were added, instead of on top of each other.
#pragma once

#include <string>

#include "core/bus/sbase_class.h"

class TButton;
class TCustomForm;
class TPanel;

inline constexpr char kButtonsPanelAttr[] = "3ATQXWFGV";
inline constexpr char kCardButtonArea[] = "ControlPanel";

class TButtonsPanel : public TSBaseClass {
  KALO_CLASS(TButtonsPanel, TSBaseClass)
 public:
  // Card must have the button area kCardButtonArea (EComponentError
  // otherwise) and outlive the panel.
  explicit TButtonsPanel(TCustomForm* Card);

  // A button owned by the card, as wide as its caption's text plus 20
  // pixels, placed left of the buttons added before.
  TButton* AddButton(const std::string& Caption);
  // Right-aligns Button in the current inner panel and makes the rest of
  // that panel the next current one.
  void PlaceButton(TButton* Button);

  TCustomForm* Card() const { return card_; }
  TPanel* Current() const { return current_; }

 private:
  TPanel* NewInnerPanel(TPanel* Parent);
  TCustomForm* card_;
  TPanel* current_;
};

// The card's panel, made and stored on the card (which owns it) on first use.
TButtonsPanel* GetButtonsPanel(TCustomForm* Card);
