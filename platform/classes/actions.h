// Actions: `TBasicAction` (execute, update and change events, raised on the
// bus), `TContainedAction` (an action kept in an action list),
// `TCustomAction`/`TAction` (caption, enabled, checked and the other states
// that controls show) and `TActionList`.
//
// The three events go through cached bus entries: a handler of
// kEvActionExecute counts as work to do, so an action whose only handler
// sits on the bus is enabled and executes it.
#pragma once

#include <string>
#include <vector>

#include "platform/classes/persistent.h"

class TActionList;

class TBasicAction : public TComponent {
  KALO_CLASS(TBasicAction, TComponent)
 public:
  TBasicAction() : TBasicAction(nullptr) {}
  explicit TBasicAction(TComponent* AOwner) : TComponent(AOwner) {}

  TNotifyEvent OnExecute() const { return onExecute_; }
  void SetOnExecute(TNotifyEvent Value) { onExecute_ = Value; }
  TNotifyEvent OnUpdate() const { return onUpdate_; }
  void SetOnUpdate(TNotifyEvent Value) { onUpdate_ = Value; }
  TNotifyEvent OnChange() const { return onChange_; }
  void SetOnChange(TNotifyEvent Value) { onChange_ = Value; }

  // Runs OnExecute and the bus handlers; false when there is neither.
  virtual bool Execute();
  // Runs OnUpdate and the bus handlers; false when there is neither.
  virtual bool Update();

  void EventListChange(const std::string& id, TEventInfo* entry) override;

 protected:
  // Tells OnChange and the bus handlers.
  virtual void Change();

 private:
  // The stand-in for OnExecute while only the bus has handlers.
  void EmptyExecute(TObject*) {}
  TNotifyEvent EmptyHandler() { return TNotifyEvent::Bind<&TBasicAction::EmptyExecute>(this); }

  TNotifyEvent onExecute_;
  TNotifyEvent onUpdate_;
  TNotifyEvent onChange_;
  TEventInfo* changeEntry_ = nullptr;
  TEventInfo* executeEntry_ = nullptr;
  TEventInfo* updateEntry_ = nullptr;
};

class TContainedAction : public TBasicAction {
  KALO_CLASS(TContainedAction, TBasicAction)
 public:
  TContainedAction() : TContainedAction(nullptr) {}
  explicit TContainedAction(TComponent* AOwner) : TBasicAction(AOwner) {}
  // Leaves its list.
  ~TContainedAction() override;

  TActionList* ActionList() const { return actionList_; }
  void SetActionList(TActionList* Value);
  const std::string& Category() const { return category_; }
  void SetCategory(const std::string& Value);
  int Index() const;

  // The list's OnExecute (or OnUpdate) first; the action's own when the list
  // did not handle it.
  bool Execute() override;
  bool Update() override;

  // Written and read as a child of its action list.
  bool HasParent() const override;
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* Value) override;

 private:
  friend class TActionList;
  TActionList* actionList_ = nullptr;
  std::string category_;
};

class TCustomAction : public TContainedAction {
  KALO_CLASS(TCustomAction, TContainedAction)
 public:
  TCustomAction() : TCustomAction(nullptr) {}
  explicit TCustomAction(TComponent* AOwner) : TContainedAction(AOwner) {}

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& Value);
  bool Checked() const { return checked_; }
  void SetChecked(bool Value);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool Value);
  bool Visible() const { return visible_; }
  void SetVisible(bool Value);
  const std::string& Hint() const { return hint_; }
  void SetHint(const std::string& Value);
  int32_t ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int32_t Value);
  uint16_t ShortCut() const { return shortCut_; }
  void SetShortCut(uint16_t Value);
  // The help topic shown for the action (0: none).
  int32_t HelpContext() const { return helpContext_; }
  void SetHelpContext(int32_t Value) { helpContext_ = Value; }
  // When set (the default), an update that nobody handles enables the
  // action exactly when it has something to execute.
  bool DisableIfNoHandler() const { return disableIfNoHandler_; }
  void SetDisableIfNoHandler(bool Value) { disableIfNoHandler_ = Value; }

  // Updates first; a disabled action does not execute.
  bool Execute() override;
  bool Update() override;

 private:
  std::string caption_;
  std::string hint_;
  int32_t imageIndex_ = -1;
  uint16_t shortCut_ = 0;
  int32_t helpContext_ = 0;
  bool checked_ = false;
  bool enabled_ = true;
  bool visible_ = true;
  bool disableIfNoHandler_ = true;
};

class TAction : public TCustomAction {
  KALO_CLASS(TAction, TCustomAction)
 public:
  TAction() : TAction(nullptr) {}
  explicit TAction(TComponent* AOwner) : TCustomAction(AOwner) {}
};

// The list's answer to an action: Handled stops the action's own handlers.
using TActionEvent = Delegate<void(TBasicAction* Action, bool& Handled)>;

class TActionList : public TComponent {
  KALO_CLASS(TActionList, TComponent)
 public:
  TActionList() : TActionList(nullptr) {}
  explicit TActionList(TComponent* AOwner) : TComponent(AOwner) {}
  // Frees the actions still in the list.
  ~TActionList() override;

  int ActionCount() const { return static_cast<int>(actions_.size()); }
  // Raises EListError for an index out of range.
  TContainedAction* Actions(int Index) const;

  TActionEvent OnExecute() const { return onExecute_; }
  void SetOnExecute(TActionEvent Value) { onExecute_ = Value; }
  TActionEvent OnUpdate() const { return onUpdate_; }
  void SetOnUpdate(TActionEvent Value) { onUpdate_ = Value; }
  // True when OnExecute (OnUpdate) handled the action.
  bool ExecuteAction(TBasicAction* Action);
  bool UpdateAction(TBasicAction* Action);

  // The actions owned by Root, in list order.
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  void SetChildOrder(TComponent* Child, int Order) override;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  friend class TContainedAction;
  std::vector<TContainedAction*> actions_;
  TActionEvent onExecute_;
  TActionEvent onUpdate_;
};
