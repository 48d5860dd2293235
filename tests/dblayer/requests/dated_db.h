// A database on real engine tables for the tests of table-bound sets,
// selections of names, date ranges and the walk through subordinate tables:
//
// GUESTS (descends): ГОСТЬ (long, main), NAME (text 20) with its "ОСК" and
//   "Звучание" companions, ДатаИзмен./ВремяИзмен, ДатаПриема/ВремяПрием,
//   ВИЗИТ (key: the guest's last visit, so that visits refer back).
// VISITS (descends): ВИЗИТ (long, main), ГОСТЬ (key, cascading),
//   ДатаИзмен./ВремяИзмен.
// SERVICES: УСЛ (long, main), ВИЗИТ (key, cascading), ДатаИзмен./ВремяИзмен.
// NOTES: НОМ (long, main), ГОСТЬ (plain key), ДатаИзмен./ВремяИзмен.
// HIDDEN (sub flag bit 4): СКР (long, main), ГОСТЬ (key, cascading),
//   ДатаИзмен./ВремяИзмен.
// PAIRS: ПАРА (long, main), ГОСТЬ and ГОСТЬ2 (both keys on a guest,
//   cascading), ДатаИзмен./ВремяИзмен.
// PLAIN: ИД (long, main), ДатаИзмен. without a time field.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>

#include "tests/dblayer/tables/engine_db.h"

namespace dbtest {

inline constexpr uint8_t kSubDescend = 0x08;
inline constexpr uint8_t kSubNotEntity = 0x10;

inline TSchemaDef* MakeDatedSchema(const std::string& folder) {
  TSchemaDef* d = NewHotelSchema(folder);
  const auto field = dbtest::FieldAdder(d);
  tpSchemaField* guest = field("ГОСТЬ", indLongInt, 11);
  tpSchemaField* visit = field("ВИЗИТ", indLongInt, 11);
  tpSchemaField* service = field("УСЛ", indLongInt, 11);
  tpSchemaField* note = field("НОМ", indLongInt, 11);
  tpSchemaField* hidden = field("СКР", indLongInt, 11);
  tpSchemaField* id = field("ИД", indLongInt, 11);
  tpSchemaField* pair = field("ПАРА", indLongInt, 11);
  tpSchemaField* name = field("NAME", indASCII, 20);
  tpSchemaField* osk = field("ОСК", indASCII, 12);
  tpSchemaField* sound = field("Звучание", indASCII, 6);
  tpSchemaField* changeDate = field("ДатаИзмен.", indDate, 10);
  tpSchemaField* changeTime = field("ВремяИзмен", indTime, 8);
  tpSchemaField* entryDate = field("ДатаПриема", indDate, 10);
  tpSchemaField* entryTime = field("ВремяПрием", indTime, 8);

  const auto table = [&](const char* tableName, tpSchemaField* main, uint8_t flags) {
    TSubSchema* t = AddTable(d, tableName, "", kSubKindEngine, kSubCanAdd | kSubCanEdit | flags);
    Use(t, main, kSfMain | kSfUnique);
    t->PutModeOpen(7);
    return t;
  };
  const auto changed = [&](TSubSchema* t) {
    Use(t, changeDate, kSfKey);
    Use(t, changeTime, kSfKey);
  };
  TSubSchema* guests = table("GUESTS", guest, kSubDescend);
  Use(guests, name, kSfKey);
  Use(guests, osk, kSfKey);
  Use(guests, sound, kSfKey);
  changed(guests);
  Use(guests, entryDate, kSfKey);
  Use(guests, entryTime, kSfKey);
  Use(guests, visit, kSfKey | kSfCascadeDelete);
  TSubSchema* visits = table("VISITS", visit, kSubDescend);
  Use(visits, guest, kSfKey | kSfCascadeDelete);
  changed(visits);
  TSubSchema* services = table("SERVICES", service, 0);
  Use(services, visit, kSfKey | kSfCascadeDelete);
  changed(services);
  TSubSchema* notes = table("NOTES", note, 0);
  Use(notes, guest, kSfKey);
  changed(notes);
  TSubSchema* skipped = table("HIDDEN", hidden, kSubNotEntity);
  Use(skipped, guest, kSfKey | kSfCascadeDelete);
  changed(skipped);
  TSubSchema* pairs = table("PAIRS", pair, 0);
  Use(pairs, guest, kSfKey | kSfCascadeDelete);
  Use(pairs, guest, kSfKey | kSfCascadeDelete, "ГОСТЬ2");
  changed(pairs);
  TSubSchema* plain = table("PLAIN", id, 0);
  Use(plain, changeDate, kSfKey);
  return d;
}

// Adds a record to `table` of a dated database: its key, its moment of
// change (date, time) and further long fields.
inline void AddDated(EngineDb& e, const char* table, const char* key, int32_t value,
                     std::pair<int32_t, int32_t> change,
                     std::initializer_list<std::pair<const char*, int32_t>> more) {
  tTabSelect* t = e.Table(table);
  t->ClearDomain();
  for (auto [f, v] : more) t->Record()->SetField(t->Record()->FieldFromName(f), &v);
  const std::pair<const char*, int32_t> own[] = {
      {key, value}, {"ДатаИзмен.", change.first}, {"ВремяИзмен", change.second}};
  for (auto [f, v] : own) t->Record()->SetField(t->Record()->FieldFromName(f), &v);
  t->AddDomain();
  FreeObject(t);
}

}  // namespace dbtest
