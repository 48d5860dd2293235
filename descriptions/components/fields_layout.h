// Field layouts of datasets over joined tables: the joins (TJoinInfo with
// its tJoinItems) and the sort order (TSortInfo with its tSortItems), kept as
// components in layout streams; which master key links a joined alias; and
// the removal of joins that no used field needs.
//
// A join item introduces an alias: its Alias, or the alias of its Target
// when Alias is empty (the item's key). Join items are expected to form a
// tree, but a layout read from a stream may hold a cycle; the unused-join
// walk marks the items it has found used and never visits one twice, so a
// cycle costs nothing: it stays when a used name reaches it, else it goes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "descriptions/components/factory.h"
#include "descriptions/db_const.h"
#include "descriptions/qualified_name.h"
#include "platform/classes/lists.h"
#include "platform/rtl/typinfo.h"

class tJoinItem : public factory::tSComponent {
  KALO_CLASS(tJoinItem, factory::tSComponent)
 public:
  using factory::tSComponent::tSComponent;

  // The qualified field name the join comes from; without an alias, a field
  // of the master dataset.
  std::string Source() const { return source_; }
  void SetSource(std::string value) { source_ = std::move(value); }
  // The qualified field name in the joined table occurrence.
  std::string Target() const { return target_; }
  void SetTarget(std::string value) { target_ = std::move(value); }
  std::string Alias() const { return alias_; }
  void SetAlias(std::string value) { alias_ = std::move(value); }
  bool WithROWID() const { return withRowId_; }
  void SetWithROWID(bool value) { withRowId_ = value; }

  // The alias this item introduces.
  std::string Key() const;

 private:
  std::string source_;
  std::string target_;
  std::string alias_;
  bool withRowId_ = false;
};

class TJoinInfo : public factory::tSComponent {
  KALO_CLASS(TJoinInfo, factory::tSComponent)
 public:
  using factory::tSComponent::tSComponent;

  // The owned join items in order (other owned components are skipped).
  std::vector<tJoinItem*> Items() const;
  // The master-side key field of the join that produces the alias of
  // `qualifiedName`, or empty: the first item whose Alias is that alias
  // decides; failing that, the first item without Alias whose Target carries
  // it. It answers its Source when the Source has no alias. A name without
  // alias (a master field) answers empty.
  std::string GetJoinMasterKey(const std::string& qualifiedName) const;
};

KALO_ENUM_TYPE(SortType, "SortType", {"stAscend", "stDescend"})

class tSortItem : public factory::tSComponent {
  KALO_CLASS(tSortItem, factory::tSComponent)
 public:
  using factory::tSComponent::tSComponent;

  // A field name, qualified for joined fields.
  std::string Field() const { return field_; }
  void SetField(std::string value) { field_ = std::move(value); }
  SortType Order() const { return order_; }
  void SetOrder(SortType value) { order_ = value; }

 private:
  std::string field_;
  SortType order_ = stAscend;
};

class TSortInfo : public factory::tSComponent {
  KALO_CLASS(TSortInfo, factory::tSComponent)
 public:
  using factory::tSComponent::tSComponent;

  std::vector<tSortItem*> Items() const;
};

// Equal counts of items (a missing info has none) and equal Alias, Source
// and Target (case-sensitive) at each place; WithROWID is not compared.
bool SameJoinInfo(const TJoinInfo* a, const TJoinInfo* b);
// The same over Field and Order.
bool SameSortInfo(const TSortInfo* a, const TSortInfo* b);

// Whether the name carries an alias: the field comes from a joined table.
bool IsMergeField(const TQualifiedName& name);
bool IsMergeField(const std::string& name);

// The field list of a dataset, collected over the bus: kEvGetDatasetFields
// is sent to the dataset; when no handler marks it handled, the same record
// goes as kEvGetDatasetFieldsApp on the application list. Handlers add names
// and set Filter when the names restrict the dataset's fields.
inline constexpr std::string_view kEvGetDatasetFields = "HK73JX4PO";
inline constexpr std::string_view kEvGetDatasetFieldsApp = "BV4S6FA70";
struct TEvent_GetDatasetFields {
  TObject* DataSet = nullptr;
  TStringList* Fields = nullptr;  // sorted, duplicates ignored
  bool Filter = false;
};

// A new list (the caller's) and whether a handler set the filter flag.
Owned<TStringList> GetDatasetFieldsEx(TObject* dataSet, bool& filtered);
// Nil when the dataset's fields are not restricted; ESException "Список
// полей для набора данных пуст." when they are restricted to nothing.
Owned<TStringList> GetDatasetFields(TObject* dataSet);

// A field-list handler that lives as long as its dataset: it adds its names
// and, with the filter flag, marks the list as restricting. It leaves the
// event unhandled, so that several handlers add up.
class TCommonFieldsHandler : public TSBaseClass {
  KALO_CLASS(TCommonFieldsHandler, TSBaseClass)
 public:
  TCommonFieldsHandler(TObject* dataSet, bool filter, std::vector<std::string> names);

 private:
  void hnd_GetDatasetFields(TComEvent& event);
  bool filter_;
  std::vector<std::string> names_;
};

// The dataset offers only these fields (and those of other handlers).
class TDSHFieldsFilter : public TCommonFieldsHandler {
  KALO_CLASS(TDSHFieldsFilter, TCommonFieldsHandler)
 public:
  TDSHFieldsFilter(TObject* dataSet, std::vector<std::string> names)
      : TCommonFieldsHandler(dataSet, true, std::move(names)) {}
};

// These fields are added to whatever list the others give.
class TEnsureFieldsPresent : public TCommonFieldsHandler {
  KALO_CLASS(TEnsureFieldsPresent, TCommonFieldsHandler)
 public:
  TEnsureFieldsPresent(TObject* dataSet, std::vector<std::string> names)
      : TCommonFieldsHandler(dataSet, false, std::move(names)) {}
};

// Adds the Field of every sort item to `usedNames`, then frees, from the
// last item to the first, each join item that is unused: no used name has
// its key as alias, and no join sourced from its key is used. True when an
// item was removed; false for a missing join info.
bool RemoveUnusedJoinsEx(TStringList& usedNames, TJoinInfo* joinInfo, const TSortInfo* sortInfo);
// The same over the dataset's field list; when its fields are not
// restricted, only the sort order uses joins.
bool RemoveUnusedJoins(TObject* dataSet, TJoinInfo* joinInfo, const TSortInfo* sortInfo);
