#include "guestdomain/export/export_territory.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/exceptions/exceptions.h"
#include "core/sys/identity.h"
#include "platform/os/fault_fs.h"
#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

TExportTerritoryDBConst Prefixed(const char* prefix) {
  TExportTerritoryDBConst c;
  c.FilePrefix = prefix;
  return c;
}

TEST(ExportNames, NotificationAndArchiveNames) {
  const auto c = Prefixed("MigCs");
  EXPECT_EQ(GenerateExportFileName(0, 123, "20261218080910", "O", c),
            "MigCs20261218080910W123W#WOW.xml");
  EXPECT_EQ(GenerateExportFileName(7, 123, "T", "7701", c), "MigCsTW123W7W7701W.xml");
  EXPECT_EQ(GenerateExportArchiveName(12, "T", Prefixed("Form5")), "Form5TW12.zip");
}

struct VersionCase {
  const char* package;
  const char* exeRequired;
  const char* program;
  bool refused;
};

TEST(ExportVersionHandshake, PackageAndProgramVersions) {
  global_PythonMinExportTerritoryPackageVersion = "1.59.4";
  // Versions with fewer parts compare lower: "1.60" is below "1.59.4".
  const VersionCase cases[] = {
      {"1.59", "3.0.0", "3.1.0", true},    {"1.60", "3.0.0", "3.1.0", true},
      {"1.59.4", "3.0.0", "3.1.0", false}, {"1.60.0", "3.0.0", "3.1.0", false},
      {"1.60.0", "3.1.1", "3.1.0", true},  {"1.60.0", "3.1.0", "3.1.0", false}};
  for (const VersionCase& c : cases) {
    bool refused = false;
    try {
      CheckExportPackageVersion(c.package, c.exeRequired, c.program);
    } catch (const ESException&) {
      refused = true;
    }
    EXPECT_EQ(refused, c.refused) << c.package << " " << c.exeRequired << " " << c.program;
  }
}

TEST(ExportVersionHandshake, ErrorTexts) {
  const std::string project = ProjectVersionInfo().ProjectTitle;
  const std::string head =
      "Внимание! Экспорт не выполнен, так как версия подсистемы выгрузки данных в ППО "
      "«Территория» не соответствует версии программы " +
      project + ". Обратитесь к разработчику программы.\r\n\r\n";
  try {
    RaiseVersionError(true, "1.59", "3.0", "3.1.0", "1.59.4");
    FAIL();
  } catch (const ESException& e) {
    EXPECT_EQ(e.Message(), head +
                               "Версия подсистемы выгрузки данных в ППО «Территория»: 1.59. "
                               "Требуется версия 1.59.4 или более новая.\r\nВерсия " +
                               project + ": 3.1.0.");
  }
  try {
    RaiseVersionError(false, "1.60.0", "3.2", "3.1.0", "1.59.4");
    FAIL();
  } catch (const ESException& e) {
    EXPECT_EQ(e.Message(), head +
                               "Версия подсистемы выгрузки данных в ППО «Территория»: "
                               "1.60.0.\r\nВерсия " +
                               project + ": 3.1.0. Требуется версия 3.2 или более новая.");
  }
}

class ExportFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = StartDirectory;
    StartDirectory = dir_.path();
  }
  void TearDown() override {
    StartDirectory = saved_;
    global_PythonExportTerritoryProgramDir.clear();
    global_PythonFilesNeededForExportToTerritory.clear();
  }
  TempDir dir_;
  std::string saved_;
};

TEST_F(ExportFolders, MissingPackageFilesAreListedOneLineEach) {
  global_PythonExportTerritoryProgramDir = dir_.path();
  global_PythonFilesNeededForExportToTerritory = {"ExportTerritory.zip", "stdlib.zip",
                                                  "pyexpat.pyd"};
  testsupport::WriteFile(dir_ / "stdlib.zip", "x");
  const std::string folder = dir_.path() + "/";
  try {
    CheckPythonSupported();
    FAIL();
  } catch (const EError& e) {
    EXPECT_EQ(e.Message(), "Ошибка инициализации экспорта:\r\nФайл " + folder +
                               "ExportTerritory.zip не найден\r\nФайл " + folder +
                               "pyexpat.pyd не найден\r\n");
    EXPECT_TRUE(e.GetExceptionFlag(0)) << "logged";
  }
  testsupport::WriteFile(dir_ / "ExportTerritory.zip", "x");
  testsupport::WriteFile(dir_ / "pyexpat.pyd", "x");
  EXPECT_NO_THROW(CheckPythonSupported());
}

TEST_F(ExportFolders, CopierHandsWholeFilesToTheWatchedFolders) {
  const fs::path source = dir_ / "TEMP/EXP_TEMP/run";
  fs::create_directories(source);
  testsupport::WriteFile(source / "a.xml", "notification");
  testsupport::WriteFile(source / "p.zip", "archive");
  TExportedFileCopier copier(source.string());
  copier.ProcessFile("a.xml");
  copier.ProcessArchive((source / "p.zip").string());
  EXPECT_EQ(testsupport::ReadFile(dir_ / "EXPORT/a.xml"), "notification");
  EXPECT_EQ(testsupport::ReadFile(dir_ / "EXP_SAVE/p.zip"), "archive");
  EXPECT_EQ(testsupport::ReadFile(dir_ / "EXP_OUT/p.zip"), "archive");
  EXPECT_FALSE(fs::exists(source / "a.xml"));
  EXPECT_FALSE(fs::exists(source / "p.zip"));
  EXPECT_EQ(copier.GetDestinationDirectory(), copier.OutDir);

  // A copy that cannot be finished (a folder holds the name in EXP_OUT)
  // leaves no ".tmp" and no final file in either folder.
  testsupport::WriteFile(source / "q.zip", "archive");
  fs::create_directories(dir_ / "EXP_OUT/q.zip");
  EXPECT_ANY_THROW(copier.ProcessArchive((source / "q.zip").string()));
  for (const char* left : {"EXP_SAVE/q.zip", "EXP_SAVE/q.tmp", "EXP_OUT/q.tmp"}) {
    EXPECT_FALSE(fs::exists(dir_ / left)) << left;
  }
  EXPECT_TRUE(fs::exists(source / "q.zip")) << "the source stays for the next try";
}

// A process that dies at any step of handing an archive on (its unsynced
// data lost, and with it, in the second round, the names its folders were
// not synced after) leaves the watched folders holding the whole archive
// under its name or nothing under it, and the archive itself somewhere.
TEST_F(ExportFolders, ACrashWhileHandingAnArchiveOnLeavesNoPartialFile) {
  constexpr int kCrashed = 7;
  const fs::path source = dir_ / "TEMP/EXP_TEMP/run";
  fs::create_directories(source);
  const std::string archive(200000, 'z');
  TExportedFileCopier copier(source.string());
  for (bool dropNames : {false, true}) {
    int crashes = 0;
    for (uint64_t step = 1;; ++step) {
      SCOPED_TRACE(testing::Message() << "step " << step << (dropNames ? ", names dropped" : ""));
      for (const char* folder : {"EXP_SAVE", "EXP_OUT"}) {
        fs::remove_all(dir_ / folder);
        fs::create_directories(dir_ / folder);
      }
      testsupport::WriteFile(source / "p.zip", archive);
      ChildProcess child([&] {
        os::FaultFileSystem faults;
        faults.DropUnsyncedEntries(dropNames);
        os::ScopedFileSystem scoped(&faults);
        faults.BeforeChange(step, [&] {
          faults.SimulateCrash();
          _exit(kCrashed);
        });
        copier.ProcessArchive((source / "p.zip").string());
        return 0;
      });
      const int code = child.Join();
      ASSERT_TRUE(code == 0 || code == kCrashed) << code;
      int whole = 0;
      for (const char* copy : {"EXP_SAVE/p.zip", "EXP_OUT/p.zip"}) {
        if (!fs::exists(dir_ / copy)) continue;
        EXPECT_EQ(testsupport::ReadFile(dir_ / copy), archive) << copy;
        ++whole;
      }
      EXPECT_TRUE(fs::exists(source / "p.zip") || whole == 2) << "the archive is not lost";
      if (code == 0) break;
      ++crashes;
    }
    EXPECT_GT(crashes, 4) << "every step of both copies was tried";
  }
}

}  // namespace
