// Stands in for the framework's control loader in card tests: the children
// of a stored frame read into a holder control of a card, owned by the
// holder and shown inside it, with the card's dataset and data source known
// by the names the stored frames use ("DataSet_Main", "DataSource_Main"),
// as a control loader on the card's frame reads them while the card is
// built.
#pragma once

#include <string>

#include "descriptions/components/component_utils.h"
#include "platform/widgets/controls.h"
#include "uiframework/forms/cards/view_edit_form.h"

inline void LoadStoredPanel(tCommonViewEditForm* Card, const std::string& HolderName,
                            const std::string& FrameId) {
  auto* holder = FindComponentOfClass<TWinControl>(Card, HolderName);
  std::vector<TComponent*> names{Card->MainDataSet(), Card->DataSource};
  GlobalNameSpace()->Add(Card->MainDataSet(), "DataSet_Main");
  GlobalNameSpace()->Add(Card->DataSource, "DataSource_Main");
  struct Forget {
    std::vector<TComponent*>& names;
    ~Forget() { GlobalNameSpace()->Delete(names); }
  } forget{names};
  Owned<TStream> stream = GetComponentStream(FrameId);
  Owned<TComponentReader> reader = CreateComponentReader(stream.get());
  reader->get_Reader()->SetParent(holder);
  reader->ReadContent(holder, FrameId);
}
