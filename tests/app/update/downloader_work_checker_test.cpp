#include "app/update/downloader_work_checker.h"

#include <gtest/gtest.h>

#include <string>

#include "app/update/global_install_parameters.h"
#include "core/sys/identity.h"
#include "dbui/settings/ks_settings.h"
#include "platform/os/ticks.h"
#include "platform/os/wall_clock.h"
#include "platform/rtl/format.h"
#include "tests/support/engine_connection.h"
#include "tests/support/log_capture.h"
#include "tests/support/settings_schema.h"
#include "tests/support/shown_messages.h"
#include "uiframework/input/idle_vcl.h"

namespace {

class DownloaderWorkCheck : public ::testing::Test {
 protected:
  std::string DbDir() { return DatabaseFolder(db_.Connection()); }
  // A time `days` from now as globals.db keeps it.
  std::string DaysFromNow(double days) { return UpdateTimeText(Now() + days); }
  void Write(const char* key, const std::string& value) { WriteGlobalParam(DbDir(), key, value); }

  os::ManualClock ticks_;
  os::ScopedClock scopedTicks_{&ticks_};
  os::ManualWallClock wall_{int64_t{1781524800} * 1000000000};
  os::ScopedWallClock scopedWall_{&wall_};
  EngineConnection db_{DescribeSettingsTable};
};

TEST_F(DownloaderWorkCheck, WarnsWhenTheDownloaderHasNotRunOrReachedTheSourceForADay) {
  const std::string project = ProjectVersionInfo().ProjectTitle;
  const std::string unreachable =
      Format(_SSourceUnreachable, PublisherSite(), "ПРИЕМНАЯ", PublisherSite());
  const struct {
    const char* name;
    double install, check, success;  // days from now; 99: empty
    std::string message;             // empty: no warning
    std::string detail;
  } kCases[] = {
      {"fresh installation", -0.9, 99, 99, "", ""},
      {"checked and listed today", -5, -0.1, -0.2, "", ""},
      {"clock of the other station ahead", 99, 0.5, 0.9, "", ""},
      {"source not reached for a day", 99, -0.1, -1.0, unreachable, _SLastSuccessfulCheck},
      {"source never reached", 99, -0.1, 99, unreachable, _SLastSuccessfulCheck},
      {"not run for two days", -30, -2, -2, "not started", _SLastCheck},
      {"never run", -1.5, 99, 99, Format(_SDownloaderNotInstalled, project.c_str()), _SLastCheck},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto stored = [&](double days) { return days == 99 ? std::string() : DaysFromNow(days); };
    Write(kGlobalInstallDateTime, stored(c.install));
    Write(kGlobalCheckDateTime, stored(c.check));
    Write(kGlobalSuccessCheckDateTime, stored(c.success));
    Write(kGlobalUpdaterHome, "ПРИЕМНАЯ");
    const std::string message = c.message == "not started"
                                    ? Format(_SDownloaderNotStarted, project.c_str(),
                                             stored(c.check).c_str(), DaysFromNow(0).c_str())
                                    : c.message;
    ShownMessages shown;
    LogCapture log;
    Owned<THUpdateDownloaderWorkChecker> checker(
        new THUpdateDownloaderWorkChecker(db_.Connection()));
    if (message.empty()) {
      EXPECT_TRUE(shown.texts.empty());
      EXPECT_TRUE(log.lines().empty());
      continue;
    }
    ASSERT_EQ(shown.texts.size(), 1u);
    EXPECT_EQ(shown.texts[0], message);
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[0].substr(21), message);
    const std::string shownTime =
        std::string(c.detail) == _SLastCheck ? stored(c.check) : stored(c.success);
    EXPECT_EQ(log.lines()[1].substr(21), c.detail + shownTime);
    EXPECT_TRUE(checker->IdleClient()->Enabled);
  }
}

TEST_F(DownloaderWorkCheck, ChecksOncePerPeriodOfTheDatabaseSetting) {
  Write(kGlobalCheckDateTime, DaysFromNow(-3));
  const struct {
    const char* setting;
    int32_t periodMs;
  } kCases[] = {{"", 3600000}, {"abc", 3600000}, {"5", 300000}, {"1000000", 2147483647}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.setting);
    WriteStringSettingToDB(db_.Connection(), kCheckDownloaderPeriodSetting, c.setting);
    ShownMessages shown;
    Owned<THUpdateDownloaderWorkChecker> checker(
        new THUpdateDownloaderWorkChecker(db_.Connection()));
    EXPECT_EQ(checker->Period(), c.periodMs);
    EXPECT_EQ(shown.texts.size(), 1u) << "the check runs at once";
  }
  WriteStringSettingToDB(db_.Connection(), kCheckDownloaderPeriodSetting, "5");
  ShownMessages shown;
  Owned<THUpdateDownloaderWorkChecker> checker(new THUpdateDownloaderWorkChecker(db_.Connection()));
  ticks_.Advance(299999);
  GetIdleManager(nullptr)->Perform();
  EXPECT_EQ(shown.texts.size(), 1u);
  ticks_.Advance(1);
  GetIdleManager(nullptr)->Perform();
  EXPECT_EQ(shown.texts.size(), 2u);
}

}  // namespace
