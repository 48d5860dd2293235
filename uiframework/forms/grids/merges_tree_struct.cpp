/*
 * Shows the tables of a sub-schema list as a field tree and sets node pictures from what the
 * column and sort lists answer for a node's key. A change of the list makes the viewer show the
 * tables anew; NodesCreated then ties the top-level nodes to the list's items and asks for the
 * pictures. HashByNode turns a node into a key by its path, and SelectFieldNode goes the other
 * way, opening branches as it descends. Visibility, merges and pictures are asked through event
 * entries cached in EventListChange.
 */
#include "uiframework/forms/grids/merges_tree_struct.h"

#include "core/bus/bus.h"
#include "platform/rtl/format.h"
#include "platform/widgets/widget_classes.h"
#include "uiframework/forms/grids/field_path.h"
#include "uiframework/forms/requests/field_viewer.h"

namespace {

std::vector<std::string> KeyWords(const std::string& Key) {
  // Starting with one empty word means that even an empty key yields one word, so words[0] in
  // SelectFieldNode exists for every key.
  std::vector<std::string> words(1);
  for (char c : Key) {
    if (c == kFieldKeySeparator)
      words.emplace_back();
    else
      words.back() += c;
  }
  return words;
}

// The sibling from First on that shows Field of its table.
tNodeAdapter* FindFieldNode(tNodeAdapter* First, IFieldSpec* Field) {
  // Specs are compared by interface pointer, so Field has to come from the same table spec that
  // the nodes hold. A nil First ends the loop at once and gives nil.
  for (tNodeAdapter* node = First; node != nullptr; node = node->GetNextSibling())
    if (node->GetIsFieldNode() && node->FieldSpec().get() == Field) return node;
  return nullptr;
}

tNodeAdapter* FindTableNode(tNodeAdapter* First, const std::string& TableName) {
  for (tNodeAdapter* node = First; node != nullptr; node = node->GetNextSibling())
    if (node->GetIsTableNode() && node->TableSpec()->GetName() == TableName) return node;
  return nullptr;
}

}  // namespace

tMergesTreeStructVisualiser::tMergesTreeStructVisualiser(TComponent* AOwner)
    : tFieldViewerClient(AOwner), subSchemas_(new merges_tree::tSubSchemas) {
  InstallEventHandler(
      subSchemas_, kEvMergesSubSchemasChanged,
      TComEventHandler::Bind<&tMergesTreeStructVisualiser::hnd_SubSchemasChanged>(this));
}

tMergesTreeStructVisualiser::~tMergesTreeStructVisualiser() {
  // The tree is unbound while the list and this class's overrides still exist, because RootCount
  // and the list's handler read subSchemas_. Freeing the list first would leave them a dangling
  // pointer.
  SetFieldViewerFrame(nullptr);
  SetFieldViewer(nullptr);
  FreeObject(subSchemas_);
}

void tMergesTreeStructVisualiser::FieldViewerChanged(bool Bound) {
  // Unbinding leaves the list's connection as it was.
  if (!Bound) return;
  FieldViewer()->SetReadOnly(false);
  subSchemas_->SetConnection(FieldViewer()->Connection());
}

void tMergesTreeStructVisualiser::EventListChange(const std::string& id, TEventInfo* entry) {
  if (id == kEvMergesTreeStructGetFieldVisible) visibleInfo_ = entry;
  if (id == kEvMergesTreeStructGetFieldMergeExists) mergeInfo_ = entry;
  if (id == kEvMergesTreeStructGetImage) imageInfo_ = entry;
  tFieldViewerClient::EventListChange(id, entry);
}

void tMergesTreeStructVisualiser::hnd_SubSchemasChanged(TComEvent&) {
  if (FieldViewer() == nullptr) return;
  TCustomConnection* connection = subSchemas_->Connection();
  std::vector<std::pair<std::string, std::string>> tables;
  for (int i = 0; i < subSchemas_->GetCount(); ++i) {
    ComPtr<ITableSpec> table = subSchemas_->GetSubSchema(i);
    tables.emplace_back(table->GetName(), table->GetTitle(false));
  }
  // With no tables, or with a connection that is unset or closed, the viewer is given a nil
  // connection along with the names.
  const bool show = !tables.empty() && connection != nullptr && connection->Connected();
  FieldViewer()->ShowTables(show ? connection : nullptr, tables);
}

void tMergesTreeStructVisualiser::NodesCreated(tNodeAdapter* First) {
  // Deeper levels skip the binding, since only top-level nodes stand for items of the list.
  if (First->GetLevel() == 0 && SubSchemasVisible()) {
    int count = 0;
    for (tNodeAdapter* node = First; node != nullptr; node = node->GetNextSibling()) ++count;
    if (count != subSchemas_->GetCount())
      Fail(Format(
          "tMergesTreeStructVisualiser.hnd_FieldViewerChildCreated: Количество визуализируемых "
          "наборов данных (%d) не совпадает с количеством заданных (%d).",
          count, subSchemas_->GetCount()));
    // A sorted tree shows the tables in another order than the list's: a
    // node goes to the First table of its name still without a node.
    for (int i = 0; i < count; ++i) subSchemas_->SetNode(i, nullptr);
    // All items were unset above, so a node left from an earlier build cannot make an item look
    // taken. With the list A, B, A and the tree sorted as A, A, B, the nodes take items 0, 2 and
    // 1.
    for (tNodeAdapter* node = First; node != nullptr; node = node->GetNextSibling()) {
      for (int i = 0; i < count; ++i) {
        if (subSchemas_->GetNode(i) != nullptr || !node->GetIsTableNode() ||
            node->TableSpec()->GetName() != subSchemas_->GetSubSchema(i)->GetName())
          continue;
        subSchemas_->SetNode(i, node);
        break;
      }
    }
  }
  // Passing the parent limits the walk to the new nodes' own level and what lies below it;
  // top-level nodes refresh the whole tree.
  RefreshImages(First->GetLevel() == 0 ? nullptr : First->GetParent());
}

void tMergesTreeStructVisualiser::RefreshImages(tNodeAdapter* Node) {
  if (FieldViewer() == nullptr)
    Fail("tMergesTreeStructVisualiser.RefreshImages: отсутствует визуализатор полей.");
  // A lambda cannot name itself, so it receives itself as the argument self for the recursion. A
  // node without children passes nil, which ends that branch.
  const auto walk = [this](tNodeAdapter* first, const auto& self) -> void {
    for (tNodeAdapter* node = first; node != nullptr; node = node->GetNextSibling()) {
      SendEventDirectlyEx(
          imageInfo_, node,
          TComEventHandler::Bind<&tMergesTreeStructVisualiser::default_GetImage>(this));
      self(node->GetFirstChild(), self);
    }
  };
  walk(Node != nullptr ? Node->GetFirstChild() : FieldViewer()->GetItem(0), walk);
  FieldViewer()->Invalidate();
}

void tMergesTreeStructVisualiser::default_GetImage(TComEvent& Event) {
  auto* node = static_cast<tNodeAdapter*>(Event.Data);
  const tImageIndexes* indexes = ImageIndexes();
  const int32_t image =
      indexes != nullptr ? indexes->GetIndexByImage(MergeTreeImageByFlags(GetNodeFlags(node))) : -1;
  // Both indexes get the same value, so selecting a node does not change its picture.
  node->SetImageIndex(image);
  node->SetSelectedIndex(image);
}

std::vector<tNodeAdapter*> tMergesTreeStructVisualiser::GetNodePath(tNodeAdapter* Node) const {
  CheckNode(Node);
  // The level counts from 0. With the tables shown as roots, a root has length 0 and its fields at
  // level 1 have length 1; without roots, the fields at level 0 have length 1.
  const int length = Node->GetLevel() + (SubSchemasVisible() ? 0 : 1);
  std::vector<tNodeAdapter*> path(static_cast<size_t>(std::max(length, 0)));
  tNodeAdapter* node = Node;
  // Filled from the back, because the walk goes from the node up to its ancestors. It stops when
  // the path is full, before a visible sub-schema root.
  for (auto it = path.rbegin(); it != path.rend(); ++it, node = node->GetParent()) *it = node;
  if (!path.empty()) CheckFieldNode(path.front());
  return path;
}

std::string tMergesTreeStructVisualiser::HashByNode(tNodeAdapter* Node) const {
  std::string key;
  bool first = true;
  // Field and table names follow each other down the path: field F1, its merged table T and that
  // table's field F2 give F1, T, F2 joined by the separator. A sub-schema root gives an empty key.
  for (tNodeAdapter* node : GetNodePath(Node)) {
    if (!first) key += kFieldKeySeparator;
    first = false;
    key +=
        node->GetIsTableNode() ? node->TableSpec()->GetName() : node->FieldSpec()->GetFieldName();
  }
  return key;
}

int tMergesTreeStructVisualiser::GetNodeFlags(tNodeAdapter* Node) const {
  if (GetNodePath(Node).empty()) return 0;
  // The merge is asked first, as it outranks plain children. A column that a list goes on through
  // gets 6 + 1 = 7, a column with children only 5, and a column without children 1. Table nodes
  // never get the shown bit.
  int flags = MergeExists(Node)     ? kNodeMerged | kNodeExpandable
              : Node->HasChildren() ? kNodeExpandable
                                    : 0;
  if (Node->GetIsFieldNode() && IsVisible(HashByNode(Node))) flags |= kNodeShown;
  return flags;
}

bool tMergesTreeStructVisualiser::IsVisible(const std::string& Key) const {
  // The answer starts as false and stays so when no handler fills it in; MergeExists relies on the
  // same default.
  tEvent_MergesTreeStruct_GetFieldVisible data{Key, false};
  SendEventDirectly(visibleInfo_, &data);
  return data.Visible;
}

bool tMergesTreeStructVisualiser::MergeExists(tNodeAdapter* Node) const {
  tEvent_MergesTreeStruct_GetFieldMergeExists data{HashByNode(Node), false};
  SendEventDirectly(mergeInfo_, &data);
  return data.Exists;
}

void tMergesTreeStructVisualiser::SelectFieldNode(const std::string& Key, ITableSpec* Table) {
  // Must come before GetSubSchema(0) below, which raises a range error on an empty list.
  CheckSubSchemas();
  if (FieldViewer() == nullptr) return;
  ComPtr<ITableSpec> table =
      Table != nullptr ? ComPtr<ITableSpec>(Table) : subSchemas_->GetSubSchema(0);
  const std::vector<std::string> words = KeyWords(Key);
  const auto fieldNode = [this](tNodeAdapter* first, ITableSpec* owner, const std::string& name) {
    ComPtr<IFieldSpec> spec;
    // The name is first resolved to a spec of the owning table and the node is then found by that
    // spec. An unknown name and a spec without a node end in the same error.
    tNodeAdapter* node =
        owner->TryGetFieldSpecByName(name, spec) ? FindFieldNode(first, spec.get()) : nullptr;
    if (node == nullptr)
      Fail(
          Format("tMergesTreeStructVisualiser.SelectFieldNode: Для таблицы \"%s\" не найдено узла "
                 "дерева, который соответствует полю %s.",
                 owner->GetName().c_str(), name.c_str()));
    return node;
  };
  tNodeAdapter* first = FieldViewer()->GetItem(0);
  if (SubSchemasVisible()) {
    const int i = subSchemas_->IndexOf(table.get());
    // The root stays nil when the table is not in the list or no node is bound to it;
    // CheckTableNode gets that nil before root is used.
    tNodeAdapter* root = i >= 0 ? subSchemas_->GetNode(i) : nullptr;
    CheckTableNode(root);
    // Expanding comes before reading the first child, so nodes that are created on opening are
    // found. The loop below keeps the same order.
    root->Expand();
    first = root->GetFirstChild();
  }
  tNodeAdapter* node = fieldNode(first, table.get(), words[0]);
  // After the first field the words come in pairs of table and field, hence the step of 2. For F1,
  // T, F2 the pass with w = 1 finds T under F1 and then F2 under T, and w = 3 ends the loop. For
  // F1, T the table node itself gets selected.
  for (size_t w = 1; w < words.size(); w += 2) {
    tNodeAdapter* field = node;
    field->Expand();
    node = FindTableNode(field->GetFirstChild(), words[w]);
    if (node == nullptr)
      Fail(
          Format("tMergesTreeStructVisualiser.SelectFieldNode: Не найден узел дерева "
                 "визуализирующий таблицу \"%s\", которая предполагается подлитой по полю \"%s\".",
                 words[w].c_str(), field->GetText().c_str()));
    if (w + 1 >= words.size()) break;  // the key ends at the table
    node->Expand();
    node = fieldNode(node->GetFirstChild(), node->TableSpec().get(), words[w + 1]);
  }
  // Reached only when the whole chain was found: a failing key may leave branches open, but the
  // selection is not touched.
  FieldViewer()->SetSelected(node);
  node->MakeVisible();
}

void tMergesTreeStructVisualiser::CheckSubSchemas() const {
  if (subSchemas_->GetCount() == 0)
    Fail("tMergesTreeStructVisualiser.CheckSubSchemas: Список наборов данных пуст.");
}

void tMergesTreeStructVisualiser::Fail(const std::string& Text) const {
  throw EMergesTreeStructVisualiser(Text);
}

KALO_WIDGET_CLASS(tMergesTreeStructVisualiser);
