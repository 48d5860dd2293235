#include "guestdomain/export/export_types.h"

#include <gtest/gtest.h>

#include "core/exceptions/exceptions.h"
#include "guestdomain/export/db_object_names.h"

namespace {

TExportTerritoryDBConst ForeignGuests(const std::string& Prefix) {
  return {"Регистрация ИГ", Prefix,     "TER_ANSW",  "T_ERR_IG", "REG_PROT",   "REGISTRY",
          "PRJ_RGIG",       "EXP_ERIG", "КодЗаписи", "КодОтвИГ", "КодПрВыгИГ", "КодРегистр"};
}

TEST(ExportTypesTest, LookUpByIdFindsTheFirstRegistration) {
  ExportTerritoryTypes.clear();
  EXPECT_THROW(
      {
        try {
          GetDBConstantsByExportTerritoryType(2);
        } catch (const EError& e) {
          EXPECT_STREQ(e.what(),
                       "GetDBConstantsByExportTerritoryType(2): Неизвестный тип выгрузки.");
          throw;
        }
      },
      EError);
  RegisterExportTerritoryType({"ExportMigCase", 2, ForeignGuests("MigCs")});
  RegisterExportTerritoryType({"ExportEditMigCase", 5, ForeignGuests("MigCsEdit")});
  RegisterExportTerritoryType({"ExportUnregMigCase", 3, ForeignGuests("UnregCs")});
  RegisterExportTerritoryType({"Second", 5, ForeignGuests("Other")});
  EXPECT_EQ(GetDBConstantsByExportTerritoryType(5).FilePrefix, "MigCsEdit");
  EXPECT_EQ(GetDBConstantsByExportTerritoryType(3).ObjectKeyField, "КодРегистр");
  EXPECT_EQ(ExportTerritoryTypes.size(), 4u);
  EXPECT_THROW(GetDBConstantsByExportTerritoryType(1), EError);
  ExportTerritoryTypes.clear();
}

TEST(ExportTypesTest, NameMapBothWays) {
  struct Case {
    const char* object;
    const char* table;
  };
  for (const Case& c : {Case{"OBJECT_PERSON", "O_LICO"}, Case{"OBJECT_HANDSET", "O_TRUBKA"},
                        Case{"OBJECT_SEARCH_WEAPON", "OR_P_ROZ"}}) {
    EXPECT_EQ(GetTableNameByDBObjectName(c.object), c.table);
    EXPECT_EQ(GetDBObjectNameByTableName(c.table), c.object);
  }
  for (const std::string& object : OBJECT_AccObjects) {
    std::string table, back;
    EXPECT_TRUE(TryGetTableNameByDBObjectName(object, table)) << object;
    EXPECT_TRUE(TryGetDBObjectNameByTableName(table, back));
    EXPECT_EQ(back, object);
  }
  std::string out = "kept?";
  EXPECT_FALSE(TryGetTableNameByDBObjectName("object_person", out));
  EXPECT_EQ(out, "");
  try {
    GetDBObjectNameByTableName("PERSON");
    ADD_FAILURE();
  } catch (const ESException& e) {
    EXPECT_STREQ(e.what(), "Не найдено имя объекта БД, соответствующее таблице \"PERSON\"");
  }
  EXPECT_THROW(GetTableNameByDBObjectName("OBJECT_X"), ESException);
}

}  // namespace
