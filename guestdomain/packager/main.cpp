// The program kalo-packager: packs the signed notifications of the export
// for the state system (guestdomain/forms/packager_main_form.h). The signer
// starts it in the hotel's data folder, whose export folders it works in;
// the station's network configuration and local folders are the user's, as
// the main program keeps them. The export package and the export types are
// the main program's.
#include <string>

#include "app/common/registration_export_types.h"
#include "core/core_unit.h"
#include "core/sys/identity.h"
#include "core/sys/paths.h"
#include "dblayer/startup/data_layer.h"
#include "guestdomain/export/export_territory.h"
#include "guestdomain/forms/packager_main_form.h"
#include "guestdomain/forms/service_station.h"
#include "lib/lib_unit.h"
#include "platform/rtl/logging.h"
#include "platform/widgets/forms.h"

namespace {

Owned<TExportTerritoryPackager> MakePackager(TMeridDB_Connection* Connection, tProgress* Progress,
                                             const std::string& SourceDir, TDateTime Start) {
  return MakeOwned<TExportTerritoryPackager>(Connection, Progress, SourceDir, Start);
}

}  // namespace

int main() {
  StartCore();
  // The program log in the data folder: the packager writes its steps there.
  StartLib();
  StartWidgets();
  InstallServiceStation(true);
  int code = 0;
  try {
    RegisterRegistrationExportTypes();
    global_PythonExportTerritoryPackageName = "ExportTerritory";
    global_PythonMinExportTerritoryPackageVersion = "1.59.4";
    global_PythonFilesNeededForExportToTerritory = {"ExportTerritory.zip"};
    global_PythonExportTerritoryDir = AddBackSlash(StartDirectory) + "EXPORT/";
    StartServiceStation();
    ExecutePackagerApplication(&MakePackager);
    StopDataLayer();
  } catch (Exception& e) {
    LogException(e);
    code = 1;
  }
  InstallServiceStation(false);
  StopWidgets();
  StopLib();
  StopCore();
  return code;
}
