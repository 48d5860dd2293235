#include "guestdomain/wiring/guestcore_object_descriptions.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

#include "core/bus/bus.h"
#include "dbui/datasets/mdb_table.h"
#include "platform/rtl/date_time.h"
#include "tests/descriptions/schema/kst_test_util.h"
#include "tests/support/engine_connection.h"
#include "uiframework/datasets/object_descriptions.h"

namespace {

void DescribeGuestTables(TSchemaDef* d) {
  ksttest::AddPersonDemoTables(d);
  ksttest::AddRegistrationDemoTables(d);
  ksttest::AddAddressDemoTables(d);
}

TDateTime Day(int y, int m, int d) {
  TDateTime date = 0;
  TryEncodeDate(y, m, d, date);
  return date;
}

struct Case {
  const char* table;
  const char* key;
  int value;
  const char* text;
};

using Values = std::initializer_list<std::pair<const char*, Variant>>;

// A few guests, their documents, addresses and registrations, each row made
// to show one rule of the descriptions.
class GuestDescriptions : public ::testing::Test {
 protected:
  void SetUp() override {
    Add("S_STATE", {{"КодГос-ва", 156}, {"Гос-во", "Китай"}});
    Add("S_DOCUM", {{"КодВидДок", 103}, {"ВидДокум", "Паспорт иностранного гражданина"}});
    Add("PERSON", {{"КодЛица", 1}, {"Фамилия", "Ли"}, {"Имя", "Вэй"}, {"КодГос-ва", 156}});
    Add("PERSON", {{"КодЛица", 2}, {"КодГос-ва", 999}});
    Add("PERS_RF", {{"КодЛицаРФ", 1}, {"Фамилия", "Иванов"}, {"Имя", "Пётр"}});
    Add("PERS_RF", {{"КодЛицаРФ", 2},
                    {"Фамилия", "Петрова"},
                    {"Имя", "Анна"},
                    {"Отчество", "Сергеевна"},
                    {"ДатаРожден", Day(1990, 5, 4)}});
    Add("HOSTSIDE", {{"КодПрСтор", 1}, {"Фамилия", "Сидоров  "}, {"Имя", "Олег"}});
    Add("DOCUMENT", {{"КодДокум", 1},
                     {"КодВидДок", 103},
                     {"НомерДокум", "123456"},
                     {"ДатаВыдачи", Day(2020, 1, 10)},
                     {"СрокДейств", Day(2030, 1, 9)}});
    Add("DOCUMENT", {{"КодДокум", 2}, {"КодВидДок", 7}, {"Серия", "AB"}, {"НомерДокум", "7"}});
    Add("ADDROBJ", {{"AOID", "st"}, {"ПолнНазвОб", "A, B, C"}});
    Add("ADDROBJ", {{"AOID", "pl"}, {"ПолнНазвОб", "п Мигалово, г Тверь"}});
    Add("ADDRESS", {{"КодАдреса", 1},
                    {"ТипАдреса", 1},
                    {"Улица", "st"},
                    {"НаселПункт", "pl"},
                    {"НомерДома", 5},
                    {"ЛитераДома", "А"},
                    {"ДопАтрибут", "корп. 2"},
                    {"Квартира", 12}});
    Add("ADDRESS", {{"КодАдреса", 2}, {"ТипАдреса", 1}, {"Улица", "gone"}, {"НаселПункт", "pl"}});
    Add("ADDRESS", {{"КодАдреса", 3}, {"ТипАдреса", 2}, {"НомерДома", 10}});
    Add("A_N_FIAS", {{"КодАдреса", 3}, {"Город", "Минск"}, {"Улица", "пр. Независимости"}});
    Add("ADDR_REG", {{"КодАдрРег", 1}, {"КодАдреса", 1}});
    Add("LEG_REPR", {{"КодЗакПред", 1}, {"КодЛицаРФ", 2}});
    Add("LEG_REPR", {{"КодЗакПред", 2}, {"КодЛица", 1}, {"КодЛицаРФ", 2}});
    Add("REGISTRY",
        {{"КодРегистр", 1}, {"N регистр", 17}, {"ДатаРегист", Day(2026, 12, 1)}, {"КодЛица", 1}});
    Add("REGISTRY",
        {{"КодРегистр", 2}, {"N регистр", 18}, {"ДатаРегист", Day(2026, 12, 2)}, {"КодЛица", 77}});
    Add("REG_RF",
        {{"КодРегРФ", 1}, {"N регистр", 5}, {"ДатаРегист", Day(2026, 12, 3)}, {"КодЛицаРФ", 2}});
    InstallGuestcoreObjectDescriptions(true);
  }
  void TearDown() override { InstallGuestcoreObjectDescriptions(false); }

  void Add(const char* table, Values values) {
    Owned<TMeridDB_Table> t(db_.Connection()->OpenDataSet(table, true));
    t->Append();
    for (const auto& [name, value] : values) t->FieldByName(name)->SetAsVariant(value);
    t->Post();
  }

  // The description of each case's record, found or not.
  void ExpectDescriptions(std::initializer_list<Case> cases) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.table) + " " + std::to_string(c.value));
      std::string text;
      TryGetObjectDescription(db_.Connection(), c.table, c.key, text, c.value);
      EXPECT_EQ(text, c.text);
    }
  }

  EngineConnection db_{&DescribeGuestTables};
};

TEST_F(GuestDescriptions, DescribesEveryGuestTable) {
  ExpectDescriptions({
      // Dates as the engine's fields show them.
      // Without patronymic and birth date: no trailing comma.
      {"PERS_RF", "КодЛицаРФ", 1, "Иванов Пётр"},
      {"PERS_RF", "КодЛицаРФ", 2, "Петрова Анна Сергеевна, д.р. 04.05.1990"},
      {"PERSON", "КодЛица", 1, "Ли Вэй, гр-во Китай"},
      {"HOSTSIDE", "КодПрСтор", 1, "Сидоров Олег"},
      // Without serial: no word for it; the dates after the number.
      {"DOCUMENT", "КодДокум", 1,
       "Паспорт иностранного гражданина, N 123456, выдан 10.01.2020 до 09.01.2030"},
      // A kind missing from the dictionary leaves its part out.
      {"DOCUMENT", "КодДокум", 2, "серия AB N 7"},
      // The register's full name reads from the object up; reversed.
      {"ADDRESS", "КодАдреса", 1, "C, B, A, д. 5 А, корп. 2, кв. 12"},
      // A street the register lacks: the settlement instead.
      {"ADDRESS", "КодАдреса", 2, "г Тверь, п Мигалово"},
      {"ADDRESS", "КодАдреса", 3, "Минск, пр. Независимости, д. 10"},
      {"ADDR_REG", "КодАдрРег", 1, "C, B, A, д. 5 А, корп. 2, кв. 12"},
      {"LEG_REPR", "КодЗакПред", 1, "Петрова Анна Сергеевна, д.р. 04.05.1990"},
      {"LEG_REPR", "КодЗакПред", 2, "Ли Вэй"},
      {"REGISTRY", "КодРегистр", 1, "№ Рег. 17 Дата рег. 01.12.2026, Ли Вэй"},
      // The guest's row is missing: number and date alone.
      {"REGISTRY", "КодРегистр", 2, "№ Рег. 18 Дата рег. 02.12.2026"},
      {"REG_RF", "КодРегРФ", 1,
       "№ Рег. 5 Дата рег. 03.12.2026, Петрова Анна Сергеевна, д.р. 04.05.1990"},
  });
}

// Answers every request with a fixed text; installed before the guest
// handler, it runs only when the guest handler leaves the request open.
void hnd_Fallback(void*, TComEvent& Event) {
  auto* data = static_cast<TEvent_GetObjectDescription*>(Event.Data);
  data->Description = "другой";
  Event.Handled = true;
}

TEST_F(GuestDescriptions, LeavesOtherTablesAndEmptyTextsToLaterHandlers) {
  InstallGuestcoreObjectDescriptions(false);
  SetupAppEventHandler(kEvGetObjectDescription, ProcToEventHandler(&hnd_Fallback), true);
  InstallGuestcoreObjectDescriptions(true);
  ExpectDescriptions({
      {"PERSON", "КодЛица", 1, "Ли Вэй, гр-во Китай"},
      // A person with no name and an unknown state: found, but no text.
      {"PERSON", "КодЛица", 2, "другой"},
      // Names compare exactly.
      {"person", "КодЛица", 1, "другой"},
      // No such record.
      {"PERSON", "КодЛица", 50, "другой"},
  });
  SetupAppEventHandler(kEvGetObjectDescription, ProcToEventHandler(&hnd_Fallback), false);
}

TEST_F(GuestDescriptions, OtherCaseAndMissingRowsAreNotFound) {
  std::string text;
  EXPECT_FALSE(TryGetObjectDescription(db_.Connection(), "registry", "КодРегистр", text, 1));
  EXPECT_EQ(text, "");
  EXPECT_FALSE(TryGetObjectDescription(db_.Connection(), "REGISTRY", "КодРегистр", text, 9));
  // Found without any text to show.
  EXPECT_TRUE(TryGetObjectDescription(db_.Connection(), "PERSON", "КодЛица", text, 2));
  EXPECT_EQ(text, "");
}

}  // namespace
