#include "app/demo_addresses.h"

#include <array>
#include <initializer_list>
#include <string>
#include <tuple>
#include <utility>

#include "dbui/datasets/mdb_connection.h"
#include "dbui/datasets/mdb_table.h"
#include "platform/classes/fields.h"
#include "platform/rtl/date_time.h"

namespace {

// An object of the register extract; empty codes are zeros.
struct DemoObject {
  const char* aoid;
  const char* aoguid;
  const char* parent;
  int level;
  int type;
  const char* okato;
  const char* formalName;
  const char* fullName;
  std::array<const char*, 9> codes;
};

// Identifiers are made up; an object's AOID differs from its AOGUID as the
// register's rows differ from its objects.
const DemoObject kObjects[] = {
    {"d0000001-0000-4000-8000-000000000001",
     "d0000001-0000-4000-8000-0000000000a1",
     "",
     1,
     3,
     "45000000000",
     "Москва",
     "г Москва",
     {"77"}},
    {"d0000002-0000-4000-8000-000000000002",
     "d0000002-0000-4000-8000-0000000000a2",
     "d0000001-0000-4000-8000-0000000000a1",
     7,
     5,
     "45286585000",
     "Тверская",
     "г Москва, ул Тверская",
     {"77", "", "", "", "", "", "0001"}},
    {"d0000003-0000-4000-8000-000000000003",
     "d0000003-0000-4000-8000-0000000000a3",
     "d0000001-0000-4000-8000-0000000000a1",
     7,
     5,
     "45286560000",
     "Арбат",
     "г Москва, ул Арбат",
     {"77", "", "", "", "", "", "0002"}},
    {"d0000004-0000-4000-8000-000000000004",
     "d0000004-0000-4000-8000-0000000000a4",
     "",
     1,
     1,
     "28000000000",
     "Тверская",
     "обл Тверская",
     {"69"}},
    {"d0000005-0000-4000-8000-000000000005",
     "d0000005-0000-4000-8000-0000000000a5",
     "d0000004-0000-4000-8000-0000000000a4",
     4,
     4,
     "28401000000",
     "Тверь",
     "обл Тверская, г Тверь",
     {"69", "", "", "001"}},
    {"d0000006-0000-4000-8000-000000000006",
     "d0000006-0000-4000-8000-0000000000a6",
     "d0000005-0000-4000-8000-0000000000a5",
     7,
     5,
     "28401365000",
     "Советская",
     "обл Тверская, г Тверь, ул Советская",
     {"69", "", "", "001", "", "", "0001"}},
    {"d0000007-0000-4000-8000-000000000007",
     "d0000007-0000-4000-8000-0000000000a7",
     "d0000005-0000-4000-8000-0000000000a5",
     7,
     6,
     "28401370000",
     "Волжская",
     "обл Тверская, г Тверь, наб Волжская",
     {"69", "", "", "001", "", "", "0002"}},
};

// District, its name, OKATO and town (the AOID of its row above).
const std::tuple<int, const char*, const char*, int> kDistricts[] = {
    {1, "Тверской", "45286585000", 0},
    {2, "Арбат", "45286560000", 0},
    {3, "Центральный", "28401365000", 4},
    {4, "Заволжский", "28401370000", 4},
};

// The object types the objects above use: code, level, short and full name.
const std::tuple<int, int, const char*, const char*> kObjectTypes[] = {
    {1, 1, "обл", "Область"},    {3, 1, "г", "Город федерального значения"},
    {4, 4, "г", "Город"},        {5, 7, "ул", "Улица"},
    {6, 7, "наб", "Набережная"},
};

// The hotel's addresses are actual (1) or no longer actual (2).
const std::pair<int, const char*> kActualities[] = {{1, "Актуальный"}, {2, "Неактуальный"}};

const std::pair<int, const char*> kModifierTypes[] = {{1, "корп"}, {2, "стр"}, {3, "лит"}};

constexpr uint16_t kCodeSizes[] = {2, 1, 3, 3, 3, 3, 4, 4, 3};
constexpr const char* kCodeFields[] = {"REGIONCODE", "AUTOCODE", "AREACODE",
                                       "CITYCODE",   "CTARCODE", "PLACECODE",
                                       "STREETCODE", "EXTRCODE", "SEXTCODE"};

void AddRow(TMeridDB_Connection* Connection, const char* Table,
            std::initializer_list<std::pair<const char*, Variant>> Values) {
  Owned<TMeridDB_Table> t(Connection->OpenDataSet(Table, true));
  t->Append();
  for (const auto& [name, value] : Values) t->FieldByName(name)->SetAsVariant(value);
  t->Post();
}

}  // namespace

void FillDemoAddresses(TMeridDB_Connection* Connection) {
  TDateTime updated = 0;
  TryEncodeDate(2026, 1, 1, updated);
  Owned<TMeridDB_Table> objects(Connection->OpenDataSet("ADDROBJ", true));
  for (const DemoObject& o : kObjects) {
    objects->Append();
    objects->FieldByName("AOID")->SetAsString(o.aoid);
    objects->FieldByName("AOGUID")->SetAsString(o.aoguid);
    objects->FieldByName("PARENTGUID")->SetAsString(o.parent);
    objects->FieldByName("КодУровИер")->SetAsInteger(o.level);
    objects->FieldByName("КодАктОбкт")->SetAsInteger(1);
    objects->FieldByName("КодТипАдр")->SetAsInteger(o.type);
    objects->FieldByName("ОКАТО")->SetAsString(o.okato);
    objects->FieldByName("FORMALNAME")->SetAsString(o.formalName);
    objects->FieldByName("ПолнНазвОб")->SetAsString(o.fullName);
    objects->FieldByName("UPDATEDATE")->SetAsDateTime(updated);
    objects->FieldByName("STARTDATE")->SetAsDateTime(updated);
    for (size_t i = 0; i < std::size(kCodeFields); ++i) {
      const char* code = o.codes[i];
      objects->FieldByName(kCodeFields[i])
          ->SetAsString(code != nullptr && *code != 0 ? std::string(code)
                                                      : std::string(kCodeSizes[i], '0'));
    }
    objects->Post();
  }
  for (const auto& [code, name, okato, town] : kDistricts) {
    AddRow(Connection, "S_DISTR",
           {{"КодГрРайон", code},
            {"НаимРайона", name},
            {"ОКАТО", okato},
            {"AOID", kObjects[town].aoid}});
  }
  for (const auto& [type, level, shortName, fullName] : kObjectTypes) {
    AddRow(Connection, "SOCRBASE",
           {{"КодТипАдр", type},
            {"КодУровИер", level},
            {"КорНазв", shortName},
            {"ПолнНазв", fullName}});
  }
  for (const auto& [code, name] : kActualities) {
    AddRow(Connection, "S_ACTUAL", {{"КодАктуал", code}, {"НаимАктуал", name}});
  }
  for (const auto& [type, shortName] : kModifierTypes) {
    AddRow(Connection, "TP_MD_HS", {{"ТипМодфДом", type}, {"КорНазв", shortName}});
  }
  // The hotel: Тверь, Советская 1, корп. 2.
  AddRow(Connection, "ADDRESS",
         {{"КодАдреса", 1},
          {"ТипАдреса", 1},
          {"Регион", kObjects[3].aoid},
          {"НаселПункт", kObjects[4].aoid},
          {"Улица", kObjects[5].aoid},
          {"КодГрРайон", 3},
          {"НомерДома", 1},
          {"ДопАтрибут", "корп. 2"},
          {"Индекс", "170100"}});
  AddRow(Connection, "MDF_ADDR",
         {{"КодАдреса", 1}, {"Порядок", 1}, {"ТипМодфДом", 1}, {"Модификат", "2"}});
  AddRow(Connection, "ADDR_REG", {{"КодАдрРег", 1}, {"КодАдреса", 1}, {"КодАктуал", 1}});
}
