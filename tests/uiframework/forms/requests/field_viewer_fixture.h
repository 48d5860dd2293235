// A small engine database for the schema tree and its pickers, opened
// through the test connection.
//
// TOWNS "Города": TID (long, main), TOWN_NAME (text 20, "Название").
// GUESTS "Гости": GID (long, main), SURNAME (text 20, "Фамилия"), NOTE
//   (memo), TID (long, key: the guest's town), HIDDEN (text 10, shown
//   neither in the grid nor in details), BORN (date).
// ROOMS "Номера": RNO (long, main), GID (long, key: the guest living there;
//   not unique), OPENED (date, named as no other field).
// Every field but HIDDEN is shown in the grid.
#pragma once

#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/dblayer/tables/engine_db.h"
#include "tests/support/db_test_connection.h"

namespace viewertest {

inline TSchemaDef* ViewerSchema(const std::string& folder) {
  TSchemaDef* d = dbtest::NewHotelSchema(folder);
  const auto field = [d](const char* name, const char* title, DataType type, uint16_t size) {
    return dbtest::AddSchemaField(d, new tpSchemaField(d), name, title, type, size);
  };
  tpSchemaField* tid = field("TID", "", indLongInt, 11);
  tpSchemaField* townName = field("TOWN_NAME", "Название", indASCII, 20);
  tpSchemaField* gid = field("GID", "", indLongInt, 11);
  tpSchemaField* surname = field("SURNAME", "Фамилия", indASCII, 20);
  tpSchemaField* note = field("NOTE", "", indMemo, 10);
  tpSchemaField* hidden = field("HIDDEN", "", indASCII, 10);
  tpSchemaField* born = field("BORN", "", indDate, 10);
  tpSchemaField* rno = field("RNO", "", indLongInt, 11);
  tpSchemaField* opened = field("OPENED", "", indDate, 10);
  const uint32_t main = kSfMain | kSfUnique | kSfShowInGrid;
  const uint32_t data = kSfData | kSfShowInGrid;
  TSubSchema* towns = dbtest::AddTable(d, "TOWNS", "Города", kSubKindEngine);
  dbtest::Use(towns, tid, main);
  dbtest::Use(towns, townName, data);
  TSubSchema* guests = dbtest::AddTable(d, "GUESTS", "Гости", kSubKindEngine);
  dbtest::Use(guests, gid, main);
  dbtest::Use(guests, surname, data);
  dbtest::Use(guests, note, data);
  dbtest::Use(guests, tid, kSfKey | kSfShowInGrid);
  dbtest::Use(guests, hidden, kSfData);
  dbtest::Use(guests, born, data);
  TSubSchema* rooms = dbtest::AddTable(d, "ROOMS", "Номера", kSubKindEngine);
  dbtest::Use(rooms, rno, main);
  dbtest::Use(rooms, gid, kSfKey | kSfShowInGrid);
  dbtest::Use(rooms, opened, data);
  return d;
}

// The database of the schema Make gives and an open connection on it.
template <TSchemaDef* (*Make)(const std::string&)>
struct SchemaDb {
  SchemaDb() { connection.Open(); }
  dbtest::EngineDb db{Make};
  TDBTestConnection connection{db.db};
};
using ViewerDb = SchemaDb<&ViewerSchema>;

// Saves the widget's picture into `folder` and, when KALO_PNG_DIR is set,
// copies it there.
inline bool SavePng(QWidget* widget, const std::string& folder, const std::string& name) {
  QImage image(widget->size(), QImage::Format_ARGB32);
  image.fill(Qt::white);
  widget->render(&image);
  const std::string png = folder + "/" + name;
  if (!image.save(QString::fromStdString(png), "PNG")) return false;
  if (const char* out = std::getenv("KALO_PNG_DIR"))
    std::filesystem::copy_file(png, std::string(out) + "/" + name,
                               std::filesystem::copy_options::overwrite_existing);
  return true;
}

}  // namespace viewertest
