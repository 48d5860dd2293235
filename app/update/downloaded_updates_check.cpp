/*
 * Decides after a login what becomes of a downloaded update. CheckDownloadedUpdates first compares
 * the newest download's time in globals.db with the database's own update time, and goes on only
 * if the download is newer. The station's settings then choose between closing with a message,
 * doing nothing and installing. An install goes to the set-up program or to the package update,
 * and whatever cannot be used ends in WarnUnusableDownload. The time of the first warning is kept
 * in globals.db, so it is shared by the stations that use this database folder.
 */
#include "app/update/downloaded_updates_check.h"

#include "app/update/global_install_parameters.h"
#include "app/update/installation_settings.h"
#include "app/update/unc_path.h"
#include "app/update/update_analysis.h"
#include "app/update/update_handover.h"
#include "core/sys/files.h"
#include "core/sys/identity.h"
#include "core/sys/message_box.h"
#include "core/sys/paths.h"
#include "dbui/datasets/mdb_connection.h"
#include "descriptions/db_const.h"
#include "platform/os/codepage.h"
#include "platform/os/process_info.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/format.h"
#include "uiframework/shell/app_shutdown.h"

namespace {

void Show(const std::string& Text, int Kind) { MessageBox(os::AnsiToOem(Text), Kind | kMbOk); }

// The download cannot be installed: the first login notes the time, each
// login a whole day after it closes the program.
void WarnUnusableDownload(TMeridDB_Connection* Connection, const std::string& DbDir) {
  LogUpdateLine(_SDownloadedUpdateUnusable);
  Show(_SDownloadedUpdateUnusable, kMbKindError);
  const std::string first = ReadGlobalParam(DbDir, kGlobalHasUpdatesMessageFirstDateTime);
  const TDateTime now = Now();
  TDateTime when = 0;
  if (first.empty()) {
    const std::string text = UpdateTimeText(now);
    LogUpdateLine(_SFirstWarningNoted + text);
    WriteGlobalParam(DbDir, kGlobalHasUpdatesMessageFirstDateTime, text);
  } else if (TryUpdateTimeText(first, when)) {
    LogUpdateLine(_SFirstWarningTime + first);
    // TDateTime counts in days, so 1.0 is 24 hours. After a first warning at 09:00, a login at
    // 08:59 the next day only warns, and one at 09:00 closes the program.
    if (now - when >= 1.0) {
      LogUpdateLine(_SClosingAfterADay);
      ForceAppShutdown(Connection);
    }
  } else {
    // The unreadable text stays in place, so the message comes back at each such login and the day
    // does not start to count.
    const std::string message =
        Format(_SBadFirstWarningKey, kGlobalHasUpdatesMessageFirstDateTime, first.c_str());
    LogUpdateLine(message);
    Show(message, kMbKindError);
  }
}

}  // namespace

void CheckDownloadedUpdates(TMeridDB_Connection* Connection, const std::string& Library,
                            const std::string& Mask) {
  const std::string dbDir = DatabaseFolder(Connection);
  const std::string newestText = ReadGlobalParam(dbDir, kGlobalDownloadedMaxDateTime);
  // No recorded download means nothing is waiting.
  if (newestText.empty()) return;
  TDateTime newest = 0, database = 0;
  if (!TryUpdateTimeText(newestText, newest)) {
    LogUpdateLine(Format(_SBadGlobalsKey, kGlobalDownloadedMaxDateTime, newestText.c_str()));
    return;
  }
  const std::string databaseText = ReadSettingText(Connection, kDatabaseUpdateDateSetting);
  // A database without an update date passes this test and counts as older than any download; only
  // text that is present but unreadable stops the check.
  if (!databaseText.empty() && !TryUpdateTimeText(databaseText, database)) {
    LogUpdateLine(Format(_SBadSettingDate, kDatabaseUpdateDateSetting, databaseText.c_str()));
    return;
  }
  // Equal times mean the database already has this update. Clearing the first warning gives a
  // later bad download its own full day.
  if (!databaseText.empty() && newest <= database) {
    WriteGlobalParam(dbDir, kGlobalHasUpdatesMessageFirstDateTime, "");
    return;
  }

  // What this station installs, and from where, only its administrator
  // decides: globals.db is written by every station.
  const TInstallationSettings settings = ReadInstallationSettings();
  const std::string project = ProjectVersionInfo().ProjectTitle;
  if (settings.InstallType != kLocalInstallType) {
    WriteGlobalParam(dbDir, kGlobalHasUpdatesMessageFirstDateTime, "");
    Show(Format(_SMandatoryUpdateOther, project.c_str(), project.c_str()), kMbKindInformation);
    ForceAppShutdown(Connection);
    return;
  }
  if (settings.PublicKey.empty()) {
    LogUpdateLine(_SAutoUpdateOff);
    if (UserAccessLevel == 0) Show(_SAutoUpdateOff, kMbKindWarning);
    return;
  }
  const std::string local = Format(_SMandatoryUpdateLocal, project.c_str(), project.c_str());
  LogUpdateLine(local);
  // Shown before the folder is looked at, so a warning about an unusable download may follow it.
  Show(local, kMbKindInformation);
  const std::string folder = settings.DownloadedDir;
  if (folder.empty())
    throw Exception(Format(_SInstallSettingMissing, kInstallDownloadDirKey,
                           InstallationSettingsFile().c_str()));

  // Only an absolute folder that no other account may change, and only the
  // set-up program of its own name in it, are used.
  const std::string setup = AddBackSlash(folder) + kSetupProgram;
  // Holds the entry that the reason in why belongs to: the folder first, then the set-up program,
  // so that the log names the right one.
  std::string refused = folder;
  std::string why = UntrustedEntryReason(folder, true);
  bool hasSetup = false;
  if (why.empty()) {
    refused = setup;
    why = UntrustedEntryReason(setup, false);
    hasSetup = why.empty();
    // A missing set-up program is no obstacle, as the folder may hold packages instead. A missing
    // folder keeps its reason and is refused.
    if (why == _SMissingEntry) why.clear();
  }
  if (!why.empty()) {
    // The set-up program takes precedence: when it is present, the packages are not examined.
    LogUpdateLine(Format(_SEntryRefused, refused.c_str(), why.c_str()));
  } else if (hasSetup || HasAcceptableUpdates(Connection, folder, Mask)) {
    // Cleared before the handover, because the download has proved usable and the day of warnings
    // must not run on.
    WriteGlobalParam(dbDir, kGlobalHasUpdatesMessageFirstDateTime, "");
    if (hasSetup) {
      RunSetupUpdate(Connection, setup, dbDir, GetLocalDir("TEMP") + "/" + kUpdateTempFolder, "");
    } else {
      const std::string program = os::ProgramPath();
      InstallDownloadedUpdates(Connection, ExpandUNCFileName(ExtractFilePath(program)), folder,
                               program, Library, kDownloadedPackagesMask, StartDirectory, "");
    }
    return;
  }
  // Reached by a refused entry as well as by a folder with neither a set-up program nor acceptable
  // packages.
  WarnUnusableDownload(Connection, dbDir);
}
