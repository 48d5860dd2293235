#include "app/update/downloaded_updates_check.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/update/global_install_parameters.h"
#include "app/update/installation_settings.h"
#include "app/update/update_analysis.h"
#include "app/update/update_handover.h"
#include "core/exceptions/exceptions.h"
#include "core/sys/identity.h"
#include "core/sys/paths.h"
#include "dbui/settings/ks_settings.h"
#include "descriptions/db_const.h"
#include "platform/os/codepage.h"
#include "platform/os/process_info.h"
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
  SetGlobal(kGlobalDownloadedMaxDateTime, Stamp(kLater, "dd.mm.yyyy hh:nn:ss"));
  WriteStringSettingToDB(db_.Connection(), kDatabaseUpdateDateSetting, "xx");
  Check();
  EXPECT_EQ(log.Count("Некорректно задан ключ general.update.date_time в SETTINGS: xx"), 1);

  SetGlobal(kGlobalHasUpdatesMessageFirstDateTime, Stamp(kEarlier, "dd/mm/yyyy hh:nn:ss"));
  WriteStringSettingToDB(db_.Connection(), kDatabaseUpdateDateSetting,
                         Stamp(kLater, "dd/mm/yyyy hh:nn:ss"));
  Check();
  EXPECT_EQ(Global(kGlobalHasUpdatesMessageFirstDateTime), "");
  EXPECT_TRUE(shown.texts.empty());
  EXPECT_EQ(gShutdowns, 0);
}

// The station's "install.type" other than exactly "local": the program
// closes with the request to see whoever runs the downloader; globals.db's
// "local" does not count.
TEST_F(DownloadedUpdatesCheck, OtherInstallationsCloseWithTheRequest) {
  SetGlobal(kGlobalDownloadedMaxDateTime, Stamp(kLater, "dd.mm.yyyy hh:nn:ss"));
  SetGlobal(kGlobalInstallType, "local");
  for (const char* type : {"", "Local", "network"}) {
    SCOPED_TRACE(type);
    Install(publisher_.PublicBase64(), type);
    SetGlobal(kGlobalHasUpdatesMessageFirstDateTime, Stamp(kEarlier, "dd/mm/yyyy hh:nn:ss"));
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
  SetGlobal(kGlobalDownloadedMaxDateTime, Stamp(kLater, "dd.mm.yyyy hh:nn:ss"));
  Install(publisher_.PublicBase64(), "local");
  {
    ShownMessages shown;
    EXPECT_THROW(Check(), Exception);  // no download folder given
  }
  Install(publisher_.PublicBase64(), "local", downloads);
  Executable(downloads + "/setup.exe", updatetest::RecordingProgram(record));
  publisher_.Sign(downloads + "/setup.exe");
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
  SetGlobal(kGlobalDownloadedMaxDateTime, Stamp(kLater, "dd.mm.yyyy hh:nn:ss"));
  Install(publisher_.PublicBase64(), "local", downloads);
  Package(downloads + "/old_kal.upd", Dated(kEarlier));
  publisher_.Sign(downloads + "/old_kal.upd");
  WriteStringSettingToDB(db_.Connection(), kDatabaseUpdateDateSetting,
                         Stamp(kEarlier, "dd/mm/yyyy hh:nn:ss"));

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

// A download folder that is relative, names a file, or that others may
// change, and a "setup.exe" that is a link or that others may write, are
// refused like a download that is not there.
TEST_F(DownloadedUpdatesCheck, UntrustedDownloadFoldersAreUnusable) {
  const std::string downloads = Path("downloads");
  const std::string open = Path("open");
  chmod(open.c_str(), 0777);
  const std::string linked = Path("linked");
  Executable(root_ / "elsewhere.exe", "#!/bin/sh\n");
  std::filesystem::create_symlink(root_ / "elsewhere.exe", linked + "/setup.exe");
  publisher_.Sign(linked + "/setup.exe");
  const std::string writable = Path("writable");
  Executable(writable + "/setup.exe", "#!/bin/sh\n");
  chmod((writable + "/setup.exe").c_str(), 0777);
  publisher_.Sign(writable + "/setup.exe");
  testsupport::WriteFile(root_ / "file", "");
  SetGlobal(kGlobalDownloadedMaxDateTime, Stamp(kLater, "dd.mm.yyyy hh:nn:ss"));
  const struct {
    std::string folder;
    std::string refused;
    const char* why;
  } kCases[] = {
      {"downloads", "downloads", _SNotAbsolute},
      {root_ / "file", root_ / "file", _SNotAFolder},
      {root_ / "missing", root_ / "missing", _SMissingEntry},
      {open, open, _SWritableByOthers},
      {linked, linked + "/setup.exe", _SSymbolicLink},
      {writable, writable + "/setup.exe", _SWritableByOthers},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.folder);
    Install(publisher_.PublicBase64(), "local", c.folder);
    SetGlobal(kGlobalHasUpdatesMessageFirstDateTime, "");
    ShownMessages shown;
    LogCapture log;
    Check();
    EXPECT_EQ(log.Count(Format(_SEntryRefused, c.refused.c_str(), c.why)), 1);
    ASSERT_EQ(shown.texts.size(), 2u);
    EXPECT_EQ(shown.texts[1], _SDownloadedUpdateUnusable);
    EXPECT_NE(Global(kGlobalHasUpdatesMessageFirstDateTime), "");
  }
  EXPECT_EQ(gShutdowns, 0);
}

// Another station's user writes globals.db: a newer download, "local" and a
// folder with a "setup.exe", and a package with an "update.exe", of his
// own. The next login starts neither and copies nothing, and the log says
// why: without the station's key nothing downloaded is installed, and with
// it the station's own download folder is used.
TEST_F(DownloadedUpdatesCheck, RowsWrittenIntoGlobalsStartNothing) {
  const std::string planted = Path("planted");
  const std::string packages = Path("packages");
  const std::string record = root_ / "planted.ran";
  Executable(planted + "/setup.exe", updatetest::RecordingProgram(record));
  Package(packages + "/a_kal.upd", Dated(kLater, "dd.mm.yyyy hh:nn:ss"),
          {{"db/exe/update.exe", updatetest::RecordingProgram(record)},
           {"db/exe/KaloInstUtils.dll", "x"},
           {"db/exe/instadd.dll", "x"}});
  SetGlobal(kGlobalDownloadedMaxDateTime, Stamp(kLater, "dd.mm.yyyy hh:nn:ss"));
  SetGlobal(kGlobalInstallType, "local");
  const std::string program = ExtractFilePath(os::ProgramPath());
  const auto attempt = [&](const std::string& Folder) {
    SetGlobal(kGlobalDownloadedDir, Folder);
    ShownMessages shown;
    LogCapture log;
    Check();
    usleep(200000);  // a program started would have written its record by now
    EXPECT_FALSE(std::filesystem::exists(record));
    EXPECT_FALSE(std::filesystem::exists(program + "update.exe"));
    return log.lines();
  };
  const auto contains = [](const std::vector<std::string>& Lines, const std::string& Text) {
    return std::any_of(Lines.begin(), Lines.end(), [&](const std::string& line) {
      return line.find(Text) != std::string::npos;
    });
  };
  // The station has no key: the administrator is told at the login, a
  // clerk is not.
  Install("", "local", Path("downloads"));
  for (const int level : {0, 5}) {
    SCOPED_TRACE(level);
    const int32_t savedLevel = UserAccessLevel;
    UserAccessLevel = level;
    ShownMessages shown;
    LogCapture log;
    Check();
    UserAccessLevel = savedLevel;
    EXPECT_EQ(log.Count(_SAutoUpdateOff), 1);
    EXPECT_EQ(shown.texts,
              level == 0 ? std::vector<std::string>{_SAutoUpdateOff} : std::vector<std::string>{});
  }
  for (const std::string& folder : {planted, packages})
    EXPECT_TRUE(contains(attempt(folder), _SAutoUpdateOff));
  // With the key, the station's own (empty) folder: an unusable download.
  Install(publisher_.PublicBase64(), "local", Path("downloads"));
  for (const std::string& folder : {planted, packages})
    EXPECT_TRUE(contains(attempt(folder), _SDownloadedUpdateUnusable));
  // The station's folder holding the planted files unsigned: refused naming
  // them.
  Install(publisher_.PublicBase64(), "local", packages);
  EXPECT_THROW(attempt(packages), EError);
  Install(publisher_.PublicBase64(), "local", planted);
  EXPECT_THROW(attempt(planted), EError);
  EXPECT_FALSE(std::filesystem::exists(record));
  EXPECT_FALSE(std::filesystem::exists(planted + "/setup_params.ini"));
  EXPECT_EQ(gShutdowns, 0);
}

}  // namespace
