#include "dbui/forms/complement_plugin.h"

#include <algorithm>

#include "core/bus/bus.h"
#include "dblayer/records/table_utils.h"
#include "dblayer/tables/tab_select.h"
#include "dbui/datasets/mdb_table.h"
#include "descriptions/components/component_utils.h"
#include "descriptions/db_const.h"
#include "platform/classes/actions.h"
#include "uiframework/datasets/mdb_datasets.h"
#include "uiframework/forms/toolbars/tbx_joiner.h"

namespace {

void hnd_PrepareBrowser(void*, TComEvent& Event) {
  PassEvent(Event);
  TTableBrowserConnector* connector =
      static_cast<TEvent_TableBrowser_Prepare*>(Event.Data)->Connector;
  if (As<TMeridDB_BaseDataSet>(connector->Browser->GetDataSet()) != nullptr)
    new TComplementPlugIn(connector);
}

}  // namespace

TComplementPlugIn::TComplementPlugIn(TTableBrowserConnector* Connector)
    : TTableBrowserPlugIn(Connector) {
  TTableBrowser* browser = get_Browser();
  TComponent* frame = LoadComponent(nullptr, kComplementFrame);
  browser->InsertComponent(frame);
  As<TTBXJoiner>(FindComponentByName(frame, "Joiner_Complement", false))
      ->SetTarget(browser->Menu());
  action_ = As<TAction>(FindComponentByName(frame, "Action_Complement", true));
  InstallEventHandler(action_, kEvActionExecute,
                      TComEventHandler::Bind<&TComplementPlugIn::hnd_Execute>(this));
  InstallEventHandler(action_, kEvActionUpdate,
                      TComEventHandler::Bind<&TComplementPlugIn::hnd_Update>(this));
}

void TComplementPlugIn::hnd_Update(TComEvent& Event) {
  action_->SetEnabled(get_Browser()->GetDataSet() != nullptr);
  Event.Handled = true;
}

void TComplementPlugIn::hnd_Execute(TComEvent& Event) {
  Event.Handled = true;
  auto* table = As<TMeridDB_Table>(get_Browser()->GetDataSet());
  if (table == nullptr || table->Selection() == nullptr) return;
  const int position = table->RecNo();
  const Owned<TAKsTable> shown(TableCopy(table->Selection()));
  get_Browser()->CancelTempRequest();
  table->Selection()->LogicOper(opXor, shown.get());
  table->ResyncDataAfterSelect();
  table->SafeRefresh();
  table->First();
  table->MoveBy(std::min(position, table->RecordCount()) - 1);
}

void InstallComplementPlugIn(bool Install) {
  SetupAppEventHandler(kEvTableBrowserPrepare, ProcToEventHandler(&hnd_PrepareBrowser), Install);
}
