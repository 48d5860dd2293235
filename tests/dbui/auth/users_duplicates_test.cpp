#include "dbui/auth/users_duplicates.h"

#include <gtest/gtest.h>

#include <string>

#include "dblayer/records/usr_util.h"
#include "dbui/datasets/mdb_table.h"
#include "tests/dblayer/tables/schema_fixture.h"
#include "tests/support/engine_connection.h"
#include "uiframework/input/compound_keys_cache.h"

namespace {

// NETDIR is the network-address directory (КодСтанции its key); USERS
// carries the station's key, both passwords and the user code.
void Describe(TSchemaDef* d) {
  auto field = dbtest::FieldAdder(d);
  tpSchemaField* station = field("КодСтанции", indLongInt, 11);
  TSubSchema* stations = dbtest::AddTable(d, "NETDIR", "Адреса", kSubKindEngine);
  dbtest::Use(stations, station, kSfMain | kSfUnique);
  dbtest::Use(stations, field("СетевАдрес", indWord, 5), kSfUnique);
  TSubSchema* users = dbtest::AddTable(d, kUsersTable, "Пользователи", kSubKindEngine);
  dbtest::Use(users, field("ID", indLongInt, 11), kSfMain | kSfUnique);
  dbtest::Use(users, station, kSfKey);
  dbtest::Use(users, field("СистПароль", indASCII, 10), kSfData);
  dbtest::Use(users, field("ЛичнПароль", indASCII, 10), kSfData);
  dbtest::Use(users, field("КодПольз.", indLongInt, 11), kSfData);
}

constexpr char kPasswordsRefused[] =
    "Обнаружено нарушение уникальности составного ключа.\r\nПоля, входящие в составной ключ: "
    "КодСтанции, СистПароль, ЛичнПароль.";

TEST(UsersDuplicates, PasswordPairsAndUserCodesDoNotRepeatWithinAStation) {
  InstallDuplicatesControl();
  {
    EngineConnection db(&Describe);
    Owned<TMeridDB_Table> t(db.Connection()->OpenDataSet(kUsersTable, true));
    struct Case {
      int station;
      const char* system;
      const char* personal;
      int code;
      const char* refusal;
    } cases[] = {
        {1, "A", "B", 5, ""},
        {2, "A", "B", 5, ""},
        {1, "A", "C", 6, ""},
        {1, "A", "B", 7, kPasswordsRefused},
        {1, "X", "Y", 5,
         "Обнаружено нарушение уникальности составного ключа.\r\nПоля, входящие в составной ключ: "
         "КодСтанции, КодПольз.."},
    };
    int id = 0;
    for (const Case& c : cases) {
      t->Append();
      t->FieldByName("ID")->SetAsInteger(++id);
      t->FieldByName("КодСтанции")->SetAsInteger(c.station);
      t->FieldByName("СистПароль")->SetAsString(c.system);
      t->FieldByName("ЛичнПароль")->SetAsString(c.personal);
      t->FieldByName("КодПольз.")->SetAsInteger(c.code);
      std::string refusal;
      bool shown = true;
      try {
        t->Post();
      } catch (const ECompoundError& e) {
        refusal = e.Message();
        shown = e.ShowDuplicates;
        t->Cancel();
      }
      EXPECT_EQ(refusal, c.refusal) << id;
      EXPECT_EQ(shown, refusal != kPasswordsRefused) << id;
    }
  }
  RemoveDuplicatesControl();
}

}  // namespace
