// A small hand-made database on real engine tables for the table-object
// tests: an engine context in a fresh folder, the process's database list
// and transaction manager as at the library's load, and an open TSubd.
//
// MAIN: ID (long, main, unique, automatic), NAME (text 20, unique key),
//   NOTE (text 10).
// REFS: RID (long, main), ID (key on MAIN.ID, cascading delete).
// OTHERS: OID (long, main), ID (key on MAIN.ID, no cascade).
// NODES: NID (long, main, unique), PARENT (key on NODES.NID, cascading).
// WIDE: K (text 256, unique, automatic), B (16-bit, unique, automatic).
// CODES: a codifier: CODE (code of 4 levels, main, unique), SIGN (service).
// DCODES: the same with CODE unique only; LCODES with LCODE, a code of 200
// levels.
// SCANS: ID (long, main, unique), NOTE and the binary-data descriptor
// fields with "N файла" as a byte.
// Every table is opened shared, for reading and writing.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "dblayer/records/int_record.h"
#include "dblayer/startup/subd.h"
#include "dblayer/startup/table_files.h"
#include "dblayer/startup/trans_man.h"
#include "dblayer/tables/code_table.h"
#include "dblayer/tables/ks_handler.h"
#include "dblayer/tables/tab_select.h"
#include "descriptions/schema/schema_def.h"
#include "descriptions/schema/sub_schema.h"
#include "tests/dblayer/tables/schema_fixture.h"
#include "tests/engine/api/api_fixture.h"

namespace dbtest {

// An empty schema of the database HOTEL in `folder`.
inline TSchemaDef* NewHotelSchema(const std::string& folder) {
  auto* d = new TSchemaDef;
  d->PutDataBaseName("HOTEL");
  d->PutDataBasePath(folder);
  return d;
}

inline TSchemaDef* MakeEngineSchema(const std::string& folder) {
  TSchemaDef* d = NewHotelSchema(folder);
  tpSchemaField* id = AddSchemaField(d, new tpSchemaField(d), "ID", "", indLongInt, 11);
  tpSchemaField* name = AddSchemaField(d, new tpSchemaField(d), "NAME", "", indASCII, 20);
  tpSchemaField* note = AddSchemaField(d, new tpSchemaField(d), "NOTE", "", indASCII, 10);
  tpSchemaField* rid = AddSchemaField(d, new tpSchemaField(d), "RID", "", indLongInt, 11);
  tpSchemaField* oid = AddSchemaField(d, new tpSchemaField(d), "OID", "", indLongInt, 11);
  tpSchemaField* nid = AddSchemaField(d, new tpSchemaField(d), "NID", "", indLongInt, 11);
  tpSchemaField* k = AddSchemaField(d, new tpSchemaField(d), "K", "", indASCII, 256);
  tpSchemaField* b = AddSchemaField(d, new tpSchemaField(d), "B", "", indInteger, 6);
  tpSchemaField* code = AddSchemaField(d, new TpSchemaSpecField(d), "CODE", "", indCode, 4);
  tpSchemaField* sign = AddSchemaField(d, new tpSchemaField(d), "SIGN", "", indByte, 3);
  tpSchemaField* lcode = AddSchemaField(d, new TpSchemaSpecField(d), "LCODE", "", indCode, 200);
  tpSchemaField* volume = AddSchemaField(d, new tpSchemaField(d), "N файла", "", indByte, 3);
  std::vector<tpSchemaField*> descriptors;
  for (const char* f : {"Нач.Данных", "Размер", "СохрРазмер", "CRCресурса"}) {
    descriptors.push_back(AddSchemaField(d, new tpSchemaField(d), f, "", indLongInt, 11));
  }

  TSubSchema* main = AddTable(d, "MAIN", "", kSubKindEngine);
  Use(main, id, kSfMain | kSfUnique | kSfAutoAssign);
  Use(main, name, kSfKey | kSfUnique);
  Use(main, note, kSfData);
  TSubSchema* refs = AddTable(d, "REFS", "", kSubKindEngine);
  Use(refs, rid, kSfMain | kSfUnique);
  Use(refs, id, kSfKey | kSfCascadeDelete);
  TSubSchema* others = AddTable(d, "OTHERS", "", kSubKindEngine);
  Use(others, oid, kSfMain | kSfUnique);
  Use(others, id, kSfKey);
  TSubSchema* nodes = AddTable(d, "NODES", "", kSubKindEngine);
  Use(nodes, nid, kSfMain | kSfUnique);
  Use(nodes, nid, kSfKey | kSfCascadeDelete, "PARENT");
  TSubSchema* wide = AddTable(d, "WIDE", "", kSubKindEngine);
  Use(wide, k, kSfUnique | kSfAutoAssign);
  Use(wide, b, kSfUnique | kSfAutoAssign);
  const auto codifier = [&](const char* table, tpSchemaField* codeField, uint32_t codeFlags) {
    TSubSchema* t = AddTable(d, table, "", kSubKindEngine);
    Use(t, codeField, codeFlags);
    Use(t, sign, kSfKey | kSfCodeService);
    return t;
  };
  TSubSchema* codes = codifier("CODES", code, kSfMain | kSfUnique);
  TSubSchema* dcodes = codifier("DCODES", code, kSfKey | kSfUnique);
  TSubSchema* lcodes = codifier("LCODES", lcode, kSfKey | kSfUnique);
  TSubSchema* scans = AddTable(d, "SCANS", "", kSubKindEngine);
  Use(scans, id, kSfMain | kSfUnique);
  Use(scans, note, kSfData);
  Use(scans, volume, kSfData);
  for (tpSchemaField* f : descriptors) Use(scans, f, kSfData);
  // Shared between stations, read and written.
  for (TSubSchema* t : {main, refs, others, nodes, wide, codes, dcodes, lcodes, scans}) {
    t->PutModeOpen(7);
  }
  return d;
}

class EngineDb {
 public:
  // In a fresh folder, its tables made.
  EngineDb() : EngineDb(nullptr, "ST", true) {}
  // In a fresh folder, over the schema `make` gives for the folder.
  explicit EngineDb(TSchemaDef* (*make)(const std::string&)) : EngineDb(nullptr, "ST", true, make) {}
  // A station `station` of the database in `root` (made there when `create`).
  EngineDb(const std::string& root, const std::string& station, bool create)
      : EngineDb(&root, station, create) {}
  // The same over the schema `make` gives for the folder.
  EngineDb(const std::string& root, const std::string& station, bool create,
           TSchemaDef* (*make)(const std::string&))
      : EngineDb(&root, station, create, make) {}
  ~EngineDb() {
    ResetTransMan();
    FreeObject(master_);  // frees the database and its handlers
    PDBApp = previous_;
  }
  EngineDb(const EngineDb&) = delete;
  EngineDb& operator=(const EngineDb&) = delete;

  std::string Root() const { return root_; }
  tKsContextRef Context() const { return ks_.ref(); }
  std::string Folder() const { return root_ + "/db"; }
  // A new table object over all records (owned by its handler).
  tTabSelect* Table(const std::string& name) {
    return dynamic_cast<tTabSelect*>(db->GetSubNotVirtTable(name));
  }
  TKsHandler* Handler(const std::string& name) { return dynamic_cast<TKsHandler*>(db->SubSchemaOpen(name)); }

  // Adds a record through `t` with the given long fields, texts and dates.
  static int32_t Add(tTabSelect* t, std::initializer_list<std::pair<const char*, int32_t>> longs,
                     std::initializer_list<std::pair<const char*, const char*>> texts = {},
                     std::initializer_list<std::pair<const char*, uint16_t>> dates = {}) {
    t->ClearDomain();
    for (auto [field, value] : dates) t->Record()->SetField(t->Record()->FieldFromName(field), &value);
    for (auto [field, value] : longs) t->Record()->SetField(t->Record()->FieldFromName(field), &value);
    for (auto [field, value] : texts) {
      int16_t n = t->Record()->FieldFromName(field);
      std::string text(t->Record()->FieldLen(n), '\0');
      std::memcpy(text.data(), value, std::min(text.size() - 1, std::strlen(value)));
      t->Record()->SetField(n, text.data());
    }
    return t->AddDomain();
  }
  static int32_t Long(tTable* t, const char* field) {
    int32_t v = 0;
    t->Record()->GetField(t->Record()->FieldFromName(field), &v);
    return v;
  }

  TSubd* db = nullptr;

 private:
  EngineDb(const std::string* root, const std::string& station, bool create,
           TSchemaDef* (*make)(const std::string&) = MakeEngineSchema)
      : root_(root != nullptr ? *root : dir_.path()), ks_(root_, station) {
    master_ = new tDBMaster();
    previous_ = PDBApp;
    PDBApp = master_;
    ResetTransMan();
    std::filesystem::create_directories(Folder());
    TSchemaDef* schema = make(Folder());
    for (int i = 0; create && i < schema->get_SubSchemaCount(); ++i) {
      CreateTable(true, schema->get_SubSchema(i));
    }
    db = ProjectOpenBySchema(schema, true, "", 0);
  }

  TempDir dir_;
  std::string root_;
  ApiContext ks_;
  tDBMaster* master_ = nullptr;
  tDBMaster* previous_ = nullptr;
};

}  // namespace dbtest
