/*
 * Checks two things shared between parts of the program: the line that describes a person in the
 * import log, and the list of export types for registrations. The first is a table of inputs with
 * their exact texts. The second flattens the registered list into one string, so order, ids, table
 * names and key fields are compared together.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/common/person_texts.h"
#include "app/common/registration_export_types.h"
#include "guestdomain/export/export_types.h"

namespace {

TEST(DescribePersonForImportLog, PartsInOrderWithEmptyOnesLeftOut) {
  // The inputs stand in the order of the function's parameters, with departure before registration
  // and birth. The text runs the other way: name, birth, registration, departure.
  struct Case {
    const char* surname;
    const char* name;
    const char* patronymic;
    const char* departure;
    const char* registration;
    const char* birth;
    const char* expected;
  };
  // Parts are trimmed before they are judged empty, so "  " drops out just like "". When nothing
  // is left, a fixed phrase replaces the text.
  const Case cases[] = {
      {" Иванов ", "Иван", " Иванович", "10.03.2025", "01.03.2025", "02.01.1980",
       "ФИО: Иванов Иван Иванович, дата рождения: 02.01.1980, дата регистрации: 01.03.2025, "
       "дата убытия: 10.03.2025"},
      {"", "Иван", "", "", " 01.03.2025 ", "", "ФИО: Иван, дата регистрации: 01.03.2025"},
      {"Иванов", "  ", "", "", "", "", "ФИО: Иванов"},
      {"", "", "", "10.03.2025", "", "", "дата убытия: 10.03.2025"},
      {" ", "", "  ", " ", "", "   ", "данные недоступны"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DescribePersonForImportLog(c.surname, c.name, c.patronymic, c.departure,
                                         c.registration, c.birth),
              c.expected);
  }
}

TEST(RegisterRegistrationExportTypes, FourTypesInSendingOrder) {
  // The list is global, so it is emptied first to keep out entries registered earlier, and again
  // after reading so that none stay behind for other tests.
  ExportTerritoryTypes.clear();
  RegisterRegistrationExportTypes();
  std::string listed;
  for (const TExportTerriroryType& t : ExportTerritoryTypes) {
    const TExportTerritoryDBConst& c = t.DBConst;
    listed += t.Name + " " + std::to_string(t.Id) + " " + c.Caption + " " + c.FilePrefix + " " +
              c.AnswerTable + " " + c.AnswerErrorTable + " " + c.ProtocolTable + " " +
              c.ObjectTable + " " + c.PreparedTable + " " + c.ExportErrorTable + " " +
              c.ObjectKeyField + " " + c.PreparedKeyField + " " + c.AnswerKeyField + " " +
              c.ProtocolKeyField + "\n";
  }
  ExportTerritoryTypes.clear();
  // The ids run 2, 5, 3, 6, so sorting by id would break this. The first three types share their
  // tables and key fields and differ in name, id and file prefix; the fourth has tables of its
  // own.
  EXPECT_EQ(listed,
            "ExportMigCase 2 Регистрация ИГ MigCs TER_ANSW T_ERR_IG REG_PROT REGISTRY PRJ_RGIG "
            "EXP_ERIG КодРегистр КодПрВыгИГ КодОтвИГ КодЗаписи\n"
            "ExportEditMigCase 5 Регистрация ИГ MigCsEdit TER_ANSW T_ERR_IG REG_PROT REGISTRY "
            "PRJ_RGIG EXP_ERIG КодРегистр КодПрВыгИГ КодОтвИГ КодЗаписи\n"
            "ExportUnregMigCase 3 Регистрация ИГ UnregCs TER_ANSW T_ERR_IG REG_PROT REGISTRY "
            "PRJ_RGIG EXP_ERIG КодРегистр КодПрВыгИГ КодОтвИГ КодЗаписи\n"
            "ExportForm5Case 6 Регистрация гр. РФ Form5 ANSW_RF T_ERR_RF REGPR_RF REG_RF PRJ_RGRF "
            "EXP_ERRF КодРегРФ КодПрВыгРФ КодОтвРФ КодЗаписРФ\n");
}

}  // namespace
