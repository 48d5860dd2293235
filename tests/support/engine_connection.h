// An engine database made from a schema in a temporary folder, with a
// TMeridDB_Connection opened on it the way the main form opens the
// installation's database: the schema is written as the database's .KST
// ("db/HOTEL.KST" under the root), the station is set up as a program has it
// (its network configuration and local folders under the root, the data
// layer started), the connection opens the .KST by its path as the main
// database, and the tables missing on disk are made, shared between
// stations. The engine datasets' handlers are installed while it lives.
//
// Several stations of one database: give each the same root and a station
// name of its own (in a child process each); the first one makes the files.
// A database with an empty STATIONS table gets the first station entered.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "dblayer/startup/ks_init.h"
#include "dblayer/startup/subd.h"
#include "dblayer/startup/table_files.h"
#include "dbui/auth/key_with_id.h"
#include "dbui/auth/password.h"
#include "dbui/auth/users_duplicates.h"
#include "dbui/datasets/mdb_connection.h"
#include "dbui/datasets/mdb_handlers.h"
#include "dbui/datasets/mdb_table.h"
#include "descriptions/schema/kst_file.h"
#include "descriptions/schema/schema_def.h"
#include "descriptions/schema/sub_schema.h"
#include "engine/ks.h"
#include "tests/dblayer/startup/engine_station.h"
#include "tests/support/temp_dir.h"
#include "uiframework/input/compound_keys.h"

// The engine connection's handlers with what the library's base wiring
// adds for table datasets: station identification, record identifiers,
// datasets by table name and the users' duplicate rules (all counted).
inline void SetupEngineTestHandlers(bool Install) {
  if (Install) SetupMDBVCLHandlers(true);
  SetupPassword(Install);
  SetupKeyWithIdHandlers(Install);
  SetupKestarCreateDataSetHandler(Install);
  SetupUsersDuplicateRules(Install);
  if (!Install) SetupMDBVCLHandlers(false);
}

class EngineConnection {
 public:
  // Adds the tables (and their fields) to the schema of database HOTEL.
  using Describe = std::function<void(TSchemaDef* schema)>;

  // Test schemas keep no dictionary of duplicate rules: their connections
  // skip the duplicate control's check of it (its box would wait for an
  // answer), unless a test of that check sets this while it opens one.
  static inline bool CheckDictionary = false;

  // In a fresh folder.
  explicit EngineConnection(const Describe& describe)
      : EngineConnection(nullptr, describe, "ST1") {}
  // Station `station` of the database in `root` (made there when missing);
  // the connection gets the database features named (its "DBFeatures").
  EngineConnection(const std::string& root, const Describe& describe, const std::string& station,
                   const std::string& features = "")
      : EngineConnection(&root, describe, station, features) {}

  ~EngineConnection() {
    if (connection_ != nullptr) FreeObject(connection_);
    if (IsKsInstalled()) ksUnInstall();
    SetupEngineTestHandlers(false);
  }
  EngineConnection(const EngineConnection&) = delete;
  EngineConnection& operator=(const EngineConnection&) = delete;

  TMeridDB_Connection* Connection() const { return connection_; }
  const std::string& Root() const { return root_; }
  std::string Kst() const { return station_->Kst(); }
  std::string Folder() const { return station_->Db(); }
  // Another connection of this thread on `dbdName` (not opened), owned by
  // the caller.
  Owned<TMeridDB_Connection> NewConnection(const std::string& dbdName) const {
    auto c = MakeOwned<TMeridDB_Connection>();
    c->SetDBDName(dbdName);
    return c;
  }

 private:
  EngineConnection(const std::string* root, const Describe& describe, const std::string& station,
                   const std::string& features = "")
      : root_(root != nullptr ? *root : dir_.emplace().path()) {
    const std::string kst = root_ + "/db/HOTEL.KST";
    if (!std::filesystem::exists(kst)) WriteDescription(kst, describe);
    station_ = std::make_unique<dbtest::EngineStation>(root_, station);
    SetupEngineTestHandlers(true);
    EnterStation(kst, station);
    connection_ = new TMeridDB_Connection;
    connection_->SetDBDName(kst);
    connection_->SetMainDatabase(true);
    if (!features.empty()) connection_->ConnectParams()->Add("DBFeatures=" + features);
    if (!CheckDictionary) connection_->AddAttr(kNoDictionaryCheckAttr);
    try {
      connection_->Open();
    } catch (...) {
      // A refused opening leaves nothing behind for the tests that follow.
      FreeObject(connection_);
      if (IsKsInstalled()) ksUnInstall();
      SetupEngineTestHandlers(false);
      throw;
    }
    MakeTables(connection_->DBMS()->Schema());
  }

  // A main database that lists its working stations opens only on a station
  // of the list: when the list is still empty, the tables are made and this
  // station entered through a plain connection first. A list that has
  // stations is left as the test made it.
  static void EnterStation(const std::string& kst, const std::string& station) {
    Owned<TSchemaDef> description(SchemaDefRead(kst));
    if (description->FindSubSchemaAddr("STATIONS") == nullptr) return;
    Owned<TMeridDB_Connection> plain = MakeOwned<TMeridDB_Connection>();
    plain->SetDBDName(kst);
    if (!CheckDictionary) plain->AddAttr(kNoDictionaryCheckAttr);
    plain->Open();
    MakeTables(plain->DBMS()->Schema());
    Owned<TMeridDB_Table> stations(plain->OpenDataSet("STATIONS", true));
    if (stations->IsEmpty()) {
      const int code = 1;
      stations->Append();
      stations->FieldByName("КодСтанции")->SetAsInteger(code);
      stations->FieldByName("ИмяСтанции")->SetAsString(station);
      // No station level of its own: the user's decides.
      if (TField* level = stations->FindField("Уровень")) level->SetAsInteger(0);
      stations->Post();
    }
  }

  static void MakeTables(TSchemaDef* schema) {
    for (int i = 0; i < schema->get_SubSchemaCount(); ++i) {
      TSubSchema* table = schema->get_SubSchema(i);
      table->PutModeOpen(7);
      if (!ExistTable(true, table)) CreateTable(true, table);
    }
  }

  static void WriteDescription(const std::string& kst, const Describe& describe) {
    std::filesystem::create_directories(std::filesystem::path(kst).parent_path());
    Owned<TSchemaDef> schema = MakeOwned<TSchemaDef>();
    schema->PutDataBaseName("HOTEL");
    schema->PutDataBasePath(std::filesystem::path(kst).parent_path().string());
    describe(schema.get());
    SchemaDefWrite(kst, schema.get());
  }

  std::optional<TempDir> dir_;  // made only for a fresh folder
  std::string root_;
  std::unique_ptr<dbtest::EngineStation> station_;
  TMeridDB_Connection* connection_ = nullptr;
};
