/*
 * Keeps an ordered list of tables, each paired with the tree node that shows it. Add, Delete and
 * Clear end in Changed, which sends one bus event through the entry that EventListChange cached,
 * unless an update is open.
 */
#include "uiframework/forms/grids/merges_sub_schemas.h"

#include <algorithm>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "platform/rtl/format.h"
#include "uiframework/forms/requests/field_viewer.h"

namespace merges_tree {

tSubSchemaItem::tSubSchemaItem(ComPtr<ITableSpec> Table)
    : table_(std::move(Table)), node_(new TSafeRef) {}

tSubSchemaItem::~tSubSchemaItem() { FreeObject(node_); }

tNodeAdapter* tSubSchemaItem::GetSubSchemaNode() const { return node_->InstanceAs<tNodeAdapter>(); }

void tSubSchemaItem::SetSubSchemaNode(tNodeAdapter* Node) {
  if (Node != nullptr && !Node->GetIsTableNode())
    throw ELog(EError(Format(_SMergesSubSchemaNotTableNode, Node->GetText().c_str())), 1);
  node_->set_Instance(Node);
}

tSubSchemas::~tSubSchemas() {
  for (tSubSchemaItem* item : items_) FreeObject(item);
}

void tSubSchemas::Add(ComPtr<ITableSpec> Table) {
  if (!Table) throw ELog(EError(_SMergesSubSchemasNoTable), 1);
  items_.push_back(new tSubSchemaItem(std::move(Table)));
  Changed();
}

void tSubSchemas::Delete(ITableSpec* Table) {
  // The search compares interface pointers, not table names. If one interface was added twice,
  // only its first item goes.
  const int i = IndexOf(Table);
  if (i < 0) return;
  FreeObject(items_[i]);
  items_.erase(items_.begin() + i);
  Changed();
}

void tSubSchemas::Clear() {
  for (tSubSchemaItem* item : items_) FreeObject(item);
  items_.clear();
  Changed();
}

int tSubSchemas::IndexOf(ITableSpec* Table) const {
  auto it = std::find_if(items_.begin(), items_.end(), [Table](const tSubSchemaItem* item) {
    return item->Table().get() == Table;
  });
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

void tSubSchemas::EndUpdate() {
  // After two BeginUpdate calls the first EndUpdate takes the counter from 2 to 1 and stays
  // silent; the second reaches 0 and reports, even if the list is unchanged. Without an open
  // update the counter stays at 0 and the event is still sent.
  if (updateCount_ > 0) --updateCount_;
  Changed();
}

void tSubSchemas::Changed() {
  if (updateCount_ == 0) SendEventDirectly(changedInfo_, nullptr);
}

void tSubSchemas::EventListChange(const std::string& id, TEventInfo* entry) {
  if (id == kEvMergesSubSchemasChanged) changedInfo_ = entry;
  TSBaseClass::EventListChange(id, entry);
}

}  // namespace merges_tree
