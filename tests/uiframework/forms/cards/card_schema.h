// The schema of the record-card tests and benchmark: REGCARDS, a guest's registration card of
// twelve fields (a number the engine assigns, eleven to type in); "stations" (named in lower case)
// with the station card's field; PERSON and ADDRESS.
#pragma once

#include <initializer_list>
#include <string>
#include <tuple>

#include "descriptions/schema/schema_def.h"
#include "descriptions/schema/sub_schema.h"
#include "tests/dblayer/tables/schema_fixture.h"

namespace cardtest {

// Builds a new in-memory schema over the given folder, and the tests hand it to their engine
// database as a factory. The database name and path go in first, then each table is added and its
// fields are created in the schema and attached to it with flags. A field's flags decide its role:
// a key, or a value a card can take. The definition comes from a plain new, and nothing here frees
// it.
inline TSchemaDef* CardSchema(const std::string& folder) {
  using dbtest::AddSchemaField;
  using dbtest::AddTable;
  using dbtest::Use;
  auto* d = new TSchemaDef;
  d->PutDataBaseName("HOTEL");
  d->PutDataBasePath(folder);
  const auto field = [&](const char* name, const char* title, DataType type, uint16_t size) {
    return AddSchemaField(d, new tpSchemaField(d), name, title, type, size);
  };
  TSubSchema* cards = AddTable(d, "REGCARDS", "Регистрационные карты", kSubKindEngine,
                               kSubCanAdd | kSubCanEdit | kSubCanDelete);
  Use(cards, field("НОМЕР", "Номер карты", indLongInt, 11), kSfMain | kSfUnique | kSfAutoAssign);
  // Marks what a user fills in. The key fields go without it and carry the main and unique flags
  // instead.
  constexpr uint32_t kTyped = kSfData | kSfCanInput | kSfCanEdit | kSfShowInGrid;
  for (auto [name, title, size] : std::initializer_list<std::tuple<const char*, const char*, int>>{
           {"ФАМИЛИЯ", "Фамилия", 40},
           {"ИМЯ", "Имя", 30},
           {"ОТЧЕСТВО", "Отчество", 30},
           {"ГРАЖДАНСТВ", "Гражданство", 30},
           {"ГОРОД", "Город", 30},
           {"УЛИЦА", "Улица, дом, квартира", 50},
           {"ТЕЛЕФОН", "Телефон", 20},
           {"ПРИМЕЧ", "Примечание", 60}})
    Use(cards, field(name, title, indASCII, static_cast<uint16_t>(size)), kTyped);
  Use(cards, field("ДАТАПРИБ", "Дата прибытия", indDate, 10), kTyped);
  Use(cards, field("ДАТАВЫБ", "Дата выбытия", indDate, 10), kTyped);
  Use(cards, field("КОМНАТА", "Комната", indLongInt, 11), kTyped);
  TSubSchema* stations = AddTable(d, "stations", "Станции", kSubKindEngine);
  // No automatic assignment here, unlike the card number: whoever adds a station must supply its
  // code first, as the stations test does with 1.
  Use(stations, field("КодСтанции", "Код станции", indLongInt, 11), kSfMain | kSfUnique);
  Use(stations, field("ИмяСтанции", "Имя станции", indASCII, 30), kTyped);
  TSubSchema* person = AddTable(d, "PERSON", "Лица", kSubKindEngine);
  Use(person, field("ЛИЦО", "Лицо", indLongInt, 11), kSfMain | kSfUnique | kSfAutoAssign);
  TSubSchema* address = AddTable(d, "ADDRESS", "Адреса", kSubKindEngine);
  Use(address, field("АДРЕС", "Адрес", indLongInt, 11), kSfMain | kSfUnique);
  // Runs last, over all four tables, so a table added above must also join this list to get the
  // same open mode.
  for (TSubSchema* t : {cards, stations, person, address}) t->PutModeOpen(7);
  return d;
}

}  // namespace cardtest
