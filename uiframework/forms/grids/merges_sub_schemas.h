// The tables a merges tree of the view settings shows (its sub-schemas),
// each with the tree node that shows it. The list does not own the tables'
// specs beyond its references; a node is held through a safe reference, so
// a rebuilt tree leaves the items unset until the tree binds them again.
// Its own namespace: the field tree has a sub-schema list of the same name.
#pragma once

#include <string_view>
#include <vector>

#include "core/bus/sbase_class.h"
#include "core/refs/safe_ref.h"
#include "descriptions/schema/schema_intf.h"
#include "platform/classes/custom_connection.h"

class tNodeAdapter;

// The list changed (on the list, no data); raised only outside updates.
inline constexpr std::string_view kEvMergesSubSchemasChanged = "C7DO56DBB";

inline constexpr char _SMergesSubSchemasNoTable[] = "tSubSchemas.Add: Не задан набор данных.";
inline constexpr char _SMergesSubSchemaNotTableNode[] =
    "tSubSchemaItem.SetSubSchemaNode: Узел \"%s\" не визуализирует набор данных.";

namespace merges_tree {

class tSubSchemaItem : public TSBaseClass {
  KALO_CLASS(tSubSchemaItem, TSBaseClass)
 public:
  explicit tSubSchemaItem(ComPtr<ITableSpec> Table);
  ~tSubSchemaItem() override;

  const ComPtr<ITableSpec>& Table() const { return table_; }
  // Nil while the tree does not show the table.
  tNodeAdapter* GetSubSchemaNode() const;
  // A node that shows a field raises a logged EError
  // (_SMergesSubSchemaNotTableNode); nil unsets.
  void SetSubSchemaNode(tNodeAdapter* Node);

 private:
  ComPtr<ITableSpec> table_;
  TSafeRef* node_;
};

class tSubSchemas : public TSBaseClass {
  KALO_CLASS(tSubSchemas, TSBaseClass)
 public:
  tSubSchemas() = default;
  ~tSubSchemas() override;

  // A nil table raises a logged EError (_SMergesSubSchemasNoTable).
  void Add(ComPtr<ITableSpec> Table);
  // Nothing when the list does not hold that very interface.
  void Delete(ITableSpec* Table);
  void Clear();
  // The position of the item holding that very interface; -1 when none.
  int IndexOf(ITableSpec* Table) const;
  int GetCount() const { return static_cast<int>(items_.size()); }
  ComPtr<ITableSpec> GetSubSchema(int Index) const { return items_.at(Index)->Table(); }
  tNodeAdapter* GetNode(int Index) const { return items_.at(Index)->GetSubSchemaNode(); }
  void SetNode(int Index, tNodeAdapter* Node) { items_.at(Index)->SetSubSchemaNode(Node); }

  // Not owned.
  TCustomConnection* Connection() const { return connection_; }
  void SetConnection(TCustomConnection* Value) { connection_ = Value; }

  // Counted, never below 0; EndUpdate reports the change.
  void BeginUpdate() { ++updateCount_; }
  void EndUpdate();
  // Sends kEvMergesSubSchemasChanged unless inside an update.
  void Changed();

 protected:
  void EventListChange(const std::string& id, TEventInfo* entry) override;

 private:
  std::vector<tSubSchemaItem*> items_;
  TEventInfo* changedInfo_ = nullptr;
  TCustomConnection* connection_ = nullptr;
  int updateCount_ = 0;
};

}  // namespace merges_tree
