// The export commands of the main tool bar and the administration menu: the
// clerk's export, which registers the hotel itself until the state system
// has given it a company id and otherwise sends the notifications of a
// period, and the two runs it chooses between.
#pragma once

#include "guestdomain/export/export_territory.h"

class TMeridDB_Connection;

// Without a stored company id: ExportHotelToTerritory, no period asked.
// Otherwise the period is asked (GetExportDates); confirmed, the
// notifications of it are exported.
void RunExportToTerritory(TMeridDB_Connection* Connection);
// Warns when the outside signer is missing, then, when the configuration's
// required fields are filled (else the user was told), runs the
// notifications' exporter over Params (a period, or a packed send to repeat).
void ExportRegistrationsToTerritory(TMeridDB_Connection* Connection,
                                    TExportToTerritoryParams Params);
// When the configuration's required fields are filled, sends the hotel's own
// registration.
void ExportHotelToTerritory(TMeridDB_Connection* Connection);

// The command slots under which the tool bar and the menus find the
// exchange commands ("RunExportToTerritory", "ExportHotelToTerritory" and
// the pre-registration imports "ImportPredRegFromXML" and
// "ImportPredRegFromCSV"), each run on
// the application's database connection; the program's start registers them
// (with SetupExportPythonPackage), so a test of the tool bar alone sees none.
inline constexpr char kRunExportToTerritorySlot[] = "RunExportToTerritory";
inline constexpr char kExportHotelToTerritorySlot[] = "ExportHotelToTerritory";
void RegisterExportCommandSlots();
// Takes the slots away again (at the program's end).
void UnregisterExportCommandSlots();
