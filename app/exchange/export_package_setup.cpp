#include "app/exchange/export_package_setup.h"

#include "app/common/registration_export_types.h"
#include "core/sys/identity.h"
#include "core/sys/paths.h"
#include "guestdomain/common/file_utils.h"
#include "guestdomain/export/export_territory.h"

void SetupExportPythonPackage() {
  global_PythonExportTerritoryPackageName = "ExportTerritory";
  global_PythonMinExportTerritoryPackageVersion = "1.59.4";
  global_PythonFilesNeededForExportToTerritory = {global_PythonExportTerritoryPackageName + ".zip"};
  global_PythonExportTerritoryDir = AddBackSlash(ExchangeRoot() + "EXPORT");
  RegisterRegistrationExportTypes();
}
