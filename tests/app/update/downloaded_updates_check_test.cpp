#include "app/update/downloaded_updates_check.h"

#include <gtest/gtest.h>

#include <string>

#include "app/update/global_install_parameters.h"
#include "app/update/update_analysis.h"
#include "core/sys/identity.h"
#include "dbui/settings/ks_settings.h"
#include "platform/os/codepage.h"
#include "platform/os/wall_clock.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/format.h"
#include "tests/app/update/update_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/shown_messages.h"

namespace {

using updatetest::gShutdowns;

class DownloadedUpdatesCheck : public updatetest::UpdateFixture {
 protected:
  std::string DbDir() { return DatabaseFolder(db_.Connection()); }
  std::string Global(const char* key) { return ReadGlobalParam(DbDir(), key); }
  void SetGlobal(const char* key, const std::string& value) {
    WriteGlobalParam(DbDir(), key, value);
  }
  void Check() { CheckDownloadedUpdates(db_.Connection(), "KaloInstUtils.dll", "*kal.upd"); }
  std::string Project() { return ProjectVersionInfo().ProjectTitle; }

  os::ManualWallClock wall_{int64_t{1781524800} * 1000000000};
  os::ScopedWallClock scopedWall_{&wall_};
};

TEST_F(DownloadedUpdatesCheck, NothingNewerThanTheDatabaseClearsTheFirstWarning) {
  ShownMessages shown;
  LogCapture log;
  Check();  // no download recorded
  SetGlobal(kGlobalDownloadedMaxDateTime, "вчера");
  Check();
  EXPECT_EQ(log.Count("Некорректно задан ключ updater.downloaded.max_date_time в файле "
                      "globals.db: вчера"),
            1);
  SetGlobal(kGlobalDownloadedMaxDateTime, "01.02.2026 10:00:00");
  WriteStringSettingToDB(db_.Connection(), kDatabaseUpdateDateSetting, "xx");
  Check();
  EXPECT_EQ(log.Count("Некорректно задан ключ general.update.date_time в SETTINGS: xx"), 1);

  SetGlobal(kGlobalHasUpdatesMessageFirstDateTime, "01/01/2026 00:00:00");
  WriteStringSettingToDB(db_.Connection(), kDatabaseUpdateDateSetting, "01/02/2026 10:00:00");
  Check();
  EXPECT_EQ(Global(kGlobalHasUpdatesMessageFirstDateTime), "");
  EXPECT_TRUE(shown.texts.empty());
  EXPECT_EQ(gShutdowns, 0);
}

// "install.type" other than exactly "local": the program closes with the
// request to see whoever runs the downloader.
TEST_F(DownloadedUpdatesCheck, OtherInstallationsCloseWithTheRequest) {
  SetGlobal(kGlobalDownloadedMaxDateTime, "01.02.2026 10:00:00");
  for (const char* type : {"", "Local", "network"}) {
    SCOPED_TRACE(type);
    SetGlobal(kGlobalInstallType, type);
    SetGlobal(kGlobalHasUpdatesMessageFirstDateTime, "01/01/2026 00:00:00");
    gShutdowns = 0;
    ShownMessages shown;
    Check();
    ASSERT_EQ(shown.texts.size(), 1u);
    EXPECT_EQ(shown.texts[0], Format(_SMandatoryUpdateOther, Project().c_str(), Project().c_str()));
    EXPECT_EQ(gShutdowns, 1);
    EXPECT_EQ(Global(kGlobalHasUpdatesMessageFirstDateTime), "");
  }
}

TEST_F(DownloadedUpdatesCheck, LocalInstallationHandsASetUpOver) {
  const std::string downloads = Path("downloads");
  const std::string record = root_ / "setup.ran";
  SetGlobal(kGlobalDownloadedMaxDateTime, "01.02.2026 10:00:00");
  SetGlobal(kGlobalInstallType, "local");
  {
    ShownMessages shown;
    EXPECT_THROW(Check(), Exception);  // no download folder recorded
  }
  SetGlobal(kGlobalDownloadedDir, downloads);
  Executable(downloads + "/setup.exe", updatetest::RecordingProgram(record));
  ShownMessages shown(kMbResultNo);
  LogCapture log;
  Check();
  const std::string local = Format(_SMandatoryUpdateLocal, Project().c_str(), Project().c_str());
  ASSERT_EQ(shown.texts.size(), 2u);
  // The core's box takes OEM text, which has no « and »: they arrive as "?".
  EXPECT_EQ(shown.texts[0], os::OemToAnsi(os::AnsiToOem(local)));
  EXPECT_EQ(log.Count(local), 1);
  EXPECT_EQ(AwaitRecord(record), StartDirectory + "\n/AUTOUPDATE\n");
  EXPECT_EQ(gShutdowns, 1);
  EXPECT_NE(testsupport::ReadFile(downloads + "/setup_params.ini").find("db_dir=" + DbDir()),
            std::string::npos);
}

// A download that cannot be installed: the first login notes the time, the
// logins of that day go on, the first login a day later closes.
TEST_F(DownloadedUpdatesCheck, UnusableDownloadClosesTheProgramFromTheNextDay) {
  const std::string downloads = Path("downloads");
  SetGlobal(kGlobalDownloadedMaxDateTime, "01.02.2026 10:00:00");
  SetGlobal(kGlobalInstallType, "local");
  SetGlobal(kGlobalDownloadedDir, downloads);
  Package(downloads + "/old_kal.upd", "update.date_time=01.01.2026\r\n");
  WriteStringSettingToDB(db_.Connection(), kDatabaseUpdateDateSetting, "01/01/2026 10:00:00");

  ShownMessages shown;
  LogCapture log;
  Check();
  ASSERT_EQ(shown.texts.size(), 2u);
  EXPECT_EQ(shown.texts[1], _SDownloadedUpdateUnusable);
  const std::string first = Global(kGlobalHasUpdatesMessageFirstDateTime);
  EXPECT_EQ(first, UpdateTimeText(Now()));
  EXPECT_EQ(log.Count(_SFirstWarningNoted + first), 1);

  wall_.permitted = true;
  const int64_t hour = int64_t{3600} * 1000000000;
  wall_.Set(wall_.Peek() + 23 * hour);
  Check();
  EXPECT_EQ(log.Count(_SFirstWarningTime + first), 1);
  EXPECT_EQ(gShutdowns, 0);
  wall_.Set(wall_.Peek() + hour);
  Check();
  EXPECT_EQ(log.Count(_SClosingAfterADay), 1);
  EXPECT_EQ(gShutdowns, 1);
  EXPECT_EQ(Global(kGlobalHasUpdatesMessageFirstDateTime), first);

  SetGlobal(kGlobalHasUpdatesMessageFirstDateTime, "когда");
  shown.texts.clear();
  Check();
  ASSERT_EQ(shown.texts.size(), 3u);
  EXPECT_EQ(shown.texts[2],
            "Некорректно задан ключ general.has_updates_message_first_date_time в globals.db: "
            "когда");
}

}  // namespace
