// A database whose main keys are record identifiers bound to the network
// address, for the tests of key generation and of the technical fields:
//
// GUESTS: GID (long, main, unique), NAME (text 20), the technical fields
//   (entry, change and reception dates and times, КтоВвел), "Ответств."
//   twice (first aliased "ОТВ1", then plain), КонтрСумма last.
// CARDS: CID (record identifier of 4 bytes with 8 address bits, main,
//   unique), NAME, КонтрСумма.
// PLAIN: PID (long, main, unique), NAME: no technical field at all.
// MAINKEYS: Таблица (text 8, unique), Значение (long).
// RECIDS5: Таблица (text 8, unique), ЗначКлюча (record identifier 4/8).
#pragma once

#include <cstring>
#include <string>

#include "dblayer/records/mdb_key_with_id.h"
#include "dblayer/records/rcv.h"
#include "tests/dblayer/tables/engine_db.h"

namespace dbtest {

inline TSchemaDef* MakeKeySchema(const std::string& folder) {
  TSchemaDef* d = NewHotelSchema(folder);
  tpSchemaField* gid = AddSchemaField(d, new tpSchemaField(d), "GID", "", indLongInt, 11);
  tpSchemaField* pid = AddSchemaField(d, new tpSchemaField(d), "PID", "", indLongInt, 11);
  auto* cid = static_cast<TpSchemaSpecField*>(AddSchemaField(d, new TpSchemaSpecField(d), "CID", "", indRecordId, 4));
  cid->PutCharacteristic(8);
  tpSchemaField* name = AddSchemaField(d, new tpSchemaField(d), "NAME", "", indASCII, 20);
  tpSchemaField* entryDate = AddSchemaField(d, new tpSchemaField(d), "ДатаПост.", "", indDate, 10);
  tpSchemaField* entryTime = AddSchemaField(d, new tpSchemaField(d), "ВремяПост.", "", indTime, 8);
  tpSchemaField* changeDate = AddSchemaField(d, new tpSchemaField(d), "ДатаИзмен.", "", indDate, 10);
  tpSchemaField* changeTime = AddSchemaField(d, new tpSchemaField(d), "ВремяИзмен", "", indTime, 8);
  tpSchemaField* recvDate = AddSchemaField(d, new tpSchemaField(d), "ДатаПриема", "", indDate, 10);
  tpSchemaField* recvTime = AddSchemaField(d, new tpSchemaField(d), "ВремяПрием", "", indTime, 8);
  tpSchemaField* enteredBy = AddSchemaField(d, new tpSchemaField(d), "КтоВвел", "", indLargeInt, 20);
  tpSchemaField* resp = AddSchemaField(d, new tpSchemaField(d), "Ответств.", "", indLargeInt, 20);
  tpSchemaField* sum = AddSchemaField(d, new tpSchemaField(d), kRCVFieldName, "", indByte, 3);
  tpSchemaField* tableName = AddSchemaField(d, new tpSchemaField(d), kKeyTableNameField, "", indASCII, 8);
  tpSchemaField* value = AddSchemaField(d, new tpSchemaField(d), kMainKeysValueField, "", indLongInt, 11);
  auto* idValue = static_cast<TpSchemaSpecField*>(
      AddSchemaField(d, new TpSchemaSpecField(d), kRecIdsValueField, "", indRecordId, 4));
  idValue->PutCharacteristic(8);

  TSubSchema* guests = AddTable(d, "GUESTS", "", kSubKindEngine);
  Use(guests, gid, kSfMain | kSfUnique);
  Use(guests, name, kSfData);
  for (tpSchemaField* f : {entryDate, entryTime, changeDate, changeTime, recvDate, recvTime, enteredBy}) {
    Use(guests, f, kSfData);
  }
  Use(guests, resp, kSfData, "ОТВ1");
  Use(guests, resp, kSfData);
  Use(guests, sum, kSfData);
  TSubSchema* cards = AddTable(d, "CARDS", "", kSubKindEngine);
  Use(cards, cid, kSfMain | kSfUnique);
  Use(cards, name, kSfData);
  Use(cards, sum, kSfData);
  TSubSchema* plain = AddTable(d, "PLAIN", "", kSubKindEngine);
  Use(plain, pid, kSfMain | kSfUnique);
  Use(plain, name, kSfData);
  TSubSchema* mainKeys = AddTable(d, kMainKeysTable, "", kSubKindEngine);
  Use(mainKeys, tableName, kSfKey | kSfUnique);
  Use(mainKeys, value, kSfData);
  TSubSchema* recIds = AddTable(d, kRecIdsTable, "", kSubKindEngine);
  Use(recIds, tableName, kSfKey | kSfUnique);
  Use(recIds, idValue, kSfData);
  for (TSubSchema* t : {guests, cards, plain, mainKeys, recIds}) t->PutModeOpen(7);
  return d;
}

// Adds a record to `table` whose field `field` holds the bytes `key`, with
// its control sum (a wrong one when `badSum`).
inline void AddKeyed(tTabSelect* table, const char* field, const void* key, bool badSum = false) {
  tIARecord* r = table->Record();
  table->ClearDomain();
  r->SetField(r->FieldFromName(field), key);
  if (IsRCVSupport(r)) {
    SetRCV(r);
    if (badSum) {
      const int16_t n = r->FieldFromName(kRCVFieldName);
      r->SetAsIntegerByNumber(n, (r->GetAsIntegerByNumber(n) + 1) % 255);
    }
  }
  table->AddDomain();
}

// A row of a key table naming `table`.
inline void Remember(tTabSelect* keys, const std::string& table, const char* field, const void* value) {
  tIARecord* r = keys->Record();
  keys->ClearDomain();
  std::string name(r->FieldLen(r->FieldFromName(kKeyTableNameField)), '\0');
  std::memcpy(name.data(), table.data(), table.size());
  r->SetField(r->FieldFromName(kKeyTableNameField), name.data());
  r->SetField(r->FieldFromName(field), value);
  keys->AddDomain();
}

}  // namespace dbtest
