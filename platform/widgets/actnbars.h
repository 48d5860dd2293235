// Action bars: an action manager keeps, besides its actions, which actions
// each bar shows (ActionBars: a bar and its tree of items); the main menu
// bar shows them as menus, the tool bar as buttons. Choosing an item runs
// its action.
#pragma once

#include <string>
#include <vector>

#include "platform/classes/actions.h"
#include "platform/classes/collection.h"
#include "platform/widgets/controls.h"

class QObject;
class QWidget;
class TActionManager;
class TCustomActionBar;
class TImageList;

class TActionClients;

// One item of a bar: an action (or a caption of its own), with items below
// it for a menu.
class TActionClientItem : public TCollectionItem {
  KALO_CLASS(TActionClientItem, TCollectionItem)
 public:
  TActionClientItem();
  ~TActionClientItem() override;

  TBasicAction* Action() const { return action_; }
  void SetAction(TBasicAction* Value) { action_ = Value; }
  // The item's own caption; empty: the action's.
  std::string Caption() const { return caption_; }
  void SetCaption(const std::string& Value) { caption_ = Value; }
  bool Visible() const { return visible_; }
  void SetVisible(bool Value) { visible_ = Value; }
  TActionClients* Items() const { return items_.get(); }
  void SetItems(TActionClients* Value);
  // The caption shown: its own, else its action's.
  std::string ShownCaption() const;

 private:
  TBasicAction* action_ = nullptr;
  std::string caption_;
  bool visible_ = true;
  Owned<TActionClients> items_;
};

class TActionClients : public TCollection {
  KALO_CLASS(TActionClients, TCollection)
 public:
  TActionClients() : TCollection(TActionClientItem::StaticClass(), nullptr) {}
  TActionClientItem* Add() { return static_cast<TActionClientItem*>(TCollection::Add()); }
  TActionClientItem* Items(int Index) const {
    return static_cast<TActionClientItem*>(TCollection::Items(Index));
  }
};

class TActionBarItem : public TCollectionItem {
  KALO_CLASS(TActionBarItem, TCollectionItem)
 public:
  TActionBarItem() : items_(MakeOwned<TActionClients>()) {}
  TCustomActionBar* ActionBar() const { return actionBar_; }
  // The manager watches the bar.
  void SetActionBar(TCustomActionBar* Value);
  TActionClients* Items() const { return items_.get(); }
  void SetItems(TActionClients* Value) { items_->Assign(Value); }
  void BarFreed() { actionBar_ = nullptr; }

 private:
  TCustomActionBar* actionBar_ = nullptr;
  Owned<TActionClients> items_;
};

class TActionBars : public TCollection {
  KALO_CLASS(TActionBars, TCollection)
 public:
  explicit TActionBars(TActionManager* Owner);
  TActionBarItem* Add() { return static_cast<TActionBarItem*>(TCollection::Add()); }
  TActionBarItem* Items(int Index) const {
    return static_cast<TActionBarItem*>(TCollection::Items(Index));
  }
};

class TActionManager : public TActionList {
  KALO_CLASS(TActionManager, TActionList)
 public:
  TActionManager() : TActionManager(nullptr) {}
  explicit TActionManager(TComponent* AOwner);
  ~TActionManager() override;

  TActionBars* ActionBars() const { return bars_.get(); }
  void SetActionBars(TActionBars* Value) { bars_->Assign(Value); }
  TImageList* Images() const { return images_; }
  void SetImages(TImageList* Value);

  // Builds every bar again from its items.
  void RebuildBars();
  void Loaded() override;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  // Forgets a freed action in every item below Clients (whether it was
  // there); with nil, watches the actions of the items.
  bool WatchActions(TActionClients* Clients, TComponent* Freed);
  Owned<TActionBars> bars_;
  TImageList* images_ = nullptr;
};

// A bar whose items come from an action manager.
class TCustomActionBar : public TWinControl {
  KALO_CLASS(TCustomActionBar, TWinControl)
 public:
  TCustomActionBar(TComponent* AOwner, QWidget* Widget) : TWinControl(AOwner, Widget) {}
  // Shows Items (nil: nothing), with the manager's pictures.
  void Build(TActionClients* Items, TImageList* Images);

 private:
  // Adds the items (and the items below each, as its menu) to Container.
  void AddItems(QWidget* Container, TActionClients* Items, TImageList* Images);
  // The Qt actions and menus of the last build (the widget's children).
  std::vector<QObject*> made_;
};

// The items as menus in a menu bar.
class TActionMainMenuBar : public TCustomActionBar {
  KALO_CLASS(TActionMainMenuBar, TCustomActionBar)
 public:
  TActionMainMenuBar() : TActionMainMenuBar(nullptr) {}
  explicit TActionMainMenuBar(TComponent* AOwner);
};

// The items as buttons in a row (items with items drop their menus down).
class TActionToolBar : public TCustomActionBar {
  KALO_CLASS(TActionToolBar, TCustomActionBar)
 public:
  TActionToolBar() : TActionToolBar(nullptr) {}
  explicit TActionToolBar(TComponent* AOwner);
};
