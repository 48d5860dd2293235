/*
 * Mirrors a tree of menu items onto Qt actions. Each state setter stores the value in the item and
 * pushes it to its QAction, while Insert and Remove keep the child list and the widget showing it
 * in step. A triggered action comes back through Click, which runs the handler or the linked
 * action; a linked action in turn pushes its values into the item through ActionChanged. What
 * belongs to a whole tree (bar, menu, holder) sits on the root item, so code that needs it climbs
 * the parent links first.
 */
#include "platform/widgets/menus.h"

#include <QAction>
#include <QActionGroup>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <utility>

#include "platform/rtl/text_compare.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/imglist.h"
#include "platform/widgets/published.h"
#include "platform/widgets/qt_text.h"
#include "platform/widgets/safe_free.h"
#include "platform/widgets/widget_classes.h"

// --- TMenuItem ---------------------------------------------------------------

TMenuItem::TMenuItem(TComponent* AOwner) : TMenuItem(AOwner, new QAction) {}

// The action is also the context object of the connection, so deleting it in the destructor ends
// the connection and the captured pointer is not used afterwards.
TMenuItem::TMenuItem(TComponent* AOwner, QAction* Action) : TComponent(AOwner), qaction_(Action) {
  QObject::connect(qaction_, &QAction::triggered, qaction_, [this] {
    // The handler may free the menu's form, and with it this item.
    TDispatchScope scope(this);
    // The call comes from Qt's event delivery, which an exception must not pass through.
    try {
      Click();
    } catch (...) {
      Application()->HandleException(this);
    }
  });
}

// The loop ends because each freed item takes itself out of the list through Remove in its own
// destructor.
TMenuItem::~TMenuItem() {
  while (!items_.empty()) items_.back()->Free();
  // Remove hands the Qt action to the showing widget, so it has to run before that action is
  // deleted below.
  if (parent_ != nullptr) parent_->Remove(this);
  SetAction(nullptr);
  delete qmenu_;
  delete qaction_;
}

// Only a root item carries the menu pointer, so the answer is nil for a tree that no menu holds.
TMenu* TMenuItem::GetParentMenu() const {
  const TMenuItem* root = this;
  while (root->parent_ != nullptr) root = root->parent_;
  return root->menu_;
}

QWidget* TMenuItem::Container() { return bar_ != nullptr ? bar_ : QtMenu(); }

// Attaching the menu to the action is what turns a plain item into a submenu. This happens with
// the first child or the first popup, so leaf items stay without one.
QMenu* TMenuItem::QtMenu() {
  if (qmenu_ == nullptr) {
    qmenu_ = new QMenu;
    qaction_->setMenu(qmenu_);
    OpenMenuOnClick();
  }
  return qmenu_;
}

// Called both when the menu is made and when the item is inserted, since either can come first and
// the button exists only once the action is on the bar.
void TMenuItem::OpenMenuOnClick() {
  // A tool bar gives an item with a menu a split button whose menu opens
  // only from its small arrow; a caption of a menu bar opens it on a click.
  if (parent_ == nullptr || qmenu_ == nullptr) return;
  auto* bar = qobject_cast<QToolBar*>(parent_->bar_);
  if (bar == nullptr) return;
  if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(qaction_)))
    button->setPopupMode(QToolButton::InstantPopup);
}

// The three checks come before any change, so a refused item leaves both trees as they were.
void TMenuItem::Insert(int Index, TMenuItem* Item) {
  if (Item->parent_ != nullptr) throw EMenuError("Пункт меню уже входит в другое меню");
  if (Index < 0 || Index > Count()) throw EMenuError("Индекс пункта меню вне списка");
  // Starting at this item covers inserting it into itself as well as inserting one of its
  // ancestors.
  for (const TMenuItem* p = this; p != nullptr; p = p->parent_)
    if (p == Item) throw EMenuError("Пункт меню не может входить в самого себя");
  // Taken before the list shifts. With three items, index 1 gives the action of the present second
  // item; index 3 gives null, which Qt treats as appending.
  QAction* before = Index < Count() ? items_[Index]->qaction_ : nullptr;
  items_.insert(items_.begin() + Index, Item);
  Item->parent_ = this;
  Container()->insertAction(before, Item->qaction_);
  Item->OpenMenuOnClick();
  // The picture comes from the image list of the root's holder, so it is looked up anew in the
  // tree just joined.
  Item->ImagesChanged();
}

// Detaches without freeing. An item that is not a direct child is ignored.
void TMenuItem::Remove(TMenuItem* Item) {
  auto it = std::find(items_.begin(), items_.end(), Item);
  if (it == items_.end()) return;
  items_.erase(it);
  Item->parent_ = nullptr;
  // Reads the fields instead of calling Container, which would create a menu just to remove from
  // it.
  if (QWidget* shown = bar_ != nullptr ? bar_ : static_cast<QWidget*>(qmenu_))
    shown->removeAction(Item->qaction_);
}

int TMenuItem::IndexOf(const TMenuItem* Item) const {
  auto it = std::find(items_.begin(), items_.end(), Item);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

// Searches direct children only and returns the first match. Accelerator marks are dropped on both
// sides, so "&Open" and "Open" find each other.
TMenuItem* TMenuItem::Find(const std::string& ACaption) const {
  auto plain = [](std::string s) {
    s.erase(std::remove(s.begin(), s.end(), '&'), s.end());
    return s;
  };
  for (TMenuItem* item : items_)
    if (SameText(plain(item->caption_), plain(ACaption))) return item;
  return nullptr;
}

void TMenuItem::SetCaption(const std::string& Value) {
  caption_ = Value;
  // A separator's text would show as a section title in some styles.
  const bool separator = Value == "-";
  qaction_->setSeparator(separator);
  qaction_->setText(separator ? QString() : ToQString(Value));
}

// Switching on a radio item first switches off its checked or unchecked radio siblings of the same
// group. Those calls pass false and skip this loop, so the recursion is one level deep.
void TMenuItem::SetChecked(bool Value) {
  if (Value && radioItem_ && parent_ != nullptr)
    for (TMenuItem* other : parent_->items_)
      if (other != this && other->radioItem_ && other->groupIndex_ == groupIndex_)
        other->SetChecked(false);
  checked_ = Value;
  UpdateCheck();
}

void TMenuItem::UpdateCheck() {
  // Qt checks only checkable actions, so this goes first. Including checked_ lets an item show a
  // check that was set from code without AutoCheck or RadioItem.
  qaction_->setCheckable(checked_ || autoCheck_ || radioItem_);
  qaction_->setChecked(checked_);
}

void TMenuItem::SetRadioItem(bool Value) {
  radioItem_ = Value;
  UpdateCheck();
}

void TMenuItem::SetEnabled(bool Value) {
  enabled_ = Value;
  qaction_->setEnabled(Value);
}

namespace {
TCustomAction* LinkedAction(TBasicAction* Action) { return As<TCustomAction>(Action); }
}  // namespace

void TMenuItem::SetVisible(bool Value) {
  // Notes whether the value departs from the linked action's. With a visible action, setting false
  // makes the value the item's own, and setting true again lets it follow the action.
  // ActionChanged passes the action's own value, which leaves the flag false.
  if (TCustomAction* a = LinkedAction(action_)) ownVisible_ = Value != a->Visible();
  visible_ = Value;
  qaction_->setVisible(Value);
}

void TMenuItem::SetShortCut(TShortCut Value) {
  if (TCustomAction* a = LinkedAction(action_)) ownShortCut_ = Value != a->ShortCut();
  shortCut_ = Value;
  qaction_->setShortcut(KeySequenceOf(Value));
}

void TMenuItem::SetHint(const std::string& Value) {
  hint_ = Value;
  qaction_->setStatusTip(ToQString(Value));
}

void TMenuItem::SetImageIndex(int32_t Value) {
  if (TCustomAction* a = LinkedAction(action_)) ownImageIndex_ = Value != a->ImageIndex();
  imageIndex_ = Value;
  ImagesChanged();
}

// Without a holder that offers an image list the icon is cleared. The children follow, so one call
// on the root refreshes the whole tree.
void TMenuItem::ImagesChanged() {
  const TMenuItem* root = this;
  while (root->parent_ != nullptr) root = root->parent_;
  auto* tree = dynamic_cast<ITBItems*>(root->holder_);
  TImageList* images = tree != nullptr ? tree->GetImages() : nullptr;
  qaction_->setIcon(images != nullptr ? images->Icon(imageIndex_) : QIcon());
  for (TMenuItem* item : items_) item->ImagesChanged();
}

// Unhooks the old action completely before the pointer changes. Unlinking with null leaves the
// values last taken from the action in place.
void TMenuItem::SetAction(TBasicAction* Value) {
  if (Value == action_) return;
  if (action_ != nullptr) {
    RemoveEventHandler(action_, kEvActionChange,
                       TComEventHandler::Bind<&TMenuItem::hnd_ActionChange>(this));
    action_->RemoveFreeNotification(this);
  }
  // True only for a direct switch between two actions. After an unlink with null, the next action
  // counts as a first one again.
  const bool relinked = action_ != nullptr;
  action_ = Value;
  if (action_ == nullptr) return;
  // Values the item held before it met its first action (read with it) are
  // its own where they differ from the action's; a later action gives all.
  if (TCustomAction* a = LinkedAction(action_)) {
    // The item's initial values (visible, shortcut 0, picture -1) never count as its own here. A
    // hidden item meeting a visible action stays hidden. These flags must be set before
    // ActionChanged reads them.
    ownVisible_ = !relinked && !visible_ && a->Visible();
    ownShortCut_ = !relinked && shortCut_ != 0 && shortCut_ != a->ShortCut();
    ownImageIndex_ = !relinked && imageIndex_ >= 0 && imageIndex_ != a->ImageIndex();
  }
  action_->FreeNotification(this);
  InstallEventHandler(action_, kEvActionChange,
                      TComEventHandler::Bind<&TMenuItem::hnd_ActionChange>(this));
  ActionChanged();
}

void TMenuItem::hnd_ActionChange(TComEvent&) { ActionChanged(); }

// Runs once on linking and again at each change event. Caption, check, enabled state and hint are
// always overwritten; the other three only while they are not the item's own.
void TMenuItem::ActionChanged() {
  auto* a = As<TCustomAction>(action_);
  if (a == nullptr) return;
  SetCaption(a->Caption());
  SetChecked(a->Checked());
  SetEnabled(a->Enabled());
  if (!ownVisible_) SetVisible(a->Visible());
  SetHint(a->Hint());
  if (!ownShortCut_) SetShortCut(a->ShortCut());
  if (!ownImageIndex_) SetImageIndex(a->ImageIndex());
}

void TMenuItem::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  // Only the pointer is dropped, since the action is going away; the item keeps the values it last
  // received.
  if (Operation == opRemove && AComponent == action_) action_ = nullptr;
}

// OnClick takes precedence, and the linked action runs only without it. Nothing of the item is
// touched after either call, as the handler may free it.
void TMenuItem::Click() {
  if (autoCheck_) SetChecked(!checked_);
  UpdateCheck();  // Qt switched the check by itself; the item's state holds
  if (onClick_)
    onClick_(this);
  else if (action_ != nullptr)
    action_->Execute();
}

// A top-level item reports the menu or container, not the hidden root item. SetParentComponent
// does the reverse and joins the item to that holder's root.
TComponent* TMenuItem::GetParentComponent() const {
  if (parent_ != nullptr && parent_->holder_ != nullptr) return parent_->holder_;
  return parent_;
}

void TMenuItem::SetParentComponent(TComponent* Value) {
  if (auto* item = As<TMenuItem>(Value))
    item->Add(this);
  else if (auto* tree = dynamic_cast<ITBItems*>(Value); tree != nullptr && tree->GetItems())
    tree->GetItems()->Add(this);
}

// Items with another owner than Root are left out.
void TMenuItem::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  for (TMenuItem* item : items_)
    if (item->Owner() == Root) Proc(item);
}

// --- menus -------------------------------------------------------------------

TMenu::TMenu(TComponent* AOwner) : TComponent(AOwner), items_(new TMenuItem(nullptr)) {
  // The root item has no owner, so the menu frees it itself. These two links are what the climbs
  // from nested items end at.
  items_->menu_ = this;
  items_->holder_ = this;
}

TMenu::~TMenu() {
  // This still refreshes the icons through the root item, so it must come before that item is
  // freed.
  SetImages(nullptr);
  items_->Free();
}

void TMenu::SetImages(TImageList* Value) {
  if (Value == images_) return;
  SetImageList(images_, Value, this, TNotifyEvent::Bind<&TMenuItem::ImagesChangedBy>(items_));
  items_->ImagesChanged();
}

void TMenu::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == images_) {
    // Cleared before the refresh, which would otherwise ask the list being freed for icons.
    images_ = nullptr;
    items_->ImagesChanged();
  }
}

void TMenu::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  items_->GetChildren(Proc, Root);
}

// With the bar on the root item, Container shows the top-level items there instead of in a
// drop-down menu.
TMainMenu::TMainMenu(TComponent* AOwner) : TMenu(AOwner) { Items()->bar_ = new QMenuBar; }

// The items go later, with the root item.
TMainMenu::~TMainMenu() { delete std::exchange(Items()->bar_, nullptr); }

QMenuBar* TMainMenu::QtMenuBar() const { return static_cast<QMenuBar*>(Items()->bar_); }

TPopupMenu::TPopupMenu(TComponent* AOwner) : TMenu(AOwner) {}

// Watches the component for its release, so that Notification can clear the pointer.
void TPopupMenu::SetPopupComponent(TComponent* Value) {
  if (popupComponent_ != nullptr) popupComponent_->RemoveFreeNotification(this);
  popupComponent_ = Value;
  if (Value != nullptr) Value->FreeNotification(this);
}

void TPopupMenu::Popup(int32_t X, int32_t Y) {
  // Runs before the menu is shown, so the handler can still change the items.
  if (onPopup_) onPopup_(this);
  Items()->QtMenu()->popup(QPoint(X, Y));
}

void TPopupMenu::Notification(TComponent* AComponent, TOperation Operation) {
  TMenu::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == popupComponent_) popupComponent_ = nullptr;
}

// The defaults repeat the initial values of the fields in the class, so the two must change
// together.
KALO_PUBLISHED(TMenuItem) {
  p.Property("Caption", &TMenuItem::Caption, &TMenuItem::SetCaption);
  p.Property("Checked", &TMenuItem::Checked, &TMenuItem::SetChecked).Default(0);
  p.Property("Enabled", &TMenuItem::Enabled, &TMenuItem::SetEnabled).Default(1);
  p.Property("Visible", &TMenuItem::Visible, &TMenuItem::SetVisible).Default(1);
  p.Property("AutoCheck", &TMenuItem::AutoCheck, &TMenuItem::SetAutoCheck).Default(0);
  p.Property("RadioItem", &TMenuItem::RadioItem, &TMenuItem::SetRadioItem).Default(0);
  p.Property("GroupIndex", &TMenuItem::GroupIndex, &TMenuItem::SetGroupIndex).Default(0);
  p.Property("ShortCut", &TMenuItem::ShortCut, &TMenuItem::SetShortCut).Default(0);
  p.Property("Hint", &TMenuItem::Hint, &TMenuItem::SetHint);
  p.Property("ImageIndex", &TMenuItem::ImageIndex, &TMenuItem::SetImageIndex).Default(-1);
  p.Property("Action", &TMenuItem::Action, &TMenuItem::SetAction);
  p.Event<TNotifyEvent>("OnClick", "TNotifyEvent", &TMenuItem::OnClick, &TMenuItem::SetOnClick);
}

KALO_PUBLISHED(TMenu) { p.Property("Images", &TMenu::Images, &TMenu::SetImages); }

KALO_PUBLISHED(TPopupMenu) {
  p.Property("AutoPopup", &TPopupMenu::AutoPopup, &TPopupMenu::SetAutoPopup).Default(1);
  p.Event<TNotifyEvent>("OnPopup", "TNotifyEvent", &TPopupMenu::OnPopup, &TPopupMenu::SetOnPopup);
}

KALO_WIDGET_CLASS(TMainMenu);
KALO_WIDGET_CLASS(TPopupMenu);
KALO_WIDGET_CLASS(TMenuItem);
