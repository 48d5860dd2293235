// A database backed up and restored through tDBArchiver and tDBExtractor:
// the whole cycle over several volumes with a password, a second station
// changing blob records while the backup runs, tables left out, and
// archives whose names reach outside the target folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "core/bus/bus.h"
#include "dblayer/startup/subd.h"
#include "dbui/archive/archive_errors.h"
#include "dbui/backup/backup_volumes.h"
#include "dbui/backup/db_archiver.h"
#include "dbui/backup/db_extractor.h"
#include "descriptions/schema/kst_file.h"
#include "lib/progress/progress.h"
#include "lib/progress/progress_events.h"
#include "platform/classes/lists.h"
#include "platform/os/codepage.h"
#include "platform/rtl/coding.h"
#include "tests/dbui/backup/backup_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/error_text.h"
#include "tests/support/temp_dir.h"

using namespace backuptest;
namespace fs = std::filesystem;

namespace {

// Opens a restored database beside the one of the connection.
struct Restored {
  explicit Restored(const std::string& kst) : db(DataBaseOpen(kst, false)) {}
  ~Restored() { FreeObject(db); }
  TSubd* db;
};

std::vector<std::string> FilesBelow(const std::string& folder) {
  std::vector<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(folder))
    if (e.is_regular_file()) out.push_back(fs::relative(e.path(), folder).string());
  std::sort(out.begin(), out.end());
  return out;
}

bool Lists(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

}  // namespace

// 10 tables, 200,000 records and 2,000 blobs, nested service files, 1 MB
// volumes and a password: what is restored into an empty folder equals
// what was backed up.
TEST(DBBackup, FullCycleOverVolumesWithPassword) {
  EngineConnection source(DescribeBackupDatabase);
  TSubd* db = source.Connection()->DBMS();
  std::mt19937 random(7);
  constexpr int32_t kPerTable = 22000;  // 9 x 22,000 + 2,000 scans = 200,000
  for (const std::string& table : kPlainTables) FillPlain(db, table, 1, kPerTable, random);
  {
    Owned<tTable> scans(db->GetSubNotVirtTable("SCANS"));
    for (int32_t id = 1; id <= 2000; ++id)
      AddScan(db, dynamic_cast<tTabSelect*>(scans.get()), id, BlobOf(id, 50 + random() % 3000));
    GetBinDataDefByName(db, "SCANS")->FreeStorage();
  }
  const std::string folder = source.Folder();
  WriteTree(folder + "/WDS/A/x.wds", "nested desk");
  WriteTree(folder + "/WRQ/q.wrq", "request");
  WriteTree(folder + "/reports/r.frm", "report");
  WriteTree(folder + "/reports/r.par", "its parameters");
  AddMenuItem(db, 1, "reports\\r.frm - r.par");
  AddMenuItem(db, 2, "/etc/hostname");
  AddMenuItem(db, 3, "..\\outside.txt");
  AddMenuItem(db, 4, "missing.wds");

  TempDir work;
  const std::string base = work / "hotel";
  TArchiveErrorList errors;
  {
    tDBArchiver archiver(base, 1024 * 1024, "секрет", true, 2);
    archiver.SetErrorList(&errors);
    archiver.Archivate(db, 255, nullptr);
    archiver.Finish();
    EXPECT_EQ(archiver.GetResultFileName(), base + "_000.mdba");
  }
  EXPECT_EQ(errors.AsText(),
            "..\\outside.txt - некорректное имя файла\r\n"
            "/etc/hostname - файлы с абсолютными путями не обрабатываются\r\n"
            "missing.wds - не найден\r\n");
  EXPECT_TRUE(fs::exists(base + "_001.mdba"));
  EXPECT_TRUE(fs::exists(base + "_002.mdba"));
  EXPECT_FALSE(fs::exists(base + ".tmp"));

  const std::string target = work / "restored";
  fs::create_directories(target);
  {
    tDBExtractor extractor(base, "секрет");
    extractor.SetMultiVolumed(true);
    extractor.Extract(target, nullptr);
  }
  EXPECT_EQ(testsupport::ReadFile(target + "/WDS/A/x.wds"), "nested desk");
  EXPECT_EQ(testsupport::ReadFile(target + "/WRQ/q.wrq"), "request");
  EXPECT_EQ(testsupport::ReadFile(target + "/reports/r.par"), "its parameters");
  EXPECT_FALSE(fs::exists(work / "outside.txt"));

  Restored restored(target + "/HOTEL.KST");
  ASSERT_NE(restored.db, nullptr);
  for (int i = 0; i < db->Schema()->get_SubSchemaCount(); ++i) {
    const std::string name = db->Schema()->get_SubSchema(i)->GetSubSchemaName();
    const auto before = Records(db, name), after = Records(restored.db, name);
    EXPECT_EQ(before.size(), after.size()) << name;
    EXPECT_TRUE(before == after) << name;
  }
  EXPECT_EQ(Records(restored.db, "T5").size(), size_t(kPerTable));
  const auto blobs = Blobs(restored.db);
  EXPECT_EQ(blobs.size(), 2000u);
  EXPECT_TRUE(blobs == Blobs(db));
}

namespace {

// Scans 1..count, each with its blob; the blobs by ID.
std::map<int32_t, std::string> AddScans(TSubd* db, int32_t first, int32_t count) {
  Owned<tTable> t(db->GetSubNotVirtTable("SCANS"));
  std::map<int32_t, std::string> blobs;
  for (int32_t id = first; id < first + count; ++id) {
    blobs[id] = BlobOf(id, 40 + size_t(id % 7) * 300);
    AddScan(db, dynamic_cast<tTabSelect*>(t.get()), id, blobs[id]);
  }
  GetBinDataDefByName(db, "SCANS")->FreeStorage();
  return blobs;
}

// Runs `f` when the backup asks for the excluded tables the n-th time.
struct OnExclusionAsk {
  int call = 0;
  int when = 0;
  std::function<void()> f;
  std::vector<std::string> answer;
  static void Handle(void* self, TComEvent& e) {
    auto* me = static_cast<OnExclusionAsk*>(self);
    auto* rec = static_cast<TEvent_DBArchiver_GetExcludedTables*>(e.Data);
    rec->ExcludedTables.insert(rec->ExcludedTables.end(), me->answer.begin(), me->answer.end());
    if (++me->call == me->when && me->f) me->f();
  }
  explicit OnExclusionAsk() { InstallAppEventHandler(kEvDBArchiverGetExcludedTables, handler()); }
  ~OnExclusionAsk() { RemoveAppEventHandler(kEvDBArchiverGetExcludedTables, handler()); }
  TComEventHandler handler() { return ProcToEventHandler(this, &Handle); }
};

}  // namespace

// The blobs are read live after the snapshot of the records: another station
// deletes scans and adds new ones in between. Every restored blob belongs
// to its record; a record deleted meanwhile comes back without data.
TEST(DBBackup, BlobsChangedByAnotherStationStayWithTheirRecords) {
  TempDir dir;
  const std::string root = dir.path();
  ChildProcess station([&](ChildProcess& self) {
    self.AwaitRelease();
    EngineConnection db(root, DescribeBackupDatabase, "ST2");
    TSubd* subd = db.Connection()->DBMS();
    Owned<tTable> t(subd->GetSubNotVirtTable("SCANS"));
    auto* scans = dynamic_cast<tTabSelect*>(t.get());
    // Deletes scans 1..60 (the first records), then adds 60 new ones,
    // which take the freed places.
    for (int i = 0; i < 60; ++i) scans->DeleteDomain(1);
    AddScans(subd, 9001, 60);
    return 0;
  });
  EngineConnection source(root, DescribeBackupDatabase, "ST1");
  TSubd* db = source.Connection()->DBMS();
  const auto before = AddScans(db, 1, 300);

  TempDir work;
  const std::string base = work / "b";
  {
    OnExclusionAsk second;
    second.when = 2;  // between the snapshot and the binary data
    second.f = [&] {
      station.Release();
      ASSERT_EQ(station.Join(), 0);
    };
    tDBArchiver archiver(base, 0, "", false, 1);
    archiver.Archivate(db, 255, nullptr);
    archiver.Finish();
    ASSERT_EQ(second.call, 2);
  }
  EXPECT_EQ(Blobs(db).count(9001), 1u);  // the other station did its work

  const std::string target = work / "r";
  fs::create_directories(target);
  tDBExtractor(base, "").Extract(target, nullptr);
  Restored restored(target + "/HOTEL.KST");
  EXPECT_EQ(Records(restored.db, "SCANS").size(), 300u);
  const auto blobs = Blobs(restored.db);
  EXPECT_EQ(blobs.size(), 240u);
  for (const auto& [id, blob] : blobs) {
    EXPECT_GT(id, 60);
    EXPECT_EQ(blob, before.at(id)) << id;
  }
}

// A table that a handler of "7J2B9G4WH" names (any case) is not backed up.
TEST(DBBackup, ExcludedTablesAreLeftOut) {
  EngineConnection source(DescribeBackupDatabase);
  std::mt19937 random(1);
  FillPlain(source.Connection()->DBMS(), "ADDROBJ", 1, 10, random);
  TempDir work;
  {
    OnExclusionAsk ask;
    ask.answer = {"addrobj"};
    tDBArchiver archiver(work / "x", 0, "", false, 0);
    archiver.Archivate(source.Connection()->DBMS(), 255, nullptr);
    archiver.Finish();
    EXPECT_EQ(ask.call, 2);
  }
  const auto lines = Listing(work / "x", false, "");
  EXPECT_TRUE(Lists(lines, "[TABLES]"));
  EXPECT_TRUE(Lists(lines, "T1"));
  EXPECT_FALSE(Lists(lines, "ADDROBJ"));
}

namespace {

// A backup of `db` into one volume B.mdba, without password, by `method`.
void BackUpInOneVolume(TSubd* db, const std::string& base, uint8_t method) {
  tDBArchiver archiver(base, 0, "", false, method);
  archiver.Archivate(db, method, nullptr);
  archiver.Finish();
}

}  // namespace

// A stored backup ("Без сжатия") with a page of zeros in its data is
// refused by the restore before it writes anything, in full as by items.
TEST(DBBackup, ADamagedStoredBackupIsRefusedBeforeAnyWrite) {
  EngineConnection source(DescribeBackupDatabase);
  std::mt19937 random(3);
  FillPlain(source.Connection()->DBMS(), "T3", 1, 3000, random);
  TempDir work;
  BackUpInOneVolume(source.Connection()->DBMS(), work / "z", 0);
  std::string bytes = testsupport::ReadFile(work / "z.mdba");
  ASSERT_GT(bytes.size(), 3u * 4096);
  bytes.replace(bytes.size() / 2, 4096, std::string(4096, '\0'));
  testsupport::WriteFile(work / "z.mdba", bytes);
  fs::create_directories(work / "t");
  EXPECT_THROW(tDBExtractor(work / "z", "").Extract(work / "t", nullptr), EExtractor_WrongVolume);
  EXPECT_THROW(tDBExtractor(work / "z", "")
                   .ExtractItems(work / "t", std::vector<std::string>{"[TABLES]"}, nullptr),
               EExtractor_WrongVolume);
  EXPECT_TRUE(fs::is_empty(work / "t"));
}

// Only the items asked for are written, each as a file of its name: a
// resource, one member of a group (any case), from a list or a list file.
TEST(DBBackup, PartialRestoreWritesTheItemsAskedFor) {
  EngineConnection source(DescribeBackupDatabase);
  std::mt19937 random(5);
  FillPlain(source.Connection()->DBMS(), "T2", 1, 7, random);
  TempDir work;
  BackUpInOneVolume(source.Connection()->DBMS(), work / "p", 1);
  fs::create_directories(work / "a");
  tDBExtractor(work / "p", "")
      .ExtractItems(work / "a", std::vector<std::string>{" HOTEL ", "[tables].t2"}, nullptr);
  EXPECT_EQ(FilesBelow(work / "a"), (std::vector<std::string>{"HOTEL", "T2"}));
  EXPECT_EQ(testsupport::ReadFile(work / "a/HOTEL"), testsupport::ReadFile(source.Kst()));
  EXPECT_EQ(DecodeFixed32(testsupport::ReadFile(work / "a/T2").data()), 7u);

  testsupport::WriteFile(work / "items.txt", "[TABLES].T1\r\n\r\n[TABLES]\r\n");
  fs::create_directories(work / "b");
  tDBExtractor(work / "p", "").ExtractItems(work / "b", work / "items.txt", nullptr);
  EXPECT_EQ(FilesBelow(work / "b").size(),
            kPlainTables.size() + 3);  // the whole group: every table
}

// A progress object sees the stage texts and, from the packing, the byte
// totals the compression window shows.
TEST(DBBackup, ProgressShowsStagesAndTotals) {
  EngineConnection source(DescribeBackupDatabase);
  std::mt19937 random(2);
  FillPlain(source.Connection()->DBMS(), "T1", 1, 500, random);
  struct Seen {
    std::vector<std::string> texts;
    uint64_t original = 0;
  } seen;
  tProgress progress;
  InstallEventHandler(
      &progress, kEvProgressSetText, ProcToEventHandler(&seen, [](void* s, TComEvent& e) {
        static_cast<Seen*>(s)->texts.push_back(static_cast<tEvent_ProgressSetText*>(e.Data)->Text);
      }));
  InstallEventHandler(&progress, kEvProgressCompressionTotals,
                      ProcToEventHandler(&seen, [](void* s, TComEvent& e) {
                        static_cast<Seen*>(s)->original =
                            static_cast<tEvent_Archiver_Progress*>(e.Data)->OriginalBytes;
                      }));
  TempDir work;
  tDBArchiver archiver(work / "g", 0, "", false, 2);
  archiver.Archivate(source.Connection()->DBMS(), 255, &progress);
  archiver.Finish();
  EXPECT_GT(seen.original, 0u);
  for (const char* text :
       {"Установка соединения с БД\r\n", "Обработка описателя БД...",
        "Этап 1 из 3. Обработка таблиц\r\nПолучение снимка состояния БД...",
        "Этап 2 из 3. Обработка бинарных данных\r\nОбрабатывается таблица \"Сканы\"",
        "Этап 3 из 3. Обработка служебных данных\r\nОбработка служебных файлов..."})
    EXPECT_TRUE(Lists(seen.texts, text)) << text;
}

// Further files by masks and by a list file come back into the target
// folder under their item names.
TEST(DBBackup, FurtherFilesByMasksAndListComeBack) {
  EngineConnection source(DescribeBackupDatabase);
  TempDir work;
  const std::string extra = work / "extra";
  for (const char* f : {"a.txt", "b.txt", "c.log", "rel.dat", "solo.dat"})
    WriteTree(extra + "/" + f, f);
  testsupport::WriteFile(work / "list.txt", "[ Extra ]\r\nrel.dat\r\n[]\r\nsolo.dat\r\n");
  const fs::path previous = fs::current_path();
  fs::current_path(extra);  // the list names files from the current folder
  {
    tDBArchiver archiver(work / "f", 0, "", false, 1);
    archiver.Archivate(source.Connection()->DBMS(), 255, nullptr);
    archiver.ArchivateFiles({extra + "/*.txt"}, 255, nullptr);
    archiver.ArchivateFileList(work / "list.txt", 255, nullptr);
    archiver.Finish();
  }
  fs::current_path(previous);
  const auto lines = Listing(work / "f", false, "");
  EXPECT_TRUE(Lists(lines, "[EXTRA]"));
  fs::create_directories(work / "t");
  tDBExtractor(work / "f", "").Extract(work / "t", nullptr);
  for (const char* f : {"A.TXT", "B.TXT", "REL.DAT", "SOLO.DAT"})
    EXPECT_TRUE(fs::exists(work / ("t/" + std::string(f)))) << f;
  EXPECT_FALSE(fs::exists(work / "t/C.LOG"));
  EXPECT_EQ(testsupport::ReadFile(work / "t/REL.DAT"), "rel.dat");
}

namespace {

// An archive made by hand: a descriptor item, the three groups and
// further items, as a damaged or hostile backup may hold them.
struct Crafted {
  std::string descriptorName = "HOTEL";
  std::string descriptor;
  std::vector<std::pair<std::string, std::string>> tables;  // member, bytes
  std::vector<std::pair<std::string, std::string>> desk;    // stored path, bytes
  std::vector<std::pair<std::string, std::string>> further;

  void Write(const std::string& base) const {
    tArchiver a(base, "");
    tBackupVolumeFiles files(&a, true);
    const auto put = [](TStream* s, const std::string& bytes) {
      if (!bytes.empty()) s->WriteBuffer(bytes.data(), int32_t(bytes.size()));
      FinishWrappedCompressionStreamIfFound(s);
    };
    put(Owned<TSCompressionStream>(a.CreateResource(descriptorName)).get(), descriptor);
    const auto group = [&](const char* name,
                           const std::vector<std::pair<std::string, std::string>>& members,
                           bool withPath) {
      Owned<tGroupArchiver> g(a.CreateGroup(name));
      for (const auto& [member, bytes] : members) {
        std::string content = bytes;
        if (withPath) {
          char length[4];
          EncodeFixed32(length, uint32_t(member.size()));
          content = std::string(length, 4) + member + bytes;
        }
        put(Owned<TSCompressionStream>(g->CreateResource(os::UpperCase1251(member))).get(),
            content);
      }
      g->Finish();
    };
    group("TABLES", tables, false);
    group("BINDATA", {}, false);
    group("DESKMENU", desk, true);
    for (const auto& [name, bytes] : further)
      put(Owned<TSCompressionStream>(a.CreateResource(name)).get(), bytes);
    a.Finish();
  }
};

}  // namespace

// Names that reach outside the target folder (a "..", an absolute path) are
// refused wherever an archive carries them, and nothing is written outside.
TEST(DBBackup, NamesLeavingTheTargetFolderAreRefused) {
  EngineConnection engine(DescribeBackupDatabase);
  TempDir work;
  const std::string kst = testsupport::ReadFile(engine.Kst());
  const std::string outside = work / "evil";
  struct Case {
    const char* name;
    Crafted archive;
    std::vector<std::string> items;  // a partial restore of these, else a full one
  };
  std::vector<Case> cases;
  cases.push_back({"descriptor named ../evil", Crafted{"../evil", kst, {}, {}, {}}, {}});
  cases.push_back({"descriptor with an absolute name", Crafted{outside, kst, {}, {}, {}}, {}});
  cases.push_back({"service file ../evil", Crafted{"HOTEL", kst, {}, {{"..\\evil", "x"}}, {}}, {}});
  cases.push_back(
      {"service file with an absolute path", Crafted{"HOTEL", kst, {}, {{outside, "x"}}, {}}, {}});
  cases.push_back({"further file ../evil", Crafted{"HOTEL", kst, {}, {}, {{"../evil", "x"}}}, {}});
  cases.push_back(
      {"item asked for by name", Crafted{"HOTEL", kst, {}, {}, {{"../evil", "x"}}}, {"../evil"}});
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    const std::string base = work / ("c" + std::to_string(i));
    const std::string target = work / ("t" + std::to_string(i));
    fs::create_directories(target);
    cases[i].archive.Write(base);
    tDBExtractor x(base, "");
    if (cases[i].items.empty()) {
      EXPECT_THROW(x.Extract(target, nullptr), EError);
    } else {
      EXPECT_THROW(x.ExtractItems(target, cases[i].items, nullptr), EError);
    }
    EXPECT_FALSE(fs::exists(outside));
    EXPECT_FALSE(fs::exists(outside + ".KST"));
  }
}

// Damaged members are refused with an error: a table with fewer records
// than its count, a record whose text is longer than its field, a service
// file whose stored path runs past the member.
TEST(DBBackup, DamagedMembersAreRefused) {
  EngineConnection engine(DescribeBackupDatabase);
  TempDir work;
  const std::string kst = testsupport::ReadFile(engine.Kst());
  char count[4];
  EncodeFixed32(count, 5);
  const std::vector<Crafted> archives = {
      Crafted{"HOTEL", kst, {{"SETTINGS", std::string(count, 4)}}, {}, {}},
      Crafted{"HOTEL",
              kst,
              {{"SETTINGS", std::string(count, 4) + "\x01" + "\xF0" + std::string(240, 'k')}},
              {},
              {}},
  };
  for (size_t i = 0; i < archives.size(); ++i) {
    archives[i].Write(work / ("d" + std::to_string(i)));
    fs::create_directories(work / ("t" + std::to_string(i)));
    EXPECT_ANY_THROW(tDBExtractor(work / ("d" + std::to_string(i)), "")
                         .Extract(work / ("t" + std::to_string(i)), nullptr))
        << i;
  }
  // A stored path length beyond the member.
  {
    tArchiver a(work / "p", "");
    tBackupVolumeFiles files(&a, true);
    Owned<TSCompressionStream>(a.CreateResource("HOTEL"))
        ->WriteBuffer(kst.data(), int32_t(kst.size()));
    for (const char* g : {"TABLES", "BINDATA"}) Owned<tGroupArchiver>(a.CreateGroup(g))->Finish();
    Owned<tGroupArchiver> desk(a.CreateGroup("DESKMENU"));
    {
      Owned<TSCompressionStream> m(desk->CreateResource("X"));
      m->WriteBuffer("\xFF\xFF\x00\x00x", 5);
      FinishWrappedCompressionStreamIfFound(m.get());
    }
    desk->Finish();
    a.Finish();
  }
  fs::create_directories(work / "tp");
  EXPECT_EQ(ErrorText<EError>([&] { tDBExtractor(work / "p", "").Extract(work / "tp", nullptr); }),
            "Повреждена запись служебного файла в архиве.");
}

// A descriptor of the older format stops the restore before any table.
TEST(DBBackup, OlderDescriptorFormatStopsBeforeAnyTable) {
  EngineConnection engine(DescribeBackupDatabase);
  TempDir work;
  std::string kst = testsupport::ReadFile(engine.Kst());
  kst.replace(3, 3, "2.1");
  Crafted archive{"HOTEL", kst, {{"SETTINGS", std::string(4, '\0')}}, {}, {}};
  archive.Write(work / "old");
  fs::create_directories(work / "t");
  EXPECT_EQ(ErrorText<EError>([&] { tDBExtractor(work / "old", "").Extract(work / "t", nullptr); }),
            kMsgOldSchemaFormat);
  EXPECT_EQ(FilesBelow(work / "t"), std::vector<std::string>{"HOTEL.KST"});
}

// A restore in a process whose engine is not running starts the engine on
// the restored description and stops it at the end; the database then
// opens with its records.
TEST(DBBackup, RestoreStartsAndStopsTheEngineWhenNotRunning) {
  TempDir work;
  const std::string base = work / "b";
  const std::string restoredRoot = work / "restored";
  ChildProcess restorer([&](ChildProcess& self) {
    self.AwaitRelease();
    dbtest::EngineStation station(restoredRoot, "ST9");
    if (IsKsInstalled()) return 3;
    tDBExtractor(base, "").Extract(station.Db(), nullptr);
    return IsKsInstalled() ? 4 : 0;
  });
  std::vector<std::string> before;
  {
    EngineConnection source(DescribeBackupDatabase);
    std::mt19937 random(9);
    FillPlain(source.Connection()->DBMS(), "T4", 1, 50, random);
    before = Records(source.Connection()->DBMS(), "T4");
    tDBArchiver archiver(base, 0, "", false, 2);
    archiver.Archivate(source.Connection()->DBMS(), 255, nullptr);
    archiver.Finish();
  }
  restorer.Release();
  ASSERT_EQ(restorer.Join(), 0);
  EngineConnection restored(restoredRoot, DescribeBackupDatabase, "ST1");
  EXPECT_TRUE(Records(restored.Connection()->DBMS(), "T4") == before);
}
