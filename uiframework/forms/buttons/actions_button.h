// The actions button: a small flat button with a menu of actions, placed
// with its neighbours on a buttons panel at the top-right corner of a
// control (record cards, sections, resizable forms). A control has at most
// one panel, made by the first CreateSActionsButton and living with the
// control; the buttons live with their speed buttons on it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/bus/sbase_class.h"
#include "platform/classes/actions.h"
#include "platform/widgets/buttons.h"
#include "platform/widgets/menus.h"
#include "platform/widgets/stdctrls.h"

class TIdleClient;
class TSImageList;
class TSActionsButton;

inline constexpr char kButtonsPanelName[] = "MeridButtonsPanel";

// The panel of one control's actions buttons, newest leftmost. Left out of
// its parent's real size; keeps itself in front and laid out at idle time.
class TMeridButtonPanel : public TPanel {
  KALO_CLASS(TMeridButtonPanel, TPanel)
 public:
  // Contract: a windowed parent. Height: the smaller of 16 and the
  // parent's; width 0.
  explicit TMeridButtonPanel(TWinControl* Parent);
  ~TMeridButtonPanel() override;

  // Puts the button first and lays out.
  void AddButton(TSActionsButton* Button);
  const std::vector<TSActionsButton*>& Buttons() const { return buttons_; }
  bool ButtonsVisible() const { return buttonsVisible_; }
  void SetButtonsVisible(bool Value);
  // Shown buttons left to right; the panel as wide as they are, 5 pixels
  // from its parent's right edge and 1 from its top, anchored there.
  void LayoutButtons();

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  void IdleWork();

  bool buttonsVisible_ = true;
  std::vector<TSActionsButton*> buttons_;
  TIdleClient* idle_ = nullptr;  // owned
};

class TSActionsButton : public TSBaseClass {
  KALO_CLASS(TSActionsButton, TSBaseClass)
 public:
  // A speed button on Panel with the picture "im_ThreeLines" whose click
  // opens the menu. Dies with its speed button.
  explicit TSActionsButton(TMeridButtonPanel* Panel);

  TSpeedButton* get_Control() const { return button_; }
  TPopupMenu* PopupMenu() const { return menu_.get(); }
  TActionList* ActionList() const { return actions_.get(); }
  TSImageList* Images() const { return images_.get(); }

  // A click runs the handler at the next idle pass instead of at once
  // (clicks before that pass run it once).
  bool ClickOnIdle = false;
  // Stays shown when the panel hides its buttons.
  bool AlwaysVisible = false;

  // A menu item bound to a new action with that caption and handlers; with
  // an image name, the action shows that picture.
  TAction* AddItem(const std::string& Caption, TNotifyEvent OnUpdate, TNotifyEvent OnExecute);
  TAction* AddItem(const std::string& Caption, const std::string& ImageName, TNotifyEvent OnUpdate,
                   TNotifyEvent OnExecute);
  int AddImage(const std::string& Name);
  // A titled separator, or a plain one for an empty caption.
  void AddSeparator(const std::string& Caption);
  std::string get_Hint() const { return button_->Hint(); }
  void set_Hint(const std::string& Value) { button_->SetHint(Value); }
  // The default opens the menu just below the button's left edge.
  TNotifyEvent get_OnClick() const { return onClick_; }
  void set_OnClick(TNotifyEvent Value) { onClick_ = Value; }
  // The speed button shows the picture of that name.
  void SetButtonImage(const std::string& Name);
  // Opens the menu as the default click does.
  void ShowMenu(TObject* Sender);

 protected:
  ~TSActionsButton() override;

 private:
  void hnd_Click(TComEvent& event);
  void RunClick();

  TSpeedButton* button_;
  TNotifyEvent onClick_;
  TIdleClient* idle_ = nullptr;  // owned
  Owned<TSImageList> images_;
  Owned<TPopupMenu> menu_;
  Owned<TActionList> actions_;
};

// Finds the control's panel (the component "MeridButtonsPanel" among what
// the control owns, searched in depth) or makes it, and a new button on it.
TSActionsButton* CreateSActionsButton(TWinControl* Control);
// The first button made on the control's panel; nil without a panel.
TSActionsButton* GetSActionsButton(TWinControl* Control);
// The panel's buttons-visible flag; nothing without a panel.
void HideSActionsButtons(TWinControl* Control);
void ShowSActionsButtons(TWinControl* Control);
