/*
 * Attaches database services to browsers and layouts by answering application events. Two handlers
 * listen to the browser's prepare event: one creates a sum calculator for the browser, the other
 * gives the grid code commands if its table is a codifier. A third handler answers requests for a
 * layout path. Each has its own install function, so an application can switch them independently.
 */
#include "dbui/forms/browsing/ks_browser_services.h"

#include "core/bus/bus.h"
#include "dbui/browsing/calc_sum_fields.h"
#include "dbui/browsing/ks_code_view.h"
#include "dblayer/startup/subd.h"
#include "dblayer/tables/code_table.h"
#include "dbui/datasets/mdb_table.h"
#include "descriptions/schema/schema_def.h"
#include "dbui/datasets/mdb_connection.h"
#include "descriptions/schema/ks_descr.h"
#include "platform/rtl/format.h"
#include "uiframework/datasets/table_data_source.h"
#include "uiframework/forms/browser/sum_footer.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/grids/mdbgrid.h"
#include "uiframework/forms/layouts/layout_manager.h"

namespace {

void hnd_PrepareBrowser(void*, TComEvent& Event) {
  TTableBrowserConnector* connector =
      static_cast<TEvent_TableBrowser_Prepare*>(Event.Data)->Connector;
  // Not stored anywhere: the object hangs on the browser's events and closes itself on
  // kEvBeforeFree.
  if (connector != nullptr && connector->Browser != nullptr)
    new TKSCalculateSumFields(connector->Browser);
}

void hnd_PrepareCodeView(void*, TComEvent& Event) {
  // The other handlers run first, so the check below also sees a code view handler that one of
  // them has put on the grid.
  PassEvent(Event);
  TTableBrowserConnector* connector =
      static_cast<TEvent_TableBrowser_Prepare*>(Event.Data)->Connector;
  TTableBrowser* browser = connector != nullptr ? connector->Browser : nullptr;
  auto* table = browser != nullptr ? As<TMeridDB_Table>(browser->GetDataSet()) : nullptr;
  if (table == nullptr || table->Connection() == nullptr) return;
  TSubSchema* sub = table->Connection()->DBMS()->Schema()->FindSubSchemaAddr(table->TableName());
  // Skips tables the schema does not know, tables that are not codifiers, and grids that already
  // have a handler, so preparing a browser twice adds no second one.
  if (sub == nullptr || !IsCodeSub(sub) || tKsCodeViewHandler::Of(browser->Grid()) != nullptr)
    return;
  new tKsCodeViewHandler(browser->Grid(), table, "");
}

void hnd_FormLayoutPath(void*, TComEvent& Event) {
  auto* data = static_cast<TEvent_GetFormLayoutPath*>(Event.Data);
  auto* connection = As<TMeridDB_Connection>(data->Connection);
  // For other kinds of connection the path is left as the asker set it.
  if (connection == nullptr) return;
  ComPtr<IMeridConnection> merid;
  if (!Supports(connection, IMeridConnection::IID, merid)) return;
  // Station ST1, user OPER and table ORDERS give "\ST1\OPER\Form_ORDERS".
  data->Path = Format("\\%s\\%s\\Form_%s", DBStationName.c_str(), merid->UserName().c_str(),
                      data->TableName.c_str());
}

}  // namespace

TKSCalculateSumFields::TKSCalculateSumFields(TTableBrowser* Browser) : browser_(Browser) {
  InstallEventHandler(browser_, kEvTableBrowserCalcSumFields,
                      TComEventHandler::Bind<&TKSCalculateSumFields::hnd_CalcSumFields>(this));
  InstallEventHandler(browser_, kEvBeforeFree,
                      TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
}

void TKSCalculateSumFields::hnd_CalcSumFields(TComEvent& Event) {
  // Set before the calculation, so the event counts as answered even if the calculation throws.
  Event.Handled = true;
  // The dataset is read at each event, so the sums follow whatever the data source holds at that
  // moment.
  CalcSumFields(browser_->DataSource()->DataSet(),
                static_cast<TEvent_TableBrowser_CalcSumFields*>(Event.Data)->Fields);
}

void InstallKSCalculateSumFields(bool Install) {
  SetupAppEventHandler(kEvTableBrowserPrepare, ProcToEventHandler(&hnd_PrepareBrowser), Install);
}

void InstallKsCodeView(bool Install) {
  SetupAppEventHandler(kEvTableBrowserPrepare, ProcToEventHandler(&hnd_PrepareCodeView), Install);
}

void InstallKSEditFormLayoutPath(bool Install) {
  SetupAppEventHandler(kEvGetFormLayoutPath, ProcToEventHandler(&hnd_FormLayoutPath), Install);
}
