/*
 * Ties the repeat command of a table browser to the export of registrations. Event preparation
 * creates the plug-in, CanRepeatExport checks for a stored company identifier, and RepeatExport
 * passes the parameters on, both using the connection of the browser's data set.
 */
#include "app/menus/kalo_repeat_export_plugin.h"

#include "app/common/registrations.h"
#include "app/exchange/export_commands.h"
#include "app/workspace/workspace_slots.h"
#include "dbui/datasets/mdb_connection.h"
#include "uiframework/datasets/key_lookups.h"

namespace {

// Looked up at each call and not kept, so it follows the data set the browser has at that moment.
TCustomConnection* BrowserConnection(const TTableBrowserPlugIn* PlugIn) {
  return ConnectionOfDataSet(PlugIn->get_Browser()->GetDataSet());
}

void AttachToBrowser(TComEvent& Event) {
  // The browser owns the plug-in's frame; the plug-in dies with the browser.
  new TKaloRepeatExportToTerritoryPlugIn(
      static_cast<TEvent_TableBrowser_Prepare*>(Event.Data)->Connector);
}

}  // namespace

bool TKaloRepeatExportToTerritoryPlugIn::CanRepeatExport() {
  return ReadCompanyId(BrowserConnection(this));
}

void TKaloRepeatExportToTerritoryPlugIn::RepeatExport(const TExportToTerritoryParams& Params) {
  auto* connection = As<TMeridDB_Connection>(BrowserConnection(this));
  // Without a connection of this type the command ends quietly and nothing is exported.
  if (connection != nullptr) ExportRegistrationsToTerritory(connection, Params);
}

namespace {
const bool kRegistered =
    (RegisterEventSlot(TKaloRepeatExportToTerritoryPlugIn::StaticClass()->name, &AttachToBrowser),
     true);
}  // namespace
