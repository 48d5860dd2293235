/*
 * Carries a command from an action to whoever handles it. A custom action first runs its update,
 * then, if enabled, offers the command to its action list, and falls back to its own handler and
 * bus entries when the list declines. Membership is held on both sides, in the list's vector and
 * the action's back pointer, and SetActionList keeps the two in step. The list's destructor
 * depends on this: it frees the last action until the vector is empty, while each action's
 * destructor takes itself out.
 */
#include "platform/classes/actions.h"

#include <algorithm>

#include "platform/rtl/format.h"

KALO_PUBLISHED(TBasicAction) {
  p.Event<TNotifyEvent>("OnExecute", "TNotifyEvent", &TBasicAction::OnExecute,
                        &TBasicAction::SetOnExecute);
  p.Event<TNotifyEvent>("OnUpdate", "TNotifyEvent", &TBasicAction::OnUpdate,
                        &TBasicAction::SetOnUpdate);
}

KALO_PUBLISHED(TContainedAction) {
  p.Property("Category", &TContainedAction::Category, &TContainedAction::SetCategory);
}

KALO_PUBLISHED(TCustomAction) {
  p.Property("Caption", &TCustomAction::Caption, &TCustomAction::SetCaption);
  // The defaults from here on repeat the field initialisers in actions.h, such as -1 for
  // ImageIndex and 1 for Enabled, so the two must be altered together.
  p.Property("Checked", &TCustomAction::Checked, &TCustomAction::SetChecked).Default(0);
  p.Property("Enabled", &TCustomAction::Enabled, &TCustomAction::SetEnabled).Default(1);
  p.Property("HelpContext", &TCustomAction::HelpContext, &TCustomAction::SetHelpContext).Default(0);
  p.Property("Hint", &TCustomAction::Hint, &TCustomAction::SetHint);
  p.Property("ImageIndex", &TCustomAction::ImageIndex, &TCustomAction::SetImageIndex).Default(-1);
  p.Property("ShortCut", &TCustomAction::ShortCut, &TCustomAction::SetShortCut).Default(0);
  p.Property("Visible", &TCustomAction::Visible, &TCustomAction::SetVisible).Default(1);
}

KALO_PUBLISHED(TActionList) {
  p.Event<TActionEvent>("OnExecute", "TActionEvent", &TActionList::OnExecute,
                        &TActionList::SetOnExecute);
  p.Event<TActionEvent>("OnUpdate", "TActionEvent", &TActionList::OnUpdate,
                        &TActionList::SetOnUpdate);
}

// --- TBasicAction ---

bool TBasicAction::Execute() {
  // A cached bus entry alone counts as a handler, so the result can be true with no delegate set.
  if (!onExecute_ && executeEntry_ == nullptr) return false;
  SendNotifyEventDirectly(executeEntry_, this, onExecute_);
  return true;
}

bool TBasicAction::Update() {
  if (!onUpdate_ && updateEntry_ == nullptr) return false;
  SendNotifyEventDirectly(updateEntry_, this, onUpdate_);
  return true;
}

void TBasicAction::Change() {
  if (onChange_ || changeEntry_ != nullptr) SendNotifyEventDirectly(changeEntry_, this, onChange_);
}

void TBasicAction::EventListChange(const std::string& id, TEventInfo* entry) {
  if (id == kEvActionExecute) {
    executeEntry_ = entry;
    if (entry != nullptr && !onExecute_) {
      onExecute_ = EmptyHandler();
    } else if (entry == nullptr && onExecute_ == EmptyHandler()) {
      onExecute_ = nullptr;
    }
  } else if (id == kEvActionUpdate) {
    updateEntry_ = entry;
  } else if (id == kEvActionChange) {
    changeEntry_ = entry;
  } else {
    TComponent::EventListChange(id, entry);
  }
}

// --- TContainedAction ---

TContainedAction::~TContainedAction() { SetActionList(nullptr); }

void TContainedAction::SetActionList(TActionList* Value) {
  // Setting the same list again keeps the action's position and avoids a second entry, which the
  // destructor and Index() rely on.
  if (actionList_ == Value) return;
  if (actionList_ != nullptr) {
    std::erase(actionList_->actions_, this);
    RemoveFreeNotification(actionList_);
  }
  actionList_ = Value;
  if (Value != nullptr) {
    Value->actions_.push_back(this);
    FreeNotification(Value);
  }
}

void TContainedAction::SetCategory(const std::string& Value) {
  if (category_ == Value) return;
  category_ = Value;
  Change();
}

int TContainedAction::Index() const {
  if (actionList_ == nullptr) return -1;
  auto& list = actionList_->actions_;
  return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

bool TContainedAction::Execute() {
  // Once the list reports the action as handled, neither the action's own handler nor its bus
  // handlers run.
  if (actionList_ != nullptr && actionList_->ExecuteAction(this)) return true;
  return TBasicAction::Execute();
}

bool TContainedAction::Update() {
  if (actionList_ != nullptr && actionList_->UpdateAction(this)) return true;
  return TBasicAction::Update();
}

bool TContainedAction::HasParent() const { return actionList_ != nullptr; }

TComponent* TContainedAction::GetParentComponent() const { return actionList_; }

void TContainedAction::SetParentComponent(TComponent* Value) {
  // A parent of another class is ignored and the action stays in its present list.
  if (auto* list = As<TActionList>(Value)) SetActionList(list);
}

// --- TCustomAction ---

void TCustomAction::SetCaption(const std::string& Value) {
  if (caption_ == Value) return;
  caption_ = Value;
  Change();
}

void TCustomAction::SetChecked(bool Value) {
  if (checked_ == Value) return;
  checked_ = Value;
  Change();
}

void TCustomAction::SetEnabled(bool Value) {
  if (enabled_ == Value) return;
  enabled_ = Value;
  Change();
}

void TCustomAction::SetVisible(bool Value) {
  if (visible_ == Value) return;
  visible_ = Value;
  Change();
}

void TCustomAction::SetHint(const std::string& Value) {
  if (hint_ == Value) return;
  hint_ = Value;
  Change();
}

void TCustomAction::SetImageIndex(int32_t Value) {
  if (imageIndex_ == Value) return;
  imageIndex_ = Value;
  Change();
}

void TCustomAction::SetShortCut(uint16_t Value) {
  if (shortCut_ == Value) return;
  shortCut_ = Value;
  Change();
}

bool TCustomAction::Execute() {
  // Must come before the test of enabled_, since the update may change it. With no handlers at all
  // and the default settings, the update disables the action and Execute returns false.
  Update();
  return enabled_ && TContainedAction::Execute();
}

bool TCustomAction::Update() {
  bool handled = TContainedAction::Update();
  if (!handled && disableIfNoHandler_) SetEnabled(static_cast<bool>(OnExecute()));
  return handled;
}

// --- TActionList ---

TActionList::~TActionList() {
  while (!actions_.empty()) FreeObject(actions_.back());
}

TContainedAction* TActionList::Actions(int Index) const {
  if (Index < 0 || Index >= ActionCount()) {
    throw EListError(Format("%s (%d)", _SListIndexError, Index));
  }
  return actions_[Index];
}

bool TActionList::ExecuteAction(TBasicAction* Action) {
  bool handled = false;
  if (onExecute_) onExecute_(Action, handled);
  return handled;
}

bool TActionList::UpdateAction(TBasicAction* Action) {
  // Stays false unless the handler sets it, so a handler that merely looks at the action lets the
  // action's own update follow.
  bool handled = false;
  if (onUpdate_) onUpdate_(Action, handled);
  return handled;
}

void TActionList::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  // Works on a copy, so Proc may add, move or remove entries without upsetting the loop.
  std::vector<TContainedAction*> actions = actions_;
  for (TContainedAction* a : actions) {
    if (a->Owner() == Root) Proc(a);
  }
}

void TActionList::SetChildOrder(TComponent* Child, int Order) {
  auto it = std::find(actions_.begin(), actions_.end(), Child);
  if (it == actions_.end()) return;
  auto* action = *it;
  actions_.erase(it);
  // The limit is taken after the removal, when the end position is one lower. Moving A to 5 in A,
  // B, C leaves B, C, clamps 5 to 2 and gives B, C, A.
  Order = std::clamp(Order, 0, static_cast<int>(actions_.size()));
  actions_.insert(actions_.begin() + Order, action);
}

void TActionList::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove) {
    auto* action = As<TContainedAction>(AComponent);
    // Actions of other lists can be announced here too, and those must keep their membership.
    if (action != nullptr && action->actionList_ == this) action->SetActionList(nullptr);
  }
}
