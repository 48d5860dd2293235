/*
 * Shows a report's datasets as a tree in the bound field viewer and turns tree nodes into dataset
 * fields, merging tables where needed. A change in the dataset list rebuilds the tree, and
 * NodesCreated ties the new top nodes to the datasets again. GetNodePath lists the nodes from the
 * main table's field down, with fields at even places and tables at odd ones. GetNodeData follows
 * that path through the merged tables, and DoMerge adds joins from where it stopped.
 * PerformUnmerge removes merged tables whose fields are not in use; SelectFieldNode goes from a
 * field back to its node.
 */
#include "dbui/forms/designer/merges_visualiser.h"

#include <set>

#include "core/bus/bus.h"
#include "core/bus/event.h"
#include "dblayer/records/db_utils.h"
#include "dblayer/records/group_record.h"
#include "dblayer/tables/tab_select.h"
#include "dbui/datasets/mdb_connection.h"
#include "dbui/datasets/mdb_table.h"
#include "dbui/forms/designer/merged_tables.h"
#include "dbui/forms/designer/merges_datasets.h"
#include "descriptions/components/component_utils.h"
#include "descriptions/components/fields_layout.h"
#include "descriptions/qualified_name.h"
#include "platform/classes/lists.h"
#include "platform/rtl/format.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/imglist.h"
#include "platform/widgets/widget_classes.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/forms/requests/field_viewer.h"
#include "core/text/strings.h"
#include "uiframework/requests/sub_schemas.h"

namespace {

// Accepts nil because DoMerge builds its message from parents that may not exist.
std::string NodeText(tNodeAdapter* Node) { return Node != nullptr ? Node->GetText() : std::string(); }

// Only for texts with exactly one %s; messages with more arguments call Format themselves.
EMergesTreeVisualiser Error(const char* Text, const std::string& Arg) {
  return EMergesTreeVisualiser(Format(Text, Arg.c_str()));
}

// The number in Main's combined record of the named field of Part's own
// record (Part is Main or a table merged into it); -1 when none.
int16_t CombinedNumber(tTable* Main, tTable* Part, const std::string& Name) {
  // Without merged tables the main record is not a combined one, so its own numbers already are
  // the combined numbers and no other table can have one.
  if (!Main->HasSubjectsTable()) {
    if (Part != Main) return -1;
    const int16_t n = Main->Record()->FieldFromName(Name);
    return n >= 1 && n <= Main->Record()->FieldNum() ? n : -1;
  }
  auto* group = dynamic_cast<tGRecord*>(Main->Record());
  // Once tables are merged, Record() of Main is the whole combined record, so Main's own part has
  // to come from OwnPIRec.
  tIARecord* own = Part == Main ? Main->OwnPIRec() : Part->Record();
  if (group == nullptr || own == nullptr) return -1;
  const int16_t k = own->FieldFromName(Name);
  const uint8_t component = group->GetSubRecIndex(own);
  if (k < 1 || component == 0) return -1;
  // Turns the number inside the component into the combined one: if the component's fields start
  // at 11, its field 3 gets 13.
  return group->FieldFromSubRecField(component, k);
}

// Empty for a node without a field description; DoMerge takes an empty name as an error.
std::string FieldNameOf(tNodeAdapter* Node) {
  return Node->FieldSpec() ? Node->FieldSpec()->GetFieldName() : std::string();
}

}  // namespace

// The visualiser owns the dataset list and listens to it from the start; changes made before a
// viewer is bound are ignored and caught up by FieldViewerChanged.
tMergesTreeVisualiser::tMergesTreeVisualiser(TComponent* AOwner)
    : tFieldViewerClient(AOwner), dataSets_(new tDataSets) {
  InstallEventHandler(dataSets_, kEvDataSetsChanged,
                      TComEventHandler::Bind<&tMergesTreeVisualiser::hnd_DataSets_Changed>(this));
}

tMergesTreeVisualiser::~tMergesTreeVisualiser() {
  // Comes first, while the dataset list still exists and virtual calls still reach this class; in
  // the base destructor they no longer would.
  SetFieldViewer(nullptr);
  RemoveEventHandler(dataSets_, kEvDataSetsChanged,
                     TComEventHandler::Bind<&tMergesTreeVisualiser::hnd_DataSets_Changed>(this));
  FreeObject(dataSets_);
}

void tMergesTreeVisualiser::Hook(bool On) {
  const auto handler = TComEventHandler::Bind<&tMergesTreeVisualiser::hnd_FieldViewer_NodeEdited>(this);
  if (On)
    InstallEventHandler(FieldViewer(), kEvFieldViewerNodeEdited, handler);
  else
    RemoveEventHandler(FieldViewer(), kEvFieldViewerNodeEdited, handler);
}

// On unbinding, FieldViewer() still has to give the old viewer: its handler is removed and each
// open update is closed on it, so that it is not left locked. On binding, the open updates are
// repeated on the new viewer before the tree is built.
void tMergesTreeVisualiser::FieldViewerChanged(bool Bound) {
  if (!Bound) {
    Hook(false);
    for (int i = 0; i < updateCount_; ++i) FieldViewer()->EndUpdate();
    return;
  }
  // An update begun before holds the new tree as well.
  for (int i = 0; i < updateCount_; ++i) FieldViewer()->BeginUpdate();
  Hook(true);
  Update();
}

void tMergesTreeVisualiser::BeginUpdate() {
  ++updateCount_;
  if (FieldViewer() != nullptr) FieldViewer()->BeginUpdate();
}

// A call without a matching BeginUpdate does nothing, so the viewer's updates stay paired with the
// counter.
void tMergesTreeVisualiser::EndUpdate() {
  if (updateCount_ == 0) return;
  --updateCount_;
  if (FieldViewer() != nullptr) FieldViewer()->EndUpdate();
}

void tMergesTreeVisualiser::Update() {
  // The handler does not read its event, so an empty one serves to run the same rebuild by hand.
  TComEvent none{};
  hnd_DataSets_Changed(none);
}

void tMergesTreeVisualiser::hnd_DataSets_Changed(TComEvent&) {
  if (FieldViewer() == nullptr) return;
  // The old nodes go with the rebuild; the created event gives the new ones.
  for (int i = 0; i < dataSets_->GetCount(); ++i) dataSets_->SetNode(i, nullptr);
  // The connection of the first dataset serves for the whole tree.
  TMeridDB_Connection* connection =
      dataSets_->GetCount() > 0 ? dataSets_->GetDataSet(0)->Connection() : nullptr;
  std::vector<std::pair<std::string, std::string>> tables;
  if (connection != nullptr) {
    connection->Open();
    for (int i = 0; i < dataSets_->GetCount(); ++i) dataSets_->GetDataSet(i)->Open();
    // The tables are listed only when every dataset is open. Otherwise, and without datasets or a
    // connection, the viewer gets nil and an empty list.
    if (dataSets_->GetActiveAll())
      for (int i = 0; i < dataSets_->GetCount(); ++i)
        tables.emplace_back(GetTableName(dataSets_->GetDataSet(i)), dataSets_->GetDisplayName(i));
  }
  FieldViewer()->ShowTables(tables.empty() ? nullptr : connection, tables);
}

int tMergesTreeVisualiser::RootCount() const { return dataSets_->GetCount(); }

// Only a new top level with visible datasets needs matching to the list; for any created nodes the
// images under their parent are refreshed.
void tMergesTreeVisualiser::NodesCreated(tNodeAdapter* first) {
  if (first->GetLevel() == 0 && DataSetsVisible()) {
    // A sorted tree shows the datasets in another order than the list's:
    // a node goes to the first dataset still without one that has its
    // table and its caption, else its table, else to the next one.
    std::vector<bool> given(static_cast<size_t>(dataSets_->GetCount()));
    // Pass 0 asks for table and caption, pass 1 for the table alone, pass 2 takes whatever is
    // free. With two datasets on one table captioned "A" and "B" and a tree that shows "B" first,
    // pass 0 still gives each node its own dataset.
    const auto match = [&](tNodeAdapter* node, int pass) {
      for (int k = 0; k < dataSets_->GetCount(); ++k) {
        if (given[k]) continue;
        const bool table = node->TableSpec() && node->TableSpec()->GetName() == GetTableName(dataSets_->GetDataSet(k));
        if (pass == 2 || (table && (pass == 1 || node->GetText() == dataSets_->GetDisplayName(k)))) return k;
      }
      return -1;
    };
    int i = 0;
    for (tNodeAdapter* node = first; node != nullptr; node = node->GetNextSibling(), ++i) {
      int k = -1;
      for (int pass = 0; pass < 3 && k < 0; ++pass) k = match(node, pass);
      // Happens only when every dataset already has a node. The surplus node is still counted in
      // i, so the check after the loop reports it.
      if (k < 0) continue;
      given[k] = true;
      dataSets_->SetNode(k, node);
    }
    if (i != dataSets_->GetCount())
      throw EMergesTreeVisualiser(Format(
          "tMergesTreeVisualiser.hnd_FieldViewerChildCreated: Количество визуализируемых наборов "
          "данных (%d) не совпадает с количеством заданных (%d).",
          i, dataSets_->GetCount()));
  }
  RefreshImages(first->GetParent());
}

void tMergesTreeVisualiser::hnd_FieldViewer_NodeEdited(TComEvent& Event) {
  auto* data = static_cast<tEvent_FieldViewer_NodeEdited*>(Event.Data);
  // The index is taken before the name is set: outside an update SetDisplayName makes the list
  // notify, which rebuilds the tree, and the node is not read after that.
  const int i = dataSets_->IndexOf(DataSetByRoot(data->Node));
  const std::string text = TrimSp(data->Text);
  // An emptied caption is put back to the current display name, so a dataset cannot lose its name
  // by editing.
  if (text.empty())
    data->Text = dataSets_->GetDisplayName(i);
  else
    dataSets_->SetDisplayName(i, text);
}

// Refreshes from Node's first child, or from the first item of the tree for nil, and repaints once
// at the end.
void tMergesTreeVisualiser::RefreshImages(tNodeAdapter* Node) {
  if (FieldViewer() == nullptr)
    throw EMergesTreeVisualiser("tMergesTreeVisualiser.RefreshImages: отсутствует визуализатор полей.");
  tNodeAdapter* start = Node != nullptr ? Node->GetFirstChild() : FieldViewer()->GetItem(0);
  // Depth first from the start: first child, else the next sibling of the
  // nearest node that has one.
  for (tNodeAdapter* node = start; node != nullptr;) {
    // A listener can choose the image itself; default_MergesTree_GetImage is passed along as the
    // default handler.
    SendEventEx(this, kEvMergesTreeGetImage, node,
                TComEventHandler::Bind<&tMergesTreeVisualiser::default_MergesTree_GetImage>(this));
    tNodeAdapter* next = node->GetFirstChild();
    // Looks at the sibling before climbing, so a parent already visited is not visited again. At
    // the top level without a next sibling both pointers become nil and the walk ends.
    while (next == nullptr && node != nullptr) {
      next = node->GetNextSibling();
      node = node->GetParent();
    }
    node = next;
  }
  FieldViewer()->Invalidate();
}

void tMergesTreeVisualiser::default_MergesTree_GetImage(TComEvent& Event) {
  auto* node = static_cast<tNodeAdapter*>(Event.Data);
  // Without an image index list the node gets -1, for both the normal and the selected state.
  const int32_t image =
      ImageIndexes() != nullptr ? ImageIndexes()->GetIndexByImage(MergeTreeImageByFlags(GetNodeFlags(node))) : -1;
  node->SetImageIndex(image);
  node->SetSelectedIndex(image);
}

int tMergesTreeVisualiser::GetNodeFlags(tNodeAdapter* Node) const {
  const std::vector<tNodeAdapter*> path = GetNodePath(Node);
  // An empty path means a dataset's own node: it can be expandable but is neither merged nor
  // shown.
  if (path.empty()) return Node->HasChildren() ? kNodeExpandable : 0;
  const tMergesNodeData data = GetNodeData(path);
  bool merged = false;
  if (Node->GetIsTableNode()) {
    merged = data.Exists();
  } else if (data.Field != nullptr) {
    // A field counts as merged when at least one table is merged through its combined number.
    merged = tMergedTableList(DataSetByNode(path.front())->Selection(), data.FieldNumber).Count() > 0;
  }
  // A merged node is expandable even while it has no child nodes yet.
  int flags = merged ? kNodeMerged | kNodeExpandable : Node->HasChildren() ? kNodeExpandable : 0;
  if (Node->GetIsFieldNode() && IsVisible(data.Field)) flags |= kNodeShown;
  return flags;
}

// Asks the listener of kEvMergesTreeFieldShown; without one, or without a field, the answer is no.
// The casts are there because the bus calls take a non-const sender.
bool tMergesTreeVisualiser::IsVisible(TField* Field) const {
  if (Field == nullptr || GetEventInfo(const_cast<tMergesTreeVisualiser*>(this), kEvMergesTreeFieldShown) == nullptr)
    return false;
  tEvent_MergesTreeFieldShown data{Field, false};
  SendEvent(const_cast<tMergesTreeVisualiser*>(this), kEvMergesTreeFieldShown, &data);
  return data.Shown;
}

// Resolves a path against what is merged now and changes nothing itself. The result holds a field,
// or a table, or neither when a table of the path is not merged yet; an empty path or a dataset
// without a selection gives an empty result.
tMergesNodeData tMergesTreeVisualiser::GetNodeData(const std::vector<tNodeAdapter*>& Path) const {
  CheckDataSets();
  if (Path.empty()) return {};
  TMeridDB_Table* dataSet = DataSetByNode(Path.front());
  tTable* main = dataSet->Selection();
  if (main == nullptr) return {};
  tTable* table = main;
  // One round takes the field at i and the table under it at j. For the path A, T, B the first
  // round finds A in the main table and T among the tables merged through A. The second has i = 2
  // and j = 3, finds B in T and returns it, since j is past the end.
  for (size_t i = 0, j = 1;; i += 2, j += 2) {
    tMergesNodeData data;
    // Last is the deepest table found so far and Position the index of its node, -1 for the main
    // table. DoMerge goes on from this pair.
    data.Last = table;
    data.Position = static_cast<int>(i) - 1;
    int16_t n = -1;
    if (i < Path.size()) {
      CheckFieldNode(Path[i]);
      n = CombinedNumber(main, table, FieldNameOf(Path[i]));
      if (n < 0 && main->HasSubjectsTable())
        throw EMergesTreeVisualiser("tMergesTreeVisualiser.GetNodeData: Невозможно определить ведущее поле.");
    }
    // Reached when the path ended on a table, which is then the result, or when a main table
    // without merged ones does not have the field.
    if (n < 0) {
      data.Table = table;
      return data;
    }
    if (j >= Path.size()) {
      TField* field = dataSet->Fields()->FieldByNumber(n);
      if (field == nullptr)
        throw ELog(EError(Format("FieldByNumber: Поле с номером %d не найдено.", static_cast<int>(n))), 1);
      data.Field = field;
      data.FieldNumber = n;
      return data;
    }
    CheckTableNode(Path[j]);
    table = tMergedTableList(main, n).Find(Path[j]->TableSpec()->GetName());
    // The table is not merged yet: Field and Table stay unset, and Last names the table the merge
    // has to start from.
    if (table == nullptr) return data;
  }
}

// Merges the tables of Path that come after Last, which must be the result of GetNodeData for the
// same path, and returns the data of the path resolved again.
tMergesNodeData tMergesTreeVisualiser::DoMerge(const std::vector<tNodeAdapter*>& Path,
                                               const tMergesNodeData& Last) {
  CheckDataSets();
  if (Last.Last == nullptr)
    throw EMergesTreeVisualiser("tMergesTreeVisualiser.DoMerge: Отсутствует целевая таблица.");
  TMeridDB_Table* dataSet = DataSetByNode(Path.front());
  // Steps over the field node after Last to the first missing table. For the path A, T, B, U, C
  // with nothing merged, Position is -1 and the joins are made at 1 and 3; with T merged, Position
  // is 1 and only U at 3 is joined.
  const size_t first = static_cast<size_t>(Last.Position + 2);
  if (first >= Path.size())
    throw EMergesTreeVisualiser(Format("tMergesTreeVisualiser.DoMerge: Индекс \"%d\" узла вне границ.",
                                       static_cast<int>(first)));
  // The dataset merges through its join description: each table of the
  // path becomes a join from the reference field before it, in the
  // occurrence of the table that field belongs to.
  TJoinInfo* joins = dataSet->GetJoinInfo();
  const bool own = joins == nullptr;
  if (own) joins = new TJoinInfo(nullptr);
  std::vector<tJoinItem*> added;
  // An empty alias stands for the main table; a table merged before is named by its record.
  std::string sourceAlias = Last.Last == dataSet->Selection() ? std::string() : Last.Last->Record()->GetRecordName();
  try {
    for (size_t i = first; i < Path.size(); i += 2) {
      tNodeAdapter* node = Path[i];
      CheckTableNode(node);
      tNodeAdapter* reference = node->GetParent();
      const std::string tableName = node->TableSpec()->GetName();
      if (reference == nullptr || FieldNameOf(reference).empty())
        throw EMergesTreeVisualiser(Format("Не удалось определить номер ссылочного поля \"%s\" в подсхеме \"%s\".",
                                           NodeText(reference).c_str(),
                                           NodeText(reference != nullptr ? reference->GetParent() : nullptr).c_str()));
      // Collected anew for each table, so that aliases given earlier in this loop count as well.
      // The same table can occur more than once in a path, and each occurrence needs its own
      // alias.
      std::set<std::string> taken{dataSet->TableName()};
      for (tJoinItem* item : joins->Items()) taken.insert(item->Alias());
      std::string alias;
      // The empty alias forces a first try with occurrence 0; the number then grows until the
      // alias is free.
      for (int occurrence = 0; alias.empty() || taken.count(alias) != 0; ++occurrence)
        alias = TableNameToAlias(tableName, occurrence);
      auto* item = new tJoinItem(joins);
      added.push_back(item);
      item->SetSource(FormQualifiedNameString(sourceAlias, FieldNameOf(reference)));
      item->SetTarget(FormQualifiedNameString(alias, ""));
      item->SetAlias(alias);
      // The next table of the path hangs on a field of this one, so its join starts from this
      // alias.
      sourceAlias = alias;
    }
  } catch (...) {
    // Only the joins added here are taken back, so a description the dataset already had is as
    // before. A description made here was not handed over yet and is freed too.
    for (tJoinItem* item : added) FreeObject(item);
    if (own) FreeObject(joins);
    throw;
  }
  if (own) dataSet->SetJoinInfo(joins);
  dataSet->Update();
  // Last describes the state before the merge, so the path is resolved once more.
  return GetNodeData(Path);
}

// Removes the merged tables that are not in use, one dataset after another. It first asks about
// every table, then spreads the need to the tables they hang on, and only then deletes.
void tMergesTreeVisualiser::PerformUnmerge() {
  CheckDataSets();
  for (int d = 0; d < dataSets_->GetCount(); ++d) {
    TMeridDB_Table* dataSet = dataSets_->GetDataSet(d);
    tTable* main = dataSet->Selection();
    if (main == nullptr || !main->HasSubjectsTable()) continue;
    auto* group = dynamic_cast<tGRecord*>(main->Record());
    if (group == nullptr) continue;
    // A copy, so that the indexes shared with first, last, needed and aliases stay valid while
    // tables are deleted.
    const std::vector<tTable*> subs = main->SubjectTables();
    std::vector<int16_t> first(subs.size()), last(subs.size());
    std::vector<bool> needed(subs.size());
    for (size_t k = 0; k < subs.size(); ++k) {
      // The table's range of combined numbers: starting at 11 with 5 fields, it ends at 15.
      first[k] = group->FieldFromSubRecField(group->GetSubRecIndex(subs[k]->Record()), 1);
      last[k] = static_cast<int16_t>(first[k] + subs[k]->Record()->FieldNum() - 1);
      TStringList fields;
      fields.SetSorted(true);
      for (int16_t n = first[k]; n >= 1 && n <= last[k]; ++n)
        if (TField* field = dataSet->Fields()->FieldByNumber(n)) fields.AddObject(field->FieldName(), field);
      // The listener gets the fields of one table at a time and sets Used if any is needed.
      // Without a listener the table counts as not used.
      tEvent_MergesTreeFieldsUsed data{&fields, false};
      if (GetEventInfo(this, kEvMergesTreeFieldsUsed) != nullptr) SendEvent(this, kEvMergesTreeFieldsUsed, &data);
      needed[k] = data.Used;
    }
    // A table that a needed one hangs on is needed as well.
    for (bool grew = true; grew;) {
      grew = false;
      for (size_t k = 0; k < subs.size(); ++k) {
        if (!needed[k]) continue;
        for (size_t u = 0; u < subs.size(); ++u)
          if (!needed[u] && subs[k]->OwnerLinkField >= first[u] && subs[k]->OwnerLinkField <= last[u]) {
            needed[u] = true;
            grew = true;
          }
      }
    }
    // The names are read while all tables are still merged; the joins are matched by them after
    // the deletions.
    std::vector<std::string> aliases;
    for (tTable* sub : subs) aliases.push_back(sub->Record()->GetRecordName());
    bool removed = false;
    // The join description would merge a removed table again on the next
    // open: its joins go with it (a removal also takes what hangs on it).
    const auto forget = [&] {
      TJoinInfo* joins = dataSet->GetJoinInfo();
      for (size_t k = 0; k < subs.size() && joins != nullptr; ++k) {
        // A table that still belongs to main was kept, so its joins stay.
        if (subs[k]->OwnerTable() == main) continue;
        for (tJoinItem* item : joins->Items())
          if (item->Alias() == aliases[k]) FreeObject(item);
      }
      dataSet->Update();
    };
    try {
      for (size_t k = 0; k < subs.size(); ++k) {
        // Tables whose owner is not main, such as those that went along with an earlier deletion,
        // are passed over.
        if (needed[k] || subs[k]->OwnerTable() != main) continue;
        main->DeleteTable(subs[k]);
        removed = true;
      }
    } catch (...) {
      // If a later deletion fails, the joins of the tables already removed still go, so the
      // description agrees with what is left.
      if (removed) forget();
      throw;
    }
    if (removed) forget();
  }
}

// Works in two steps: it climbs from the field's table to the main one and notes a link for each,
// then walks the links backwards, from the main table down, to find and expand the nodes. A nil
// DataSet means the first in the list.
void tMergesTreeVisualiser::SelectFieldNode(const std::string& FieldName, TMeridDB_Table* DataSet) {
  CheckDataSets();
  if (DataSet == nullptr) DataSet = dataSets_->GetDataSet(0);
  tTable* main = DataSet->Selection();
  if (FieldViewer() == nullptr || main == nullptr) return;
  int16_t a = static_cast<int16_t>(DataSet->FieldByName(FieldName)->FieldNo());
  // From the field's table up to the main one: each table's record and the
  // field's number inside it.
  struct Link {
    std::string SubName;
    tIARecord* Record;
    int16_t Number;
  };
  std::vector<Link> chain;
  auto* group = main->HasSubjectsTable() ? dynamic_cast<tGRecord*>(main->Record()) : nullptr;
  // Each round finds the table that holds combined field a and goes on with the field that table
  // is merged through. If field 13 is field 3 of T and T is merged through main's field 5, the
  // chain is T with 3, then main with 5.
  do {
    tIARecord* part = nullptr;
    int16_t inner = -1;
    if (group != nullptr && a >= 1 && a <= group->FieldNum()) {
      part = group->GetSubRec(static_cast<uint8_t>(group->GetFieldOwnRecNum(a)));
      inner = group->FieldInSubRec(a);
    } else if (group == nullptr && a >= 1 && a <= main->Record()->FieldNum()) {
      part = main->Record();
      inner = a;
    }
    if (part == nullptr)
      throw EMergesTreeVisualiser(Format(
          "tMergesTreeVisualiser.SelectFieldNode: Для поля с номером \"%d\" не найдена соответствующая таблица.",
          static_cast<int>(a)));
    tTable* owner = nullptr;
    // The main table's part is its whole record when nothing is merged and its own part otherwise.
    // Setting a to 0 ends the climb.
    if (part == main->Record() || part == main->OwnPIRec()) {
      owner = main;
      a = 0;
    } else {
      for (tTable* sub : main->SubjectTables())
        if (sub->Record() == part) owner = sub;
      if (owner == nullptr)
        throw Error("tMergesTreeVisualiser.SelectFieldNode: Таблица \"%s\" отсутствует в наборе данных.",
                    part->GetRecordName());
      a = owner->OwnerLinkField;
    }
    chain.push_back({GetSubName(owner), part, inner});
  } while (a > 0);

  tNodeAdapter* first = FieldViewer()->GetItem(0);
  if (DataSetsVisible()) {
    // With visible datasets the top nodes are datasets and the main table's fields lie one level
    // lower.
    tNodeAdapter* root = first;
    while (root != nullptr && dataSets_->FindByNode(root) != DataSet) root = root->GetNextSibling();
    if (root == nullptr) throw Error("tMergesTreeVisualiser.SelectFieldNode: Таблица \"%s\" отсутствует в наборе данных.", GetSubName(main));
    root->Expand();
    first = root->GetFirstChild();
  }
  tNodeAdapter* field = nullptr;
  std::string owner = chain.back().SubName;
  // In each round, field is the reference field found in the round before. The table merged
  // through it is looked up among its children, and the search goes on among that table's fields.
  for (auto link = chain.rbegin(); link != chain.rend(); ++link) {
    if (link != chain.rbegin()) {
      if (field == nullptr)
        throw Error("tMergesTreeVisualiser.SelectFieldNode: Не задано ведущее поле для определения узла дерева, "
                    "который визуализирует подлитую таблицу \"%s\"",
                    link->SubName);
      field->Expand();
      tNodeAdapter* table = field->GetFirstChild();
      while (table != nullptr && !(table->GetIsTableNode() && table->TableSpec()->GetName() == link->SubName))
        table = table->GetNextSibling();
      if (table == nullptr)
        throw EMergesTreeVisualiser(Format(
            "tMergesTreeVisualiser.SelectFieldNode: Не найден узел дерева визуализирующий таблицу \"%s\", "
            "которая предполагается подлитой по полю \"%s\".",
            link->SubName.c_str(), field->GetText().c_str()));
      table->Expand();
      first = table->GetFirstChild();
      // Kept only for the error message, which names a merged table by the caption of its
      // reference field.
      owner = field->GetText();
    }
    // Nodes are compared by the field's number inside its own record, since the tree knows only
    // names and the chain holds such numbers.
    tNodeAdapter* found = first;
    while (found != nullptr && !(found->GetIsFieldNode() &&
                                 link->Record->FieldFromName(FieldNameOf(found)) == link->Number))
      found = found->GetNextSibling();
    if (found == nullptr)
      throw EMergesTreeVisualiser(Format(
          "tMergesTreeVisualiser.SelectFieldNode: Для таблицы \"%s\" не найдено узла дерева, который "
          "соответствует полю с номером %d.",
          owner.c_str(), static_cast<int>(link->Number)));
    field = found;
  }
  // Reached only when the whole chain was found, so a failed search leaves the selection alone,
  // though nodes may have been expanded.
  FieldViewer()->SetSelected(field);
  field->MakeVisible();
}

// Asking for a field can change the dataset: when the path does not lead to a field yet, the
// missing tables are merged first.
TField* tMergesTreeVisualiser::FieldByNode(tNodeAdapter* Node) {
  CheckFieldNode(Node);
  const std::vector<tNodeAdapter*> path = GetNodePath(Node);
  tMergesNodeData data = GetNodeData(path);
  if (data.Field == nullptr) data = DoMerge(path, data);
  return data.Field;
}

// Gives the path without the dataset's node. With visible datasets a field at level 1 has a path
// of length 1 and the dataset's node an empty one; with hidden datasets the field is at level 0
// and the length is again 1.
std::vector<tNodeAdapter*> tMergesTreeVisualiser::GetNodePath(tNodeAdapter* Node) const {
  CheckNode(Node);
  const int length = Node->GetLevel() + (DataSetsVisible() ? 0 : 1);
  std::vector<tNodeAdapter*> path(length > 0 ? length : 0);
  tNodeAdapter* node = Node;
  // Filled from the end, because the nodes are reached from the bottom up through their parents.
  for (int i = length - 1; i >= 0; --i, node = node->GetParent()) path[i] = node;
  if (!path.empty()) CheckFieldNode(path.front());
  return path;
}

// Accepts only the dataset's own top node, whereas DataSetByNode takes the nodes below it.
TMeridDB_Table* tMergesTreeVisualiser::DataSetByRoot(tNodeAdapter* Node) const {
  CheckTableNode(Node);
  if (!DataSetsVisible() || Node->GetLevel() != 0)
    throw Error("tMergesTreeVisualiser.DataSetByRoot: Узел \"%s\" не визуализирует набор данных.",
                Node->GetText());
  TMeridDB_Table* dataSet = dataSets_->FindByNode(Node);
  if (dataSet == nullptr)
    throw Error("tMergesTreeVisualiser.DataSetByRoot: Не найден набор даных, визуализируемый узлом \"%s\".",
                Node->GetText());
  return dataSet;
}

TMeridDB_Table* tMergesTreeVisualiser::DataSetByNode(tNodeAdapter* Node) const {
  CheckNode(Node);
  // The dataset node is the path's parent: the top of the node's ancestors.
  tNodeAdapter* root = Node;
  while (root->GetParent() != nullptr) root = root->GetParent();
  TMeridDB_Table* dataSet = nullptr;
  if (DataSetsVisible()) {
    // The dataset's own node is not part of a path, so it finds no dataset here and raises the
    // error below.
    if (root != Node) dataSet = dataSets_->FindByNode(root);
  } else if (dataSets_->GetCount() > 0) {
    // With hidden datasets no node stands for one, and the first in the list is taken.
    dataSet = dataSets_->GetDataSet(0);
  }
  if (dataSet == nullptr)
    throw Error("tMergesTreeVisualiser.DataSetByNode: Не найден набор данных, которому принадлежит "
                "поле, визуализируемое узлом \"%s\".",
                Node->GetText());
  return dataSet;
}

// Callers rely on this check when they take dataset 0 right after it.
void tMergesTreeVisualiser::CheckDataSets() const {
  if (dataSets_->GetCount() == 0)
    throw EMergesTreeVisualiser("tMergesTreeVisualiser.CheckDataSets: Список наборов данных пуст.");
}

void tMergesTreeVisualiser::Fail(const std::string& Text) const { throw EMergesTreeVisualiser(Text); }

KALO_WIDGET_CLASS(tMergesTreeVisualiser);
