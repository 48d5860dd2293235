#include "app/common/registration_export_types.h"

#include "guestdomain/export/export_types.h"

void RegisterRegistrationExportTypes() {
  const TExportTerritoryDBConst foreign("Регистрация ИГ", "MigCs", "TER_ANSW", "T_ERR_IG",
                                        "REG_PROT", "REGISTRY", "PRJ_RGIG", "EXP_ERIG", "КодЗаписи",
                                        "КодОтвИГ", "КодПрВыгИГ", "КодРегистр");
  TExportTerritoryDBConst correction = foreign;
  correction.FilePrefix = "MigCsEdit";
  TExportTerritoryDBConst departure = foreign;
  departure.FilePrefix = "UnregCs";
  const TExportTerritoryDBConst russian("Регистрация гр. РФ", "Form5", "ANSW_RF", "T_ERR_RF",
                                        "REGPR_RF", "REG_RF", "PRJ_RGRF", "EXP_ERRF", "КодЗаписРФ",
                                        "КодОтвРФ", "КодПрВыгРФ", "КодРегРФ");
  RegisterExportTerritoryType({"ExportMigCase", 2, foreign});
  RegisterExportTerritoryType({"ExportEditMigCase", 5, correction});
  RegisterExportTerritoryType({"ExportUnregMigCase", 3, departure});
  RegisterExportTerritoryType({"ExportForm5Case", 6, russian});
}
