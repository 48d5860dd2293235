// A database on real engine tables for the request-tree tests:
//
// GUESTS: ГОСТЬ (long, main, unique), ПРИБ (date, key), NAME (text 20, key)
//   with its "ОСК" and "Звучание" companions, КАТ (code of 3 levels, key),
//   ВОЗР (integer, data), НОМЕР (long, key: the guest's room).
// ROOMS: НОМЕР (long, main, unique), ЭТАЖ (integer, key), КОРП (long, key).
// BLOCKS: КОРП (long, main, unique), НАЗВ (text 20, data).
// КАТ: the codifier of КАТ (КАТ main and unique, SIGN its service field).
// NOTES: a text table: НОТА (long, main, unique) and the binary-data
//   descriptor, "Нач.Данных" shown as "TextId"; its text field is field 6.
#pragma once

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "dblayer/requests/mdbapi.h"
#include "dblayer/requests/mdbapi_tables.h"
#include "dblayer/requests/req_limit.h"
#include "dblayer/requests/smab.h"
#include "dblayer/tables/table.h"
#include "engine/ks.h"
#include "platform/os/codepage.h"
#include "platform/rtl/coding.h"
#include "tests/dblayer/tables/engine_db.h"

namespace dbtest {

inline TSchemaDef* MakeRequestSchema(const std::string& folder) {
  TSchemaDef* d = NewHotelSchema(folder);
  const auto field = dbtest::FieldAdder(d);
  tpSchemaField* guest = field("ГОСТЬ", indLongInt, 11);
  tpSchemaField* arrival = field("ПРИБ", indDate, 10);
  tpSchemaField* name = field("NAME", indASCII, 20);
  tpSchemaField* osk = field("ОСК", indASCII, 12);
  tpSchemaField* sound = field("Звучание", indASCII, 6);
  auto* category = static_cast<TpSchemaSpecField*>(
      AddSchemaField(d, new TpSchemaSpecField(d), "КАТ", "Категория", indCode, 3));
  category->PutCharacteristic(1);
  tpSchemaField* sign = field("SIGN", indByte, 3);
  tpSchemaField* age = field("ВОЗР", indInteger, 6);
  tpSchemaField* room = field("НОМЕР", indLongInt, 11);
  tpSchemaField* floor = field("ЭТАЖ", indInteger, 6);
  tpSchemaField* block = field("КОРП", indLongInt, 11);
  tpSchemaField* title = field("НАЗВ", indASCII, 20);
  tpSchemaField* note = field("НОТА", indLongInt, 11);
  std::vector<tpSchemaField*> descriptors;
  for (const char* f : {"Нач.Данных", "Размер", "СохрРазмер", "CRCресурса"}) {
    descriptors.push_back(field(f, indLongInt, 11));
  }

  const auto table = [&](const char* tableName, const char* tableTitle, tpSchemaField* main) {
    TSubSchema* t = AddTable(d, tableName, tableTitle, kSubKindEngine);
    Use(t, main, kSfMain | kSfUnique);
    t->PutModeOpen(7);
    return t;
  };
  TSubSchema* guests = table("GUESTS", "Гости", guest);
  Use(guests, arrival, kSfKey);
  Use(guests, name, kSfKey);
  Use(guests, osk, kSfKey);
  Use(guests, sound, kSfKey);
  Use(guests, category, kSfKey);
  Use(guests, age, kSfData);
  Use(guests, room, kSfKey);
  TSubSchema* rooms = table("ROOMS", "Комнаты", room);
  Use(rooms, floor, kSfKey);
  Use(rooms, block, kSfKey);
  TSubSchema* blocks = table("BLOCKS", "Корпуса", block);
  Use(blocks, title, kSfData);
  TSubSchema* codes = table("КАТ", "Категории", category);
  Use(codes, sign, kSfKey | kSfCodeService);
  TSubSchema* notes = table("NOTES", "Заметки", note);
  Use(notes, descriptors[0], kSfData, "TextId");
  for (size_t i = 1; i < descriptors.size(); ++i) Use(notes, descriptors[i], kSfData);
  return d;
}

// Field numbers of GUESTS, ROOMS and BLOCKS.
enum GuestField : int16_t { gGuest = 1, gArrival, gName, gOSK, gSound, gCategory, gAge, gRoom };
enum RoomField : int16_t { rRoom = 1, rFloor, rBlock };
enum BlockField : int16_t { bBlock = 1, bTitle };
inline constexpr int16_t kNoteText = 6;

// Constant limits in their fields' stored form; texts are given in 1251
// and stored in the OEM code page, as record texts are.
inline tLimit* Long(int32_t v) {
  char b[4];
  EncodeFixed32(b, static_cast<uint32_t>(v));
  return NewVLimit(0, indLongInt, 0, b);
}
inline tLimit* Int(int16_t v) {
  char b[2];
  EncodeFixed16(b, static_cast<uint16_t>(v));
  return NewVLimit(0, indInteger, 0, b);
}
inline tLimit* Text(const std::string& ansi, uint32_t length = 20) {
  std::string b(length + 1, '\0');
  const std::string oem = os::AnsiToOem(ansi);
  b.replace(0, oem.size(), oem);
  return NewVLimit(0, indASCII, length, b.data());
}

// The ГОСТЬ values of a set of GUESTS.
inline std::set<int32_t> GuestIds(tMAB* set) {
  Owned<tTable> t(mdbapi::GetTable(set));
  const int16_t field = t->Record()->FieldFromName("ГОСТЬ");
  std::set<int32_t> out;
  for (int32_t i = 1; i <= t->tItemNum(); ++i) {
    t->ItemGet(i);
    int32_t v = 0;
    t->Record()->GetField(field, &v);
    out.insert(v);
  }
  return out;
}

class RequestDb {
 public:
  RequestDb() : e(MakeRequestSchema) {}
  // Over a schema that adds to MakeRequestSchema's.
  explicit RequestDb(TSchemaDef* (*make)(const std::string&)) : e(make) {}

  TSubSchema* Descr(const char* name) { return e.db->Schema()->FindSubSchemaAddr(name); }
  TSubSchema* Guests() { return Descr("GUESTS"); }
  TSubSchema* Rooms() { return Descr("ROOMS"); }
  TSubSchema* Blocks() { return Descr("BLOCKS"); }

  // Adds a record through table `name`: each value is written into its
  // field's stored form by `fill`; text companions are computed.
  template <class Fill>
  int32_t Add(const char* name, Fill fill) {
    tTabSelect* t = e.Table(name);
    t->ClearDomain();
    fill(t->Record());
    mdbapi::CalcSoundField(t->Record());
    return t->AddDomain();
  }
  // Appends `count` records to table `name` in one engine batch:
  // fill(i, record) writes the i-th (from 0) into the table's record, whose
  // companions are then computed.
  void AddMany(const char* name, int count, std::function<void(int, tIARecord*)> fill) {
    Supplier s{e.Table(name), count, 0, std::move(fill)};
    ASSERT_EQ(ksAddRecords(e.Handler(name)->GetHandle(), count,
                           tAddFunc::Bind<&Supplier::Supply>(&s), kBatchRefuseDuplicates),
              0);
  }
  static void Put(tIARecord* r, int16_t n, const void* value) { r->SetField(n, value); }
  static void PutText(tIARecord* r, int16_t n, const std::string& text) {
    std::string bytes(r->FieldLen(n), '\0');
    std::memcpy(bytes.data(), text.data(), std::min(bytes.size() - 1, text.size()));
    r->SetField(n, bytes.data());
  }

  EngineDb e;

 private:
  struct Supplier {
    tTabSelect* table;
    int count;
    int next;
    std::function<void(int, tIARecord*)> fill;
    int32_t Supply(char* row) {
      if (next >= count) return 0;
      table->ClearDomain();
      tIARecord* r = table->Record();
      fill(next++, r);
      mdbapi::CalcSoundField(r);
      std::memcpy(row + 3, r->GetDataPtr(), r->RecordLen());
      return 1;
    }
  };
};

}  // namespace dbtest
