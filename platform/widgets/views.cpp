/*
 * Wraps Qt tree widgets as a tree view and a list view, pairing each node or item object with one
 * QTreeWidgetItem. Nodes are found from Qt items through a map, list items through a vector kept
 * in the same order as the top-level rows. What the user does arrives as Qt signals or delegate
 * calls and is put to the view's handlers. In the tree view, setters ask the handlers first and
 * raise restoring_ while they change Qt, so the signal that follows does not ask again. List
 * captions are edited through CN_NOTIFY messages that end in WndProc.
 */
#include "platform/widgets/views.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <algorithm>
#include <utility>

#include "platform/classes/class_errors.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/imglist.h"
#include "platform/widgets/published.h"
#include "platform/widgets/qt_text.h"
#include "platform/widgets/stdctrls.h"
#include "platform/widgets/widget_classes.h"

namespace {

// No image list gives an empty icon, so callers can refresh pictures after a list has been taken
// away without testing for it.
QIcon IconOf(TImageList* images, int32_t index) {
  return images != nullptr ? images->Icon(index) : QIcon();
}

// The Qt items below (and with) `top`, children first.
void CollectItems(QTreeWidgetItem* top, std::vector<QTreeWidgetItem*>* out) {
  // Recursion before the push gives the children-first order. For A with children B and D, where B
  // has child C, the result is C, B, D, A.
  for (int i = 0; i < top->childCount(); ++i) CollectItems(top->child(i), out);
  out->push_back(top);
}

// The Qt tree of a TTreeView: asks the view before an editor opens and
// hands the typed text to it when the editor closes.
class ViewTree : public QTreeWidget {
 public:
  explicit ViewTree(TTreeView* view) : view_(view) {}
  // Gives nullptr for an index without a node, which CanEdit refuses and Edited passes over.
  TTreeNode* NodeAt(const QModelIndex& index) const {
    return view_->Items()->NodeOf(itemFromIndex(index));
  }
  TTreeView* View() const { return view_; }

 protected:
  bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override {
    // Qt calls edit() for plain mouse presses and key events too, so the view is asked only when
    // this trigger could open an editor on an editable item. AllEditTriggers is what editItem()
    // passes, and it counts whatever triggers are set.
    bool opens = state() != EditingState && (index.flags() & Qt::ItemIsEditable) != 0 &&
                 (trigger == AllEditTriggers || (editTriggers() & trigger) != 0);
    // Returning false tells Qt that no editing started, so the press or key is handled as an
    // ordinary one.
    if (opens && !view_->CanEdit(NodeAt(index))) return false;
    return QTreeWidget::edit(index, trigger, event);
  }

 private:
  TTreeView* view_;
};

// Stands between the closing editor and the model, so that the view's end-of-edit handler can
// replace the typed text before it is stored.
class ViewTreeDelegate : public QStyledItemDelegate {
 public:
  // The tree is passed on as QObject parent because setItemDelegate() takes no ownership; the
  // delegate is deleted with the tree, and tree_ stays valid until then.
  explicit ViewTreeDelegate(ViewTree* tree) : QStyledItemDelegate(tree), tree_(tree) {}
  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override {
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (line == nullptr) return QStyledItemDelegate::setModelData(editor, model, index);
    std::string text;
    // Leaving here writes nothing, so the node keeps its old text and the end-of-edit handler is
    // not called.
    if (!TryFromQString(line->text(), &text)) return;  // not writable in code page 1251
    text = tree_->View()->Edited(tree_->NodeAt(index), text);
    model->setData(index, ToQString(text), Qt::EditRole);
  }

 private:
  ViewTree* tree_;
};

}  // namespace

// The caption editor of a list view: opened only when the begin-edit
// notification allows it, and the typed text handed to the end-edit one.
class TListViewEditing : public QStyledItemDelegate {
 public:
  explicit TListViewEditing(TListView* view) : QStyledItemDelegate(view->QtTree()), view_(view) {}
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override {
    TListItem* item = ItemAt(index);
    // Sub-items have no editor; just the caption in column 0 can be edited.
    if (item == nullptr || index.column() != 0) return nullptr;
    auto* line = new QLineEdit(parent);
    // The caption goes in before the view is asked, so a begin-edit handler that calls SetEditText
    // replaces it and its text is the one shown.
    line->setText(ToQString(item->Caption()));
    (void)option;
    // On refusal the line edit was never handed to Qt, so it has to be deleted here; returning
    // nullptr makes Qt open no editor.
    if (!view_->BeginLabelEdit(item, line)) {
      delete line;
      return nullptr;
    }
    return line;
  }
  // The editor's text was set when it opened, possibly by a handler.
  void setEditorData(QWidget*, const QModelIndex&) const override {}
  // Nothing is written to the model here. The text goes to EndLabelEdit, and the caption changes
  // when the message reaches TListView::WndProc, so a caption stays as it was if the message is
  // stopped earlier.
  void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
    auto* line = qobject_cast<QLineEdit*>(editor);
    TListItem* item = ItemAt(index);
    std::string text;
    if (line == nullptr || item == nullptr || !TryFromQString(line->text(), &text)) return;
    view_->EndLabelEdit(item, text);
  }

 private:
  // Relies on top-level row i of the tree belonging to entry i of the item list. The range test
  // matters because Item() throws for a bad index, and that must not happen inside a Qt callback.
  TListItem* ItemAt(const QModelIndex& index) const {
    const int row = index.row();
    return !index.parent().isValid() && row >= 0 && row < view_->Items()->Count()
               ? view_->Items()->Item(row)
               : nullptr;
  }
  TListView* view_;
};

// --- TTreeNode -----------------------------------------------------------------

std::string TTreeNode::Text() const { return FromQString(item_->text(0)); }
void TTreeNode::SetText(const std::string& Value) { item_->setText(0, ToQString(Value)); }

void TTreeNode::SetImageIndex(int32_t Value) {
  // The index is kept even when there is no image list, so the picture appears once a list is set
  // and ImagesChanged applies the index again.
  imageIndex_ = Value;
  item_->setIcon(0, IconOf(owner_->Owner()->Images(), Value));
}

bool TTreeNode::Expanded() const { return item_->isExpanded(); }

void TTreeNode::SetExpanded(bool Value) {
  TTreeView* view = owner_->Owner();
  // Setting the present state asks nobody. Otherwise the expanding or collapsing handler decides
  // before Qt is touched, so a refusal leaves nothing to undo.
  if (Value == Expanded() || !view->CanExpand(this, Value)) return;
  // Stops the expansion handler in the TTreeView constructor from asking a second time. That
  // handler still calls onExpanded_ when the node opens.
  view->restoring_ = true;
  item_->setExpanded(Value);
  view->restoring_ = false;
}

bool TTreeNode::Selected() const { return owner_->Owner()->Selected() == this; }

// Switching off a node that is not the selected one does nothing, so it can't take the selection
// away from another node.
void TTreeNode::SetSelected(bool Value) {
  TTreeView* view = owner_->Owner();
  if (Value)
    view->SetSelected(this);
  else if (Selected())
    view->SetSelected(nullptr);
}

// A top-level item has no Qt parent, and NodeOf turns that null into nullptr.
TTreeNode* TTreeNode::Parent() const { return owner_->NodeOf(item_->parent()); }
int TTreeNode::Count() const { return item_->childCount(); }
TTreeNode* TTreeNode::Item(int Index) const { return owner_->NodeOf(item_->child(Index)); }

// A top-level node must already be in the tree, because its place is looked up there; a node still
// waiting in a TAddingTogether has no tree widget.
int TTreeNode::Index() const {
  QTreeWidgetItem* parent = item_->parent();
  return parent != nullptr ? parent->indexOfChild(item_)
                           : item_->treeWidget()->indexOfTopLevelItem(item_);
}

// Counts the parents: 0 for a top-level node, 2 for a grandchild of one.
int TTreeNode::Level() const {
  int level = 0;
  for (QTreeWidgetItem* p = item_->parent(); p != nullptr; p = p->parent()) ++level;
  return level;
}

// After the last sibling Qt returns null for the index past the end, so the result is nullptr. It
// has the same precondition as Index().
TTreeNode* TTreeNode::GetNextSibling() const {
  QTreeWidgetItem* parent = item_->parent();
  int next = Index() + 1;
  return owner_->NodeOf(parent != nullptr ? parent->child(next)
                                          : item_->treeWidget()->topLevelItem(next));
}

void TTreeNode::Delete() { owner_->Delete(this); }

// Sorts the direct children by their text and leaves deeper levels as they are.
void TTreeNode::AlphaSort() { item_->sortChildren(0, Qt::AscendingOrder); }

void TTreeNode::MakeVisible() {
  TTreeView* view = owner_->Owner();
  view->restoring_ = true;  // opening the parents asks nobody
  // Opens each ancestor, not the node itself. onExpanded_ is still called for those that were
  // closed, since restoring_ holds back just the question. Scrolling comes after this, when the
  // row has a place on screen.
  for (QTreeWidgetItem* p = item_->parent(); p != nullptr; p = p->parent()) p->setExpanded(true);
  view->restoring_ = false;
  view->QtTree()->scrollToItem(item_);
}

void TTreeNode::EditText() { owner_->Owner()->QtTree()->editItem(item_, 0); }

// --- TTreeNodes ----------------------------------------------------------------

TTreeNodes::~TTreeNodes() { Clear(); }

// Text and flags go in before the item joins the Qt tree, which would
// otherwise announce each change to its view.
TTreeNode* TTreeNodes::Make(QTreeWidgetItem* Item, const std::string& S, void* Data) {
  auto* node = new TTreeNode(this, Item);
  node->SetText(S);
  node->SetData(Data);
  // The flag follows the view's state at the time of adding; SetReadOnly changes it later for the
  // nodes already in the tree.
  if (!owner_->ReadOnly()) Item->setFlags(Item->flags() | Qt::ItemIsEditable);
  return node;
}

TTreeNode* TTreeNodes::Add(TTreeNode* Sibling, const std::string& S) {
  return AddObject(Sibling, S, nullptr);
}

// The sibling only names the level. The new node goes to the end of that level, not next to the
// sibling, and a null sibling means the top level.
TTreeNode* TTreeNodes::AddObject(TTreeNode* Sibling, const std::string& S, void* Data) {
  return AddChildObject(Sibling != nullptr ? Sibling->Parent() : nullptr, S, Data);
}

TTreeNode* TTreeNodes::AddChild(TTreeNode* Parent, const std::string& S) {
  return AddChildObject(Parent, S, nullptr);
}

TTreeNode* TTreeNodes::AddChildObject(TTreeNode* Parent, const std::string& S, void* Data) {
  auto* item = new QTreeWidgetItem;
  TTreeNode* node = Make(item, S, Data);
  // Entered in the map before the item joins the tree, so an event set off by the joining can
  // already find the node.
  nodes_[item] = node;
  QTreeWidgetItem* parent = Parent != nullptr ? Parent->QtItem() : nullptr;
  // While a TAddingTogether for this parent lives, the item is only collected. NodeOf knows the
  // node, but walking the tree does not reach it until the batch ends. With two batches for one
  // parent the older one collects, as the search runs from the front.
  for (TPendingChildren& pending : pending_) {
    if (pending.Parent == parent) {
      pending.Items.append(item);
      return node;
    }
  }
  if (parent != nullptr)
    parent->addChild(item);
  else
    owner_->tree_->addTopLevelItem(item);
  return node;
}

// Opens a batch for one parent, null meaning the top level. Children added to other parents
// meanwhile join the tree at once, unless those have a batch too.
TTreeNodes::TAddingTogether::TAddingTogether(TTreeNodes* Nodes, TTreeNode* Parent) : nodes_(Nodes) {
  nodes_->pending_.push_back({Parent != nullptr ? Parent->QtItem() : nullptr, {}});
}

TTreeNodes::TAddingTogether::~TAddingTogether() {
  // Takes the newest batch, so batches have to end in the reverse order of their start, as local
  // variables do.
  TPendingChildren pending = std::move(nodes_->pending_.back());
  nodes_->pending_.pop_back();
  // The whole list goes in with one call, so Qt announces one insertion instead of one for each
  // item.
  if (pending.Items.isEmpty()) return;
  if (pending.Parent != nullptr)
    pending.Parent->addChildren(pending.Items);
  else
    nodes_->owner_->tree_->addTopLevelItems(pending.Items);
}

void TTreeNodes::Delete(TTreeNode* Node) {
  // Null and nodes of another tree view are ignored.
  if (Node == nullptr || Node->Owner() != this) return;
  QTreeWidgetItem* top = Node->QtItem();
  // A node may still wait in a batch. It has to leave the batch here, or the end of the batch
  // would add a deleted item to the tree.
  for (TPendingChildren& pending : pending_) pending.Items.removeOne(top);
  std::vector<QTreeWidgetItem*> items;
  CollectItems(top, &items);
  for (QTreeWidgetItem* item : items) {
    auto it = nodes_.find(item);
    // The handler runs before the node and its Qt item go, so it can still read the text, data and
    // parent of the node.
    if (owner_->onDeletion_) owner_->onDeletion_(owner_, it->second);
    FreeObject(it->second);
    nodes_.erase(it);
  }
  // The Qt items go last and in one stroke: deleting the top item deletes its children and takes
  // it out of the tree.
  delete top;  // with its children
}

void TTreeNodes::Clear() {
  // Nodes still waiting to join the view go too.
  QList<QTreeWidgetItem*> tops;
  for (int i = 0; i < owner_->tree_->topLevelItemCount(); ++i)
    tops.append(owner_->tree_->topLevelItem(i));
  QList<QTreeWidgetItem*> waiting;
  // Empties the batches but keeps their entries in pending_, since each living TAddingTogether
  // still removes one entry when it ends.
  for (TPendingChildren& pending : pending_) waiting.append(std::exchange(pending.Items, {}));
  tops.append(waiting);
  if (owner_->onDeletion_) {
    // children first, as Delete does
    for (QTreeWidgetItem* top : tops) {
      std::vector<QTreeWidgetItem*> items;
      CollectItems(top, &items);
      for (QTreeWidgetItem* item : items) owner_->onDeletion_(owner_, nodes_.at(item));
    }
  }
  // Nodes and map go before the Qt items. A current-item event set off by clearing the tree then
  // finds nullptr instead of a freed node.
  for (auto& [item, node] : nodes_) FreeObject(node);
  nodes_.clear();
  owner_->tree_->clear();
  // Waiting items never joined the tree, so tree_->clear() does not delete them.
  qDeleteAll(waiting);
}

// Calls may nest. Two BeginUpdate calls take the count to 2, the first EndUpdate to 1, and only
// the second turns painting on again. An EndUpdate too many is ignored.
void TTreeNodes::BeginUpdate() {
  if (updates_++ == 0) owner_->tree_->setUpdatesEnabled(false);
}

void TTreeNodes::EndUpdate() {
  if (updates_ > 0 && --updates_ == 0) owner_->tree_->setUpdatesEnabled(true);
}

// Counts through the whole tree from the top, children right after their parent, closed branches
// included. With A, its child B and then C, Item(1) is B and Item(2) is C. Each call starts from
// the first item, so a loop over all indices costs quadratic time; past the end the result is
// nullptr.
TTreeNode* TTreeNodes::Item(int Index) const {
  if (Index < 0) return nullptr;
  for (QTreeWidgetItemIterator it(owner_->tree_); *it != nullptr; ++it)
    if (Index-- == 0) return NodeOf(*it);
  return nullptr;
}

TTreeNode* TTreeNodes::GetFirstNode() const { return NodeOf(owner_->tree_->topLevelItem(0)); }

// Accepts null, which is never a key of the map, and so lets callers pass on whatever Qt returned
// for a missing parent, child or current item.
TTreeNode* TTreeNodes::NodeOf(QTreeWidgetItem* Item) const {
  auto it = nodes_.find(Item);
  return it == nodes_.end() ? nullptr : it->second;
}

// --- TTreeView -----------------------------------------------------------------

TTreeView::TTreeView(TComponent* AOwner)
    : TWinControl(AOwner, new ViewTree(this)),
      tree_(WidgetAs<QTreeWidget>()),
      items_(MakeOwned<TTreeNodes>(this)) {
  tree_->setHeaderHidden(true);
  tree_->setColumnCount(1);
  tree_->setItemDelegate(new ViewTreeDelegate(static_cast<ViewTree*>(tree_)));
  // Qt has already moved the current item when this signal comes, so a refusal must move it back.
  // restoring_ keeps that move from asking again, and onChange_ is not called for it.
  Connect(tree_, &QTreeWidget::currentItemChanged,
          [this](QTreeWidgetItem* current, QTreeWidgetItem* previous) {
            if (restoring_) return;
            TTreeNode* node = items_->NodeOf(current);
            if (!CanChange(node)) {
              restoring_ = true;
              tree_->setCurrentItem(previous);
              restoring_ = false;
              return;
            }
            if (onChange_) onChange_(this, node);
          });
  // The two flags differ: restoring_ means the change was already agreed, so the question is
  // skipped but onExpanded_ is still told; reverting_ means a refused change is being undone, and
  // nobody hears of it. Without reverting_, undoing a refused collapse would report an expansion.
  auto expansion = [this](QTreeWidgetItem* item, bool open) {
    if (reverting_) return;
    TTreeNode* node = items_->NodeOf(item);
    if (!restoring_ && !CanExpand(node, open)) {
      reverting_ = restoring_ = true;
      item->setExpanded(!open);
      reverting_ = restoring_ = false;
      return;
    }
    if (open && onExpanded_ && node != nullptr) onExpanded_(this, node);
  };
  Connect(tree_, &QTreeWidget::itemExpanded,
          [expansion](QTreeWidgetItem* item) { expansion(item, true); });
  Connect(tree_, &QTreeWidget::itemCollapsed,
          [expansion](QTreeWidgetItem* item) { expansion(item, false); });
}

TTreeView::~TTreeView() {
  restoring_ = true;  // the nodes go without events
  items_.reset();
  // Comes after the nodes are gone, so ImagesChanged sees no items_ and returns at once. It also
  // gives up the image list before the view goes.
  SetImages(nullptr);
}

TTreeNode* TTreeView::Selected() const { return items_->NodeOf(tree_->currentItem()); }

void TTreeView::SetSelected(TTreeNode* Value) {
  // Asks before the change, unlike the signal handler, and does nothing if the node is already
  // selected. Null clears the selection and is put to the handler as well.
  if (Value == Selected() || !CanChange(Value)) return;
  restoring_ = true;
  tree_->setCurrentItem(Value != nullptr ? Value->QtItem() : nullptr);
  restoring_ = false;
  // The signal handler kept quiet under restoring_, so the change is reported here, once.
  if (onChange_) onChange_(this, Value);
}

// Without a handler the answer is yes; a handler refuses by setting allow to false. Node may be
// null when the selection is being cleared.
bool TTreeView::CanChange(TTreeNode* Node) {
  bool allow = true;
  if (onChanging_) onChanging_(this, Node, allow);
  return allow;
}

bool TTreeView::CanExpand(TTreeNode* Node, bool Open) {
  bool allow = true;
  if (Open && onExpanding_) onExpanding_(this, Node, allow);
  if (!Open && onCollapsing_) onCollapsing_(this, Node, allow);
  return allow;
}

// Read-only and a missing node are settled first, so the handler is not asked about an edit that
// can't happen and can't permit one on a read-only view.
bool TTreeView::CanEdit(TTreeNode* Node) {
  bool allow = !readOnly_ && Node != nullptr;
  if (allow && onEditing_) onEditing_(this, Node, allow);
  return allow;
}

std::string TTreeView::Edited(TTreeNode* Node, const std::string& S) {
  std::string text = S;
  if (Node != nullptr && onEdited_) onEdited_(this, Node, text);
  return text;
}

void TTreeView::SetMultiSelect(bool Value) {
  multiSelect_ = Value;
  tree_->setSelectionMode(Value ? QAbstractItemView::ExtendedSelection
                                : QAbstractItemView::SingleSelection);
}

int TTreeView::SelectionCount() const { return static_cast<int>(SelectionsInOrder().size()); }

// Builds the list anew by walking the tree, so a loop over all selections walks it once for each
// index. An index out of range gives nullptr.
TTreeNode* TTreeView::Selections(int Index) const {
  std::vector<TTreeNode*> nodes = SelectionsInOrder();
  return Index >= 0 && Index < static_cast<int>(nodes.size()) ? nodes[Index] : nullptr;
}

// The order is that of the tree, not of the clicks: nodes picked as C and then A come back as A,
// C.
std::vector<TTreeNode*> TTreeView::SelectionsInOrder() const {
  std::vector<TTreeNode*> nodes;
  for (QTreeWidgetItemIterator it(tree_, QTreeWidgetItemIterator::Selected); *it != nullptr; ++it)
    if (TTreeNode* node = items_->NodeOf(*it)) nodes.push_back(node);
  return nodes;
}

// With single selection this goes through SetSelected, questions and onChange_ included. With
// multiple selection the node joins the selected ones and the current item stays, so no handler is
// called.
void TTreeView::Select(TTreeNode* Node) {
  if (Node == nullptr) return;
  if (!multiSelect_) return SetSelected(Node);
  Node->QtItem()->setSelected(true);
}

void TTreeView::ClearSelection() { tree_->clearSelection(); }

void TTreeView::SetHotTrack(bool Value) {
  hotTrack_ = Value;
  tree_->setMouseTracking(Value);
}

// Qt paints a view without focus in the Inactive colours. Giving these the Active colours keeps
// the selection as strong as with focus. Both sets come from the application's palette, not from
// the tree's changed one, so switching back and forth restores the original look.
void TTreeView::SetHideSelection(bool Value) {
  hideSelection_ = Value;
  QPalette palette = tree_->palette();
  const QPalette standard = QApplication::palette(tree_);
  for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
    palette.setColor(QPalette::Inactive, role,
                     standard.color(Value ? QPalette::Inactive : QPalette::Active, role));
  tree_->setPalette(palette);
}

// Zero or less returns to the indentation of the Qt style.
void TTreeView::SetIndent(int32_t Value) {
  indent_ = Value;
  if (Value > 0)
    tree_->setIndentation(Value);
  else
    tree_->resetIndentation();
}

// The point is in viewport coordinates, so this is the first row in view, not the first node; an
// empty tree gives nullptr.
TTreeNode* TTreeView::TopItem() const { return items_->NodeOf(tree_->itemAt(0, 0)); }

void TTreeView::AlphaSort(bool Recursive) {
  if (Recursive) {
    // sortItems goes down through all levels, while sortChildren on the invisible root below sorts
    // just the top-level nodes.
    tree_->sortItems(0, Qt::AscendingOrder);
    return;
  }
  tree_->invisibleRootItem()->sortChildren(0, Qt::AscendingOrder);
}

void TTreeView::SetReadOnly(bool Value) {
  readOnly_ = Value;
  // The flag sits on each Qt item, so the existing ones have to be visited; later nodes take
  // theirs in Make.
  for (QTreeWidgetItemIterator it(tree_); *it != nullptr; ++it)
    (*it)->setFlags(Value ? (*it)->flags() & ~Qt::ItemIsEditable
                          : (*it)->flags() | Qt::ItemIsEditable);
}

void TTreeView::SetImages(TImageList* Value) {
  if (Value == images_) return;
  SetImageList(images_, Value, this, TNotifyEvent::Bind<&TTreeView::ImagesChanged>(this));
  ImagesChanged(this);
}

void TTreeView::ImagesChanged(TObject*) {
  if (items_ == nullptr) return;
  // Setting the same index again makes each node fetch its picture from the present list.
  for (QTreeWidgetItemIterator it(tree_); *it != nullptr; ++it)
    if (TTreeNode* node = items_->NodeOf(*it)) node->SetImageIndex(node->ImageIndex());
}

void TTreeView::Notification(TComponent* AComponent, TOperation Operation) {
  TWinControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == images_) {
    // Cleared before the refresh, so the icons are reset to empty ones and the list that is going
    // away is not used again.
    images_ = nullptr;
    ImagesChanged(this);
  }
}

// --- list views ----------------------------------------------------------------

void TListColumn::SetCaption(const std::string& Value) {
  caption_ = Value;
  Changed(false);
}

void TListColumn::SetWidth(int32_t Value) {
  width_ = Value;
  Changed(false);
}

TListColumns::TListColumns(TListView* Owner)
    : TCollection(TListColumn::StaticClass(), Owner), view_(Owner) {}

// Whichever column changed, the view rebuilds the whole header, so the argument is not needed.
void TListColumns::Update(TCollectionItem*) { view_->ColumnsChanged(); }

TListItem::TListItem(TListItems* Owner, QTreeWidgetItem* Item) : owner_(Owner), item_(Item) {}

void TListItem::ShowSubItems() {
  // subs_ holds the texts and column c shows subs_[c - 1]. The larger count is used so that
  // leftovers are blanked: if three sub-items shrink to one, the item still has 4 columns, column
  // 1 gets subs_[0], and columns 2 and 3 become empty.
  int columns = std::max(item_->columnCount(), static_cast<int>(subs_.size()) + 1);
  for (int c = 1; c < columns; ++c)
    item_->setText(c, c <= static_cast<int>(subs_.size()) ? ToQString(subs_[c - 1]) : QString());
}

TListItem::~TListItem() {
  if (subItems_ != nullptr) FreeObject(subItems_);
  // The list item owns its Qt item. Deleting that also takes it out of the tree if it is still
  // there.
  delete item_;
}

std::string TListItem::Caption() const { return FromQString(item_->text(0)); }
void TListItem::SetCaption(const std::string& Value) { item_->setText(0, ToQString(Value)); }
// Made when first asked for: most items of a long list are only shown.
TStrings* TListItem::SubItems() const {
  if (subItems_ != nullptr) return subItems_;
  // The callbacks change subs_ and so need a non-const item. They hold a bare pointer to it, which
  // is sound because the destructor frees the string list along with the item.
  auto* self = const_cast<TListItem*>(this);
  subItems_ = new TWidgetStrings(
      TWidgetStrings::Access{[self] { return static_cast<int>(self->subs_.size()); },
                             [self](int i) { return self->subs_[i]; },
                             [self](int i, const std::string& s) {
                               self->subs_.insert(self->subs_.begin() + i, s);
                               self->ShowSubItems();
                             },
                             [self](int i) {
                               self->subs_.erase(self->subs_.begin() + i);
                               self->ShowSubItems();
                             },
                             [self] {
                               self->subs_.clear();
                               self->ShowSubItems();
                             }});
  return subItems_;
}

void TListItem::SetImageIndex(int32_t Value) {
  imageIndex_ = Value;
  ShowIcon();
}

void TListItem::SetStateIndex(int32_t Value) {
  stateIndex_ = Value;
  ShowIcon();
}

void TListItem::ShowIcon() {
  const TListView* view = owner_->Owner();
  TImageList* states = view->StateImages();
  if (states == nullptr) {
    item_->setIcon(0, IconOf(view->SmallImages(), imageIndex_));
    return;
  }
  // The state picture goes first, and its place stays free without one, so
  // the images and texts of all items stand in one column.
  TImageList* images = view->SmallImages();
  // Both pictures share one icon, since a Qt item has a single icon per column. With 13x13 state
  // pictures and 16x16 images it is 29x16, the image starting at x = 13. ApplyIconSize must reckon
  // the same size, or Qt would scale the icon.
  const int w = states->Width() + (images != nullptr ? images->Width() : 0);
  const int h = std::max(states->Height(), images != nullptr ? images->Height() : 0);
  QImage both(w, h, QImage::Format_ARGB32);
  // A new QImage holds undefined pixels, so it is cleared before the two pictures are drawn.
  both.fill(Qt::transparent);
  QPainter painter(&both);
  painter.drawImage(0, 0, states->Image(stateIndex_));
  if (images != nullptr) painter.drawImage(states->Width(), 0, images->Image(imageIndex_));
  // Painting has to end before the image is converted.
  painter.end();
  item_->setIcon(0, QIcon(QPixmap::fromImage(both)));
}

bool TListItem::Focused() const { return owner_->Owner()->QtTree()->currentItem() == item_; }

void TListItem::SetFocused(bool Value) {
  QTreeWidget* tree = owner_->Owner()->QtTree();
  // NoUpdate moves the current item without touching which items are selected. Taking the focus
  // away works only from the item that has it.
  if (Value)
    tree->setCurrentItem(item_, 0, QItemSelectionModel::NoUpdate);
  else if (Focused())
    tree->setCurrentItem(nullptr, 0, QItemSelectionModel::NoUpdate);
}

TRect TListItem::DisplayRect() const {
  QTreeWidget* tree = owner_->Owner()->QtTree();
  QRect r = tree->visualItemRect(item_);
  if (r.isEmpty()) return {};
  // visualItemRect counts from the viewport, which lies below the header; the result counts from
  // the whole tree widget, the coordinates GetItemAt expects.
  r.moveTopLeft(tree->viewport()->mapTo(tree, r.topLeft()));
  // QRect's right and bottom are the last pixels inside, while the result ends one past them: left
  // 0 and width 50 give right() = 49, returned as 50.
  return {r.left(), r.top(), r.right() + 1, r.bottom() + 1};
}

void TListItem::EditCaption() {
  // editItem disregards the edit triggers, so read-only is tested here.
  if (owner_->Owner()->ReadOnly()) return;
  owner_->Owner()->QtTree()->editItem(item_, 0);
}

void TListItem::MakeVisible() { owner_->Owner()->QtTree()->scrollToItem(item_); }

// With multiple selection Qt's own flag of the item counts; with single selection the selected
// item is simply the current one. SetSelected and SelCount follow the same split.
bool TListItem::Selected() const {
  const TListView* view = owner_->Owner();
  return view->MultiSelect() ? item_->isSelected() : view->Selected() == this;
}

void TListItem::SetSelected(bool Value) {
  TListView* view = owner_->Owner();
  if (view->MultiSelect()) {
    item_->setSelected(Value);
    return;
  }
  if (Value)
    view->SetSelected(this);
  else if (Selected())
    view->SetSelected(nullptr);
}

bool TListItem::Checked() const { return item_->checkState(0) == Qt::Checked; }
void TListItem::SetChecked(bool Value) {
  item_->setCheckState(0, Value ? Qt::Checked : Qt::Unchecked);
}

int TListItem::Index() const { return owner_->IndexOf(this); }
void TListItem::Delete() { owner_->Delete(Index()); }

TListItems::~TListItems() { Clear(); }

TListItem* TListItems::Add() { return Insert(Count()); }

TListItem* TListItems::Insert(int Index) {
  // Index may equal Count(), which appends. The test comes before anything is allocated, so a
  // throw leaves nothing behind.
  if (Index < 0 || Index > Count()) throw EListError("Индекс элемента вне списка");
  auto* qitem = new QTreeWidgetItem;
  if (!owner_->ReadOnly()) qitem->setFlags(qitem->flags() | Qt::ItemIsEditable);
  owner_->QtTree()->insertTopLevelItem(Index, qitem);
  if (owner_->Checkboxes()) qitem->setCheckState(0, Qt::Unchecked);
  auto* item = new TListItem(this, qitem);
  items_.insert(items_.begin() + Index, item);
  return item;
}

TListItem* TListItems::Insert(int Index, const std::string& Caption,
                              std::vector<std::string> SubItems, Qt::ItemFlags Flags) {
  if (Index < 0 || Index > Count()) throw EListError("Индекс элемента вне списка");
  auto* qitem = new QTreeWidgetItem;
  // Flags are added to Qt's default ones, not put in their place.
  Qt::ItemFlags flags = qitem->flags() | Flags;
  if (!owner_->ReadOnly()) flags |= Qt::ItemIsEditable;
  qitem->setFlags(flags);
  if (owner_->Checkboxes()) qitem->setCheckState(0, Qt::Unchecked);
  auto* item = new TListItem(this, qitem);
  // Texts, flags and check state are set before the item joins the tree, so the view is not told
  // of each one. This makes the overload the cheaper way to fill a long list.
  qitem->setText(0, ToQString(Caption));
  item->subs_ = std::move(SubItems);
  item->ShowSubItems();
  owner_->QtTree()->insertTopLevelItem(Index, qitem);
  items_.insert(items_.begin() + Index, item);
  return item;
}

TListItem* TListItems::Item(int Index) const {
  if (Index < 0 || Index >= Count()) throw EListError("Индекс элемента вне списка");
  return items_[Index];
}

void TListItems::Delete(int Index) {
  // Item() throws for a bad index, so nothing is erased or freed then.
  TListItem* item = Item(Index);
  // Leaves the list before it is freed. Deleting its Qt item can move the current item, and the
  // selection handler must not find a half-destroyed item through ItemOf.
  items_.erase(items_.begin() + Index);
  FreeObject(item);
}

void TListItems::Clear() {
  if (items_.empty()) return;
  // Qt finds a top-level item by a linear search when it is deleted alone;
  // taking them all out at once keeps clearing a long list linear.
  // Each taken item stays its TListItem's to delete.
  owner_->QtTree()->invisibleRootItem()->takeChildren();
  while (!items_.empty()) Delete(Count() - 1);
}

void TListItems::BeginUpdate() {
  if (updates_++ == 0) owner_->QtTree()->setUpdatesEnabled(false);
}

void TListItems::EndUpdate() {
  if (updates_ == 0) return;
  if (--updates_ == 0) owner_->QtTree()->setUpdatesEnabled(true);
}

// A linear search, as are ItemOf and thus Index() and the view's Selected(); worth knowing before
// calling them in a loop over a long list.
int TListItems::IndexOf(const TListItem* Item) const {
  auto it = std::find(items_.begin(), items_.end(), Item);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

TListItem* TListItems::ItemOf(QTreeWidgetItem* Item) const {
  for (TListItem* i : items_)
    if (i->QtItem() == Item) return i;
  return nullptr;
}

TListView::TListView(TComponent* AOwner)
    : TWinControl(AOwner, new QTreeWidget),
      tree_(WidgetAs<QTreeWidget>()),
      columns_(MakeOwned<TListColumns>(this)),
      items_(MakeOwned<TListItems>(this)) {
  tree_->setRootIsDecorated(false);
  tree_->setColumnCount(1);
  tree_->setItemDelegate(new TListViewEditing(this));
  // These two calls bring the Qt widget into line with the starting values: edit triggers on,
  // header hidden.
  SetReadOnly(false);
  SetViewStyle(vsIcon);
  Connect(tree_, &QTreeWidget::currentItemChanged,
          [this](QTreeWidgetItem* current, QTreeWidgetItem* previous) {
            // items_ is already gone while the view is destroyed. Otherwise the item that lost the
            // place is reported before the one that got it, and either may be missing.
            if (items_ == nullptr || !onSelectItem_) return;
            if (TListItem* was = items_->ItemOf(previous)) onSelectItem_(this, was, false);
            if (TListItem* now = items_->ItemOf(current)) onSelectItem_(this, now, true);
          });
}

TListView::~TListView() {
  // Items go while the tree still exists, since clearing them works on it. ImagesChanged then has
  // no items to redraw.
  items_.reset();
  SetSmallImages(nullptr);
  SetStateImages(nullptr);
}

void TListView::SetColumns(TListColumns* Value) { columns_->Assign(Value); }

void TListView::ColumnsChanged() {
  // At least one column stays, because column 0 shows the captions even when no columns are
  // defined.
  int n = std::max(columns_->Count(), 1);
  tree_->setColumnCount(n);
  QStringList labels;
  for (int i = 0; i < columns_->Count(); ++i) {
    labels << ToQString(columns_->Items(i)->Caption());
    tree_->setColumnWidth(i, columns_->Items(i)->Width());
  }
  tree_->setHeaderLabels(labels);
  // Applied again because columns that have just been added are visible, and outside vsReport all
  // but the first must be hidden.
  SetViewStyle(viewStyle_);
}

void TListView::SetMultiSelect(bool Value) {
  multiSelect_ = Value;
  tree_->setSelectionMode(Value ? QAbstractItemView::ExtendedSelection
                                : QAbstractItemView::SingleSelection);
}

// Only vsReport differs here: it shows the header and the sub-item columns. The other styles all
// give a plain list of captions.
void TListView::SetViewStyle(TViewStyle Value) {
  viewStyle_ = Value;
  bool report = Value == vsReport;
  tree_->setHeaderHidden(!report);
  for (int c = 1; c < tree_->columnCount(); ++c) tree_->setColumnHidden(c, !report);
}

void TListView::SetCheckboxes(bool Value) {
  checkboxes_ = Value;
  for (int i = 0; i < items_->Count(); ++i) {
    QTreeWidgetItem* item = items_->Item(i)->QtItem();
    // Looks idle but is not: Qt draws a box only when a check state is stored. An item without one
    // reads as unchecked, and storing that makes the box appear, while a stored tick is kept.
    if (Value)
      item->setCheckState(0, item->checkState(0));
    else
      item->setData(0, Qt::CheckStateRole, QVariant());
  }
}

bool TListView::RowSelect() const {
  return tree_->selectionBehavior() == QAbstractItemView::SelectRows;
}
void TListView::SetRowSelect(bool Value) {
  tree_->setSelectionBehavior(Value ? QAbstractItemView::SelectRows
                                    : QAbstractItemView::SelectItems);
}

void TListView::SetSmallImages(TImageList* Value) {
  if (Value == images_) return;
  SetImageList(images_, Value, this, TNotifyEvent::Bind<&TListView::ImagesChanged>(this));
  ImagesChanged(this);
}

void TListView::SetStateImages(TImageList* Value) {
  if (Value == stateImages_) return;
  SetImageList(stateImages_, Value, this, TNotifyEvent::Bind<&TListView::ImagesChanged>(this));
  ImagesChanged(this);
}

void TListView::ApplyIconSize() {
  int w = images_ != nullptr ? images_->Width() : 0;
  int h = images_ != nullptr ? images_->Height() : 0;
  if (stateImages_ != nullptr) {
    w += stateImages_->Width();
    h = std::max(h, stateImages_->Height());
  }
  // Without any list an invalid size leaves the icon size to the Qt style.
  tree_->setIconSize(w > 0 ? QSize(w, h) : QSize());
}

void TListView::ImagesChanged(TObject*) {
  ApplyIconSize();
  if (items_ == nullptr) return;
  // SetImageIndex with the same index runs ShowIcon, which draws the state picture too, so this
  // serves a change of either list.
  for (int i = 0; i < items_->Count(); ++i)
    items_->Item(i)->SetImageIndex(items_->Item(i)->ImageIndex());
}

void TListView::Notification(TComponent* AComponent, TOperation Operation) {
  TWinControl::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == images_) images_ = nullptr;
  if (AComponent == stateImages_) stateImages_ = nullptr;
  if (AComponent == images_ || AComponent == stateImages_) ImagesChanged(this);
}

TListItem* TListView::Selected() const { return items_->ItemOf(tree_->currentItem()); }

void TListView::SetSelected(TListItem* Value) {
  tree_->setCurrentItem(Value != nullptr ? Value->QtItem() : nullptr);
}

int32_t TListView::ItemIndex() const {
  TListItem* item = Selected();
  return item == nullptr ? -1 : item->Index();
}

// An index out of range, -1 included, clears the selection instead of throwing.
void TListView::SetItemIndex(int32_t Value) {
  SetSelected(Value >= 0 && Value < items_->Count() ? items_->Item(Value) : nullptr);
}

TListItem* TListView::ItemFocused() const { return Selected(); }

// The current item moves and the selected ones stay. onSelectItem_ is still called, as it follows
// the current item.
void TListView::SetItemFocused(TListItem* Value) {
  tree_->setCurrentItem(Value != nullptr ? Value->QtItem() : nullptr, 0,
                        QItemSelectionModel::NoUpdate);
}

int TListView::SelCount() const {
  if (multiSelect_) return static_cast<int>(tree_->selectedItems().size());
  return Selected() != nullptr ? 1 : 0;
}

TListItem* TListView::GetItemAt(int32_t X, int32_t Y) const {
  // X and Y count from the whole tree widget, but Qt's itemAt counts from the viewport. If the
  // viewport starts 20 pixels down, y = 30 becomes 10.
  return items_->ItemOf(tree_->itemAt(tree_->viewport()->mapFrom(tree_, QPoint(X, Y))));
}

void TListView::SetReadOnly(bool Value) {
  readOnly_ = Value;
  // The triggers stop the user's clicks and keys; the item flags below also stop an editor opened
  // by the program.
  tree_->setEditTriggers(Value ? QAbstractItemView::NoEditTriggers
                               : QAbstractItemView::SelectedClicked |
                                     QAbstractItemView::EditKeyPressed);
  for (int i = 0; i < items_->Count(); ++i) {
    QTreeWidgetItem* item = items_->Item(i)->QtItem();
    item->setFlags(Value ? item->flags() & ~Qt::ItemIsEditable
                         : item->flags() | Qt::ItemIsEditable);
  }
}

// A closed editor is hidden at once and deleted later.
bool TListView::IsEditing() const { return editor_ != nullptr && editor_->isVisibleTo(tree_); }

// Works during the begin-edit notification as well, because BeginLabelEdit stores the editor
// before it sends the message. Returns false when there is no line edit to change.
bool TListView::SetEditText(const std::string& Value) {
  auto* line = qobject_cast<QLineEdit*>(editor_);
  if (line == nullptr) return false;
  line->setText(ToQString(Value));
  return true;
}

bool TListView::BeginLabelEdit(TListItem* Item, QWidget* Editor) {
  editor_ = Editor;
  // Starts as refused, so if the notification breaks off before answering, no editor opens.
  bool allowed = false;
  Guarded([&] {
    // The message carries a pointer to this local record, which is valid only until Perform
    // returns; a receiver must not keep it.
    TLVDispInfo info{LVN_BEGINLABELEDIT, Item, Item->Caption()};
    // A result of 0 permits the edit, anything else refuses it.
    allowed = Perform(CN_NOTIFY, 0, reinterpret_cast<intptr_t>(&info)) == 0;
  });
  if (!allowed) editor_ = nullptr;
  return allowed;
}

void TListView::EndLabelEdit(TListItem* Item, const std::string& Text) {
  Guarded([&] {
    // The record's text is what WndProc stores, so whoever sees the message before it can alter
    // the text or, by not passing it on, keep the old caption.
    TLVDispInfo info{LVN_ENDLABELEDIT, Item, Text};
    Perform(CN_NOTIFY, 0, reinterpret_cast<intptr_t>(&info));
  });
}

void TListView::WndProc(TMessage& Message) {
  // Each CN_NOTIFY ends here and its LParam is read as a TLVDispInfo, so a sender must pass such a
  // record or 0. A begin-edit message is left unanswered, which keeps the result it came with.
  if (Message.Msg == CN_NOTIFY) {
    auto* info = reinterpret_cast<TLVDispInfo*>(Message.LParam);
    if (info != nullptr && info->Code == LVN_ENDLABELEDIT && info->Item != nullptr)
      info->Item->SetCaption(info->Text);
    return;
  }
  TWinControl::WndProc(Message);
}

// The handler called when nodes are deleted, onDeletion_, has no entry in this list.
KALO_PUBLISHED(TTreeView) {
  p.Property("ReadOnly", &TTreeView::ReadOnly, &TTreeView::SetReadOnly).Default(0);
  p.Property("MultiSelect", &TTreeView::MultiSelect, &TTreeView::SetMultiSelect).Default(0);
  p.Property("HotTrack", &TTreeView::HotTrack, &TTreeView::SetHotTrack).Default(0);
  p.Property("HideSelection", &TTreeView::HideSelection, &TTreeView::SetHideSelection).Default(1);
  p.Property("Indent", &TTreeView::Indent, &TTreeView::SetIndent).Default(0);
  p.Property("Images", &TTreeView::Images, &TTreeView::SetImages);
  p.Event<TTVChangedEvent>("OnChange", "TTVChangedEvent", &TTreeView::OnChange,
                           &TTreeView::SetOnChange);
  p.Event<TTVChangingEvent>("OnChanging", "TTVChangingEvent", &TTreeView::OnChanging,
                            &TTreeView::SetOnChanging);
  p.Event<TTVExpandingEvent>("OnExpanding", "TTVExpandingEvent", &TTreeView::OnExpanding,
                             &TTreeView::SetOnExpanding);
  p.Event<TTVCollapsingEvent>("OnCollapsing", "TTVCollapsingEvent", &TTreeView::OnCollapsing,
                              &TTreeView::SetOnCollapsing);
  p.Event<TTVExpandedEvent>("OnExpanded", "TTVExpandedEvent", &TTreeView::OnExpanded,
                            &TTreeView::SetOnExpanded);
  p.Event<TTVEditingEvent>("OnEditing", "TTVEditingEvent", &TTreeView::OnEditing,
                           &TTreeView::SetOnEditing);
  p.Event<TTVEditedEvent>("OnEdited", "TTVEditedEvent", &TTreeView::OnEdited,
                          &TTreeView::SetOnEdited);
}

KALO_PUBLISHED(TListColumn) {
  p.Property("Caption", &TListColumn::Caption, &TListColumn::SetCaption);
  p.Property("Width", &TListColumn::Width, &TListColumn::SetWidth).Default(50);
}

KALO_PUBLISHED(TListView) {
  // SetColumns assigns into the view's own collection, so columns_ remains the same object.
  p.Property("Columns", &TListView::Columns, &TListView::SetColumns);
  p.Property("ViewStyle", &TListView::ViewStyle, &TListView::SetViewStyle).Default(vsIcon);
  p.Property("Checkboxes", &TListView::Checkboxes, &TListView::SetCheckboxes).Default(0);
  p.Property("RowSelect", &TListView::RowSelect, &TListView::SetRowSelect).Default(0);
  p.Property("MultiSelect", &TListView::MultiSelect, &TListView::SetMultiSelect).Default(0);
  p.Property("SmallImages", &TListView::SmallImages, &TListView::SetSmallImages);
  p.Property("StateImages", &TListView::StateImages, &TListView::SetStateImages);
  p.Property("ReadOnly", &TListView::ReadOnly, &TListView::SetReadOnly).Default(0);
  p.Event<TLVSelectItemEvent>("OnSelectItem", "TLVSelectItemEvent", &TListView::OnSelectItem,
                              &TListView::SetOnSelectItem);
}

KALO_WIDGET_CLASS(TTreeView);
KALO_WIDGET_CLASS(TListView);
