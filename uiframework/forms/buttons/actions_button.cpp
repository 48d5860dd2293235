/*
 * Puts small menu buttons on a panel in the corner of a control and keeps them arranged. The free
 * routines find the control's panel by its type and name, and creation makes one if there is none.
 * The panel lays out its buttons when one is added, when their visibility changes and at idle
 * time. A click goes to the button's current handler, either at once or through an idle client
 * that is enabled for one run.
 */
#include "uiframework/forms/buttons/actions_button.h"

#include <QWidget>
#include <algorithm>

#include "core/exceptions/exceptions.h"
#include "core/idle/idle.h"
#include "platform/widgets/imglist.h"
#include "platform/widgets/tb_items.h"
#include "uiframework/forms/pictures/image_list.h"
#include "uiframework/forms/pictures/resource_pictures.h"
#include "uiframework/forms/real_size.h"
#include "uiframework/forms/toolbars/stbx.h"
#include "uiframework/input/idle_vcl.h"

namespace {
constexpr int32_t kPanelHeight = 16;
constexpr int32_t kRightGap = 5;
constexpr int32_t kIdlePeriodMs = 500;
constexpr char kMenuPicture[] = "im_ThreeLines";

// Searches depth first through owned components, so a panel belonging to a nested component is
// found as well, and may come before one owned directly by Control.
TMeridButtonPanel* FindPanel(TComponent* Control) {
  for (int i = 0; i < Control->ComponentCount(); ++i) {
    TComponent* c = Control->Components(i);
    if (auto* panel = As<TMeridButtonPanel>(c); panel != nullptr && c->Name() == kButtonsPanelName)
      return panel;
    if (TMeridButtonPanel* inner = FindPanel(c)) return inner;
  }
  return nullptr;
}
}  // namespace

// --- TMeridButtonPanel ---------------------------------------------------------

TMeridButtonPanel::TMeridButtonPanel(TWinControl* Parent) : TPanel(Parent) {
  Contract(Parent != nullptr, "Панель кнопок ставится только на оконный элемент");
  AddAttr(kNoRealSizeAttr);
  SetParent(Parent);
  SetName(kButtonsPanelName);
  SetCaption(std::string());
  SetBevelOuter(bvNone);
  // The width starts at 0 and grows in LayoutButtons. A parent 12 pixels high gets a panel of 12,
  // a parent of 30 one of 16.
  SetBounds(Left(), Top(), 0, std::min(kPanelHeight, Parent->Height()));
  idle_ = new TIdleClient(GetIdleManager(Parent),
                          TIdleMethod::Bind<&TMeridButtonPanel::IdleWork>(this));
  new ThIdleClient_TimeOut(idle_, kIdlePeriodMs);
}

TMeridButtonPanel::~TMeridButtonPanel() { FreeObject(idle_); }

void TMeridButtonPanel::IdleWork() {
  // A hidden panel does no idle work; it is raised and laid out again at the first idle pass after
  // it shows.
  if (!Showing()) return;
  Widget()->raise();
  LayoutButtons();
}

void TMeridButtonPanel::AddButton(TSActionsButton* Button) {
  TSpeedButton* speed = Button->get_Control();
  // The button is a square of the panel's height with its top at 0, which ShowMenu relies on to
  // place the menu.
  speed->SetBounds(0, 0, Height(), Height());
  // Inserting at the front makes the newest button leftmost and keeps the oldest at the back,
  // where GetSActionsButton takes it.
  buttons_.insert(buttons_.begin(), Button);
  LayoutButtons();
}

void TMeridButtonPanel::SetButtonsVisible(bool Value) {
  buttonsVisible_ = Value;
  LayoutButtons();
}

// Hidden buttons take no room. Three shown buttons 16 wide stand at 0, 16 and 32 and make the
// panel 48 wide; in a parent with a client width of 400 its left edge is 400 - 48 - 5 = 347.
void TMeridButtonPanel::LayoutButtons() {
  int32_t left = 0;
  for (TSActionsButton* b : buttons_) {
    TSpeedButton* speed = b->get_Control();
    bool shown = buttonsVisible_ || b->AlwaysVisible;
    speed->SetVisible(shown);
    if (!shown) continue;
    speed->SetLeft(left);
    left += speed->Width();
  }
  SetWidth(left);
  // On a toolbar only the width is set here; position and anchors are left alone.
  if (dynamic_cast<TTBXToolbar*>(Parent()) != nullptr) return;
  SetTop(1);
  SetLeft(Parent()->ClientWidth() - Width() - kRightGap);
  SetAnchors((1 << akTop) | (1 << akRight));
}

// Drops a button from the list when its speed button goes away, so that LayoutButtons no longer
// reaches it. There is no layout here; the gap closes at a later one.
void TMeridButtonPanel::Notification(TComponent* AComponent, TOperation Operation) {
  TPanel::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  std::erase_if(buttons_,
                [AComponent](TSActionsButton* b) { return b->get_Control() == AComponent; });
}

// --- TSActionsButton -----------------------------------------------------------

TSActionsButton::TSActionsButton(TMeridButtonPanel* Panel)
    : button_(new TSpeedButton(Panel)),
      images_(MakeOwned<TSImageList>()),
      menu_(MakeOwned<TPopupMenu>()),
      actions_(MakeOwned<TActionList>()) {
  images_->SetTransparentMode(tmAuto);
  // images_ is declared before menu_, so the menu is destroyed before the image list it uses.
  menu_->SetImages(images_.get());
  button_->SetParent(Panel);
  button_->SetFlat(true);
  SetButtonImage(kMenuPicture);
  onClick_ = TNotifyEvent::Bind<&TSActionsButton::ShowMenu>(this);
  idle_ =
      new TIdleClient(GetIdleManager(nullptr), TIdleMethod::Bind<&TSActionsButton::RunClick>(this));
  // The idle client starts disabled, otherwise an idle pass would run the click handler without a
  // click. hnd_Click enables it, RunClick disables it.
  idle_->Enabled = false;
  InstallEventHandler(button_, kEvControlClick,
                      TComEventHandler::Bind<&TSActionsButton::hnd_Click>(this));
  // The speed button belongs to the panel, so this object closes itself when that button is about
  // to be freed.
  InstallEventHandler(button_, kEvBeforeFree,
                      TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
}

TSActionsButton::~TSActionsButton() { FreeObject(idle_); }

void TSActionsButton::hnd_Click(TComEvent& event) {
  event.Handled = true;
  // Further clicks before the idle pass only set the same flag again, so they add no runs.
  if (ClickOnIdle)
    idle_->Enabled = true;
  else
    RunClick();
}

void TSActionsButton::RunClick() {
  // Disabled before the handler is called, so that an idle pass during a long handler, such as one
  // showing a dialog, does not run the click again.
  idle_->Enabled = false;
  if (onClick_) onClick_(button_);
}

void TSActionsButton::ShowMenu(TObject*) {
  // The point is in the panel's coordinates: the button's top is 0, so its height is its lower
  // edge.
  QPoint at = button_->Parent()->Widget()->mapToGlobal(QPoint(button_->Left(), button_->Height()));
  menu_->Popup(at.x(), at.y());
}

TAction* TSActionsButton::AddItem(const std::string& Caption, TNotifyEvent OnUpdate,
                                  TNotifyEvent OnExecute) {
  // The action is owned by the action list and the item by the menu, so a caller may change the
  // returned action but must not free it.
  auto* action = new TAction(actions_.get());
  action->SetActionList(actions_.get());
  action->SetCaption(Caption);
  action->SetOnUpdate(OnUpdate);
  action->SetOnExecute(OnExecute);
  auto* item = new TTBXItem(menu_.get());
  item->SetAction(action);
  menu_->Items()->Add(item);
  return action;
}

TAction* TSActionsButton::AddItem(const std::string& Caption, const std::string& ImageName,
                                  TNotifyEvent OnUpdate, TNotifyEvent OnExecute) {
  TAction* action = AddItem(Caption, OnUpdate, OnExecute);
  // The index points into images_, which the menu also uses, so the picture must come from this
  // button's own list.
  action->SetImageIndex(AddImage(ImageName));
  return action;
}

int TSActionsButton::AddImage(const std::string& Name) { return images_->AddItem(Name); }

void TSActionsButton::AddSeparator(const std::string& Caption) {
  if (Caption.empty()) {
    menu_->Items()->Add(new TTBXSeparatorItem(menu_.get()));
    return;
  }
  auto* label = new TSTBXLabelItem(menu_.get());
  label->SetCaption(Caption);
  menu_->Items()->Add(label);
}

void TSActionsButton::SetButtonImage(const std::string& Name) {
  Owned<TBitmap> picture = LoadBitMap(Name);
  // If no picture is loaded, the old glyph stays. The bottom left pixel gives the mask colour, so
  // a picture's background must reach that corner.
  if (picture != nullptr)
    button_->Glyph()->SetImage(
        MaskedImage(picture->Image(), picture->Pixel(0, picture->Height() - 1)));
}

// --- routines ------------------------------------------------------------------

TSActionsButton* CreateSActionsButton(TWinControl* Control) {
  TMeridButtonPanel* panel = FindPanel(Control);
  if (panel == nullptr) panel = new TMeridButtonPanel(Control);
  // The new object is not freed here: it lives until its speed button is freed.
  auto* button = new TSActionsButton(panel);
  panel->AddButton(button);
  return button;
}

TSActionsButton* GetSActionsButton(TWinControl* Control) {
  TMeridButtonPanel* panel = FindPanel(Control);
  // Once the first button has been removed, this answers the oldest one left.
  return panel == nullptr || panel->Buttons().empty() ? nullptr : panel->Buttons().back();
}

void HideSActionsButtons(TWinControl* Control) {
  if (TMeridButtonPanel* panel = FindPanel(Control)) panel->SetButtonsVisible(false);
}

void ShowSActionsButtons(TWinControl* Control) {
  if (TMeridButtonPanel* panel = FindPanel(Control)) panel->SetButtonsVisible(true);
}
