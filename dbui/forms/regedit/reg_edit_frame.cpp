/*
 * Shows a registry storage as a tree of nodes beside a list of the selected node's keys, and edits
 * both. Tree children are read from the storage on demand, while the key list is filled from a
 * snapshot, one item per idle step. Nearly all storage access goes through one shared cursor,
 * node_, which many helpers move, so a method opens the path it needs right before it acts. Names
 * are ANSI in the controls and OEM in the storage and are converted at that border. After a change
 * the affected nodes are read again, which replaces their tree node objects.
 */
#include "dbui/forms/regedit/reg_edit_frame.h"

#include <QAbstractItemDelegate>
#include <QGuiApplication>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <cmath>
#include <functional>

#include "core/idle/idle.h"
#include "core/registry/reg_def.h"
#include "core/sys/message_box.h"
#include "dbui/forms/regedit/progress_wrapper.h"
#include "dbui/forms/regedit/reg_edit_text.h"
#include "dbui/forms/regedit/search_form.h"
#include "dbui/forms/regedit/value_editor_form.h"
#include "dbui/forms/tarqks_forms_module.h"
#include "descriptions/components/component_utils.h"
#include "lib/progress/progress.h"
#include "platform/classes/actions.h"
#include "platform/os/codepage.h"
#include "platform/rtl/format.h"
#include "platform/widgets/extctrls.h"
#include "platform/widgets/menus.h"
#include "platform/widgets/qt_text.h"
#include "platform/widgets/stdctrls.h"
#include "platform/widgets/views.h"
#include "uiframework/datasets/allowed_components.h"
#include "uiframework/datasets/idle_blocker.h"
#include "uiframework/input/idle_vcl.h"

namespace {

// Edits only the name column, and says when an edit starts.
class TKeyNameDelegate : public QStyledItemDelegate {
 public:
  // The list is passed as the Qt parent, so it deletes the delegate.
  TKeyNameDelegate(QTreeWidget* List, std::function<void(QTreeWidgetItem*)> OnStart)
      : QStyledItemDelegate(List), list_(List), onStart_(std::move(OnStart)) {}
  QWidget* createEditor(QWidget* Parent, const QStyleOptionViewItem& Option,
                        const QModelIndex& Index) const override {
    QTreeWidgetItem* item = list_->itemFromIndex(Index);
    // A null editor tells Qt not to edit the cell.
    if (Index.column() != 0 || item == nullptr) return nullptr;
    // The callback runs before the editor exists, so the frame can still read the old name from
    // the item.
    onStart_(item);
    return QStyledItemDelegate::createEditor(Parent, Option, Index);
  }

 private:
  QTreeWidget* list_;
  std::function<void(QTreeWidgetItem*)> onStart_;
};

template <class T>
T* Need(TComponent* Root, const char* Name) {
  return NeedComponent<T>(Root, Name, "редактора реестра");
}

// The classes handed to the layout loader: those looked up with Need in the constructor, plus
// TFrame, TPanel and TSplitter.
const TObjectXMLClasses& FrameClasses() {
  static const TObjectXMLClasses classes{"TFrame",    "TPanel",      "TEdit",        "TTreeView",
                                         "TSplitter", "TListView",   "TProgressBar", "TPopupMenu",
                                         "TMenuItem", "TActionList", "TAction"};
  return classes;
}

// The widget must be a QTreeWidget: for another class the cast gives null, and the callers use the
// result untested.
QTreeWidget* QtTreeOf(TTreeView* Tree) { return qobject_cast<QTreeWidget*>(Tree->Widget()); }

void ShowNodeExists(const std::string& Name) {
  ShowRegEditError(Format("Узел с именем \"%s\" уже существует.", Name.c_str()));
}

}  // namespace

// Loads the layout first, because the fields are then looked up in it by name, and connects the
// events after that. The idle client and the progress wrapper come last, so nothing that lists
// keys may run earlier.
tRegEditFrame::tRegEditFrame(TComponent* AOwner) : TFrame(AOwner) {
  LoadAllowedComponentFromResource(this, TarqksFormsModule(), kRegEditFrameLayout, FrameClasses());
  Tree = Need<TTreeView>(this, "Tree");
  ListView = Need<TListView>(this, "ListView");
  Edit_Path = Need<TEdit>(this, "Edit_Path");
  ProgressBar_ListView = Need<TProgressBar>(this, "ProgressBar_ListView");
  TBXPopupMenu_Choice = Need<TPopupMenu>(this, "TBXPopupMenu_Choice");
  struct {
    TAction** Field;
    const char* Name;
    TNotifyEvent Execute;
  } const actions[] = {
      {&Action_CreateNode, "Action_CreateNode",
       TNotifyEvent::Bind<&tRegEditFrame::CreateNodeExecute>(this)},
      {&Action_DeleteNode, "Action_DeleteNode",
       TNotifyEvent::Bind<&tRegEditFrame::DeleteNodeExecute>(this)},
      {&Action_CreateKey, "Action_CreateKey",
       TNotifyEvent::Bind<&tRegEditFrame::CreateKeyExecute>(this)},
      {&Action_EditKey, "Action_EditKey", TNotifyEvent::Bind<&tRegEditFrame::EditKeyExecute>(this)},
      {&Action_DeleteKey, "Action_DeleteKey",
       TNotifyEvent::Bind<&tRegEditFrame::DeleteKeyExecute>(this)},
      {&Action_Update, "Action_Update", TNotifyEvent::Bind<&tRegEditFrame::UpdateExecute>(this)},
      {&Action_MoveTo, "Action_MoveTo", TNotifyEvent::Bind<&tRegEditFrame::MoveToExecute>(this)},
      {&Action_EditPath, "Action_EditPath",
       TNotifyEvent::Bind<&tRegEditFrame::EditPathExecute>(this)},
      {&Action_Search, "Action_Search", TNotifyEvent::Bind<&tRegEditFrame::SearchExecute>(this)},
      {&Action_FindNext, "Action_FindNext",
       TNotifyEvent::Bind<&tRegEditFrame::FindNextExecute>(this)},
  };
  // One table row ties the field, the component name and the handler together, so a new action
  // needs a row here and a component of that name in the layout.
  for (const auto& a : actions) {
    *a.Field = Need<TAction>(this, a.Name);
    (*a.Field)->SetOnExecute(a.Execute);
  }
  Need<TActionList>(this, "ActionList")
      ->SetOnUpdate(TActionEvent::Bind<&tRegEditFrame::ActionsUpdateList>(this));
  for (const char* name : {"Item_Choice_Replace", "Item_Choice_Skip", "Item_Choice_Stop"})
    Need<TMenuItem>(this, name)->SetOnClick(TNotifyEvent::Bind<&tRegEditFrame::CopyNode>(this));

  // The tree allows editing but has no edit triggers, so a rename starts from code, through
  // StartNodeRename.
  Tree->SetReadOnly(false);
  QtTreeOf(Tree)->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Tree->SetOnChange(TTVChangedEvent::Bind<&tRegEditFrame::TreeChange>(this));
  Tree->SetOnExpanding(TTVExpandingEvent::Bind<&tRegEditFrame::TreeExpanding>(this));
  Tree->SetOnCollapsing(TTVCollapsingEvent::Bind<&tRegEditFrame::TreeCollapsing>(this));
  Tree->SetOnDragOver(TDragOverEvent::Bind<&tRegEditFrame::TreeDragOver>(this));
  Tree->SetOnDragDrop(TDragDropEvent::Bind<&tRegEditFrame::TreeDragDrop>(this));
  Tree->SetDragMode(dmAutomatic);
  ListView->SetOnDragOver(TDragOverEvent::Bind<&tRegEditFrame::ListDragOver>(this));
  ListView->SetOnDragDrop(TDragDropEvent::Bind<&tRegEditFrame::ListDragDrop>(this));
  ListView->SetDragMode(dmAutomatic);
  ListView->SetMultiSelect(true);
  // A key's name is edited in place with F2 or a click on the selected row,
  // as in a report list with label editing; the other columns stay.
  auto* keyNames = new TKeyNameDelegate(ListView->QtTree(), [this](QTreeWidgetItem* item) {
    keyEditing_ = true;
    renamedKey_ = item;
    renamedKeyFrom_ = FromQString(item->text(0));
    UpdateActions();
  });
  ListView->QtTree()->setItemDelegate(keyNames);
  ListView->QtTree()->setEditTriggers(QAbstractItemView::EditKeyPressed |
                                      QAbstractItemView::SelectedClicked);
  for (const char* caption : {"Имя", "Тип", "Значение"}) {
    TListColumn* column = ListView->Columns()->Add();
    column->SetCaption(caption);
    // The std::string makes this a comparison of text rather than of pointers; the value column
    // gets 200, the other two 130.
    column->SetWidth(caption == std::string("Значение") ? 200 : 130);
  }
  InstallEventHandler(ListView, kEvControlEnter,
                      TComEventHandler::Bind<&tRegEditFrame::ListFocused>(this));
  // An in-place rename ends with the item's new text; the old name is put
  // back until the registry has taken the new one.
  Tree->Connect(QtTreeOf(Tree), &QTreeWidget::itemChanged, [this](QTreeWidgetItem* item) {
    // itemChanged also fires for changes made by the program, so the flag and the item must both
    // match a running rename.
    if (!nodeEditing_ || item != renamedItem_) return;
    // The flag is cleared before SetText below, which changes the same item and would otherwise
    // enter this handler again.
    nodeEditing_ = false;
    renamedItem_ = nullptr;
    TTreeNode* node = Tree->Items()->NodeOf(item);
    if (node == nullptr) return;
    std::string text = FromQString(item->text(0));
    node->SetText(renamedFrom_);
    NodeEdited(node, text);
    UpdateActions();
  });
  ListView->Connect(ListView->QtTree(), &QTreeWidget::itemChanged,
                    [this](QTreeWidgetItem* item, int column) {
                      if (!keyEditing_ || item != renamedKey_ || column != 0) return;
                      // Cleared before KeyEdited, whose SetCaption calls change the item again;
                      // with no item remembered those signals are ignored.
                      renamedKey_ = nullptr;
                      TListItem* row = ListView->Items()->ItemOf(item);
                      if (row == nullptr) return;
                      std::string text = FromQString(item->text(0));
                      KeyEdited(row, text);
                      UpdateActions();
                    });
  // An edit that is given up changes no item, so closing the editor is what ends the editing state
  // then. After a commit the change has been handled already, as Qt commits the data before it
  // closes the editor.
  ListView->Connect(keyNames, &QAbstractItemDelegate::closeEditor, [this] {
    keyEditing_ = false;
    renamedKey_ = nullptr;
    UpdateActions();
  });
  Tree->Connect(QtTreeOf(Tree)->itemDelegate(), &QAbstractItemDelegate::closeEditor, [this] {
    nodeEditing_ = false;
    UpdateActions();
  });

  idle_ =
      new TIdleClient(GetIdleManager(this), TIdleMethod::Bind<&tRegEditFrame::IdleListing>(this));
  // The client stays off until UpdateListView has a snapshot for it to work through.
  idle_->Enabled = false;
  new TIdleProcBlockerOnAsyncReq(idle_, nullptr);
  progress_ = MakeOwned<TProgressWrapper>(ProgressBar_ListView);
  UpdateActions();
}

// The snapshot and the cursor come from the storage, so they are released before it. FreeListing
// still switches idle_ off, which is why the client is freed last.
tRegEditFrame::~tRegEditFrame() {
  progress_.reset();
  FreeListing();
  node_.reset();
  if (OwnsStorage) FreeObject(storage_);
  storage_ = nullptr;
  if (editor_ != nullptr) FreeObject(editor_);
  if (search_ != nullptr) FreeObject(search_);
  FreeObject(idle_);
}

void tRegEditFrame::SetStorage(tRegStorage* Storage) {
  FreeListing();
  node_.reset();
  // Setting the same storage again must not free it, as it is put back into use on the next line.
  if (OwnsStorage && storage_ != Storage) FreeObject(storage_);
  storage_ = Storage;
  Rebuild();
}

void tRegEditFrame::hnd_Close(TComEvent& Event) {
  // With a null storage this releases the snapshot and the cursor and empties both views; the
  // event is then passed on.
  SetStorage(nullptr);
  PassEvent(Event);
}

// While this is off, selection changes leave the path and the key list alone, which UpdateExecute
// uses to walk the tree without starting a listing at each stop.
void tRegEditFrame::SetDoUpdate(bool Value) {
  doUpdate_ = Value;
  progress_->SetVisible(Value && Listing());
}

void tRegEditFrame::FreeListing() {
  if (snapshot_ != nullptr) FreeObject(snapshot_);
  snapshot_ = nullptr;
  if (idle_ != nullptr) idle_->Enabled = false;
}

// Both conditions are needed: TreeExpanding switches the client off but keeps the snapshot, and
// such a paused listing does not count as running.
bool tRegEditFrame::Listing() const { return idle_->Enabled && snapshot_ != nullptr; }

void tRegEditFrame::Rebuild() {
  FreeListing();
  ListView->Items()->Clear();
  Tree->Items()->Clear();
  // Both pointers refer to tree nodes that Clear has just removed.
  lastNewNode_ = dropTarget_ = nullptr;
  Edit_Path->SetText("");
  if (storage_ != nullptr) {
    TTreeNode* root = Tree->Items()->Add(nullptr, "\\");
    node_.reset(storage_->GetRegNode());
    // The root's children are not in the tree yet, so whether it can be expanded is found out from
    // the storage.
    if (IsHasChildren("\\"))
      root->QtItem()->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    root->Expand();
    SelectNode(root);
  }
  UpdateActions();
}

// Looks through a snapshot until the first item of node type turns up; items are numbered from 1.
// As a side effect node_ is left on Path, so a caller that needs the cursor elsewhere has to open
// its own path again.
bool tRegEditFrame::IsHasChildren(const std::string& Path) {
  OpenPath(Path);
  Owned<tRegSelection> snapshot(node_->CreateSnapshot());
  const int32_t count = snapshot->GetCount();
  for (int32_t i = 1; i <= count; ++i)
    if (snapshot->GetItemDef(i, 0).TypeId == kRegTypeNode) return true;
  return false;
}

std::string tRegEditFrame::NodePath(TTreeNode* Node) {
  if (Node == nullptr) return "";
  if (Node->Parent() == nullptr) return "\\";
  return NodePath(Node->Parent()) + Node->Text() + "\\";
}

std::string tRegEditFrame::SelectedPath() const { return NodePath(Tree->Selected()); }

// Takes an absolute path in ANSI form. The storage must be set, since it is used without a test.
void tRegEditFrame::OpenPath(const std::string& Path) {
  // Another editor (or another cursor) may have deleted the node the
  // working cursor stands on; paths are absolute, so a fresh cursor on the
  // root serves as well.
  node_.reset(storage_->GetRegNode());
  node_->OpenNode(os::AnsiToOem(Path), false);
}

void tRegEditFrame::ReadChildren(TTreeNode* Node) {
  const std::string path = NodePath(Node);
  OpenPath(path);
  // The children are made anew: an edit in place among them ends unsaved
  // (Qt drops the editor of a removed item).
  if (nodeEditing_) {
    nodeEditing_ = false;
    renamedItem_ = nullptr;
  }
  // From here on the real children decide about the indicator, so a node that turns out to be
  // empty loses it.
  Node->QtItem()->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
  // Deleting from the end keeps the remaining indexes valid.
  while (Node->Count() > 0) {
    TTreeNode* child = Node->Item(Node->Count() - 1);
    if (child == lastNewNode_) lastNewNode_ = nullptr;
    if (child == dropTarget_) dropTarget_ = nullptr;
    child->Delete();
  }
  Owned<tRegSelection> snapshot(node_->CreateSnapshot());
  // The names are collected before the tree is touched, because IsHasChildren moves node_ to each
  // child in turn.
  std::vector<std::string> names;
  const int32_t count = snapshot->GetCount();
  for (int32_t i = 1; i <= count; ++i) {
    const tRegItemDef def = snapshot->GetItemDef(i, 0);
    if (def.TypeId == kRegTypeNode) names.push_back(os::OemToAnsi(def.Name));
  }
  for (const std::string& name : names) {
    TTreeNode* child = Tree->Items()->AddChild(Node, name);
    if (IsHasChildren(path + name + "\\"))
      child->QtItem()->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    // CreateNodeExecute finds the node it has just made through this pointer.
    if (name == kNewNodeName) lastNewNode_ = child;
  }
}

// The idle client is stopped while the children are read, since that moves the shared cursor. A
// listing that was running then starts again from its first item; a finished one is left as it
// stands.
void tRegEditFrame::TreeExpanding(TObject*, TTreeNode* Node, bool& Allow) {
  Allow = true;
  const bool wasListing = Listing();
  idle_->Enabled = false;
  ReadChildren(Node);
  if (wasListing && Tree->Selected() != nullptr && doUpdate_) UpdateListView(SelectedPath());
}

void tRegEditFrame::TreeCollapsing(TObject*, TTreeNode* Node, bool& Allow) {
  Allow = true;
  // The selection moves to the collapsing node, so it cannot stay on a descendant that is about to
  // be hidden.
  SelectNode(Node);
}

void tRegEditFrame::SelectNode(TTreeNode* Node) {
  // Setting the node that is already selected makes no change to react to, so its path and list
  // are refreshed directly.
  if (Tree->Selected() == Node)
    UpdateLocation(Node);
  else
    Tree->SetSelected(Node);
  if (Tree->CanFocus()) Tree->SetFocus();
}

void tRegEditFrame::TreeChange(TObject*, TTreeNode* Node) {
  // The value -1 means that no particular row is waiting to be selected, and lets ListStep pick
  // the last row at the end of the listing.
  pending_ = -1;
  UpdateLocation(Node);
}

void tRegEditFrame::UpdateLocation(TTreeNode* Node) {
  if (Node == nullptr) {
    FreeListing();
    ListView->Items()->Clear();
    Edit_Path->SetText("");
  } else if (doUpdate_) {
    Edit_Path->SetText(NodePath(Node));
    UpdateListView(NodePath(Node));
  }
  UpdateActions();
}

void tRegEditFrame::UpdateEdit_Path() {
  Edit_Path->SetText(SelectedPath());
  Edit_Path->SetSelStart(static_cast<int32_t>(Edit_Path->Text().size()));
  Edit_Path->SetSelLength(0);
}

// Starts a new listing and returns before any row exists; the rows follow from the idle steps. An
// empty path, as SelectedPath gives without a selection, leaves the list empty and the client off.
void tRegEditFrame::UpdateListView(const std::string& Path) {
  ListView->Items()->Clear();
  steps_ = 0;
  FreeListing();
  if (Path.empty() || storage_ == nullptr) return;
  OpenPath(Path);
  snapshot_ = node_->CreateSnapshot();
  idle_->Enabled = true;
  progress_->SetVisible(true);
  UpdateActions();
}

void tRegEditFrame::IdleListing() { ListStep(); }

// Handles one snapshot item per call and returns whether to go on. The counter is raised first
// because items are numbered from 1, so a snapshot of 4 items takes five calls, the fifth of which
// ends the listing. Child nodes use up a step as well but add no row.
bool tRegEditFrame::ListStep() {
  if (snapshot_ == nullptr) {
    idle_->Enabled = false;
    progress_->SetVisible(false);
    return false;
  }
  ++steps_;
  TListItems* rows = ListView->Items();
  // The wanted row is selected as soon as it has been added, unless something else has been
  // selected by then.
  if (pending_ >= 0 && pending_ < rows->Count() && SelectedRows().empty())
    SelectOnly(rows->Item(pending_));
  const int32_t size = snapshot_->GetCount();
  // An empty snapshot ends here at the first step, so the division by size below cannot meet a
  // zero.
  if (steps_ > size) {
    FreeListing();
    progress_->SetVisible(false);
    if (pending_ == -1 && SelectedRows().empty() && rows->Count() > 0)
      SelectOnly(rows->Item(rows->Count() - 1));
    UpdateActions();
    return false;
  }
  // For the first of 4 items this gives 25, for the last 100.
  progress_->SetPosition(static_cast<int32_t>(std::lround(double(steps_) / size * 100)));
  tRegItemDef def = snapshot_->GetItemDef(static_cast<int32_t>(steps_), kRegDefStream);
  TItemDefStreamGuard guard(def);
  if (def.TypeId != kRegTypeNode) AddKeyRow(def);
  return true;
}

void tRegEditFrame::AddKeyRow(const tRegItemDef& Def) {
  // Made whole before the view takes it: a long listing adds a row a step.
  TListItems* rows = ListView->Items();
  // The editable flag covers the whole row; TKeyNameDelegate narrows it to the name column.
  rows->Insert(rows->Count(), os::OemToAnsi(Def.Name),
               {RegTypeCaption(Def.TypeId), KeyValueText(Def)}, Qt::ItemIsEditable);
}

void tRegEditFrame::ListFocused(TComEvent& Event) {
  if (SelectedRows().empty() && ListView->Items()->Count() > 0)
    SelectOnly(ListView->Items()->Item(0));
  PassEvent(Event);
}

// The list allows several selected rows, so the old ones are deselected one by one before the new
// row is set.
void tRegEditFrame::SelectOnly(TListItem* Row) {
  for (TListItem* other : SelectedRows()) other->SetSelected(false);
  ListView->SetSelected(Row);
  Row->SetSelected(true);
  ListView->QtTree()->scrollToItem(Row->QtItem());
  UpdateActions();
}

// The rows come in list order, and the pointers hold until the list is cleared, so callers must
// finish with them before UpdateListView.
std::vector<TListItem*> tRegEditFrame::SelectedRows() const {
  std::vector<TListItem*> rows;
  TListItems* items = ListView->Items();
  for (int i = 0; i < items->Count(); ++i)
    if (items->Item(i)->Selected()) rows.push_back(items->Item(i));
  return rows;
}

// --- renaming -------------------------------------------------------------------

void tRegEditFrame::StartNodeRename(TTreeNode* Node) {
  // The root has no name of its own in the storage and cannot be renamed.
  if (Node == nullptr || Node->Parent() == nullptr) return;
  renamedFrom_ = Node->Text();
  renamedItem_ = Node->QtItem();
  // The state must be complete before editItem, as the itemChanged handler checks it when the edit
  // is committed.
  nodeEditing_ = true;
  UpdateActions();
  QtTreeOf(Tree)->editItem(Node->QtItem(), 0);
}

// Expects the node to show its old name still. Text is both input and output: when the rename is
// refused it is set back to the old name.
void tRegEditFrame::NodeEdited(TTreeNode* Node, std::string& Text) {
  const std::string old = Node->Text();
  if (Text.empty() || Text == old || Node->Parent() == nullptr) {
    Text = old;
    return;
  }
  const bool wasListing = Listing();
  OpenPath(NodePath(Node->Parent()));
  tRegItemDef existing;
  // The search runs in the parent and takes items of any type, so a key of the same name blocks
  // the rename as well.
  if (node_->FindItemDef(os::AnsiToOem(Text), existing, 0)) {
    ShowNodeExists(os::OemToAnsi(existing.Name));
    Text = old;
    return;
  }
  node_->Rename(os::AnsiToOem(old), os::AnsiToOem(Text));
  Node->SetText(Text);
  if (Node == lastNewNode_ && Text != kNewNodeName) lastNewNode_ = nullptr;
  if (Node->Expanded()) ReadChildren(Node);
  // The renamed node may be the selected one or one of its ancestors, so the shown path is built
  // again.
  Edit_Path->SetText(SelectedPath());
  if (wasListing) UpdateListView(SelectedPath());
}

// The flag goes down first, so that the caption changes below do not come back through the
// itemChanged handler.
void tRegEditFrame::KeyEdited(TListItem* Item, std::string& Text) {
  keyEditing_ = false;
  // The row shows the old name until the registry has taken the new one.
  const std::string old = renamedKeyFrom_.empty() ? Item->Caption() : renamedKeyFrom_;
  renamedKeyFrom_.clear();
  Item->SetCaption(old);
  if (Text.empty() || Text == old) {
    Text = old;
    return;
  }
  OpenPath(SelectedPath());
  // If this raises, the row keeps the old caption set above.
  node_->Rename(os::AnsiToOem(old), os::AnsiToOem(Text));
  Item->SetCaption(Text);
}

void tRegEditFrame::StartKeyRename(TListItem* Item) {
  if (Item == nullptr) return;
  // Nothing is recorded here, unlike for nodes: the delegate's start callback does it, and so
  // covers F2 and a click too.
  ListView->QtTree()->editItem(Item->QtItem(), 0);
}

// --- nodes ---------------------------------------------------------------------------

void tRegEditFrame::CreateNodeExecute(TObject*) {
  TTreeNode* selected = Tree->Selected();
  if (selected == nullptr) return;
  OpenPath(NodePath(selected));
  // The true argument makes the node, relative to the parent opened on the line before.
  node_->OpenNode(os::AnsiToOem(kNewNodeName), true);
  selected->QtItem()->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
  ReadChildren(selected);
  selected->Expand();
  // Reading the children set this pointer when it met the new name. It is taken after the
  // expansion because a further read would replace the node object.
  if (lastNewNode_ == nullptr) return;
  SelectNode(lastNewNode_);
  StartNodeRename(lastNewNode_);
}

void tRegEditFrame::DeleteNodeExecute(TObject*) {
  TTreeNode* node = Tree->Selected();
  if (node == nullptr || node->Parent() == nullptr) return;
  // The name is copied, since reading the parent's children again destroys the node.
  const std::string name = node->Text();
  if (!ConfirmRegEdit(Format(
          "Вы уверены, что хотите удалить узел \"%s\" и все его подчиненые узлы?", name.c_str())))
    return;
  TTreeNode* parent = node->Parent();
  // The selection leaves the node before it is deleted, so the path and the key list no longer
  // refer to it.
  SelectNode(parent);
  OpenPath(NodePath(parent));
  node_->Delete(os::AnsiToOem(name));
  ReadChildren(parent);
  parent->Expand();
}

// Looks among the children already in the tree, not in the storage, so callers read them first.
// Folding case is for paths typed by hand; paths taken from the tree are compared exactly.
TTreeNode* tRegEditFrame::ChildNamed(TTreeNode* Parent, const std::string& Name, bool FoldCase) {
  const std::string wanted = FoldCase ? os::UpperCase1251(Name) : Name;
  for (int i = 0; i < Parent->Count(); ++i) {
    TTreeNode* child = Parent->Item(i);
    if ((FoldCase ? os::UpperCase1251(child->Text()) : child->Text()) == wanted) return child;
  }
  return nullptr;
}

bool tRegEditFrame::GoToPath(const std::string& Path) {
  if (storage_ == nullptr || Tree->Items()->Count() == 0) return false;
  Owned<tProgress> progress = CreateProgressWindowDef("Подождите...", "Переход в узел...", true, 0);
  const std::string start = SelectedPath();
  TTreeNode* node =
      !Path.empty() && Path[0] == '\\' ? Tree->Items()->GetFirstNode() : Tree->Selected();
  if (node == nullptr) node = Tree->Items()->GetFirstNode();
  bool found = true;
  for (const std::string& part : SplitRegEditPath(Path)) {
    if (part == ".") continue;
    if (part == "..") {
      // At the root a step up stays where it is.
      if (node->Parent() != nullptr) node = node->Parent();
      continue;
    }
    // Reading afresh also finds nodes made elsewhere since the last read, at the price of
    // replacing the tree nodes below this one.
    ReadChildren(node);
    node->Expand();
    TTreeNode* child = ChildNamed(node, part, true);
    if (child == nullptr) {
      found = false;
      break;
    }
    node = child;
    if (progress) progress->Update();
  }
  // The progress window is closed before the message below can appear.
  progress.reset();
  if (!found) {
    // The nodes re-read on the way may have held the selection: it goes
    // back where it was.
    TTreeNode* back = Tree->Items()->GetFirstNode();
    for (const std::string& part : SplitRegEditPath(start)) {
      TTreeNode* child = ChildNamed(back, part, false);
      // If part of the old path is gone as well, the deepest node still found is selected.
      if (child == nullptr) break;
      back = child;
    }
    SelectNode(back);
    ShowRegEditInfo(Format("Узел \"%s\" не найден.", Path.c_str()));
    Edit_Path->SetSelStart(0);
    Edit_Path->SetSelLength(static_cast<int32_t>(Edit_Path->Text().size()));
    return false;
  }
  SelectNode(node);
  return true;
}

void tRegEditFrame::MoveToExecute(TObject*) { GoToPath(Edit_Path->Text()); }

void tRegEditFrame::EditPathExecute(TObject*) {
  if (Edit_Path->CanFocus()) Edit_Path->SetFocus();
}

// Reads the tree again along the selected path and ends on the deepest node of it that still
// exists. The path is kept as text because the reading destroys the tree nodes it was built from.
void tRegEditFrame::UpdateExecute(TObject*) {
  if (storage_ == nullptr) return;
  const std::string path = SelectedPath();
  // Selection changes caused by the reading must not start listings on the way.
  SetDoUpdate(false);
  TTreeNode* node = Tree->Items()->GetFirstNode();
  try {
    Owned<tProgress> progress = CreateProgressWindowDef("Подождите...", "Обновление...", true, 0);
    ReadChildren(node);
    node->Expand();
    for (const std::string& part : SplitRegEditPath(path)) {
      if (progress) progress->UpdateE();
      TTreeNode* child = ChildNamed(node, part, false);
      if (child == nullptr) break;
      node = child;
      ReadChildren(node);
      node->Expand();
    }
  } catch (const EAbort&) {
    // Updates have to be on again before a node is selected, otherwise UpdateLocation would ignore
    // it. After a cancelled refresh the root is selected, and the exception goes on to the caller.
    SetDoUpdate(true);
    TTreeNode* root = Tree->Items()->GetFirstNode();
    SelectNode(root);
    UpdateListView("\\");
    throw;
  }
  SetDoUpdate(true);
  SelectNode(node);
  UpdateListView(NodePath(node));
}

// --- actions ---------------------------------------------------------------------------

void tRegEditFrame::ActionsUpdateList(TBasicAction*, bool& Handled) {
  UpdateActions();
  // Leaving the event unhandled lets the action list go on with its own update.
  Handled = false;
}

void tRegEditFrame::UpdateActions() {
  const bool node = Tree->Selected() != nullptr;
  const bool attached = storage_ != nullptr;
  const size_t keys = SelectedRows().size();
  Action_CreateNode->SetEnabled(node);
  // Deleting is off during an in-place rename, so the node under the open editor is not removed;
  // the key actions follow the same rule.
  Action_DeleteNode->SetEnabled(node && !nodeEditing_);
  Action_CreateKey->SetEnabled(node);
  Action_EditKey->SetEnabled(keys == 1 && !keyEditing_);
  Action_DeleteKey->SetEnabled(keys >= 1 && !keyEditing_);
  Action_Update->SetEnabled(attached);
  Action_MoveTo->SetEnabled(attached);
  Action_EditPath->SetEnabled(true);
  Action_Search->SetEnabled(attached);
  // Repeating a search needs a search form that exists, at least one option set and a text to look
  // for.
  Action_FindNext->SetEnabled(search_ != nullptr && search_->GetSearchOptions() != 0 &&
                              !search_->GetSearchString().empty());
}

tValueEditorForm* tRegEditFrame::CheckEditor() {
  // Made on first use and without an owner, so the frame's destructor frees it.
  if (editor_ == nullptr) editor_ = new tValueEditorForm(nullptr);
  return editor_;
}

// --- drag and drop ---------------------------------------------------------------------

tRegEditFrame* tRegEditFrame::EditorOf(TObject* Source) {
  // A drag source counts when it is the tree or the key list of an editor frame; anything else
  // gives null, which the drop tests take as a refusal.
  auto* control = As<TControl>(Source);
  if (control == nullptr) return nullptr;
  auto* editor = As<tRegEditFrame>(control->Owner());
  if (editor == nullptr || (control != editor->Tree && control != editor->ListView)) return nullptr;
  return editor;
}

TTreeNode* tRegEditFrame::NodeAt(int32_t X, int32_t Y) const {
  QTreeWidget* tree = QtTreeOf(Tree);
  // The point is relative to the whole widget, while itemAt expects viewport coordinates.
  return Tree->Items()->NodeOf(tree->itemAt(tree->viewport()->mapFrom(tree, QPoint(X, Y))));
}

// Keys may go onto any node, while nodes have further limits: the root cannot be dragged, and
// within one storage the target must lie outside the dragged branch. Between two different
// storages these path tests do not apply.
bool tRegEditFrame::CanDropOnTree(TObject* Source, TTreeNode* Target) {
  tRegEditFrame* from = EditorOf(Source);
  if (from == nullptr || Target == nullptr || from->storage_ == nullptr || storage_ == nullptr)
    return false;
  if (Source == from->ListView) return true;
  TTreeNode* dragged = from->Tree->Selected();
  if (dragged == nullptr || dragged->Parent() == nullptr) return false;
  if (!storage_->IsSameAs(from->storage_)) return true;
  const std::string draggedPath = NodePath(dragged);
  const std::string targetPath = NodePath(Target);
  // Onto itself or anything inside it, or onto its own parent.
  if (targetPath.compare(0, draggedPath.size(), draggedPath) == 0) return false;
  return targetPath != RegEditParentPath(draggedPath);
}

void tRegEditFrame::TreeDragOver(TObject*, TObject* Source, int32_t X, int32_t Y, TDragState,
                                 bool& Accept) {
  Accept = CanDropOnTree(Source, NodeAt(X, Y));
}

namespace {
TShiftState CurrentShiftState() {
  const Qt::KeyboardModifiers mods = QGuiApplication::keyboardModifiers();
  TShiftState shift = 0;
  if (mods & Qt::ShiftModifier) shift |= ssShift;
  if (mods & Qt::ControlModifier) shift |= ssCtrl;
  if (mods & Qt::AltModifier) shift |= ssAlt;
  return shift;
}
}  // namespace

void tRegEditFrame::TreeDragDrop(TObject*, TObject* Source, int32_t X, int32_t Y) {
  TTreeNode* target = NodeAt(X, Y);
  // The target is tested again at the drop itself, which also guarantees DropOnTree a valid source
  // and node.
  if (!CanDropOnTree(Source, target)) return;
  const QPoint screen = Tree->Widget()->mapToGlobal(QPoint(X, Y));
  DropOnTree(Source, target, CurrentShiftState(), screen.x(), screen.y());
}

// Keys are carried at once, but a dragged node first brings up a menu asking how to solve
// conflicts, and CopyNode finishes the work from there. Source, target and modifiers are therefore
// kept in fields; the keys may be released before the menu is answered.
void tRegEditFrame::DropOnTree(TObject* Source, TTreeNode* Target, TShiftState Shift, int32_t X,
                               int32_t Y) {
  dragSource_ = EditorOf(Source);
  dropTarget_ = Target;
  dropShift_ = Shift;
  OpenPath(NodePath(Target));
  if (Source == dragSource_->Tree)
    TBXPopupMenu_Choice->Popup(X, Y);
  else
    MoveOrCopyKeys(dragSource_);
}

// A list takes keys from another editor's list, not from its own, whose rows already belong to the
// shown node.
bool tRegEditFrame::CanDropOnList(TObject* Source) {
  tRegEditFrame* from = EditorOf(Source);
  return from != nullptr && from != this && Source == from->ListView && storage_ != nullptr &&
         Tree->Selected() != nullptr;
}

void tRegEditFrame::ListDragOver(TObject*, TObject* Source, int32_t, int32_t, TDragState,
                                 bool& Accept) {
  Accept = CanDropOnList(Source);
}

void tRegEditFrame::ListDragDrop(TObject*, TObject* Source, int32_t, int32_t) {
  DropOnList(Source);
}

void tRegEditFrame::DropOnList(TObject* Source) {
  if (!CanDropOnList(Source)) return;
  // MoveOrCopyKeys writes to wherever node_ stands, so the target is opened first.
  OpenPath(SelectedPath());
  MoveOrCopyKeys(EditorOf(Source));
}

void tRegEditFrame::CopyNode(TObject* Sender) {
  auto* item = As<TMenuItem>(Sender);
  tRegEditFrame* from = dragSource_;
  if (item == nullptr || from == nullptr || dropTarget_ == nullptr) return;
  TTreeNode* dragged = from->Tree->Selected();
  if (dragged == nullptr || dragged->Parent() == nullptr) return;
  // The menu item's tag chooses the rule: 1 replaces, 2 skips, and any other value raises on a
  // conflict.
  const tRegConflictSolve rule = item->Tag() == 1   ? rcsReplace
                                 : item->Tag() == 2 ? rcsSkip
                                                    : rcsRaise;
  const std::string name = dragged->Text();
  // Copying needs Ctrl alone; no modifier, or Ctrl together with Shift, moves.
  const bool move = (dropShift_ & (ssCtrl | ssShift | ssAlt)) != ssCtrl;
  // The source gets its own cursor, because node_ stands on the target during the copy.
  Owned<tRegNode> source(from->storage_->GetRegNode());
  source->OpenNode(os::AnsiToOem(NodePath(dragged)), false);
  OpenPath(NodePath(dropTarget_));
  node_->OpenNode(os::AnsiToOem(name), true);
  node_->Copy(source.get(), rule);
  // Taken now, because reading the parent's children again destroys the dragged node.
  TTreeNode* draggedParent = dragged->Parent();
  if (move) {
    // The source is deleted after the copy, so a copy that raises leaves it in place. The cursor
    // has to go up to the parent, from which the node is deleted by name.
    source->OpenNode(os::AnsiToOem(NodePath(draggedParent)), false);
    source->Delete(os::AnsiToOem(name));
  }
  // The source tree first: the drop target may be its own node when both
  // trees are one.
  TTreeNode* target = dropTarget_;
  if (move) {
    from->ReadChildren(draggedParent);
    from->SelectNode(draggedParent);
  } else {
    from->SelectNode(dragged);
  }
  if (from == this && target != dropTarget_) target = nullptr;  // re-read away
  if (target == nullptr) target = Tree->Items()->GetFirstNode();
  ReadChildren(target);
  target->Expand();
  SelectNode(target);
}

// Writes one key to the node that node_ stands on and returns whether it was written, which
// decides if a move may delete the original. A node of the same name blocks the key; an existing
// key is replaced after a confirmation.
bool tRegEditFrame::CarryKey(tRegNode* From, const std::string& OemName) {
  tRegItemDef existing;
  if (node_->FindItemDef(OemName, existing, 0)) {
    if (existing.TypeId == kRegTypeNode) {
      ShowNodeExists(os::OemToAnsi(existing.Name));
      return false;
    }
    if (!ConfirmRegEdit(Format("Ключ с именем \"%s\" уже существует. Заменить?",
                               os::OemToAnsi(existing.Name).c_str())))
      return false;
  }
  tRegItemDef def;
  // The row may be out of date: the key can have vanished, or a node may have its name now.
  if (!From->FindItemDef(OemName, def, kRegDefStream)) return false;
  TItemDefStreamGuard guard(def);
  if (def.TypeId == kRegTypeNode) return false;
  // The stream's position after the lookup is not relied on; the value is written from its first
  // byte.
  def.Stream->SetPosition(0);
  // The value's bytes under its own type are exactly what each typed write
  // stores.
  node_->PutStream(OemName, def.TypeId, def.Stream);
  return true;
}

void tRegEditFrame::MoveOrCopyKeys(tRegEditFrame* Source) {
  const bool move = (dropShift_ & (ssCtrl | ssShift | ssAlt)) != ssCtrl;
  Owned<tRegNode> from(Source->storage_->GetRegNode());
  from->OpenNode(os::AnsiToOem(Source->SelectedPath()), false);
  // The caller opened the node that takes the keys.
  const std::string targetPath = node_->GetLocation();
  for (TListItem* row : Source->SelectedRows()) {
    const std::string name = os::AnsiToOem(row->Caption());
    // A message box may have let other work move the cursor.
    node_->OpenNode(targetPath, false);
    // The original is deleted only after its value has been written, so a refused key stays where
    // it was.
    if (CarryKey(from.get(), name) && move) from->Delete(name);
    row->SetSelected(false);
  }
  // The lists are refreshed after the loop, since clearing them destroys the rows being walked.
  // When source and target are the same frame, one refresh is enough.
  Source->UpdateListView(Source->SelectedPath());
  if (Source != this) UpdateListView(SelectedPath());
}
