// A database for the backup tests: nine plain tables (T1..T8 and ADDROBJ,
// which the guest domain leaves out of backups), SCANS with
// binary data, DESKMENU (whose "Обстановка" names service files) and
// SETTINGS, opened through an EngineConnection. Records are loaded in bulk;
// every blob names its record ("blob <ID>;" repeated), so that a restored
// blob shows which record it came from.
#pragma once

#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "dblayer/bindata/bindata_def.h"
#include "dblayer/records/batch_opr.h"
#include "dblayer/startup/subd.h"
#include "dblayer/tables/tab_select.h"
#include "dbui/backup/backup_volumes.h"
#include "dbui/backup/db_extractor.h"
#include "dbui/backup/rec_io.h"
#include "descriptions/schema/schema_def.h"
#include "descriptions/schema/sub_schema.h"
#include "platform/classes/lists.h"
#include "platform/classes/memory_stream.h"
#include "platform/rtl/date_time.h"
#include "tests/dblayer/tables/schema_fixture.h"
#include "tests/support/engine_connection.h"
#include "tests/support/file_bytes.h"
#include "tests/support/settings_schema.h"

namespace backuptest {

inline const std::vector<std::string> kPlainTables = {"T1", "T2", "T3", "T4",     "T5",
                                                      "T6", "T7", "T8", "ADDROBJ"};

inline void DescribeBackupDatabase(TSchemaDef* d) {
  auto field = dbtest::FieldAdder(d);
  tpSchemaField* id = field("ID", indLongInt, 11);
  tpSchemaField* name = field("NAME", indASCII, 24);
  tpSchemaField* price = field("PRICE", indDouble, 12);
  tpSchemaField* day = field("DAY", indDate, 10);
  tpSchemaField* note = field("NOTE", indASCII, 10);
  tpSchemaField* volume = field("N файла", indByte, 3);
  std::vector<tpSchemaField*> descriptors;
  for (const char* f : {"Нач.Данных", "Размер", "СохрРазмер", "CRCресурса"})
    descriptors.push_back(field(f, indLongInt, 11));
  for (const std::string& table : kPlainTables) {
    TSubSchema* t = dbtest::AddTable(d, table, "Таблица " + table, kSubKindEngine);
    dbtest::Use(t, id, kSfMain | kSfUnique);
    dbtest::Use(t, name, kSfKey);
    dbtest::Use(t, price, kSfData);
    dbtest::Use(t, day, kSfData);
  }
  TSubSchema* scans = dbtest::AddTable(d, "SCANS", "Сканы", kSubKindEngine);
  dbtest::Use(scans, id, kSfMain | kSfUnique);
  dbtest::Use(scans, note, kSfData);
  dbtest::Use(scans, volume, kSfData);
  for (tpSchemaField* f : descriptors) dbtest::Use(scans, f, kSfData);
  TSubSchema* menu = dbtest::AddTable(d, "DESKMENU", "Меню обстановок", kSubKindEngine);
  dbtest::Use(menu, id, kSfMain | kSfUnique);
  dbtest::Use(menu, field("Обстановка", indASCII, 120), kSfData);
  DescribeSettingsTable(d);
  for (int i = 0; i < d->get_SubSchemaCount(); ++i) d->get_SubSchema(i)->PutModeOpen(7);
}

inline TDateTime At(int year, int month, int day, int hour, int minute, int second) {
  TDateTime date = 0, time = 0;
  TryEncodeDate(year, month, day, date);
  TryEncodeTime(hour, minute, second, 0, time);
  return date + time;
}

inline std::string BlobOf(int32_t id, size_t length) {
  std::string unit = "blob " + std::to_string(id) + ";", out;
  while (out.size() < length) out += unit;
  return out;
}

// The record images of a table in selection order, each in its RecIO form
// (what a restore must give back).
inline std::vector<std::string> Records(TSubd* db, const std::string& table) {
  Owned<tTable> t(db->GetSubNotVirtTable(table));
  const TRecIOLayout layout = RecIOLayout(t->Record());
  std::vector<std::string> out;
  for (int32_t r = 1; r <= t->tItemNum(); ++r) {
    t->ItemGet(r);
    out.emplace_back();
    EncodeRecord(layout, t->Record()->GetDataPtr(), out.back());
  }
  return out;
}

// ID -> blob of every SCANS record that has one.
inline std::map<int32_t, std::string> Blobs(TSubd* db) {
  tBinDataDef* def = GetBinDataDefByName(db, "SCANS");
  Owned<tTable> t(db->GetSubNotVirtTable("SCANS"));
  std::map<int32_t, std::string> out;
  for (int32_t r = 1; r <= t->tItemNum(); ++r) {
    t->ItemGet(r);
    if (t->Record()->GetAsIntegerByNumber(t->Record()->FieldFromName("Размер")) <= 0) continue;
    Owned<TStream> s(def->GetData(t->Record(), true));
    std::string bytes(size_t(s->Size()), '\0');
    s->SetPosition(0);
    if (!bytes.empty()) s->ReadBuffer(bytes.data(), int32_t(bytes.size()));
    out[int32_t(t->Record()->GetAsIntegerByNumber(1))] = bytes;
  }
  def->FreeStorage();
  return out;
}

struct FillContext {
  TRecIOLayout layout;
  int32_t next = 0;
  std::mt19937* random = nullptr;
};

// Adds `count` records to a plain table in one batch: ID from `firstId`, a name
// of random letters, a price and a day.
inline void FillPlain(TSubd* db, const std::string& table, int32_t firstId, int32_t count,
                      std::mt19937& random) {
  TSubSchema* sub = db->Schema()->FindSubSchemaAddr(table);
  FillContext c{{}, firstId, &random};
  {
    Owned<tTable> t(db->GetSubNotVirtTable(table));
    c.layout = RecIOLayout(t->Record());
  }  // a load may close the table's handler
  LoadRecordsEx(
      db, sub, count,
      [](char* row, uint16_t, void* user) {
        auto* c = static_cast<FillContext*>(user);
        const int32_t id = c->next++;
        std::memcpy(row + c->layout[0].Offset, &id, 4);
        std::string name = "Гость ";
        for (int i = 0; i < 12; ++i) name.push_back(char('A' + (*c->random)() % 26));
        std::memcpy(row + c->layout[1].Offset, name.data(), name.size());
        const double price = double((*c->random)() % 100000) / 100;
        std::memcpy(row + c->layout[2].Offset, &price, 8);
        const uint16_t day = uint16_t(40000 + id % 3000);
        std::memcpy(row + c->layout[3].Offset, &day, 2);
        return true;
      },
      &c, false, 0);
}

// Adds a SCANS record with that ID and blob (none when empty).
inline void AddScan(TSubd* db, tTabSelect* scans, int32_t id, const std::string& blob) {
  tBinDataDef* def = GetBinDataDefByName(db, "SCANS");
  scans->ClearDomain();
  scans->Record()->SetAsIntegerByNumber(scans->Record()->FieldFromName("ID"), id);
  if (!blob.empty()) {
    TMemoryStream source;
    source.WriteBuffer(blob.data(), int32_t(blob.size()));
    source.SetPosition(0);
    def->PutData(&source, scans->Record(), false);
  }
  scans->AddDomain();
}

inline void AddMenuItem(TSubd* db, int32_t id, const std::string& file) {
  Owned<tTable> t(db->GetSubNotVirtTable("DESKMENU"));
  auto* menu = dynamic_cast<tTabSelect*>(t.get());
  menu->ClearDomain();
  menu->Record()->SetAsIntegerByNumber(1, id);
  menu->Record()->SetAsStringByNumber(2, file);
  menu->AddDomain();
}

inline void WriteTree(const std::string& file, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(file).parent_path());
  testsupport::WriteFile(file, bytes);
}

// The lines of an archive's content listing (the extractor's).
inline std::vector<std::string> Listing(const std::string& base, bool multi,
                                        const std::string& password) {
  tExtractor x(base, password);
  x.SetMultiVolumed(multi);
  tBackupVolumeFiles files(&x, false);
  TStringList list;
  x.ListContent(false, &list);
  std::vector<std::string> lines;
  for (int i = 0; i < list.Count(); ++i) lines.push_back(list.Get(i));
  return lines;
}

}  // namespace backuptest
