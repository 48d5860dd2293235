#include "app/exchange/export_commands.h"

#include "app/common/registrations.h"
#include "app/exchange/kalo_exporters.h"
#include "app/exchange/predreg_csv_import.h"
#include "app/exchange/predreg_xml_importer.h"
#include "app/workspace/kalo_config.h"
#include "app/workspace/kalo_tool_bar.h"
#include "app/workspace/workspace_slots.h"
#include "core/exceptions/exceptions.h"
#include "dbui/datasets/mdb_connection.h"
#include "guestdomain/export/export_run.h"
#include "guestdomain/forms/export_dates_dialog.h"
#include "guestdomain/forms/signer_check.h"
#include "uiframework/datasets/app_services.h"

namespace {

Owned<TExporterBase> MakeDataExporter(TMeridDB_Connection* Connection, TDateTime Start,
                                      tProgress* Progress) {
  return MakeOwned<TKaloDataPreparedExporter>(Connection, Start, Progress);
}

Owned<TExporterBase> MakeHotelExporter(TMeridDB_Connection* Connection, TDateTime Start,
                                       tProgress* Progress) {
  return MakeOwned<THotelExporter>(Connection, Start, Progress);
}

// The application's connection, which the commands of the tool bar and the
// menus work on.
TMeridDB_Connection* ApplicationConnection() {
  auto* connection = dynamic_cast<TMeridDB_Connection*>(GetDataBaseConnection());
  if (connection == nullptr) throw EError("Нет соединения с базой данных.");
  return connection;
}

}  // namespace

void RunExportToTerritory(TMeridDB_Connection* Connection) {
  TExportToTerritoryParams params;
  if (!ReadCompanyId(Connection)) {
    ExportHotelToTerritory(Connection);
    return;
  }
  if (GetExportDates(Connection, params.Dates)) ExportRegistrationsToTerritory(Connection, params);
}

void ExportRegistrationsToTerritory(TMeridDB_Connection* Connection,
                                    TExportToTerritoryParams Params) {
  CheckForSignerExists(Connection);
  if (!CheckRequiredConfigFields(Connection)) return;
  DoExportToTerritory(Connection, "Экспорт в ППО «Территория»", &MakeDataExporter, &Params);
}

void ExportHotelToTerritory(TMeridDB_Connection* Connection) {
  if (!CheckRequiredConfigFields(Connection)) return;
  DoExportToTerritory(Connection, "Регистрация в ППО «Территория»", &MakeHotelExporter, nullptr);
}

void RegisterExportCommandSlots() {
  RegisterCommandSlot(kRunExportToTerritorySlot,
                      [] { RunExportToTerritory(ApplicationConnection()); });
  RegisterCommandSlot(kExportHotelToTerritorySlot,
                      [] { ExportHotelToTerritory(ApplicationConnection()); });
  RegisterCommandSlot(kImportPredRegSlot, [] { ImportPredRegFromXML(ApplicationConnection()); });
  RegisterCommandSlot(kImportPredRegCSVSlot, [] { ImportPredRegFromCSV(ApplicationConnection()); });
}

void UnregisterExportCommandSlots() {
  UnregisterCommandSlot(kRunExportToTerritorySlot);
  UnregisterCommandSlot(kExportHotelToTerritorySlot);
  UnregisterCommandSlot(kImportPredRegSlot);
  UnregisterCommandSlot(kImportPredRegCSVSlot);
}
