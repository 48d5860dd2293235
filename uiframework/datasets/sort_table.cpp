/*
 * Turns a flat list of names and directions into a sort description, hands it to the dataset's
 * layout and rebuilds the dataset if it is open.
 */
#include "uiframework/datasets/sort_table.h"

#include <string>

#include "core/exceptions/exceptions.h"
#include "descriptions/components/fields_layout.h"
#include "platform/rtl/format.h"
#include "uiframework/datasets/intf_accessors.h"

void SortTable(TDataSet* DataSet, const std::vector<std::string>& Pairs) {
  // Owned until the release below, so a bad direction frees the half-built description and the
  // layout keeps its present sort.
  Owned<TSortInfo> info = MakeOwned<TSortInfo>();
  for (size_t i = 0; i + 1 < Pairs.size(); i += 2) {
    const std::string& direction = Pairs[i + 1];
    SortType order;
    if (direction == "ascend") {
      order = stAscend;
    } else if (direction == "descend") {
      order = stDescend;
    } else {
      throw ELog(EError(Format(_SSortTableBadDirection, direction.c_str())), 1);
    }
    auto* item = new tSortItem(info.get());
    // Named by where its field stands in the list, so that a stored layout
    // tells the items apart.
    item->SetName("Item" + std::to_string(i));
    item->SetField(Pairs[i]);
    item->SetOrder(order);
  }
  ComPtr<ISDataSetLayout> layout = GetIDataSetLayout(DataSet);
  layout->SetSortInfo(info.release());
  // A closed dataset is not opened here; its layout keeps the sort marked as changed.
  if (DataSet->Active()) GetIDataSet(DataSet)->Rebuild();
}
