#include "app/update/global_install_parameters.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/exceptions/exceptions.h"
#include "descriptions/schema/sqlite_connection.h"
#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"

namespace {

std::vector<std::string> Rows(const std::string& file) {
  TSQLiteConnection db(file, true);
  TSQLiteQuery rows(db, "select id || '=' || param_value from SETTINGS order by id");
  std::vector<std::string> out;
  while (rows.Next()) out.push_back(rows.TextAt(0));
  return out;
}

TEST(GlobalInstallParameters, ReadingAMissingFileCreatesItEmpty) {
  TempDir db;
  EXPECT_EQ(ReadGlobalParam(db.path(), kGlobalUpdaterHome), "");
  EXPECT_TRUE(Rows(db / "globals.db").empty());
  // The folder may be given with its trailing delimiter as well.
  WriteGlobalParam(db.path() + "/", kGlobalInstallType, "local");
  WriteGlobalParam(db.path(), kGlobalHasUpdatesMessageFirstDateTime, "");
  EXPECT_EQ(ReadGlobalParam(db.path(), kGlobalInstallType), "local");
  EXPECT_EQ(Rows(db / "globals.db"),
            (std::vector<std::string>{"general.has_updates_message_first_date_time=",
                                      "install.type=local"}));
}

// The programs of several workstations and the downloader open, use and close
// the file in turns; no write is lost and a reader sees whole values.
TEST(GlobalInstallParameters, SeveralProcessesTakeTurns) {
  TempDir db;
  constexpr int kProcesses = 3;
  constexpr int kWrites = 150;
  WriteGlobalParam(db.path(), kGlobalCheckDateTime, "");
  std::vector<std::unique_ptr<ChildProcess>> children;
  for (int p = 0; p < kProcesses; ++p) {
    children.push_back(std::make_unique<ChildProcess>([&db, p](ChildProcess& self) {
      self.Ready();
      self.AwaitRelease();
      const std::string me = "station" + std::to_string(p);
      for (int i = 0; i < kWrites; ++i) {
        WriteGlobalParam(db.path(), me + "." + std::to_string(i), std::to_string(i));
        WriteGlobalParam(db.path(), kGlobalCheckDateTime, me + "/" + std::to_string(i));
        const std::string seen = ReadGlobalParam(db.path(), kGlobalCheckDateTime);
        if (seen.rfind("station", 0) != 0 || seen.find('/') == std::string::npos) return 1;
      }
      return 0;
    }));
  }
  for (auto& child : children) ASSERT_TRUE(child->WaitReady());
  for (auto& child : children) child->Release();
  for (auto& child : children) ASSERT_EQ(child->Join(), 0);
  for (int p = 0; p < kProcesses; ++p)
    for (int i = 0; i < kWrites; ++i)
      ASSERT_EQ(ReadGlobalParam(db.path(), "station" + std::to_string(p) + "." + std::to_string(i)),
                std::to_string(i));
  EXPECT_EQ(Rows(db / "globals.db").size(), size_t{kProcesses * kWrites + 1});
  const std::string last = ReadGlobalParam(db.path(), kGlobalCheckDateTime);
  EXPECT_TRUE(last == "station0/149" || last == "station1/149" || last == "station2/149") << last;
}

// A damaged globals.db (or none reachable) raises the store's error, which
// names the file; it never crashes and never reads as empty settings.
TEST(GlobalInstallParameters, DamagedFileRaisesAnErrorNamingIt) {
  TempDir good;
  for (int i = 0; i < 30; ++i) WriteGlobalParam(good.path(), "key" + std::to_string(i), "value");
  const std::string bytes = testsupport::ReadFile(good / "globals.db");
  ASSERT_GT(bytes.size(), 512u);
  const std::string garbage(4096, '\x5A');
  const struct {
    const char* name;
    std::string content;
  } kCases[] = {
      {"text", "это не база данных, а текст\r\n"},
      {"garbage", garbage},
      {"header cut", bytes.substr(0, 60)},
      {"header damaged", std::string("SQLite format 2") + bytes.substr(15)},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    TempDir db;
    testsupport::WriteFile(db / "globals.db", c.content);
    try {
      ReadGlobalParam(db.path(), "key1");
      ADD_FAILURE() << "read a damaged file";
    } catch (const EError& e) {
      EXPECT_EQ(e.Message().rfind("Файл общих параметров \"" + (db / "globals.db") +
                                      "\" поврежден или недоступен.\r\nОшибка SQLite (",
                                  0),
                0u)
          << e.Message();
    }
  }
  try {
    ReadGlobalParam(good / "нет такого каталога", "key1");
    ADD_FAILURE() << "opened a file in a missing folder";
  } catch (const EError& e) {
    EXPECT_NE(
        e.Message().find("поврежден или недоступен.\r\nНевозможно открыть базу данных SQLite"),
        std::string::npos)
        << e.Message();
  }
}

TEST(GlobalInstallParameters, UpdateLinesCarryTheTime) {
  LogCapture log;
  LogUpdateLine("Пропущено старое обновление");
  ASSERT_EQ(log.lines().size(), 1u);
  const std::string line = log.lines()[0];
  ASSERT_EQ(line.size(), 21u + std::string("Пропущено старое обновление").size()) << line;
  TDateTime when = 0;
  EXPECT_TRUE(TryUpdateTimeText(line.substr(0, 19), when)) << line;
  EXPECT_EQ(line.substr(19), ": Пропущено старое обновление");
}

}  // namespace
