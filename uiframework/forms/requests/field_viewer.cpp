/*
 * Fills a tree view with the tables and fields of a database schema and lets the user walk from a
 * field to the tables it links to. RebuildViewer makes the top level; deeper levels are made on
 * first opening, when TreeExpanded swaps a placeholder child for the real nodes. Table nodes open
 * into fields and field nodes into linked tables, so the two kinds alternate down the tree. Real
 * nodes go through AddNode, which asks the filter event first and then ties an adapter with the
 * table and field specs to the node. The viewer owns those adapters and must free them before it
 * lets go of a tree.
 */
#include "uiframework/forms/requests/field_viewer.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QWidget>

#include "core/bus/bus.h"
#include "descriptions/components/component_utils.h"
#include "descriptions/schema/ks_descr.h"
#include "platform/rtl/format.h"
#include "platform/widgets/imglist.h"
#include "platform/widgets/published.h"
#include "platform/widgets/widget_classes.h"
#include "uiframework/datasets/allowed_components.h"
#include "uiframework/forms/forms_module.h"

// --- tNodeAdapter --------------------------------------------------------------

tNodeAdapter::tNodeAdapter(TTreeNode* Node, ComPtr<ITableSpec> TableSpec,
                           ComPtr<IFieldSpec> FieldSpec)
    : node_(Node), tableSpec_(std::move(TableSpec)), fieldSpec_(std::move(FieldSpec)) {
  // The node's data pointer is the sole link from the node back to its adapter; hnd_GetAdapter and
  // TreeDeletion both read it.
  node_->SetData(this);
}

tNodeAdapter* tNodeAdapter::GetParent() const { return GetNodeAdapter(node_->Parent()); }
tNodeAdapter* tNodeAdapter::GetFirstChild() const { return GetNodeAdapter(node_->GetFirstChild()); }
tNodeAdapter* tNodeAdapter::GetNextSibling() const {
  return GetNodeAdapter(node_->GetNextSibling());
}

// The recursion goes through adapters, so a placeholder child, which has none, is passed over.
void tNodeAdapter::Collapse(bool Recursive) {
  node_->Collapse();
  if (!Recursive) return;
  for (int i = 0; i < node_->Count(); ++i)
    if (tNodeAdapter* child = GetNodeAdapter(node_->Item(i))) child->Collapse(true);
}

// The node's owner is the node list and that list's owner is the tree, so the question goes to the
// tree, where the viewer hooked to it answers. Callers must be ready for nil: a placeholder node
// has no adapter.
tNodeAdapter* GetNodeAdapter(TTreeNode* Node) {
  if (Node == nullptr) return nullptr;
  tEvent_GetNodeAdapter data{Node};
  SendEvent(Node->Owner()->Owner(), kEvGetNodeAdapter, &data);
  return data.Adapter;
}

// --- tFieldViewer --------------------------------------------------------------

namespace {

// A placeholder is known by its text alone, since it carries no adapter to ask.
bool IsFictNode(TTreeNode* Node) { return Node->Text() == kFictNodeText; }

}  // namespace

tFieldViewer::tFieldViewer(TComponent* AOwner) : TComponent(AOwner), subSchemas_(new tSubSchemas) {}

tFieldViewer::~tFieldViewer() {
  // The tree may outlive the viewer, so its events must stop pointing here and the adapters must
  // go first.
  if (tree_ != nullptr) Hook(tree_, false);
  FreeObject(subSchemas_);
}

// The sub-schema list gets the new connection before the rebuild, because RebuildViewer reads its
// tables from that list.
void tFieldViewer::SetConnection(TCustomConnection* Value) {
  if (Value == connection_) return;
  if (connection_ != nullptr) connection_->RemoveFreeNotification(this);
  connection_ = Value;
  if (Value != nullptr) Value->FreeNotification(this);
  subSchemas_->SetConnection(Value);
  RebuildViewer();
}

void tFieldViewer::SetTreeView(TControl* Value) {
  auto* tree = static_cast<TTreeView*>(nullptr);
  if (Value != nullptr) {
    tree = As<TTreeView>(Value);
    // Thrown before anything changes, so a control of the wrong class leaves the present tree
    // hooked. Nil is allowed and just detaches.
    if (tree == nullptr) throw EError("tFieldViewer: свойство \"TreeView\" должно быть деревом.");
  }
  if (tree == tree_) return;
  if (tree_ != nullptr) Hook(tree_, false);
  tree_ = tree;
  if (tree_ != nullptr) Hook(tree_, true);
  RebuildViewer();
}

// Every handler set in the first half must be cleared in the second, or the tree would call a
// viewer it no longer belongs to.
void tFieldViewer::Hook(TTreeView* Tree, bool On) {
  if (On) {
    Tree->FreeNotification(this);
    Tree->SetOnExpanded(TTVExpandedEvent::Bind<&tFieldViewer::TreeExpanded>(this));
    Tree->SetOnEditing(TTVEditingEvent::Bind<&tFieldViewer::TreeEditing>(this));
    Tree->SetOnEdited(TTVEditedEvent::Bind<&tFieldViewer::TreeEdited>(this));
    Tree->SetOnKeyDown(TKeyEvent::Bind<&tFieldViewer::TreeKeyDown>(this));
    Tree->SetOnDeletion(TTVExpandedEvent::Bind<&tFieldViewer::TreeDeletion>(this));
    InstallEventHandler(Tree, kEvGetNodeAdapter,
                        TComEventHandler::Bind<&tFieldViewer::hnd_GetAdapter>(this));
    if (images_ != nullptr) Tree->SetImages(images_);
    return;
  }
  Tree->RemoveFreeNotification(this);
  Tree->SetOnExpanded(TTVExpandedEvent());
  Tree->SetOnEditing(TTVEditingEvent());
  Tree->SetOnEdited(TTVEditedEvent());
  Tree->SetOnKeyDown(TKeyEvent());
  Tree->SetOnDeletion(TTVExpandedEvent());
  RemoveEventHandler(Tree, kEvGetNodeAdapter,
                     TComEventHandler::Bind<&tFieldViewer::hnd_GetAdapter>(this));
  // Works although the adapter event is already removed, because TreeDeletion reads the node's
  // data directly instead of calling GetNodeAdapter. The nodes themselves stay in the tree.
  FreeAdapters(Tree);
}

void tFieldViewer::FreeAdapters(TTreeView* Tree) {
  QTreeWidget* qt = Tree->QtTree();
  for (QTreeWidgetItemIterator it(qt); *it != nullptr; ++it) {
    TTreeNode* node = Tree->Items()->NodeOf(*it);
    if (node != nullptr) TreeDeletion(Tree, node);
  }
}

void tFieldViewer::TreeDeletion(TObject*, TTreeNode* Node) {
  auto* adapter = static_cast<tNodeAdapter*>(Node->Data());
  if (adapter == nullptr) return;
  // Cleared before the adapter is freed, so a second call for the same node, first from
  // FreeAdapters and later from the tree, finds nil and returns.
  Node->SetData(nullptr);
  FreeObject(adapter);
}

void tFieldViewer::hnd_GetAdapter(TComEvent& Event) {
  auto* data = static_cast<tEvent_GetNodeAdapter*>(Event.Data);
  data->Adapter = static_cast<tNodeAdapter*>(data->Node->Data());
  Event.Handled = true;
}

void tFieldViewer::SetLinkMode(tLinkMode Value) {
  if (Value == linkMode_) return;
  linkMode_ = Value;
  RebuildViewer();
}

void tFieldViewer::SetSorted(bool Value) {
  if (Value == sorted_) return;
  sorted_ = Value;
  // Switching sorting off rebuilds nothing: the nodes keep their sorted order until the next
  // rebuild.
  if (Value) RebuildViewer();
}

void tFieldViewer::SetShowRoot(bool Value) {
  if (Value == showRoot_) return;
  showRoot_ = Value;
  // With no sub-schema or with several, the top level consists of tables whatever this flag says;
  // it changes the tree just for a single one.
  if (subSchemas_->GetCount() == 1) RebuildViewer();
}

void tFieldViewer::SetImages(TImageList* Value) {
  if (Value == images_) return;
  if (images_ != nullptr) images_->RemoveFreeNotification(this);
  images_ = Value;
  if (Value != nullptr) Value->FreeNotification(this);
  if (tree_ != nullptr) tree_->SetImages(Value);
  // The first image list set also serves as the state images, unless one was given before.
  if (stateImages_ == nullptr) SetStateImages(Value);
}

void tFieldViewer::SetStateImages(TImageList* Value) {
  if (Value == stateImages_) return;
  // When the same list is still in use as images_, its notification must stay, since Notification
  // needs it to clear images_.
  if (stateImages_ != nullptr && stateImages_ != images_)
    stateImages_->RemoveFreeNotification(this);
  stateImages_ = Value;
  if (Value != nullptr) Value->FreeNotification(this);
}

// For members that make no sense without a tree. BeginUpdate, EndUpdate, Invalidate and
// ClearSelection do nothing in that case instead of throwing.
TTreeView* tFieldViewer::CheckedTree() const {
  if (tree_ == nullptr) throw EError("tFieldViewer: Не установлено свойство \"TreeView\".");
  return tree_;
}

bool tFieldViewer::HotTrack() const { return CheckedTree()->HotTrack(); }
void tFieldViewer::SetHotTrack(bool Value) { CheckedTree()->SetHotTrack(Value); }
bool tFieldViewer::MultiSelect() const { return CheckedTree()->MultiSelect(); }
void tFieldViewer::SetMultiSelect(bool Value) { CheckedTree()->SetMultiSelect(Value); }
bool tFieldViewer::ReadOnly() const { return CheckedTree()->ReadOnly(); }
void tFieldViewer::SetReadOnly(bool Value) { CheckedTree()->SetReadOnly(Value); }

// The viewer owns none of these components; it drops its pointer when one is destroyed so that
// later calls do not reach freed memory.
void tFieldViewer::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == tree_) tree_ = nullptr;
  if (AComponent == connection_) {
    connection_ = nullptr;
    subSchemas_->SetConnection(nullptr);
  }
  if (AComponent == images_) images_ = nullptr;
  if (AComponent == stateImages_) stateImages_ = nullptr;
}

void tFieldViewer::EventListChange(const std::string& id, TEventInfo* entry) {
  // Keeps the filter event's list entry at hand, so that AddNode can send to it directly for each
  // node without a search by id.
  if (id == kEvFieldViewerFilterItem) filterInfo_ = entry;
  TComponent::EventListChange(id, entry);
}

// Locks nest: after two RebuildLock calls the first unlock only lowers the count from 2 to 1, and
// the second rebuilds. An unlock without a lock is ignored.
void tFieldViewer::RebuildUnlock() {
  if (lock_ == 0) return;
  if (--lock_ == 0) RebuildViewer();
}

void tFieldViewer::ShowTables(TCustomConnection* Connection,
                              const std::vector<std::pair<std::string, std::string>>& Tables) {
  // Holds back the rebuild that SetConnection would start while the table list is still the old
  // one; the unlock at the end makes one rebuild for both changes. Each exit, the failing ones
  // too, must unlock, or the tree would never be rebuilt again.
  RebuildLock();
  try {
    SetConnection(Connection);
    if (Connection != nullptr) {
      subSchemas_->BeginUpdate();
      try {
        subSchemas_->Clear();
        for (const auto& [name, caption] : Tables) subSchemas_->Add(name, caption);
      } catch (...) {
        subSchemas_->EndUpdate();
        throw;
      }
      subSchemas_->EndUpdate();
    }
  } catch (...) {
    RebuildUnlock();
    throw;
  }
  RebuildUnlock();
}

void tFieldViewer::BeginUpdate() {
  if (tree_ != nullptr) tree_->Items()->BeginUpdate();
}

void tFieldViewer::EndUpdate() {
  if (tree_ != nullptr) tree_->Items()->EndUpdate();
}

void tFieldViewer::Invalidate() {
  if (tree_ != nullptr) tree_->Widget()->update();
}

void tFieldViewer::ClearSelection() {
  if (tree_ != nullptr) tree_->ClearSelection();
}

// Index counts every node of the tree, placeholders included, so the result may be nil.
tNodeAdapter* tFieldViewer::GetItem(int Index) const {
  return GetNodeAdapter(CheckedTree()->Items()->Item(Index));
}

int tFieldViewer::GetItemCount() const { return CheckedTree()->Items()->Count(); }

tNodeAdapter* tFieldViewer::GetTopItem() const { return GetNodeAdapter(CheckedTree()->TopItem()); }

tNodeAdapter* tFieldViewer::GetSelected() const {
  TTreeView* tree = CheckedTree();
  // With multiple selection the first selected node stands for all of them; with none selected the
  // tree's single selection is asked instead.
  if (tree->MultiSelect() && tree->SelectionCount() > 0) return GetNodeAdapter(tree->Selections(0));
  return GetNodeAdapter(tree->Selected());
}

void tFieldViewer::SetSelected(tNodeAdapter* Value) {
  // Nil leaves the selection as it is; ClearSelection is the way to empty it.
  if (Value == nullptr) return;
  TTreeView* tree = CheckedTree();
  if (tree->MultiSelect())
    tree->Select(Value->Node());
  else
    tree->SetSelected(Value->Node());
}

int tFieldViewer::GetSelectedCount() const { return CheckedTree()->SelectionCount(); }

tNodeAdapter* tFieldViewer::GetSelectedItems(int Index) const {
  return GetNodeAdapter(CheckedTree()->Selections(Index));
}

// Announces a whole group of new siblings by its first node; a listener reaches the rest through
// GetNextSibling. It must be called after sorting, or the node sent might no longer be the first
// and the ones before it would be missed.
void tFieldViewer::SendNodesCreated(TTreeNode* First) {
  SendEvent(this, kEvFieldViewerNodesCreated, GetNodeAdapter(First));
}

// The link index is built from the schema of the first field asked about and kept until
// RebuildViewer drops it. The link mode is passed with each question and is not part of the index.
bool tFieldViewer::HasLinks(IFieldSpec* Field) {
  if (!links_) {
    ComPtr<ITableSpec> table = Field->GetTableSpec();
    ComPtr<IDBSchemaSpec> schema = table ? table->GetDBSchemaSpec() : ComPtr<IDBSchemaSpec>();
    if (!schema) return false;
    links_ = std::make_unique<TLinkIndex>(schema.get());
  }
  return links_->HasLinks(Field, linkMode_);
}

void tFieldViewer::RebuildViewer() {
  if (lock_ > 0 || tree_ == nullptr) return;
  // What was learned from the previous connection is dropped here: the link index now, the schema
  // definition at the next filter call.
  links_.reset();
  schemaLooked_ = false;
  BeginUpdate();
  try {
    tree_->Items()->Clear();
    const int subs = subSchemas_->GetCount();
    if (connection_ != nullptr && connection_->Connected()) {
      TTreeNodes::TAddingTogether together(tree_->Items(), nullptr);
      // The top level has three shapes: no sub-schema lists every table of the schema, several (or
      // one with showRoot_) list those tables, and a single one without a root puts its fields
      // straight at the top. Without an open connection the tree stays empty.
      if (subs == 0) {
        ComPtr<IDBSchemaSpec> schema = ExtractDBSchemaSpec(connection_);
        for (int t = 0; t < schema->GetTableSpecCount(); ++t) {
          // A nil from AddNode means either no node or one that must not open; both go without a
          // placeholder.
          ComPtr<ITableSpec> table = schema->GetTableSpec(t);
          if (tNodeAdapter* node = AddNode(nullptr, table, table->GetTitle(false), nullptr))
            AddFictNode(node);
        }
      } else if (subs > 1 || showRoot_) {
        for (int i = 0; i < subs; ++i) {
          if (tNodeAdapter* node =
                  AddNode(nullptr, subSchemas_->GetSubSchema(i), subSchemas_->GetTitle(i), nullptr))
            AddFictNode(node);
        }
      } else {
        BuildFieldNodes(nullptr);
      }
    }
    if (tree_->Items()->GetFirstNode() != nullptr) {
      if (sorted_) tree_->AlphaSort();
      SendNodesCreated(tree_->Items()->GetFirstNode());
      // A lone root starts opened, after it has been announced itself.
      if (showRoot_ && subs == 1) tree_->Items()->GetFirstNode()->Expand();
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void tFieldViewer::DefaultFilterItem(TComEvent& Event) {
  auto* data = static_cast<tEvent_FieldViewerFilterItem*>(Event.Data);
  // Judges bare fields only. A linked table's node carries a field too, the one the link arrives
  // at, but its TableSpec lets it pass.
  if (data->TableSpec || !data->FieldSpec) return;
  if (!schemaLooked_) {
    // Set before the lookup, so a failed one is not repeated for every field of the tree.
    schemaLooked_ = true;
    if (!TryExtractSchemaDef(connection_, schemaDef_)) schemaDef_ = nullptr;
  }
  TSchemaDef* schema = schemaDef_;
  if (schema == nullptr) return;
  ComPtr<ITableSpec> table = data->FieldSpec->GetTableSpec();
  if (table && IsSecretField(schema, table->GetName(), data->FieldSpec->GetFieldName()))
    data->Add = false;
}

tNodeAdapter* tFieldViewer::AddNode(tNodeAdapter* Parent, ComPtr<ITableSpec> TableSpec,
                                    const std::string& Text, ComPtr<IFieldSpec> FieldSpec) {
  // The specs are moved into the event and from there into the adapter, so the adapter gets what
  // the event holds after the filter has run.
  tEvent_FieldViewerFilterItem data{Parent, std::move(TableSpec), std::move(FieldSpec)};
  SendEventDirectlyEx(filterInfo_, &data,
                      TComEventHandler::Bind<&tFieldViewer::DefaultFilterItem>(this));
  if (!data.Add) return nullptr;
  TTreeNode* node =
      CheckedTree()->Items()->AddChild(Parent != nullptr ? Parent->Node() : nullptr, Text);
  auto* adapter = new tNodeAdapter(node, std::move(data.TableSpec), std::move(data.FieldSpec));
  // A node that may not be expanded exists in the tree with its adapter, yet nil is returned so
  // that the caller adds no placeholder. Do not read nil as "not added".
  return data.Expandable ? adapter : nullptr;
}

// The one child that makes the tree offer to open a node whose real children are not built yet.
void tFieldViewer::AddFictNode(tNodeAdapter* Parent) {
  CheckedTree()->Items()->AddChild(Parent != nullptr ? Parent->Node() : nullptr, kFictNodeText);
}

// Nil for Node means the top level and takes the first sub-schema. The result tells whether a
// table was found, not whether fields were added: with checkNodeData_ off it is true and nothing
// is built.
bool tFieldViewer::BuildFieldNodes(tNodeAdapter* Node) {
  ComPtr<ITableSpec> table;
  if (Node == nullptr) {
    if (subSchemas_->GetCount() > 0) table = subSchemas_->GetSubSchema(0);
  } else if (Node->TableSpec()) {
    table = Node->TableSpec();
  } else if (Node->FieldSpec()) {
    table = Node->FieldSpec()->GetTableSpec();
  } else {
    throw EInvalidNodeData("tFieldViewer.BuildFieldNodes: Отсутствуют данные раскрываемого узла");
  }
  if (!table) return false;
  if (!checkNodeData_) return true;
  TTreeNodes::TAddingTogether together(CheckedTree()->Items(),
                                       Node != nullptr ? Node->Node() : nullptr);
  for (int f = 0; f < table->GetFieldSpecCount(); ++f) {
    ComPtr<IFieldSpec> field = table->GetFieldSpec(f);
    // A field meant for neither grid nor details is left out unless showAllFields_ is set; one of
    // the two is enough to show it.
    if (!showAllFields_ && !field->GetShowInGrid() && !field->GetShowInDetails()) continue;
    std::string text = field->GetFieldName();
    // The alternate description wins over the plain one. A field QTY described as Amount reads QTY
    // "Amount"; without any description the name stands alone.
    std::string description = field->GetAlternateDescription(false);
    if (description.empty()) description = field->GetDescription(false);
    if (!description.empty()) text = Format("%s \"%s\"", text.c_str(), description.c_str());
    if (tNodeAdapter* node = AddNode(Node, nullptr, text, field)) {
      // Only a field with links in the current mode can be opened, so the user meets no field that
      // opens into nothing for want of links.
      if (HasLinks(field.get())) AddFictNode(node);
    }
  }
  return true;
}

// Adds a table node for each field that Field links to, keeping that field in the node as the
// place where the link arrives. One table may appear more than once, when several of its fields
// are linked.
void tFieldViewer::BuildTableNodes(tNodeAdapter* Node, ITableSpec*, IFieldSpec* Field) {
  BeginUpdate();
  try {
    TTreeNodes::TAddingTogether together(CheckedTree()->Items(),
                                         Node != nullptr ? Node->Node() : nullptr);
    for (const ComPtr<IFieldSpec>& linked : GetRefSubParams(Field, linkMode_)) {
      ComPtr<ITableSpec> table = linked->GetTableSpec();
      std::string text = table->GetTitle(false);
      // Outside lm_KeyField the arriving field is named as well, which tells such repeated tables
      // apart: title Orders reached at CLIENT reads "Orders (CLIENT)".
      if (linkMode_ != lm_KeyField)
        text = Format("%s (%s)", text.c_str(), linked->GetFieldName().c_str());
      if (tNodeAdapter* node = AddNode(Node, table, text, linked)) AddFictNode(node);
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void tFieldViewer::TreeExpanded(TObject*, TTreeNode* Node) {
  // A node is filled once: a lone placeholder child means it was never opened. After that, closing
  // and opening it again keeps the children it has.
  if (Node->Count() != 1 || !IsFictNode(Node->Item(0))) return;
  BeginUpdate();
  try {
    // The placeholder goes before the real children come, so it is neither sorted among them nor
    // announced as the first new node.
    Node->Item(0)->Delete();
    tNodeAdapter* adapter = GetNodeAdapter(Node);
    if (adapter == nullptr || (!adapter->TableSpec() && !adapter->FieldSpec()))
      throw EInvalidNodeData("tFieldViewer.OnExpanded: Отсутствуют данные раскрываемого узла.");
    if (adapter->GetIsTableNode()) {
      BuildFieldNodes(adapter);
    } else {
      ComPtr<ITableSpec> table;
      // A field's table is that of the node above it. A field at the top level has no such node,
      // which is valid only when a single sub-schema supplies the fields.
      if (tNodeAdapter* parent = adapter->GetParent())
        table = parent->TableSpec() ? parent->TableSpec() : parent->FieldSpec()->GetTableSpec();
      else if (subSchemas_->GetCount() == 1)
        table = subSchemas_->GetSubSchema(0);
      else
        throw EError(Format(
            "tFieldViewer.OnExpanded: Не удалось определить таблицу, которой принадлежит поле, "
            "визуализируемое раскрываемым узлом \"%s\".",
            Node->Text().c_str()));
      BuildTableNodes(adapter, table.get(), adapter->FieldSpec().get());
    }
    if (sorted_) Node->AlphaSort();
    if (TTreeNode* first = Node->GetFirstChild()) SendNodesCreated(first);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// The tree's own answer is the starting value, so it stands unless a listener changes Allow.
void tFieldViewer::TreeEditing(TObject*, TTreeNode* Node, bool& AllowEdit) {
  tEvent_FieldViewerCanEdit data{GetNodeAdapter(Node), AllowEdit};
  SendEvent(this, kEvFieldViewerCanEdit, &data);
  AllowEdit = data.Allow;
}

// A listener may replace the text the user typed; what is left in the event goes back to the tree.
void tFieldViewer::TreeEdited(TObject*, TTreeNode* Node, std::string& S) {
  tEvent_FieldViewer_NodeEdited data{GetNodeAdapter(Node), S};
  SendEvent(this, kEvFieldViewerNodeEdited, &data);
  S = data.Text;
}

// Zeroing Key swallows the key press. Each opened node builds a further level, so with tables that
// link back to one another opening everything might find no end.
void tFieldViewer::TreeKeyDown(TObject*, uint16_t& Key, TShiftState) {
  if (Key == VK_MULTIPLY) Key = 0;  // the view would open every node at once
}

KALO_PUBLISHED(tFieldViewer) {
  p.Property("Connection", &tFieldViewer::Connection, &tFieldViewer::SetConnection);
  p.Property("TreeView", &tFieldViewer::TreeView, &tFieldViewer::SetTreeView);
  p.Property("LinkMode", &tFieldViewer::LinkMode, &tFieldViewer::SetLinkMode);
  p.Property("Sorted", &tFieldViewer::Sorted, &tFieldViewer::SetSorted).Default(0);
  p.Property("ShowRoot", &tFieldViewer::ShowRoot, &tFieldViewer::SetShowRoot);
  p.Property("CheckNodeData", &tFieldViewer::CheckNodeData, &tFieldViewer::SetCheckNodeData)
      .Default(1);
  p.Property("Images", &tFieldViewer::Images, &tFieldViewer::SetImages);
  p.Property("StateImages", &tFieldViewer::StateImages, &tFieldViewer::SetStateImages);
}

KALO_WIDGET_CLASS(tFieldViewer);

// --- tFieldViewerFrame ---------------------------------------------------------

tFieldViewerFrame::tFieldViewerFrame(TComponent* AOwner) : TFrame(AOwner) {
  // Only these classes may be created from the layout. It must hold a tree named JvTreeView and a
  // viewer named FieldViewer, which are looked up by those names below.
  static const TObjectXMLClasses classes{"TFrame", "TTreeView", "tFieldViewer"};
  LoadAllowedComponentFromResource(this, FormsModule(), kFieldViewerFrameLayout, classes);
  tree_ = FindComponentOfClass<TTreeView>(this, "JvTreeView");
  viewer_ = FindComponentOfClass<tFieldViewer>(this, "FieldViewer");
  SetVisible(true);
}
