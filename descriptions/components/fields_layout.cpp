/*
 * Holds the joins and the sort order of a dataset as owned components, compares such layouts, and
 * frees the joins that no used field needs. Names and joins meet through aliases, parsed by
 * AliasOf and matched against each join item's Key. The names in use come over the bus: one record
 * with a list and a filter flag goes to the dataset's handlers, which fill it in place.
 * RemoveUnusedJoins collects that list and hands it to RemoveUnusedJoinsEx, which adds the sort
 * fields, marks the joins reached and frees the rest.
 */
#include "descriptions/components/fields_layout.h"

#include <set>

#include "core/bus/bus.h"

KALO_PUBLISHED(tJoinItem) {
  p.Property("Source", &tJoinItem::Source, &tJoinItem::SetSource);
  p.Property("Target", &tJoinItem::Target, &tJoinItem::SetTarget);
  p.Property("Alias", &tJoinItem::Alias, &tJoinItem::SetAlias);
  // This default repeats the initial value of withRowId_ in the class; change the two together.
  p.Property("WithROWID", &tJoinItem::WithROWID, &tJoinItem::SetWithROWID).Default(false);
}

KALO_PUBLISHED(tSortItem) {
  p.Property("Field", &tSortItem::Field, &tSortItem::SetField);
  p.Property("Order", &tSortItem::Order, &tSortItem::SetOrder).Default(stAscend);
}

namespace {

template <class Item>
std::vector<Item*> OwnedOf(const TComponent* owner) {
  // The result is a snapshot in owner order, and its pointers are borrowed. Freeing an item later
  // does not shift the indexes of a vector already taken.
  std::vector<Item*> items;
  for (int i = 0; i < owner->ComponentCount(); ++i) {
    if (auto* item = As<Item>(owner->Components(i))) items.push_back(item);
  }
  return items;
}

std::string AliasOf(const std::string& qualifiedName) {
  return StringToQualifiedName(qualifiedName).Alias;
}

// The master-side key an item answers: its Source when that has no alias.
std::string MasterKeyOf(const tJoinItem* item) {
  return AliasOf(item->Source()).empty() ? item->Source() : std::string();
}

}  // namespace

std::string tJoinItem::Key() const { return alias_.empty() ? AliasOf(target_) : alias_; }

std::vector<tJoinItem*> TJoinInfo::Items() const { return OwnedOf<tJoinItem>(this); }

std::string TJoinInfo::GetJoinMasterKey(const std::string& qualifiedName) const {
  std::string alias = AliasOf(qualifiedName);
  // A master field comes from no join; an empty alias would otherwise match
  // the first item without Alias.
  if (alias.empty()) return std::string();
  std::vector<tJoinItem*> items = Items();
  for (const tJoinItem* item : items) {
    // The first match ends the search even when it answers empty, as it does for an item whose
    // Source is itself a joined field.
    if (item->Alias() == alias) return MasterKeyOf(item);
  }
  // A separate pass, so that an explicit Alias on a later item wins over an alias merely implied
  // by the Target of an earlier one.
  for (const tJoinItem* item : items) {
    if (item->Alias().empty() && AliasOf(item->Target()) == alias) return MasterKeyOf(item);
  }
  return std::string();
}

std::vector<tSortItem*> TSortInfo::Items() const { return OwnedOf<tSortItem>(this); }

bool SameJoinInfo(const TJoinInfo* a, const TJoinInfo* b) {
  std::vector<tJoinItem*> x = a != nullptr ? a->Items() : std::vector<tJoinItem*>();
  std::vector<tJoinItem*> y = b != nullptr ? b->Items() : std::vector<tJoinItem*>();
  if (x.size() != y.size()) return false;
  // Items are compared by position, so the same joins in another order count as different. The
  // size check above keeps y[i] in range.
  for (size_t i = 0; i < x.size(); ++i) {
    if (x[i]->Alias() != y[i]->Alias() || x[i]->Source() != y[i]->Source() ||
        x[i]->Target() != y[i]->Target()) {
      return false;
    }
  }
  return true;
}

bool SameSortInfo(const TSortInfo* a, const TSortInfo* b) {
  std::vector<tSortItem*> x = a != nullptr ? a->Items() : std::vector<tSortItem*>();
  std::vector<tSortItem*> y = b != nullptr ? b->Items() : std::vector<tSortItem*>();
  if (x.size() != y.size()) return false;
  for (size_t i = 0; i < x.size(); ++i) {
    if (x[i]->Field() != y[i]->Field() || x[i]->Order() != y[i]->Order()) return false;
  }
  return true;
}

bool IsMergeField(const TQualifiedName& name) { return !name.Alias.empty(); }

bool IsMergeField(const std::string& name) { return IsMergeField(StringToQualifiedName(name)); }

namespace {

Owned<TStringList> NewFieldList() {
  Owned<TStringList> list = MakeOwned<TStringList>();
  // Duplicates are ignored only in a sorted list, so both settings are needed for a name added by
  // several handlers to appear once.
  list->SetSorted(true);
  list->SetDuplicates(dupIgnore);
  return list;
}

void SendToApplication(void* data, TComEvent&) {
  // Passes on the same record, so names added at application level land in the list the caller is
  // waiting for.
  SendEvent(GetAppEventList(), kEvGetDatasetFieldsApp, data);
}

}  // namespace

Owned<TStringList> GetDatasetFieldsEx(TObject* dataSet, bool& filtered) {
  Owned<TStringList> list = NewFieldList();
  // The record lives on this stack frame and only borrows the list, so a handler must not keep a
  // pointer to either after the event.
  TEvent_GetDatasetFields data{dataSet, list.get(), false};
  SendEventEx(dataSet, kEvGetDatasetFields, &data, ProcToEventHandler(&data, &SendToApplication));
  filtered = data.Filter;
  return list;
}

Owned<TStringList> GetDatasetFields(TObject* dataSet) {
  bool filtered = false;
  Owned<TStringList> list = GetDatasetFieldsEx(dataSet, filtered);
  // The flag decides before the count: without it, even names that handlers did add are dropped
  // and the caller gets nil.
  if (!filtered) return Owned<TStringList>();
  if (list->Count() == 0) throw ESException("Список полей для набора данных пуст.");
  return list;
}

TCommonFieldsHandler::TCommonFieldsHandler(TObject* dataSet, bool filter,
                                           std::vector<std::string> names)
    : filter_(filter), names_(std::move(names)) {
  InstallEventHandler(dataSet, kEvGetDatasetFields,
                      TComEventHandler::Bind<&TCommonFieldsHandler::hnd_GetDatasetFields>(this));
  InstallEventHandler(dataSet, kEvBeforeFree,
                      TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
}

void TCommonFieldsHandler::hnd_GetDatasetFields(TComEvent& event) {
  auto* data = static_cast<TEvent_GetDatasetFields*>(event.Data);
  for (const std::string& name : names_) data->Fields->Add(name);
  // The flag is raised but never cleared here, so one restricting handler is enough, whatever
  // order the handlers run in.
  if (filter_) data->Filter = true;
}

bool RemoveUnusedJoins(TObject* dataSet, TJoinInfo* joinInfo, const TSortInfo* sortInfo) {
  Owned<TStringList> used = GetDatasetFields(dataSet);
  // No list means unrestricted fields. An exception from GetDatasetFields for an empty restricted
  // list leaves before any join is touched.
  if (!used) used = NewFieldList();
  return RemoveUnusedJoinsEx(*used, joinInfo, sortInfo);
}

// Example: A and C are sourced from the master, B from A, and only a field of B is used. B is
// marked by name, A through B's source, and C is freed. The caller's list keeps the sort fields
// added here.
bool RemoveUnusedJoinsEx(TStringList& usedNames, TJoinInfo* joinInfo, const TSortInfo* sortInfo) {
  if (joinInfo == nullptr) return false;
  if (sortInfo != nullptr) {
    for (const tSortItem* item : sortInfo->Items()) usedNames.Add(item->Field());
  }
  std::vector<tJoinItem*> items = joinInfo->Items();
  // An item is used when a used name carries its key, or when a join sourced
  // from its key is used. Marks spread from the named aliases towards the
  // sources; an item is marked (and walked) once, so cycles end.
  std::set<std::string> usedKeys;
  for (int i = 0; i < usedNames.Count(); ++i) usedKeys.insert(AliasOf(usedNames.Get(i)));
  std::vector<bool> used(items.size(), false);
  std::vector<size_t> pending;
  for (size_t i = 0; i < items.size(); ++i) {
    if (usedKeys.count(items[i]->Key()) != 0) {
      used[i] = true;
      pending.push_back(i);
    }
  }
  while (!pending.empty()) {
    std::string source = AliasOf(items[pending.back()]->Source());
    pending.pop_back();
    for (size_t i = 0; i < items.size(); ++i) {
      if (!used[i] && items[i]->Key() == source) {
        // Marking at the moment of pushing is what keeps an index from entering the stack twice.
        used[i] = true;
        pending.push_back(i);
      }
    }
  }
  bool removed = false;
  // The test comes before the decrement, so the body sees size-1 down to 0 and the unsigned index
  // never wraps inside it.
  for (size_t i = items.size(); i-- > 0;) {
    if (!used[i]) {
      FreeObject(items[i]);
      removed = true;
    }
  }
  return removed;
}
