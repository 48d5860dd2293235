// The demo database backed up whole and restored into an empty folder: every
// table the backup takes (code tables too), each holding records, comes back
// record for record, and so does every service file, over several small
// volumes and in one volume with a password.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>

#include "core/bus/bus.h"
#include "dblayer/records/batch_opr.h"
#include "dblayer/startup/subd.h"
#include "dblayer/startup/table_files.h"
#include "dbui/backup/db_archiver.h"
#include "dbui/backup/db_extractor.h"
#include "descriptions/schema/schema_def.h"
#include "descriptions/schema/sub_schema.h"
#include "platform/rtl/text_compare.h"
#include "tests/app/demo_database_fixture.h"
#include "tests/dbui/backup/backup_fixture.h"
#include "tests/support/file_bytes.h"

namespace fs = std::filesystem;

namespace {

// The tables the backup leaves out, as the started libraries answer.
std::vector<std::string> Excluded() {
  TEvent_DBArchiver_GetExcludedTables rec;
  SendEvent(AppEventList(), kEvDBArchiverGetExcludedTables, &rec);
  return rec.ExcludedTables;
}

bool Listed(const std::vector<std::string>& Names, const std::string& Name) {
  return std::any_of(Names.begin(), Names.end(),
                     [&](const std::string& n) { return AnsiSameText(n, Name); });
}

// Relative name -> bytes of every file below Folder but the tables' own.
std::map<std::string, std::string> ServiceFiles(const std::string& Folder) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(Folder)) {
    if (!e.is_regular_file() || e.path().parent_path() == fs::path(Folder)) continue;
    // The engine's transaction journal is its own, not the database's, and
    // the demo's stand-in signer is a program beside the data.
    const std::string top = fs::relative(e.path(), Folder).begin()->string();
    if (top == "TRANS" || top == "SIGNER") continue;
    out[fs::relative(e.path(), Folder).string()] = testsupport::ReadFile(e.path().string());
  }
  return out;
}

// One record put into an empty table as a restore loads them: its texts
// "1", every other field zero (so no binary data is claimed).
void AddOneRecord(TSubd* Db, const std::string& Table) {
  TRecIOLayout layout;
  {
    Owned<tTable> t(Db->GetSubNotVirtTable(Table));
    layout = RecIOLayout(t->Record());
  }  // a load may close the table's handler
  LoadRecordsEx(
      Db, Db->Schema()->FindSubSchemaAddr(Table), 1,
      [](char* Row, uint16_t, void* User) {
        for (const TRecIOField& f : *static_cast<TRecIOLayout*>(User)) {
          if (f.Type == indASCII || f.Type == indStr || f.Type == indChar) Row[f.Offset] = '1';
        }
        return true;
      },
      &layout, false, 0);
}

// The differences of two sets of files, one name a line.
std::string Differences(const std::map<std::string, std::string>& A,
                        const std::map<std::string, std::string>& B) {
  std::string out;
  for (const auto& [name, bytes] : A) {
    const auto other = B.find(name);
    if (other == B.end())
      out += "missing " + name + "\n";
    else if (other->second != bytes)
      out += "changed " + name + "\n";
  }
  for (const auto& [name, bytes] : B)
    if (A.count(name) == 0) out += "extra " + name + "\n";
  return out;
}

class DemoBackup : public DemoDatabaseTest {
 protected:
  TSubd* Db() { return connection_->DBMS(); }
  // The tables a backup of the demo must take.
  std::vector<std::string> BackedUpTables() {
    const std::vector<std::string> excluded = Excluded();
    std::vector<std::string> names;
    TSchemaDef* schema = Db()->Schema();
    for (int i = 0; i < schema->get_SubSchemaCount(); ++i) {
      TSubSchema* sub = schema->get_SubSchema(i);
      if (IsEngineKind(sub) && !Listed(excluded, sub->GetSubSchemaName()))
        names.push_back(sub->GetSubSchemaName());
    }
    return names;
  }
};

}  // namespace

TEST_F(DemoBackup, EveryTableAndServiceFileComesBackIntoAnEmptyFolder) {
  const std::vector<std::string> tables = BackedUpTables();
  ASSERT_TRUE(Listed(tables, "DOCKINDS")) << "a code table of the demo";
  std::map<std::string, std::vector<std::string>> before;
  for (const std::string& name : tables) {
    if (Owned<tTable>(Db()->GetSubNotVirtTable(name))->tItemNum() == 0) AddOneRecord(Db(), name);
    before[name] = backuptest::Records(Db(), name);
    EXPECT_FALSE(before[name].empty()) << name << " has no records to compare";
  }
  const std::string folder = fs::path(kst_).parent_path().string();
  // The demo packs into some 15 KB: a desktop file that does not pack
  // spreads the backup over several of the smallest volumes.
  std::mt19937 random(5);
  std::string noise(200 * 1024, '\0');
  for (char& c : noise) c = char(random());
  testsupport::WriteFile(folder + "/WDS/NOISE.WDS", noise);
  const std::map<std::string, std::string> files = ServiceFiles(folder);
  ASSERT_FALSE(files.empty());

  struct Case {
    const char* name;
    int64_t volume;
    const char* password;
    bool multi;
  };
  for (const Case& c : {Case{"64 KiB volumes", 64 * 1024, "", true},
                        Case{"one volume with a password", 0, "секрет", false}}) {
    SCOPED_TRACE(c.name);
    const std::string base = root_ / (std::string("backup-") + (c.multi ? "multi" : "one"));
    {
      tDBArchiver archiver(base, c.volume, c.password, *c.password != 0, 2);
      archiver.Archivate(Db(), 255, nullptr);
      archiver.Finish();
    }
    EXPECT_EQ(fs::exists(base + "_002.mdba"), c.multi);
    const std::string target = base + "-restored";
    fs::create_directories(target);
    {
      tDBExtractor extractor(base, c.password);
      extractor.SetMultiVolumed(c.multi);
      extractor.Extract(target, nullptr);
    }
    TSubd* restored = DataBaseOpen(target + "/" + fs::path(kst_).filename().string(), false);
    ASSERT_NE(restored, nullptr);
    for (const std::string& name : tables) {
      EXPECT_TRUE(ExistTable(true, restored->Schema()->FindSubSchemaAddr(name))) << name;
      EXPECT_TRUE(backuptest::Records(restored, name) == before[name]) << name;
    }
    FreeObject(restored);
    EXPECT_EQ(Differences(files, ServiceFiles(target)), "");
  }
}
