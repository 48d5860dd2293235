// Menus: the items (TMenuItem, nested), the form's main menu (a Qt menu
// bar) and popup menus shown by controls on the right mouse button. Each
// item owns a Qt action; an item with items of its own owns the Qt menu
// that shows them. A chosen item runs OnClick, or its action when it has
// no OnClick.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/classes/actions.h"
#include "platform/widgets/controls.h"

class QAction;
class QMenu;
class QMenuBar;
class TMenu;
class TMenuItem;
class TImageList;

using TShortCut = uint16_t;

// A component whose items form a tree that other modules join their items
// into (the toolbar pack's item-tree interface): menus and item containers.
// Found with dynamic_cast.
class ITBItems {
 public:
  static constexpr TGUID IID = MakeGUID("{A5C0D7CC-3EC4-4090-A0F8-3D03271877EA}");
  virtual ~ITBItems() = default;
  // The root item of the tree; nil when there is none.
  virtual TMenuItem* GetItems() = 0;
  // The pictures of the tree's items (by their ImageIndex); nil: none.
  virtual TImageList* GetImages() { return nullptr; }
};

class TMenuItem : public TComponent {
  KALO_CLASS(TMenuItem, TComponent)
 public:
  TMenuItem() : TMenuItem(nullptr) {}
  explicit TMenuItem(TComponent* AOwner);
  // An item shown by its own Qt action (taken over).
  TMenuItem(TComponent* AOwner, QAction* Action);
  // Frees its items with it.
  ~TMenuItem() override;

  int Count() const { return static_cast<int>(items_.size()); }
  TMenuItem* Items(int Index) const { return items_.at(Index); }
  TMenuItem* Parent() const { return parent_; }
  // The menu whose tree holds the item (nil when none does).
  TMenu* GetParentMenu() const;
  void Add(TMenuItem* Item) { Insert(Count(), Item); }
  // Raises EMenuError for an item that has a parent already or for an
  // index out of range.
  void Insert(int Index, TMenuItem* Item);
  void Remove(TMenuItem* Item);
  int IndexOf(const TMenuItem* Item) const;
  TMenuItem* Find(const std::string& ACaption) const;

  // "-" makes the item a separator; "&" marks the accelerator.
  std::string Caption() const { return caption_; }
  void SetCaption(const std::string& Value);
  bool Checked() const { return checked_; }
  void SetChecked(bool Value);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool Value);
  bool Visible() const { return visible_; }
  void SetVisible(bool Value);
  // Choosing the item switches Checked.
  bool AutoCheck() const { return autoCheck_; }
  void SetAutoCheck(bool Value) { autoCheck_ = Value; }
  // Checked radio items of one group index switch each other off.
  bool RadioItem() const { return radioItem_; }
  void SetRadioItem(bool Value);
  uint8_t GroupIndex() const { return groupIndex_; }
  void SetGroupIndex(uint8_t Value) { groupIndex_ = Value; }
  TShortCut ShortCut() const { return shortCut_; }
  void SetShortCut(TShortCut Value);
  std::string Hint() const { return hint_; }
  void SetHint(const std::string& Value);
  // The picture of the menu's image list; -1: none.
  int32_t ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int32_t Value);
  // An action gives the item its caption, state, shortcut and picture and
  // keeps them current; the item follows it until the action is freed. A
  // visibility, shortcut or picture that the item holds apart from the
  // action's (read with the item, or set while linked) stays the item's own:
  // a hidden item that only gives its action a second key stays hidden.
  TBasicAction* Action() const { return action_; }
  void SetAction(TBasicAction* Value);
  TNotifyEvent OnClick() const { return onClick_; }
  void SetOnClick(TNotifyEvent Value) { onClick_ = Value; }

  // As the user's choice: AutoCheck, then OnClick or the action.
  void Click();

  QAction* QtAction() const { return qaction_; }
  // The Qt menu of the item's items (made on first need).
  QMenu* QtMenu();

  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* Value) override;
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;

  void hnd_ActionChange(TComEvent& event);
  // The pictures changed (the menu's image list): for the item and its items.
  void ImagesChanged();
  void ImagesChangedBy(TObject*) { ImagesChanged(); }

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  friend class TMenu;
  friend class TMainMenu;
  friend class TTBItemContainer;
  friend class TTBXToolbar;
  void ActionChanged();
  void UpdateCheck();
  // On a tool bar, the item's button opens its menu on a click of its caption.
  void OpenMenuOnClick();
  // Where the items' actions are shown: the menu, or a main menu's bar.
  QWidget* Container();

  std::vector<TMenuItem*> items_;
  TMenuItem* parent_ = nullptr;
  TMenu* menu_ = nullptr;         // set on the root item of a menu
  TComponent* holder_ = nullptr;  // the menu or container whose root item it is
  QAction* qaction_;
  QMenu* qmenu_ = nullptr;
  QWidget* bar_ = nullptr;  // a main menu's bar or a toolbar, on its root item
  std::string caption_, hint_;
  bool checked_ = false, enabled_ = true, visible_ = true, autoCheck_ = false, radioItem_ = false;
  // Values the item keeps whatever its action says.
  bool ownVisible_ = false, ownShortCut_ = false, ownImageIndex_ = false;
  uint8_t groupIndex_ = 0;
  TShortCut shortCut_ = 0;
  int32_t imageIndex_ = -1;
  TBasicAction* action_ = nullptr;
  TNotifyEvent onClick_;
};

class TMenu : public TComponent, public ITBItems {
  KALO_CLASS(TMenu, TComponent)
 public:
  explicit TMenu(TComponent* AOwner);
  ~TMenu() override;

  // The root item: the menu's items are its items.
  TMenuItem* Items() const { return items_; }
  TMenuItem* GetItems() override { return items_; }
  TImageList* GetImages() override { return images_; }
  TImageList* Images() const { return images_; }
  void SetImages(TImageList* Value);

  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  TMenuItem* items_;
  TImageList* images_ = nullptr;
};

// The menu bar of the form whose Menu it is.
class TMainMenu : public TMenu {
  KALO_CLASS(TMainMenu, TMenu)
 public:
  TMainMenu() : TMainMenu(nullptr) {}
  explicit TMainMenu(TComponent* AOwner);
  ~TMainMenu() override;
  QMenuBar* QtMenuBar() const;
};

class TPopupMenu : public TMenu {
  KALO_CLASS(TPopupMenu, TMenu)
 public:
  TPopupMenu() : TPopupMenu(nullptr) {}
  explicit TPopupMenu(TComponent* AOwner);

  // Whether a right click on a control whose PopupMenu it is shows it.
  bool AutoPopup() const { return autoPopup_; }
  void SetAutoPopup(bool Value) { autoPopup_ = Value; }
  // The control the menu was last shown for.
  TComponent* PopupComponent() const { return popupComponent_; }
  void SetPopupComponent(TComponent* Value);
  TNotifyEvent OnPopup() const { return onPopup_; }
  void SetOnPopup(TNotifyEvent Value) { onPopup_ = Value; }

  // OnPopup, then shows the menu at the screen point and returns (the
  // chosen item runs when it is chosen).
  void Popup(int32_t X, int32_t Y);

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  bool autoPopup_ = true;
  TComponent* popupComponent_ = nullptr;
  TNotifyEvent onPopup_;
};

class EMenuError : public Exception {
  KALO_EXCEPTION(EMenuError, Exception)
 public:
  using Exception::Exception;
};
