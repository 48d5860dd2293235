// The program's exporters over the guest domain's pipeline, with the stand-in
// export package of the guest domain's tests, extended by what the program's
// commands read back: "ErrorCount", "HasInvalidScans", "ExportHotel", and
// notifications that carry a digest element.
#include "app/exchange/kalo_exporters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "app/exchange/export_file_digest.h"
#include "app/exchange/export_package_setup.h"
#include "core/dates/sdate.h"
#include "core/exceptions/exceptions.h"
#include "guestdomain/export/export_run.h"
#include "guestdomain/forms/idle_desktop_loader.h"
#include "platform/os/codepage.h"
#include "platform/os/process.h"
#include "platform/rtl/object.h"
#include "tests/app/exchange/kalo_export_standin.h"
#include "tests/support/file_bytes.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_text.h"
#include "kalo_test_paths.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFile;

// The stand-in's inputs: the test's extra items in ExportParams.
std::string gExtra = "{}";

// Adds the tests' inputs to an exporter without touching its own logic: the base constructors are
// inherited, GetImportModeByExportType becomes callable from a test, and PrepareContext is the one
// step extended. Base is a template parameter, so members inherited from it have to be reached
// through "this->" or "Base::".
template <class Base>
class WithStandinInputs : public Base {
 public:
  using Base::Base;
  using Base::GetImportModeByExportType;

 protected:
  void PrepareContext() override {
    // The base goes first: ExportParams has to exist in the context before the update below can
    // extend it.
    Base::PrepareContext();
    this->SetParameterValue("Stamp", this->GetStartExportDateTimeString());
    this->SetParameterValue("OwnerId", "OWN");
    // gExtra is pasted in as Python source, so it must be a valid dict literal. An item whose key
    // is already in ExportParams replaces the earlier value.
    this->Context->ExecString("ExportParams.update(" + gExtra + ")");
  }
};
using TestDataExporter = WithStandinInputs<TKaloDataPreparedExporter>;
using TestHotelExporter = WithStandinInputs<THotelExporter>;

// Ties each export type to the start of its files' names. The prefixes hold no digit "2", because
// a test below recovers the kind of a file by cutting its name at the first "2".
constexpr char kPrefixes[] =
    "'Prefixes': {'ExportMigCase': 'MigCs', 'ExportEditMigCase': 'MigCsEdit', "
    "'ExportUnregMigCase': 'UnregCs', 'ExportForm5Case': 'Form5'}";

// The exit code of the program run with the arguments (-1: not started).
int RunTool(const std::vector<std::string>& argv) {
  pid_t pid = 0;
  // Starts at -1, so a wait that stores no code cannot be mistaken for a successful exit with 0.
  int code = -1;
  if (os::SpawnProcess(argv, os::SpawnOptions(), &pid) != 0) return -1;
  os::WaitProcess(pid, &code);
  return code;
}

// GoogleTest builds a new fixture object for each test, so the package, the database and the
// period start afresh. gExtra lives outside the object and is therefore reset by hand in TearDown.
class KaloExport : public ::testing::Test {
 protected:
  void SetUp() override {
    // The version lies above the minimum "1.59.4" that SetupExportPythonPackage names.
    fx_.WritePackage(exporttest::PackageInit("1.60.0"), kalotest::kKaloPackageMain);
    // The period is March 2026 from the 1st to the 31st; the tests place registrations inside it
    // or in April to see which ones are sent.
    TryEncodeDate(2026, 3, 1, params_.Dates.LoDate);
    TryEncodeDate(2026, 3, 31, params_.Dates.HiDate);
  }
  // The global outlives the fixture; left alone, it would carry this test's trace path and items
  // into the next one.
  void TearDown() override { gExtra = "{}"; }

  // Builds the whole dict anew, so nothing stays from an earlier call. The trace path is a raw
  // Python string, which keeps backslashes literal. The items come last and get their comma only
  // when there are some: "'Hotel': 1" gives {'Trace': r'...', 'Prefixes': {...}, 'Hotel': 1},
  // while "" ends after the prefixes.
  void SetExtra(const std::string& items) {
    gExtra = "{'Trace': r'" + fx_.Trace() + "', " + kPrefixes + (items.empty() ? "" : ", ") +
             items + "}";
  }
  void RunNotifications(const std::string& items) {
    // Has to precede the export, because PrepareContext reads gExtra while the export runs.
    SetExtra(items);
    // The factory hands the pipeline the test's subclass in place of the program's exporter, so
    // the rest of the run takes its usual path. The period goes along as params_.
    DoExportToTerritory(
        fx_.C(), "Экспорт в ППО «Территория»",
        [](TMeridDB_Connection* c, TDateTime start, tProgress* progress) -> Owned<TExporterBase> {
          return MakeOwned<TestDataExporter>(c, start, progress);
        },
        &params_);
  }
  void RunHotel(const std::string& items) {
    SetExtra(items);
    // The hotel's own registration has no period, hence nullptr for the parameters; the trace of
    // such a run shows zeros in their place.
    DoExportToTerritory(
        fx_.C(), "Регистрация в ППО «Территория»",
        [](TMeridDB_Connection* c, TDateTime start, tProgress* progress) -> Owned<TExporterBase> {
          return MakeOwned<TestHotelExporter>(c, start, progress);
        },
        nullptr);
  }
  // The dataset is owned by the returned value, so a chained call such as
  // All("PRJ_RGIG")->RecordCount() keeps it alive until the expression ends.
  Owned<TDataSet> All(const char* table) { return Owned<TDataSet>(OpenTable(fx_.C(), table)); }
  // A folder that does not exist counts as empty, so a test need not know whether a run without
  // output creates it. Names are sorted because directory iteration promises no order.
  std::vector<std::string> Folder(const char* name) {
    std::vector<std::string> names;
    if (!fs::exists(fx_.Root() / name)) return names;
    for (const auto& e : fs::directory_iterator(fx_.Root() / name))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // The desktop loaders waiting for the next idle pass.
  static std::vector<TIdleDesktopLoader*> WaitingLoaders() {
    // Walks the registry of live objects and keeps those that cast to the loader class. The
    // pointers are borrowed: they are valid only while the loaders live, and the caller must not
    // free them.
    std::vector<TIdleDesktopLoader*> found;
    for (const TLiveBlock& block : LiveObjects()) {
      if (auto* loader = As<TIdleDesktopLoader>(const_cast<TObject*>(block.object)))
        found.push_back(loader);
    }
    return found;
  }

  // A registration of the demo's kind in Table (key field Key) registered
  // on the day of March 2026 (past 31: of April), leaving on the day of
  // March Leaving (0: not yet); its key.
  int32_t AddStay(const char* table, const char* key, int32_t number, int day, int leaving) {
    Owned<TMeridDB_Table> t(fx_.C()->OpenDataSet(table, true));
    t->Append();
    t->FieldByName("N регистр")->SetAsInteger(number);
    TDateTime date = 0;
    // Days past 31 run on into April: 33 becomes 2 April and 40 becomes 9 April, while 5 stays 5
    // March.
    TryEncodeDate(2026, day > 31 ? 4 : 3, day > 31 ? day - 31 : day, date);
    t->FieldByName("ДатаРегист")->SetAsDateTime(date);
    if (leaving != 0) {
      TryEncodeDate(2026, 3, leaving, date);
      t->FieldByName("ДатаУбытия")->SetAsDateTime(date);
    }
    t->Post();
    // The key is never set here, so it is read after Post, when the stored row has one.
    return t->FieldByName(key)->AsInteger();
  }

  exporttest::Fixture fx_{kalotest::DescribeWithRegistrations};
  TExportToTerritoryParams params_;
};

// The flag in the trace is True for the last type only if none of the three before it handled
// anything. With key 11 under the first type, the last one is told False although it has nothing
// of its own to send.
TEST_F(KaloExport, OnlyTheLastTypeAfterThreeEmptyOnesIsToldTrue) {
  const struct {
    const char* items;
    const char* trace;
  } cases[] = {
      {"",
       "ExportMigCase False\nExportEditMigCase False\nExportUnregMigCase False\n"
       "ExportForm5Case True\n"},
      {"'Keys': {'ExportMigCase': [11]}",
       "ExportMigCase False\nExportEditMigCase False\nExportUnregMigCase False\n"
       "ExportForm5Case False\n"},
      // A refused registration counts as handled as much as an exported one.
      {"'Refused': {'ExportUnregMigCase': [14]}",
       "ExportMigCase False\nExportEditMigCase False\nExportUnregMigCase False\n"
       "ExportForm5Case False\n"},
  };
  for (const auto& c : cases) {
    // The whole trace file is compared, so the lines of the previous case have to be gone.
    fs::remove(fx_.Trace());
    RunNotifications(c.items);
    EXPECT_EQ(ReadFile(fx_.Trace()), c.trace) << c.items;
  }
}

TEST_F(KaloExport, EveryExportedNotificationGetsItsDigest) {
  // Two keys of one type make two files but a single send: one row in PRJ_PROT and two in
  // PRJ_RGIG.
  RunNotifications("'Keys': {'ExportMigCase': [11, 12]}");
  const std::vector<std::string> files = Folder("EXPORT");
  ASSERT_EQ(files.size(), 2u);
  for (const std::string& name : files) {
    // Written once more, the digest stays: the file already holds it.
    const std::string file = fx_.Root() / ("EXPORT/" + name);
    const std::string saved = ReadFile(file);
    EXPECT_NE(saved.find("<ds:DigestValue>"), std::string::npos) << saved;
    // The self-closed form is the element without a value; finding it would mean that the digest
    // was never filled in.
    EXPECT_EQ(saved.find("<ds:DigestValue/>"), std::string::npos) << saved;
    ASSERT_EQ(UpdateExportFileDigest(file), kExportDigestWritten);
    EXPECT_EQ(ReadFile(file), saved);
  }
  Owned<TDataSet> sends = All("PRJ_PROT");
  EXPECT_EQ(sends->RecordCount(), 1);
  EXPECT_EQ(All("PRJ_RGIG")->RecordCount(), 2);
}

// A notification the digest cannot be written into goes on as the package
// wrote it: the failure is logged, the send recorded.
TEST_F(KaloExport, ANotificationWithoutADigestElementIsExportedAsWritten) {
  RunNotifications("'Keys': {'ExportMigCase': [11]}, 'NoDigest': True");
  const std::vector<std::string> files = Folder("EXPORT");
  ASSERT_EQ(files.size(), 1u);
  // Compares the complete text, so even a partial edit by the failed digest step would show. The
  // literal is in the code page 1251 of this source and is converted, since the notification is
  // UTF-8.
  EXPECT_EQ(ReadFile(fx_.Root() / ("EXPORT/" + files[0])),
            os::Cp1251ToUtf8(
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                "<notification xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\">\n  <key>11</key>\n"
                "  <hotel>Гостиница &amp; \"Центральная\"</hotel>\n</notification>\n"));
  EXPECT_EQ(All("PRJ_RGIG")->RecordCount(), 1);
}

TEST_F(KaloExport, APeriodsRegistrationsBecomeDigestedNotificationsAndRecordedSends) {
  // The first guest gives one notification, a registration. The second registered on the 20th and
  // left on the 25th, both within March, so it gives two: a registration and a departure. That
  // makes the three files and the key list {staying, leaving, leaving} checked below.
  const int32_t staying = AddStay("REGISTRY", "КодРегистр", 1, 5, 0);
  const int32_t leaving = AddStay("REGISTRY", "КодРегистр", 2, 20, 25);
  AddStay("REGISTRY", "КодРегистр", 3, 33, 0);  // 2 April: outside the period
  // Day 40 is 9 April, outside the period, so the last type finds nothing to send either.
  AddStay("REG_RF", "КодРегРФ", 1, 40, 0);
  RunNotifications("");
  // The registrations of the period, then the departure of the period.
  EXPECT_EQ(ReadFile(fx_.Trace()),
            "ExportMigCase False\nExportEditMigCase False\nExportUnregMigCase False\n"
            "ExportForm5Case False\n");
  const std::vector<std::string> files = Folder("EXPORT");
  ASSERT_EQ(files.size(), 3u);
  std::vector<std::string> kinds;
  // Cuts each name where its time stamp begins, at the "2" of the year, which leaves the bare
  // prefix.
  for (const std::string& name : files) kinds.push_back(name.substr(0, name.find('2')));
  EXPECT_EQ(kinds, (std::vector<std::string>{"MigCs", "MigCs", "UnregCs"}));
  const std::string script = std::string(KALO_FIXTURES_DIR) + "/../app/exchange/export_digest.py";
  for (const std::string& name : files) {
    const std::string file = fx_.Root() / ("EXPORT/" + name);
    // Both tools must be installed on the machine: one that cannot be run does not give exit code
    // 0 and fails the check.
    EXPECT_EQ(RunTool({"xmllint", "--noout", file}), 0) << name;
    EXPECT_EQ(RunTool({"python3", script, "--check", file}), 0)
        << name << " does not hold the digest of its own text";
  }
  Owned<TDataSet> sends = All("PRJ_PROT");
  // One send for the registrations and one for the departure; the two types without notifications
  // record none.
  EXPECT_EQ(sends->RecordCount(), 2);
  Owned<TDataSet> rows = All("PRJ_RGIG");
  std::vector<int32_t> keys;
  for (rows->First(); !rows->Eof(); rows->Next()) {
    EXPECT_EQ(rows->FieldByName("КодЗагруз")->AsInteger(), 1);
    keys.push_back(rows->FieldByName("КодРегистр")->AsInteger());
  }
  // Sorted so that the check does not depend on the order in which the rows were written.
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys, (std::vector<int32_t>{staying, leaving, leaving}));
}

TEST_F(KaloExport, MissingScansOfTheRegistrationsSendBringTheirDesktopAtIdleTime) {
  // This run has to come first: a loader left waiting by the other run would spoil the check for
  // none.
  RunNotifications("'InvalidScans': ['ExportEditMigCase', 'ExportForm5Case']");
  EXPECT_TRUE(WaitingLoaders().empty()) << "other types' reports are not read";

  RunNotifications("'InvalidScans': ['ExportMigCase']");
  const std::vector<TIdleDesktopLoader*> loaders = WaitingLoaders();
  ASSERT_EQ(loaders.size(), 1u);
  EXPECT_EQ(loaders[0]->FileName, "NO_SCAN.WDS");
  EXPECT_EQ(loaders[0]->Message, kNoScansMessage);
  EXPECT_NE(loaders[0]->Message.find("\r\n\r\nСписок таких регистраций"), std::string::npos);
}

TEST_F(KaloExport, ImportModesByExportType) {
  // The settings are read once a session: a new one sees the change.
  auto SetImportMode = [this](const char* mode) {
    WriteStringSettingToDB(fx_.C(), kDefaultImportModeKey, mode);
    fx_.C()->Close();
    fx_.C()->Open();
  };
  // Both exporters are made before the setting changes and still answer with the new mode, so the
  // mode is looked up at the call and not kept from construction.
  TestDataExporter data(fx_.C(), Now(), nullptr);
  TestHotelExporter hotel(fx_.C(), Now(), nullptr);
  for (int type : {2, 3}) EXPECT_EQ(data.GetImportModeByExportType(type), 1) << type;
  for (int type : {5, 6}) EXPECT_EQ(data.GetImportModeByExportType(type), 1) << type;
  SetImportMode("2");
  // The stored mode applies to types 2 and 3; types 5 and 6 stay at mode 1 whatever it says.
  for (int type : {2, 3}) EXPECT_EQ(data.GetImportModeByExportType(type), 2) << type;
  for (int type : {5, 6}) EXPECT_EQ(data.GetImportModeByExportType(type), 1) << type;
  EXPECT_EQ(hotel.GetImportModeByExportType(1), 1);
  // Each exporter answers for its own types alone: the data exporter refuses 1, which belongs to
  // the hotel, and the hotel refuses 2 and 6.
  for (int type : {0, 1, 4, 7})
    EXPECT_THROW(data.GetImportModeByExportType(type), Exception) << type;
  for (int type : {2, 6}) EXPECT_THROW(hotel.GetImportModeByExportType(type), Exception) << type;
  SetImportMode("3");
  EXPECT_THROW(data.GetImportModeByExportType(2), Exception) << "only modes 1 and 2 exist";
}

TEST_F(KaloExport, TheHotelWithNothingToSendRecordsNothing) {
  RunHotel("'Hotel': 0");
  EXPECT_EQ(ReadFile(fx_.Trace()), "hotel 0 0 0 0\n") << "no period is sent";
  EXPECT_EQ(All("PROTOCOL")->RecordCount(), 0);
  EXPECT_TRUE(Folder("EXP_SAVE").empty());
  EXPECT_TRUE(Folder("EXP_OUT").empty());
}

// The new number is one above the highest of the current year: 3 and 4 are on file, so the send
// gets 5. Were last year's 40 counted, it would be 41. The earlier rows have type 2 and the new
// one type 1, so the numbering runs across types.
TEST_F(KaloExport, TheHotelsSendIsNumberedInTheYearAndItsArchiveHandedOn) {
  int year = 0, month = 0, day = 0;
  DecodeDate(Now(), year, month, day);
  {
    // Sends on the first and the last day of the year count; last year's do
    // not.
    const struct {
      int year, month, day, number;
    } sends[] = {{year, 1, 1, 3}, {year, 12, 31, 4}, {year - 1, 12, 31, 40}};
    // The inner block closes this table before the export opens its own.
    Owned<TMeridDB_Table> t(fx_.C()->OpenDataSet("PROTOCOL", true));
    for (const auto& send : sends) {
      TDateTime date = 0;
      TryEncodeDate(send.year, send.month, send.day, date);
      t->Append();
      t->FieldByName("ДатаВыгруз")->SetAsDateTime(date);
      t->FieldByName("ТипВыгруз")->SetAsInteger(2);
      t->FieldByName("N посылки")->SetAsInteger(send.number);
      t->Post();
    }
  }
  RunHotel("'Hotel': 1");
  // Selecting type 1 leaves out the three prepared rows, so the one row found is the new send.
  Owned<TDataSet> sends(SelectByReqStr(fx_.C(), "PROTOCOL", GetSelectStr("ТипВыгруз", slEqual, 1)));
  ASSERT_EQ(sends->RecordCount(), 1);
  EXPECT_EQ(sends->FieldByName("N посылки")->AsInteger(), 5);
  EXPECT_EQ(sends->FieldByName("КодРежЗагр")->AsInteger(), 1);
  const std::vector<std::string> saved = Folder("EXP_SAVE");
  ASSERT_EQ(saved.size(), 1u);
  // The saved name is "hotel.zip" lengthened by 14 characters, 9 + 14 = 23 in total, and it still
  // begins with "hotel".
  EXPECT_EQ(saved[0].size(), std::string("hotel.zip").size() + 14) << saved[0];
  EXPECT_EQ(saved[0].rfind("hotel", 0), 0u) << saved[0];
  // The archive handed on carries the same name as the saved copy.
  EXPECT_EQ(Folder("EXP_OUT"), saved);
  EXPECT_EQ(fs::file_size(fx_.Root() / ("EXP_OUT/" + saved[0])), 100u);
}

TEST(ExportPackageSetup, NamesThePackageItsFilesAndTheTypesInOrder) {
  // The list is a global of the whole test program; emptied first, it shows exactly what the setup
  // puts in.
  ExportTerritoryTypes.clear();
  SetupExportPythonPackage();
  EXPECT_EQ(global_PythonExportTerritoryPackageName, "ExportTerritory");
  EXPECT_EQ(global_PythonMinExportTerritoryPackageVersion, "1.59.4");
  EXPECT_EQ(global_PythonFilesNeededForExportToTerritory,
            std::vector<std::string>{"ExportTerritory.zip"});
  EXPECT_EQ(global_PythonExportTerritoryDir, AddBackSlash(StartDirectory) + "EXPORT/");
  std::vector<int32_t> ids;
  for (const TExportTerriroryType& type : ExportTerritoryTypes) ids.push_back(type.Id);
  // The order is part of the result and is not ascending, so the ids are compared unsorted.
  EXPECT_EQ(ids, (std::vector<int32_t>{2, 5, 3, 6}));
  // Put back to empty, so that tests running later in the same process do not inherit the
  // program's package settings.
  ExportTerritoryTypes.clear();
  global_PythonExportTerritoryPackageName.clear();
  global_PythonMinExportTerritoryPackageVersion.clear();
  global_PythonFilesNeededForExportToTerritory.clear();
  global_PythonExportTerritoryDir.clear();
}

}  // namespace
