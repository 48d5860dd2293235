// Tree views and list views. Their nodes and items are objects of the view
// (made by its Items, freed with it) that keep their texts in the Qt items;
// the user's moves ask the view's events first, which may refuse them.
#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/classes/collection.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/graphics.h"

class QTreeWidget;
class QTreeWidgetItem;
class TImageList;
class TTreeNodes;
class TTreeView;
class TListView;
class TStrings;
class TWidgetStrings;

class TTreeNode : public TPersistent {
  KALO_CLASS(TTreeNode, TPersistent)
 public:
  TTreeNode(TTreeNodes* Owner, QTreeWidgetItem* Item) : owner_(Owner), item_(Item) {}

  std::string Text() const;
  void SetText(const std::string& Value);
  // The caller's; the view never looks at it.
  void* Data() const { return data_; }
  void SetData(void* Value) { data_ = Value; }
  // The picture of the view's image list; -1: none.
  int32_t ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int32_t Value);
  // Through the view's OnExpanding and OnCollapsing.
  bool Expanded() const;
  void SetExpanded(bool Value);
  void Expand() { SetExpanded(true); }
  void Collapse() { SetExpanded(false); }
  // Making a node selected makes it the view's current one (OnChanging may
  // refuse).
  bool Selected() const;
  void SetSelected(bool Value);

  TTreeNode* Parent() const;
  int Count() const;
  TTreeNode* Item(int Index) const;
  bool HasChildren() const { return Count() > 0; }
  // The place among its siblings and the depth (0 at the top).
  int Index() const;
  int Level() const;
  TTreeNode* GetFirstChild() const { return Count() > 0 ? Item(0) : nullptr; }
  TTreeNode* GetNextSibling() const;
  // Frees the node with its children.
  void Delete();
  // Sorts the children by their texts (not deeper).
  void AlphaSort();
  // Scrolls the view so that the node shows, opening its parents.
  void MakeVisible();
  // Starts editing the text (OnEditing may refuse; OnEdited sees the result).
  void EditText();

  TTreeNodes* Owner() const { return owner_; }
  QTreeWidgetItem* QtItem() const { return item_; }

 private:
  TTreeNodes* owner_;
  QTreeWidgetItem* item_;
  void* data_ = nullptr;
  int32_t imageIndex_ = -1;
};

class TTreeNodes : public TPersistent {
  KALO_CLASS(TTreeNodes, TPersistent)
 public:
  explicit TTreeNodes(TTreeView* Owner) : owner_(Owner) {}
  ~TTreeNodes() override;

  // A node after the last sibling of Sibling (at the top for nil).
  TTreeNode* Add(TTreeNode* Sibling, const std::string& S);
  TTreeNode* AddObject(TTreeNode* Sibling, const std::string& S, void* Data);
  // A node after the last child of Parent (at the top for nil).
  TTreeNode* AddChild(TTreeNode* Parent, const std::string& S);
  TTreeNode* AddChildObject(TTreeNode* Parent, const std::string& S, void* Data);
  void Delete(TTreeNode* Node);
  void Clear();
  // Counted: the view paints again after the last EndUpdate.
  void BeginUpdate();
  void EndUpdate();
  // Every node, in the order the view shows them expanded.
  int Count() const { return static_cast<int>(nodes_.size()); }
  TTreeNode* Item(int Index) const;
  TTreeNode* GetFirstNode() const;
  TTreeView* Owner() const { return owner_; }
  // The node of a Qt item (nil for none).
  TTreeNode* NodeOf(QTreeWidgetItem* Item) const;

  // While one lives, the nodes added under Parent (the top for nil) join the
  // view together, in their order, when it ends: the view hears one
  // insertion, not one per node (each insertion walks the view's expanded
  // nodes). Until then they are this list's nodes without a place in the
  // view: no parent, place or sibling; their own children are added as
  // usual. Scopes nest.
  class TAddingTogether {
   public:
    TAddingTogether(TTreeNodes* Nodes, TTreeNode* Parent);
    ~TAddingTogether();
    TAddingTogether(const TAddingTogether&) = delete;
    TAddingTogether& operator=(const TAddingTogether&) = delete;

   private:
    TTreeNodes* nodes_;
  };

 private:
  TTreeNode* Make(QTreeWidgetItem* Item, const std::string& S, void* Data);
  struct TPendingChildren {
    QTreeWidgetItem* Parent;  // nil: the top
    QList<QTreeWidgetItem*> Items;
  };
  TTreeView* owner_;
  std::unordered_map<QTreeWidgetItem*, TTreeNode*> nodes_;
  int updates_ = 0;
  std::vector<TPendingChildren> pending_;
};

using TTVChangedEvent = Delegate<void(TObject* Sender, TTreeNode* Node)>;
using TTVChangingEvent = Delegate<void(TObject* Sender, TTreeNode* Node, bool& AllowChange)>;
using TTVExpandingEvent = Delegate<void(TObject* Sender, TTreeNode* Node, bool& AllowExpansion)>;
using TTVCollapsingEvent = Delegate<void(TObject* Sender, TTreeNode* Node, bool& AllowCollapse)>;
using TTVExpandedEvent = Delegate<void(TObject* Sender, TTreeNode* Node)>;
using TTVEditingEvent = Delegate<void(TObject* Sender, TTreeNode* Node, bool& AllowEdit)>;
using TTVEditedEvent = Delegate<void(TObject* Sender, TTreeNode* Node, std::string& S)>;

class TTreeView : public TWinControl {
  KALO_CLASS(TTreeView, TWinControl)
 public:
  TTreeView() : TTreeView(nullptr) {}
  explicit TTreeView(TComponent* AOwner);
  ~TTreeView() override;

  TTreeNodes* Items() const { return items_.get(); }
  // The current node (nil when none); a change asks OnChanging first.
  TTreeNode* Selected() const;
  void SetSelected(TTreeNode* Value);
  TImageList* Images() const { return images_; }
  void SetImages(TImageList* Value);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool Value);
  // Several nodes may be selected at once (Ctrl and Shift with the mouse);
  // the current node stays one of them.
  bool MultiSelect() const { return multiSelect_; }
  void SetMultiSelect(bool Value);
  int SelectionCount() const;
  // The selected nodes in the order the view shows them.
  TTreeNode* Selections(int Index) const;
  // Adds the node to the selection (a multi-selecting view) or makes it the
  // current one.
  void Select(TTreeNode* Node);
  void ClearSelection();
  bool HotTrack() const { return hotTrack_; }
  void SetHotTrack(bool Value);
  // Whether the selection is hidden while the view has no focus.
  bool HideSelection() const { return hideSelection_; }
  void SetHideSelection(bool Value);
  // The step of a level in pixels; 0: the style's.
  int32_t Indent() const { return indent_; }
  void SetIndent(int32_t Value);
  // The first node shown at the top of the view (nil for an empty view).
  TTreeNode* TopItem() const;
  // Sorts the top-level nodes by their texts, and (recursive) every level.
  void AlphaSort(bool Recursive = true);
  QTreeWidget* QtTree() const { return tree_; }

  TTVChangedEvent OnChange() const { return onChange_; }
  void SetOnChange(TTVChangedEvent Value) { onChange_ = Value; }
  TTVChangingEvent OnChanging() const { return onChanging_; }
  void SetOnChanging(TTVChangingEvent Value) { onChanging_ = Value; }
  TTVExpandingEvent OnExpanding() const { return onExpanding_; }
  void SetOnExpanding(TTVExpandingEvent Value) { onExpanding_ = Value; }
  TTVCollapsingEvent OnCollapsing() const { return onCollapsing_; }
  void SetOnCollapsing(TTVCollapsingEvent Value) { onCollapsing_ = Value; }
  // After a node opened, also when code opened it.
  TTVExpandedEvent OnExpanded() const { return onExpanded_; }
  void SetOnExpanded(TTVExpandedEvent Value) { onExpanded_ = Value; }
  TTVEditingEvent OnEditing() const { return onEditing_; }
  void SetOnEditing(TTVEditingEvent Value) { onEditing_ = Value; }
  // The text typed; the handler may change what the node keeps.
  TTVEditedEvent OnEdited() const { return onEdited_; }
  void SetOnEdited(TTVEditedEvent Value) { onEdited_ = Value; }
  // Before a node is freed (Delete, Clear, the view's end), children first.
  TTVExpandedEvent OnDeletion() const { return onDeletion_; }
  void SetOnDeletion(TTVExpandedEvent Value) { onDeletion_ = Value; }

  // Asked by the Qt view before a node's editor opens and after it closed.
  bool CanEdit(TTreeNode* Node);
  std::string Edited(TTreeNode* Node, const std::string& S);

  // The pictures of the nodes changed.
  void ImagesChanged(TObject* Sender);

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  friend class TTreeNode;
  friend class TTreeNodes;
  // Whether the node may open (close); answers the events.
  bool CanExpand(TTreeNode* Node, bool Open);
  bool CanChange(TTreeNode* Node);
  std::vector<TTreeNode*> SelectionsInOrder() const;

  QTreeWidget* tree_;
  Owned<TTreeNodes> items_;
  TImageList* images_ = nullptr;
  bool readOnly_ = false;
  bool multiSelect_ = false;
  bool hotTrack_ = false;
  bool hideSelection_ = true;
  int32_t indent_ = 0;
  // Set while the view puts Qt back after a refusal or moves it itself.
  bool restoring_ = false;
  // Set while a refused expansion is put back.
  bool reverting_ = false;
  TTVChangedEvent onChange_;
  TTVChangingEvent onChanging_;
  TTVExpandingEvent onExpanding_;
  TTVCollapsingEvent onCollapsing_;
  TTVExpandedEvent onExpanded_;
  TTVEditingEvent onEditing_;
  TTVEditedEvent onEdited_;
  TTVExpandedEvent onDeletion_;
};

// --- list views ----------------------------------------------------------------

class TListColumn : public TCollectionItem {
  KALO_CLASS(TListColumn, TCollectionItem)
 public:
  std::string Caption() const { return caption_; }
  void SetCaption(const std::string& Value);
  int32_t Width() const { return width_; }
  void SetWidth(int32_t Value);

 private:
  std::string caption_;
  int32_t width_ = 50;
};

class TListColumns : public TCollection {
  KALO_CLASS(TListColumns, TCollection)
 public:
  explicit TListColumns(TListView* Owner);
  TListColumn* Add() { return static_cast<TListColumn*>(TCollection::Add()); }
  TListColumn* Items(int Index) const {
    return static_cast<TListColumn*>(TCollection::Items(Index));
  }

 protected:
  void Update(TCollectionItem* Item) override;

 private:
  TListView* view_;
};

class TListItems;
class TListItem;

// Label editing of a list view reaches its handlers as a control
// notification message (Msg CN_NOTIFY, LParam a TLVDispInfo*), so that a
// handler on the view's message event sees it before the view does.
// Begin: a Result other than 0 keeps the editor closed; the editor opens
// with the item's Caption, which the handler may replace (SetEditText).
// End (only when the user confirmed a text): unhandled, the item's Caption
// becomes Text.
inline constexpr uint32_t CN_NOTIFY = 48206;
inline constexpr int32_t LVN_BEGINLABELEDIT = -105;
inline constexpr int32_t LVN_ENDLABELEDIT = -106;
struct TLVDispInfo {
  int32_t Code = 0;
  TListItem* Item = nullptr;
  std::string Text;
};

class TListItem : public TPersistent {
  KALO_CLASS(TListItem, TPersistent)
 public:
  TListItem(TListItems* Owner, QTreeWidgetItem* Item);
  ~TListItem() override;

  std::string Caption() const;
  void SetCaption(const std::string& Value);
  // The texts of the columns after the first.
  TStrings* SubItems() const;
  void* Data() const { return data_; }
  void SetData(void* Value) { data_ = Value; }
  int32_t ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int32_t Value);
  // The picture of the view's StateImages drawn before the image; -1: none.
  int32_t StateIndex() const { return stateIndex_; }
  void SetStateIndex(int32_t Value);
  bool Selected() const;
  void SetSelected(bool Value);
  // The check box (shown when the view has Checkboxes).
  bool Checked() const;
  void SetChecked(bool Value);
  // The item with the keyboard focus: the view's current item.
  bool Focused() const;
  void SetFocused(bool Value);
  int Index() const;
  void Delete();
  // Where the item lies, in the view's own coordinates (those of its mouse
  // and drag events); empty when it is not laid out.
  TRect DisplayRect() const;
  // Opens the caption's editor (through the begin-edit notification, which
  // may refuse); nothing for a ReadOnly view.
  void EditCaption();
  // Makes the item show in the view, scrolling it.
  void MakeVisible();

  QTreeWidgetItem* QtItem() const { return item_; }
  TListItems* Owner() const { return owner_; }

 private:
  friend class TListItems;
  // Shows the sub-items in the columns after the first.
  void ShowSubItems();
  // The state image and the image as the first column's icon.
  void ShowIcon();

  TListItems* owner_;
  QTreeWidgetItem* item_;
  std::vector<std::string> subs_;
  mutable TWidgetStrings* subItems_ = nullptr;  // made by SubItems()
  void* data_ = nullptr;
  int32_t imageIndex_ = -1;
  int32_t stateIndex_ = -1;
};

class TListItems : public TPersistent {
  KALO_CLASS(TListItems, TPersistent)
 public:
  explicit TListItems(TListView* Owner) : owner_(Owner) {}
  ~TListItems() override;

  TListItem* Add();
  TListItem* Insert(int Index);
  // A new item at Index with its caption, its column texts and Flags added
  // to a new item's, all set before the view takes the item: the view
  // hears of it once instead of once for each text. The item is the one
  // Insert, SetCaption, SubItems()->Add of each text and adding the flags
  // make.
  TListItem* Insert(int Index, const std::string& Caption, std::vector<std::string> SubItems,
                    Qt::ItemFlags Flags = {});
  int Count() const { return static_cast<int>(items_.size()); }
  TListItem* Item(int Index) const;
  void Delete(int Index);
  void Clear();
  int IndexOf(const TListItem* Item) const;
  TListItem* ItemOf(QTreeWidgetItem* Item) const;
  TListView* Owner() const { return owner_; }
  // Counted: the view paints again after the last EndUpdate (never below 0).
  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const { return updates_; }

 private:
  TListView* owner_;
  std::vector<TListItem*> items_;
  int updates_ = 0;
};

enum TViewStyle : uint8_t { vsIcon, vsSmallIcon, vsList, vsReport };
KALO_ENUM_TYPE(TViewStyle, "TViewStyle", {"vsIcon", "vsSmallIcon", "vsList", "vsReport"})

using TLVSelectItemEvent = Delegate<void(TObject* Sender, TListItem* Item, bool Selected)>;

class TListView : public TWinControl {
  KALO_CLASS(TListView, TWinControl)
 public:
  TListView() : TListView(nullptr) {}
  explicit TListView(TComponent* AOwner);
  ~TListView() override;

  TListColumns* Columns() const { return columns_.get(); }
  void SetColumns(TListColumns* Value);
  TListItems* Items() const { return items_.get(); }
  TViewStyle ViewStyle() const { return viewStyle_; }
  // Only the report shows the column headings and the sub-items.
  void SetViewStyle(TViewStyle Value);
  bool Checkboxes() const { return checkboxes_; }
  void SetCheckboxes(bool Value);
  bool RowSelect() const;
  void SetRowSelect(bool Value);
  // Several items may be selected at once; an item's Selected then is its
  // own mark, apart from the current item.
  bool MultiSelect() const { return multiSelect_; }
  void SetMultiSelect(bool Value);
  TImageList* SmallImages() const { return images_; }
  void SetSmallImages(TImageList* Value);
  TImageList* StateImages() const { return stateImages_; }
  void SetStateImages(TImageList* Value);
  // The current item (nil when none).
  TListItem* Selected() const;
  void SetSelected(TListItem* Value);
  int32_t ItemIndex() const;
  void SetItemIndex(int32_t Value);
  // The item with the keyboard focus (the current item; nil when none);
  // setting it leaves the selection alone.
  TListItem* ItemFocused() const;
  void SetItemFocused(TListItem* Value);
  // The number of selected items (of a multi-selecting view: the marked
  // ones; else 1 while there is a current item).
  int SelCount() const;
  // The item at the point (view coordinates); nil when none.
  TListItem* GetItemAt(int32_t X, int32_t Y) const;
  // Captions cannot be edited by the user.
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool Value);
  // Whether a caption editor is open.
  bool IsEditing() const;
  // Replaces the text of the open caption editor; false when none is open.
  bool SetEditText(const std::string& Value);
  TLVSelectItemEvent OnSelectItem() const { return onSelectItem_; }
  void SetOnSelectItem(TLVSelectItemEvent Value) { onSelectItem_ = Value; }

  // The headings from the columns.
  void ColumnsChanged();
  void ImagesChanged(TObject* Sender);
  QTreeWidget* QtTree() const { return tree_; }

  // An end-edit notification nobody handled puts the text into the item.
  void WndProc(TMessage& Message) override;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  friend class TListItem;
  friend class TListViewEditing;
  // Asks the begin-edit notification for an editor just made; false: the
  // editor must not open.
  bool BeginLabelEdit(TListItem* Item, QWidget* Editor);
  void EndLabelEdit(TListItem* Item, const std::string& Text);
  // Both image lists' pictures side by side.
  void ApplyIconSize();

  QTreeWidget* tree_;
  // Qt deletes a closed editor by itself.
  QPointer<QWidget> editor_;
  Owned<TListColumns> columns_;
  Owned<TListItems> items_;
  TViewStyle viewStyle_ = vsIcon;
  bool checkboxes_ = false;
  bool multiSelect_ = false;
  bool readOnly_ = false;
  TImageList* images_ = nullptr;
  TImageList* stateImages_ = nullptr;
  TLVSelectItemEvent onSelectItem_;
};
