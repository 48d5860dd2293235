/*
 * Keeps the list of datasets behind the merges tree and follows their life through two bus events
 * on each. Add installs the handlers, and every way of leaving the list removes them through
 * Unhook. Changes end in Changed, which raises the list's own event unless an update is open. The
 * items belong to the list, the datasets do not.
 */
#include "dbui/forms/designer/merges_datasets.h"

#include "core/bus/bus.h"
#include "core/bus/event.h"
#include "core/exceptions/exceptions.h"
#include "dblayer/records/db_utils.h"
#include "dbui/datasets/mdb_table.h"
#include "descriptions/schema/schema_intf.h"
#include "platform/rtl/format.h"
#include "uiframework/forms/requests/field_viewer.h"
#include "uiframework/datasets/intf_accessors.h"

// The handlers are bound to this list, so they have to go before it does. No change event is
// raised here.
tDataSets::~tDataSets() {
  for (tDataSetItem* item : items_) {
    Unhook(item->DataSet);
    FreeObject(item);
  }
}

void tDataSets::Add(TMeridDB_Table* DataSet, const std::string& DisplayName) {
  if (DataSet == nullptr) throw ELog(EError(_SNoDataSetToAdd), 1);
  items_.push_back(new tDataSetItem(DataSet));
  InstallEventHandler(DataSet, kEvTableSet, TComEventHandler::Bind<&tDataSets::hnd_TableSet>(this));
  InstallEventHandler(DataSet, kEvDestroying,
                      TComEventHandler::Bind<&tDataSets::hnd_Destroying>(this));
  if (!DisplayName.empty()) SetDisplayName(GetCount() - 1, DisplayName);
  Changed();
}

void tDataSets::Unhook(TMeridDB_Table* DataSet) {
  RemoveEventHandler(DataSet, kEvTableSet, TComEventHandler::Bind<&tDataSets::hnd_TableSet>(this));
  RemoveEventHandler(DataSet, kEvDestroying,
                     TComEventHandler::Bind<&tDataSets::hnd_Destroying>(this));
}

// Only a tNodeAdapter is checked; another object is stored as it is.
void tDataSets::SetNode(int Index, TObject* Node) {
  if (auto* adapter = As<tNodeAdapter>(Node); adapter != nullptr && !adapter->GetIsTableNode())
    throw ELog(EError(Format("tDataSetItem.SetDataSetNode: Узел \"%s\" не визуализирует набор данных.",
                             adapter->GetText().c_str())),
               1);
  items_.at(Index)->Node = Node;
}

void tDataSets::Delete(TMeridDB_Table* DataSet) {
  const int i = IndexOf(DataSet);
  if (i < 0) return;
  Unhook(DataSet);
  FreeObject(items_[i]);
  items_.erase(items_.begin() + i);
  Changed();
}

void tDataSets::Clear() {
  for (tDataSetItem* item : items_) {
    Unhook(item->DataSet);
    FreeObject(item);
  }
  items_.clear();
  // Sent after the list is emptied, so a listener already sees no datasets.
  Changed();
}

// Nested updates notify once, at the outermost end, and do so even if nothing was changed in
// between.
void tDataSets::EndUpdate() {
  if (updateCount_ > 0) --updateCount_;
  Changed();
}

void tDataSets::Changed() {
  if (updateCount_ == 0 && GetEventInfo(this, kEvDataSetsChanged) != nullptr)
    SendEvent(this, kEvDataSetsChanged, nullptr);
}

bool tDataSets::GetActiveAll() const {
  if (items_.empty()) return false;
  for (const tDataSetItem* item : items_)
    if (!item->DataSet->Active()) return false;
  return true;
}

std::string tDataSets::GetDisplayName(int Index) const {
  TMeridDB_Table* dataSet = GetDataSet(Index);
  // The name lives on the dataset as an attribute, not on the item, so it outlasts a Delete
  // followed by an Add.
  const Variant own = dataSet->get_Attr(kAttrDataSetDisplayName);
  if (!own.IsNull() && !own.ToString().empty()) return own.ToString();
  ComPtr<ITableSpec> spec;
  if (TryGetDataSetTableSpec(dataSet, spec)) return spec->GetTitle(false);
  return GetSubTitle(dataSet->Selection());
}

void tDataSets::SetDisplayName(int Index, const std::string& Name) {
  if (Name.empty()) return;
  GetDataSet(Index)->set_Attr(kAttrDataSetDisplayName, Variant(Name));
  Changed();
}

TMeridDB_Table* tDataSets::FindByNode(TObject* Node) const {
  for (const tDataSetItem* item : items_)
    if (Node != nullptr && item->Node == Node) return item->DataSet;
  return nullptr;
}

int tDataSets::IndexOf(TMeridDB_Table* DataSet) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i]->DataSet == DataSet) return static_cast<int>(i);
  return -1;
}

// A replaced selection is another table: the dataset is taken in afresh.
void tDataSets::hnd_TableSet(TComEvent& Event) {
  const TObject* sender = EventObject(Event);
  TMeridDB_Table* dataSet = nullptr;
  for (tDataSetItem* item : items_)
    if (static_cast<TObject*>(item->DataSet) == sender) dataSet = item->DataSet;
  if (dataSet == nullptr) return;
  // Holds back the notifications of Delete and Add, so listeners get one event and never see the
  // list without the dataset. The item is a new one at the end, without a node: replacing the
  // table of A in A, B, C gives B, C, A.
  BeginUpdate();
  try {
    Delete(dataSet);
    Add(dataSet);
  } catch (...) {
    // Closes the update on failure too; otherwise the counter would stay above 0 and silence later
    // changes.
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// The dataset is past its own destructor here: it is found by address.
void tDataSets::hnd_Destroying(TComEvent& Event) {
  const TObject* gone = EventObject(Event);
  // Returns at once, because Delete erases from the vector this loop walks.
  for (tDataSetItem* item : items_)
    if (static_cast<TObject*>(item->DataSet) == gone) return Delete(item->DataSet);
}
