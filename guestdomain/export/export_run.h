// One export run as the main program's export commands start it: the
// time-zone check, the package files' check, the progress window, the export
// lock, the folder checks before and after, the exporter, and the export log
// shown from where this run started writing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "guestdomain/export/exporter_base.h"

// Shows the export log from Position on. The file viewer is the main
// program's; nil shows nothing.
using TOpenLogOnPosition = std::function<void(const std::string& FileName, int64_t Position)>;
extern TOpenLogOnPosition global_OpenExportLogOnPosition;

// Params may be nil (a new export of no particular period). With the export
// lock configured, a refused lock ends the run (the user was told); a run
// that raises leaves the lock record in place for the next run to see.
void DoExportToTerritory(TMeridDB_Connection* Connection, const std::string& Caption,
                         const TExporterClass& ExporterClass,
                         const TExportToTerritoryParams* Params);
