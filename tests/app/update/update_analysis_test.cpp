#include "app/update/update_analysis.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/exceptions/exceptions.h"
#include "core/sys/identity.h"
#include "dbui/settings/ks_settings.h"
#include "platform/rtl/format.h"
#include "tests/support/engine_connection.h"
#include "tests/support/log_capture.h"
#include "tests/support/settings_schema.h"
#include "tests/support/temp_dir.h"
#include "uiframework/shell/seven_zip.h"

namespace {

// A package whose "params.ini" holds Lines (none at all for nullptr).
void WritePackage(const std::string& file, const char* lines) {
  Owned<TSevenZipOutArchive> out = CreateOutArchiveWrapper(kSevenZipFormatClass);
  if (lines != nullptr) out->AddItem("params.ini", std::string("[PARAMETERS]\r\n") + lines);
  out->AddItem("db/exe/update.exe", "program");
  out->SaveToFile(file);
}

// The run time's own text for a word that is no integer.
std::string ConversionError(const std::string& word) {
  try {
    StrToInt(word);
  } catch (const EConvertError& e) {
    return e.Message();
  }
  return "";
}

class UpdateAnalysisTest : public ::testing::Test {
 protected:
  TCustomConnection* C() { return db_.Connection(); }
  std::string Folder() { return updates_.path(); }
  void Package(const std::string& name, const char* lines) { WritePackage(updates_ / name, lines); }
  void SetDatabaseDate(const std::string& text) {
    WriteStringSettingToDB(C(), kDatabaseUpdateDateSetting, text);
  }
  std::vector<std::string> Names(const TUpdateFiles& list) {
    std::vector<std::string> names;
    for (const auto& u : list) names.push_back(u->FileName);
    return names;
  }
  std::string ErrorOf(const std::string& mask = "*kal.upd") {
    try {
      AnalyseUpdates(C(), Folder(), mask, true);
    } catch (const Exception& e) {
      return e.Message();
    }
    return "no error";
  }

  EngineConnection db_{DescribeSettingsTable};
  TempDir updates_;
};

TEST_F(UpdateAnalysisTest, InconsistentPackagesStopTheUpdateNamingThePackage) {
  const TFileVersionInfo v = ProjectVersionInfo();
  const std::string tooOld =
      Format(_SProgramTooOld, "a_kal.upd", "65535.0.0.0", v.Major, v.Minor, v.Release, v.Build);
  const struct {
    const char* name;
    const char* lines;  // nullptr: no params.ini
    std::string error;
  } kCases[] = {
      {"no params.ini", nullptr,
       "Обновление не будет выполнено так как в файле обновлений a_kal.upd отсутствует файл "
       "params.ini."},
      {"no date", "MinVersion=\r\n",
       "Обновление не будет выполнено так как в файле обновлений a_kal.upd отсутствуют сведения "
       "о дате обновления."},
      {"bad date", "update.date_time=31.02.2026 10:00:00\r\n",
       "Обновление не будет выполнено так как в файле обновлений a_kal.upd дата-время "
       "обновления указаны некорректно: 31.02.2026 10:00:00."},
      {"bad previous date", "update.date_time=01.02.2026\r\nprev_update.date_time=вчера\r\n",
       "Обновление не будет выполнено так как в файле обновлений a_kal.upd дата-время "
       "предыдущего обновления указаны некорректно: вчера."},
      {"three numbers", "MinVersion=1.2.3\r\nupdate.date_time=01.02.2026\r\n",
       "Некорректно задана минимальная версия (1.2.3) в файле параметров. Ошибка:\r" +
           ConversionError("")},
      {"newer program", "MinVersion= 65535.0.0.0 \r\nupdate.date_time=01.02.2026\r\n", tooOld},
      {"binary bytes", "\x01\xfe\xff[\x7f=\x80\r\n=\xff\rupdate.date_time\x02=1\n\x1a",
       "Обновление не будет выполнено так как в файле обновлений a_kal.upd отсутствуют сведения "
       "о дате обновления."},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(Folder());
    std::filesystem::create_directories(Folder());
    Package("a_kal.upd", c.lines);
    EXPECT_EQ(ErrorOf(), c.error);
  }
}

TEST_F(UpdateAnalysisTest, PackagesComeOldestFirstAndEachNeedsItsPredecessor) {
  Package("b_kal.upd", "update.date_time=01.01.2026 10:00:00\r\n");
  Package("a_kal.upd",
          "update.date_time=01.03.2026 10:00:00\r\nprev_update.date_time=01.01.2026 10:00:00\r\n");
  Package("region77.7z",
          "update.date_time=01.02.2026\r\nprev_update.date_time=01/01/2026 10:00:00\r\n");
  Package("notes_kal.txt", "update.date_time=01.04.2026\r\n");
  TUpdateFiles list = AnalyseUpdates(C(), Folder(), "*kal.upd", true);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"b_kal.upd", "region77.7z", "a_kal.upd"}));
  TDateTime prev = 0;
  ASSERT_TRUE(TryStrToDateTime("01.01.2026 10:00:00", prev));
  EXPECT_EQ(list[2]->PrevUpdateDateTime, prev);
  EXPECT_EQ(list[0]->PrevUpdateDateTime, 0);

  // Without its predecessor a package is taken only right after the
  // database's own last update.
  std::filesystem::remove(updates_ / "b_kal.upd");
  std::filesystem::remove(updates_ / "region77.7z");
  EXPECT_EQ(ErrorOf(), Format(_SUpdateChainBroken, "a_kal.upd"));
  SetDatabaseDate("01/01/2026 10:00:00");
  EXPECT_EQ(Names(AnalyseUpdates(C(), Folder(), "*kal.upd", true)),
            std::vector<std::string>{"a_kal.upd"});
  SetDatabaseDate("31/12/2025 10:00:00");
  EXPECT_EQ(ErrorOf(), Format(_SUpdateChainBroken, "a_kal.upd"));
}

TEST_F(UpdateAnalysisTest, PackagesOlderThanTheDatabaseAreSkippedAndLogged) {
  const std::string folder = Folder();
  EXPECT_EQ(ErrorOf(), "В выбраном каталоге (" + folder + ")\rотсутствуют файлы обновлений.");
  EXPECT_FALSE(HasAcceptableUpdates(C(), folder, "*kal.upd"));

  Package("old_kal.upd", "update.date_time=01.01.2026 10:00:00\r\n");
  SetDatabaseDate("01/02/2026 00:00:00");
  LogCapture log;
  EXPECT_EQ(ErrorOf(),
            "В выбранном каталоге (" + folder +
                ")\rотсутствуют новые файлы обновлений, которые еще не принимались в БД.");
  EXPECT_EQ(log.Count("Пропущено старое обновление old_kal.upd, дата в файле 01.01.2026 10:00:00, "
                      "дата в БД 01/02/2026 00:00:00"),
            1);
  EXPECT_FALSE(HasAcceptableUpdates(C(), folder, "*kal.upd"));
  // A package of the database's own date is taken again.
  SetDatabaseDate("01/01/2026 10:00:00");
  EXPECT_TRUE(HasAcceptableUpdates(C(), folder, "*kal.upd"));

  // A database date that is no date: logged, nothing to take, no error.
  SetDatabaseDate("когда-то");
  EXPECT_TRUE(AnalyseUpdates(C(), folder, "*kal.upd", true).empty());
  EXPECT_EQ(log.Count("Некорректно задан ключ general.update.date_time в SETTINGS: когда-то"), 1);
}

TEST(IsProgramVersionLower, ComparesTheFourNumbersInOrder) {
  const struct {
    const char* minVersion;
    int major, minor, release, build;
    bool lower;
  } kCases[] = {
      {"2.0.0.0", 1, 9, 9, 9, true},  {"2.0.0.0", 2, 0, 0, 0, false},
      {"2.1.0.0", 2, 0, 9, 9, true},  {"2.1.3.0", 2, 1, 2, 99, true},
      {"2.1.3.4", 2, 1, 3, 3, true},  {"2.1.3.4", 2, 1, 3, 5, false},
      {"2.1.3.4", 3, 0, 0, 0, false}, {" 2 . 1 .3.4.9", 2, 1, 3, 4, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.minVersion);
    EXPECT_EQ(IsProgramVersionLower(c.minVersion, c.major, c.minor, c.release, c.build), c.lower);
  }
  for (const char* bad : {"2.1.3", "2.x.3.4", "", "2..3.4"}) {
    SCOPED_TRACE(bad);
    try {
      IsProgramVersionLower(bad, 1, 0, 0, 0);
      ADD_FAILURE();
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message().rfind(Format(_SBadMinVersion, bad), 0), 0u) << e.Message();
    }
  }
}

}  // namespace
