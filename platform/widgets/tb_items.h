// The toolbar pack's item classes, standing on the menu items of menus.h:
// plain, separator and label items, and the item container, a non-visual
// component whose Items hold a tree of items (streamed as its children)
// that other modules join into menus at run time.
#pragma once

#include <QImage>
#include <string>

#include "platform/widgets/controls.h"
#include "platform/widgets/menus.h"

class TTBCustomItem : public TMenuItem {
  KALO_CLASS(TTBCustomItem, TMenuItem)
 public:
  TTBCustomItem() : TTBCustomItem(nullptr) {}
  explicit TTBCustomItem(TComponent* AOwner) : TMenuItem(AOwner) {}

 protected:
  TTBCustomItem(TComponent* AOwner, QAction* Action) : TMenuItem(AOwner, Action) {}
};

class TTBRootItem : public TTBCustomItem {
  KALO_CLASS(TTBRootItem, TTBCustomItem)
 public:
  TTBRootItem() : TTBRootItem(nullptr) {}
  explicit TTBRootItem(TComponent* AOwner) : TTBCustomItem(AOwner) {}
};

class TTBXCustomItem : public TTBCustomItem {
  KALO_CLASS(TTBXCustomItem, TTBCustomItem)
 public:
  TTBXCustomItem() : TTBXCustomItem(nullptr) {}
  explicit TTBXCustomItem(TComponent* AOwner) : TTBCustomItem(AOwner) {}

  // The text of the item's button on a toolbar of text buttons (our bars
  // have no pictures): a short word where the caption would be too wide.
  // Empty: the caption. Menus show the caption; an action leaves it alone.
  const std::string& BarCaption() const { return barCaption_; }
  void SetBarCaption(const std::string& Value);

 private:
  std::string barCaption_;
};

class TTBXItem : public TTBXCustomItem {
  KALO_CLASS(TTBXItem, TTBXCustomItem)
 public:
  TTBXItem() : TTBXItem(nullptr) {}
  explicit TTBXItem(TComponent* AOwner) : TTBXCustomItem(AOwner) {}
};

// An item whose items open as its menu (on a toolbar: a button with the
// menu). Its click (OnClick) comes when the menu is about to open, so that
// a handler can fill or filter the items first.
class TTBXSubmenuItem : public TTBXCustomItem {
  KALO_CLASS(TTBXSubmenuItem, TTBXCustomItem)
 public:
  TTBXSubmenuItem() : TTBXSubmenuItem(nullptr) {}
  explicit TTBXSubmenuItem(TComponent* AOwner);

  // Whether code that hides every item puts one disabled placeholder with
  // AutoEmptyItemCaption in its place (the menu would open as nothing).
  bool AutoEmptyItem() const { return autoEmptyItem_; }
  void SetAutoEmptyItem(bool Value) { autoEmptyItem_ = Value; }
  static std::string AutoEmptyItemCaption() { return "(пусто)"; }

 private:
  bool autoEmptyItem_ = true;
};

class TTBXSeparatorItem : public TTBCustomItem {
  KALO_CLASS(TTBXSeparatorItem, TTBCustomItem)
 public:
  TTBXSeparatorItem() : TTBXSeparatorItem(nullptr) {}
  explicit TTBXSeparatorItem(TComponent* AOwner);
};

// A caption in a menu that is never chosen. A titled one shows its caption
// centred between two separator lines of equal length in popup menus; on a
// toolbar every label is its caption alone.
class TTBXLabelItem : public TTBCustomItem {
  KALO_CLASS(TTBXLabelItem, TTBCustomItem)
 public:
  TTBXLabelItem() : TTBXLabelItem(nullptr) {}
  explicit TTBXLabelItem(TComponent* AOwner);

  bool Titled() const { return titled_; }
  void SetTitled(bool Value);
  // The view in a popup menu: its size, and its picture.
  int32_t ViewWidth() const;
  int32_t ViewHeight() const;
  QImage PaintView() const;
  // The view on a toolbar.
  int32_t BarViewWidth() const;
  QImage PaintBarView() const;

  // The gap between the caption and each line, and the left margin of the
  // view, in pixels.
  static constexpr int32_t kLineGap = 4;
  static int32_t LeftMargin();

 private:
  bool titled_ = false;
};

class TTBItemContainer : public TComponent, public ITBItems {
  KALO_CLASS(TTBItemContainer, TComponent)
 public:
  TTBItemContainer() : TTBItemContainer(nullptr) {}
  explicit TTBItemContainer(TComponent* AOwner);
  ~TTBItemContainer() override;

  TTBRootItem* Items() const { return items_; }
  TMenuItem* GetItems() override { return items_; }
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;

 private:
  TTBRootItem* items_;
};

// A toolbar whose buttons are the items of its tree (separators as
// dividers, label items as their captions), with the pictures of Images.
class TTBXToolbar : public TWinControl, public ITBItems {
  KALO_CLASS(TTBXToolbar, TWinControl)
 public:
  TTBXToolbar() : TTBXToolbar(nullptr) {}
  explicit TTBXToolbar(TComponent* AOwner);
  ~TTBXToolbar() override;

  TTBRootItem* Items() const { return items_; }
  TMenuItem* GetItems() override { return items_; }
  TImageList* GetImages() override { return images_; }
  TImageList* Images() const { return images_; }
  void SetImages(TImageList* Value);
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  TTBRootItem* items_;
  TImageList* images_ = nullptr;
};
