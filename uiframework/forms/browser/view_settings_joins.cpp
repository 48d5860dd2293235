#include "uiframework/forms/browser/view_settings_joins.h"

#include <algorithm>

#include "descriptions/qualified_name.h"
#include "platform/classes/lists.h"

namespace {

std::string TableTarget(const std::string& TableName) { return "[" + TableName + "]"; }

tJoinItem* AppendJoin(TJoinInfo*& Joins, const std::string& Source, const std::string& Target,
                      const std::string& Alias) {
  if (Joins == nullptr) Joins = new TJoinInfo(nullptr);
  const size_t position = Joins->Items().size();
  auto* item = new tJoinItem(Joins);
  item->SetName("Item" + std::to_string(position));
  item->SetSource(Source);
  item->SetTarget(Target);
  item->SetAlias(Alias);
  return item;
}

bool HoldsJoin(const TJoinInfo* Joins, const tJoinItem* Join) {
  if (Joins == nullptr) return false;
  for (const tJoinItem* item : Joins->Items())
    if (item->Source() == Join->Source() && item->Target() == Join->Target()) return true;
  return false;
}

// Copies into New the join of Old that produces Alias, after the chain its
// Source goes through; Depth bounds the walk by Old's size.
void CopyChain(const std::vector<tJoinItem*>& Old, const std::string& Alias, size_t Depth,
               TJoinInfo*& New) {
  if (Depth == 0) return;
  auto found = std::find_if(Old.begin(), Old.end(),
                            [&](const tJoinItem* item) { return item->Key() == Alias; });
  if (found == Old.end()) return;
  const tJoinItem* join = *found;
  if (HoldsJoin(New, join)) return;
  const std::string sourceAlias = StringToQualifiedName(join->Source()).Alias;
  if (!sourceAlias.empty()) CopyChain(Old, sourceAlias, Depth - 1, New);
  // A cycle in Old may have brought the join in meanwhile.
  if (!HoldsJoin(New, join)) AppendJoin(New, join->Source(), join->Target(), join->Alias());
}

// The alias a new join to Target needs among Items: none unless it brings
// in the main table or another join of that table has no numbered alias;
// then the table's name numbered one past the highest number taken.
std::string NewJoinAlias(const std::vector<tJoinItem*>& Items, const std::string& TableName,
                         const std::string& MainTable) {
  const std::string target = TableTarget(TableName);
  bool needed = TableName == MainTable;
  int highest = -1;
  for (const tJoinItem* item : Items) {
    if (item->Target() != target) continue;
    const int number = AliasNumber(item->Alias());
    if (number == 0) needed = true;
    highest = std::max(highest, number);
  }
  return needed ? TableNameToAlias(TableName, highest + 1) : std::string();
}

// The Source of the join after Previous, through Field of Previous's table.
std::string SourceAfter(const tJoinItem* Previous, const std::string& Field) {
  const std::string table =
      Previous->Alias().empty() ? Previous->Target() : "[" + Previous->Alias() + "]";
  return table + "." + Field;
}

}  // namespace

TJoinInfo* CopyDataSetJoins(TObject* DataSet, const TJoinInfo* Old) {
  bool filtered = false;
  Owned<TStringList> fields = GetDatasetFieldsEx(DataSet, filtered);
  TJoinInfo* copied = nullptr;
  if (!filtered || Old == nullptr) return copied;
  const std::vector<tJoinItem*> old = Old->Items();
  try {
    for (int i = 0; i < fields->Count(); ++i) {
      const TQualifiedName name = StringToQualifiedName(fields->Get(i));
      if (!name.Alias.empty()) CopyChain(old, name.Alias, old.size(), copied);
    }
  } catch (...) {
    if (copied != nullptr) FreeObject(copied);
    throw;
  }
  return copied;
}

std::string StoreFieldPath(const tFieldPath& Path, TJoinInfo*& Joins) {
  if (Path.Joins.empty()) return Path.FieldName;
  const std::string mainTable = Path.Table ? Path.Table->GetName() : std::string();
  const tJoinItem* previous = nullptr;
  std::string previousField = Path.FieldName;
  for (const tJoinPath& element : Path.Joins) {
    const std::string source =
        previous == nullptr ? previousField : SourceAfter(previous, previousField);
    const std::string target = TableTarget(element.TableName);
    const std::vector<tJoinItem*> items =
        Joins != nullptr ? Joins->Items() : std::vector<tJoinItem*>();
    // A later join of the chain is looked for only after the previous one,
    // as a chain is built in order.
    auto from = items.begin();
    if (previous != nullptr) from = std::find(items.begin(), items.end(), previous) + 1;
    auto found = std::find_if(from, items.end(), [&](const tJoinItem* item) {
      return item->Source() == source && item->Target() == target;
    });
    previous = found != items.end() ? *found
                                    : AppendJoin(Joins, source, target,
                                                 NewJoinAlias(items, element.TableName, mainTable));
    previousField = element.FieldName;
  }
  return FormQualifiedNameString(previous->Key(), previousField);
}

TSortInfo* CreateSortInfo(const std::vector<tFieldPath>& Sorts, TJoinInfo*& Joins) {
  if (Sorts.empty()) return nullptr;
  Owned<TSortInfo> sorts(new TSortInfo(nullptr));
  int number = 0;
  for (const tFieldPath& path : Sorts) {
    auto* item = new tSortItem(sorts.get());
    item->SetName("Item" + std::to_string(++number));
    item->SetField(StoreFieldPath(path, Joins));
    item->SetOrder(path.Order);
  }
  return sorts.release();
}
