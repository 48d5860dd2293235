#include "guestdomain/export/export_territory.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/exceptions/exceptions.h"
#include "core/sys/identity.h"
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

}  // namespace
