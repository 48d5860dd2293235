#include "guestdomain/export/prepared_exporter.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/dates/sdate.h"
#include "core/exceptions/exceptions.h"
#include "core/text/strings.h"
#include "guestdomain/export/export_run.h"
#include "guestdomain/export/lock_utils_export.h"
#include "platform/rtl/format.h"
#include "tests/guestdomain/export/export_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_text.h"

namespace {

namespace fs = std::filesystem;
using exporttest::TTestPreparedExporter;
using testsupport::ReadFile;
using testsupport::WriteFile;

constexpr char kPrefixes[] =
    "'Prefixes': {'ExportMigCase': 'MigCs', 'ExportEditMigCase': 'MigCsEdit', "
    "'ExportUnregMigCase': 'UnregCs', 'ExportForm5Case': 'Form5'}";

class PreparedExport : public ::testing::Test {
 protected:
  void SetUp() override {
    global_OpenExportLogOnPosition = [this](const std::string& file, int64_t position) {
      opened_.push_back({file, position});
    };
    WriteFile(fx_.Root() / "EXP_TER.TXT", "old\r\n");
    TryEncodeDate(2026, 3, 1, params_.Dates.LoDate);
    TryEncodeDate(2026, 3, 31, params_.Dates.HiDate);
  }
  void TearDown() override { global_OpenExportLogOnPosition = nullptr; }

  // One run with the stand-in told Extra (Python dictionary items).
  void Run(const std::string& Extra, const TExportToTerritoryParams* Params = nullptr) {
    TTestPreparedExporter::Extra = "{'Trace': r'" + fx_.Trace() + "', " + kPrefixes +
                                   (Extra.empty() ? "" : ", ") + Extra + "}";
    DoExportToTerritory(fx_.C(), "Экспорт", exporttest::MakeTestExporter,
                        Params != nullptr ? Params : &params_);
  }
  Owned<TDataSet> All(const char* table) { return Owned<TDataSet>(OpenTable(fx_.C(), table)); }
  Owned<TDataSet> Where(const char* table, const char* field, int32_t value) {
    return Owned<TDataSet>(SelectByReqStr(fx_.C(), table, GetSelectStr(field, slEqual, value)));
  }
  std::vector<std::string> ExportFolder() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(fx_.Root() / "EXPORT")) {
      names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  exporttest::Fixture fx_;
  TExportToTerritoryParams params_;
  std::vector<std::pair<std::string, int64_t>> opened_;
};

TEST_F(PreparedExport, RecordsRefusalsAndFilesOfARun) {
  Run("'Keys': {'ExportMigCase': [11, 12, 13]}, 'Refused': {'ExportMigCase': [14]}");
  EXPECT_EQ(ReadFile(fx_.Trace()),
            "ExportMigCase False\nExportEditMigCase False\nExportUnregMigCase False\n"
            "ExportForm5Case False\n");

  Owned<TDataSet> sends = All("PRJ_PROT");
  ASSERT_EQ(sends->RecordCount(), 1) << "types without records write no send";
  const int32_t send = sends->FieldByName("КодПрВыгр")->AsInteger();
  EXPECT_EQ(sends->FieldByName("ТипВыгруз")->AsInteger(), 2);
  EXPECT_FALSE(sends->FieldByName("Обработана")->AsBoolean());
  EXPECT_EQ(sends->FieldByName("ПовторПос")->AsInteger(), 0);
  EXPECT_EQ(sends->FieldByName("НачалДата")->AsDateTime(), params_.Dates.LoDate);
  EXPECT_EQ(sends->FieldByName("КонечДата")->AsDateTime(), params_.Dates.HiDate);

  Owned<TDataSet> rows = Where("PRJ_RGIG", "КодПрВыгр", send);
  ASSERT_EQ(rows->RecordCount(), 4);
  std::vector<std::string> expected;
  int32_t refused = 0;
  for (rows->First(); !rows->Eof(); rows->Next()) {
    const int32_t key = rows->FieldByName("КодРегистр")->AsInteger();
    const std::string name = TrimSp(rows->FieldByName("ИмяФайла")->AsString());
    EXPECT_TRUE(rows->FieldByName("ПослЭксп")->AsBoolean());
    if (key == 14) {
      EXPECT_EQ(rows->FieldByName("КодЗагруз")->AsInteger(), 2);
      EXPECT_EQ(name, "");
      refused = rows->FieldByName("КодПрВыгИГ")->AsInteger();
    } else {
      EXPECT_EQ(rows->FieldByName("КодЗагруз")->AsInteger(), 1);
      EXPECT_EQ(name.rfind("MigCs", 0), 0u);
      EXPECT_EQ(name.substr(name.size() - 14), "W" + std::to_string(key) + "W#WOWNW.xml") << name;
      expected.push_back(name);
    }
  }
  Owned<TDataSet> errors = All("EXP_ERIG");
  ASSERT_EQ(errors->RecordCount(), 1);
  EXPECT_EQ(errors->FieldByName("КодПрВыгИГ")->AsInteger(), refused);
  EXPECT_EQ(TrimSp(errors->FieldByName("Text")->AsString()), "Отказ 14");

  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(ExportFolder(), expected) << "every notification moved into EXPORT";
  EXPECT_TRUE(fs::is_empty(fx_.Root() / "TEMP/EXP_TEMP")) << "the working folder is emptied";
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(opened_[0].first, fx_.Root() / "EXP_TER.TXT");
  EXPECT_EQ(opened_[0].second, 5) << "the log is shown from where this run started";
  EXPECT_EQ(ReadFile(fx_.Root() / "EXP_TER.TXT"), "old\r\nfinal\r\n");
}

TEST_F(PreparedExport, ANewExportGivesUpTheOldAndKeepsOneLastRowPerRecord) {
  Run("'Keys': {'ExportMigCase': [11, 12]}");
  const std::vector<std::string> first = ExportFolder();
  Run("'Keys': {'ExportMigCase': [12]}");

  Owned<TDataSet> sends = All("PRJ_PROT");
  ASSERT_EQ(sends->RecordCount(), 2);
  int processed = 0;
  for (sends->First(); !sends->Eof(); sends->Next()) {
    processed += sends->FieldByName("Обработана")->AsBoolean() ? 1 : 0;
  }
  EXPECT_EQ(processed, 1) << "the earlier send not packed is given up";
  ASSERT_EQ(ExportFolder().size(), 1u) << "its notifications are deleted";
  EXPECT_NE(ExportFolder()[0], first[1]);

  Owned<TDataSet> rows = Where("PRJ_RGIG", "КодРегистр", 12);
  ASSERT_EQ(rows->RecordCount(), 2);
  int32_t newest = 0, last = 0, marked = 0;
  for (rows->First(); !rows->Eof(); rows->Next()) {
    const int32_t key = rows->FieldByName("КодПрВыгИГ")->AsInteger();
    newest = std::max(newest, key);
    if (rows->FieldByName("ПослЭксп")->AsBoolean()) {
      ++marked;
      last = key;
    }
  }
  EXPECT_EQ(marked, 1);
  EXPECT_EQ(last, newest);
}

TEST_F(PreparedExport, OnlyAnEmptyRunGivesTheLastTypeTrue) {
  Run("");
  EXPECT_EQ(ReadFile(fx_.Trace()),
            "ExportMigCase False\nExportEditMigCase False\nExportUnregMigCase False\n"
            "ExportForm5Case True\n");
  EXPECT_EQ(All("PRJ_PROT")->RecordCount(), 0);
  fs::remove(fx_.Trace());
  Run("'Refused': {'ExportUnregMigCase': [5]}");
  EXPECT_EQ(ReadFile(fx_.Trace()).find("True"), std::string::npos) << "a refusal counts";
  EXPECT_EQ(All("PRJ_PROT")->RecordCount(), 1) << "errors alone get a send of their own";
  EXPECT_EQ(All("EXP_ERIG")->RecordCount(), 1);
}

TEST_F(PreparedExport, ARepeatRunPassesTheCallersPeriodAndSend) {
  TExportToTerritoryParams repeat = params_;
  repeat.ProtocolIdToRepeat = 77;
  repeat.ExportTypeToRepeat = 2;
  Run("'RepeatKeys': [21]", &repeat);
  EXPECT_EQ(ReadFile(fx_.Trace()),
            Format("repeat 77 %d %d 77\n", DateTimeToSDate(repeat.Dates.LoDate),
                   DateTimeToSDate(repeat.Dates.HiDate)));
  Owned<TDataSet> sends = All("PRJ_PROT");
  ASSERT_EQ(sends->RecordCount(), 1);
  EXPECT_EQ(sends->FieldByName("ПовторПос")->AsInteger(), 77);
  EXPECT_EQ(sends->FieldByName("ТипВыгруз")->AsInteger(), 2);
  EXPECT_EQ(sends->FieldByName("НачалДата")->AsDateTime(), repeat.Dates.LoDate);
  Owned<TDataSet> row = Where("PRJ_RGIG", "КодРегистр", 21);
  ASSERT_EQ(row->RecordCount(), 1);
  EXPECT_EQ(row->FieldByName("КодПрВыгр")->AsInteger(),
            sends->FieldByName("КодПрВыгр")->AsInteger());
  EXPECT_EQ(ExportFolder().size(), 1u);

  repeat.ExportTypeToRepeat = 99;
  EXPECT_THROW(Run("'RepeatKeys': [22]", &repeat), EError) << "an unknown type";
}

TEST_F(PreparedExport, AFailedSendIsRolledBackAndTheNextOneWritten) {
  // Key 666 fails after its row was posted inside the send's transaction.
  struct Failing : TTestPreparedExporter {
    using TTestPreparedExporter::TTestPreparedExporter;
    int32_t ProcessExportedRecord(int32_t P, int32_t Key, int32_t Type,
                                  const TExportTerritoryDBConst& C) override {
      const int32_t result = TTestPreparedExporter::ProcessExportedRecord(P, Key, Type, C);
      if (Key == 666) throw EError("injected");
      return result;
    }
  };
  const std::string bad = fx_.Root() / "bad.zip";
  const std::string good = fx_.Root() / "good.zip";
  TTestPreparedExporter::Extra = "{'Trace': r'" + fx_.Trace() + "', " + kPrefixes +
                                 ", 'Keys': {'ExportMigCase': [665, 666], "
                                 "'ExportEditMigCase': [31]}, 'Refused': {'ExportMigCase': [7]},"
                                 " 'Archives': {'ExportMigCase': r'" +
                                 bad + "', 'ExportEditMigCase': r'" + good + "'}}";
  DoExportToTerritory(
      fx_.C(), "Экспорт",
      [](TMeridDB_Connection* c, TDateTime t, tProgress* p) -> Owned<TExporterBase> {
        return MakeOwned<Failing>(c, t, p);
      },
      &params_);
  ASSERT_EQ(exporttest::gBoxes.size(), 1u);
  EXPECT_EQ(exporttest::gBoxes[0], "Не удаётся запротоколировать выгрузку посылки № 1.");
  EXPECT_FALSE(fs::exists(bad)) << "the failed send's archive is deleted";
  EXPECT_EQ(Where("PRJ_RGIG", "КодРегистр", 665)->RecordCount(), 0) << "rolled back";
  EXPECT_EQ(Where("PRJ_RGIG", "КодРегистр", 31)->RecordCount(), 1) << "the next send is written";
  EXPECT_EQ(ReadFile(fx_.Root() / "EXP_OUT/good.zip"), "archive");
  EXPECT_EQ(ReadFile(fx_.Root() / "EXP_SAVE/good.zip"), "archive");

  // The failed type's refusal went with no send of its own type: it gets a
  // send of its own, numbered 0, as refusals without records do.
  Owned<TDataSet> sends = All("PRJ_PROT");
  ASSERT_EQ(sends->RecordCount(), 2);
  std::vector<int32_t> types;
  int32_t errorSend = 0;
  for (sends->First(); !sends->Eof(); sends->Next()) {
    types.push_back(sends->FieldByName("ТипВыгруз")->AsInteger());
    if (types.back() == 2) errorSend = sends->FieldByName("КодПрВыгр")->AsInteger();
  }
  std::sort(types.begin(), types.end());
  EXPECT_EQ(types, (std::vector<int32_t>{2, 5}));
  Owned<TDataSet> refused = Where("PRJ_RGIG", "КодРегистр", 7);
  ASSERT_EQ(refused->RecordCount(), 1);
  EXPECT_EQ(refused->FieldByName("КодПрВыгр")->AsInteger(), errorSend);
  EXPECT_EQ(All("EXP_ERIG")->RecordCount(), 1);
}

TEST_F(PreparedExport, TooOldAPackageStopsTheRunAndKeepsTheLockRecord) {
  const std::string lock = fx_.Root() / "shared/export.lck";
  WriteFile(fx_.Root() / "signer.ini", "[general]\r\nlock_file=" + lock + "\r\n");
  ForgetSignerSettings();
  fx_.WritePackage(exporttest::PackageInit("1.59"));
  try {
    Run("'Keys': {'ExportMigCase': [11]}");
    FAIL();
  } catch (const ESException& e) {
    EXPECT_NE(e.Message().find("Версия подсистемы выгрузки данных в ППО «Территория»: 1.59. "
                               "Требуется версия 1.59.4 или более новая."),
              std::string::npos)
        << e.Message();
  }
  EXPECT_EQ(opened_.size(), 1u) << "the log is shown also after a failure";
  EXPECT_EQ(All("PRJ_PROT")->RecordCount(), 0);
  EXPECT_EQ(ReadFile(lock).rfind("Экспорт\r\n", 0), 0u) << "the next run sees a failed one";
}

TEST_F(PreparedExport, MissingPackageFilesStopTheRunBeforeAnythingElse) {
  const std::string lock = fx_.Root() / "shared/export.lck";
  WriteFile(fx_.Root() / "signer.ini", "[general]\r\nlock_file=" + lock + "\r\n");
  ForgetSignerSettings();
  global_PythonFilesNeededForExportToTerritory.push_back("stdlib.zip");
  try {
    Run("'Keys': {'ExportMigCase': [11]}");
    FAIL();
  } catch (const EError& e) {
    EXPECT_EQ(e.Message(), "Ошибка инициализации экспорта:\r\nФайл " + fx_.Root() /
                               "prog/stdlib.zip не найден\r\n");
  }
  EXPECT_FALSE(fs::exists(lock)) << "no lock taken";
  EXPECT_FALSE(fs::exists(fx_.Root() / "TEMP/EXP_TEMP")) << "no folder made";
  EXPECT_TRUE(opened_.empty()) << "no log shown";
  EXPECT_FALSE(fs::exists(fx_.Trace())) << "nothing exported";
}

TEST_F(PreparedExport, ALockHeldByAnotherProcessEndsTheRun) {
  const std::string lock = fx_.Root() / "shared/export.lck";
  WriteFile(fx_.Root() / "signer.ini", "[general]\r\nlock_file=" + lock + "\r\n");
  ForgetSignerSettings();
  ChildProcess holder([&](ChildProcess& self) {
    os::FileHandle handle;
    if (!GetExporterLock(handle)) return 1;
    self.Ready();
    self.AwaitRelease();
    UnLockExport(handle, true);
    return 0;
  });
  ASSERT_TRUE(holder.WaitReady());
  Run("'Keys': {'ExportMigCase': [11]}");
  ASSERT_EQ(exporttest::gBoxes.size(), 1u);
  EXPECT_EQ(exporttest::gBoxes[0].rfind("Запуск экспорта в данный момент невозможен.", 0), 0u);
  EXPECT_FALSE(fs::exists(fx_.Trace())) << "nothing exported";
  holder.Release();
  EXPECT_EQ(holder.Join(), 0);

  Run("'Keys': {'ExportMigCase': [11]}");
  EXPECT_EQ(All("PRJ_PROT")->RecordCount(), 1);
  EXPECT_EQ(ReadFile(lock), "") << "a run that ended normally empties the lock";
}

}  // namespace
