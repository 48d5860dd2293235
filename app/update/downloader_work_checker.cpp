/*
 * Compares the times the downloader left in globals.db with the clock and warns when they are too
 * old. The constructor makes the first check, and IdleAction repeats it once a period. Nothing
 * remembers that a warning was shown, so it returns with each check until the stored times are
 * recent again.
 */
#include "app/update/downloader_work_checker.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "app/update/global_install_parameters.h"
#include "core/sys/identity.h"
#include "core/sys/message_box.h"
#include "dbui/datasets/mdb_connection.h"
#include "dbui/settings/ks_settings.h"
#include "platform/os/codepage.h"
#include "platform/rtl/format.h"

#ifndef KALO_PUBLISHER_SITE
#define KALO_PUBLISHER_SITE ""
#endif

namespace {

int32_t CheckPeriodMs(TMeridDB_Connection* Connection) {
  int32_t minutes = 0;
  if (!TryReadIntegerSettingFromDB(Connection, kCheckDownloaderPeriodSetting, minutes))
    return kDefaultDownloaderCheckPeriodMs;
  // In 64 bits: a period of more than 35791 minutes would overflow the
  // milliseconds; it waits as long as a period can.
  const int64_t ms = int64_t{minutes} * 60000;
  // A negative setting becomes 0; 90 minutes give 5400000.
  return static_cast<int32_t>(std::clamp<int64_t>(ms, 0, std::numeric_limits<int32_t>::max()));
}

// A stored time less than a whole day away from now, before or after.
bool WithinADay(const std::string& text, TDateTime now) {
  TDateTime when = 0;
  // Text that is no time counts as not recent. The absolute difference lets a time slightly ahead
  // of this clock, written by another computer, count as recent.
  return TryUpdateTimeText(text, when) && std::fabs(now - when) < 1.0;
}

void Warn(const std::string& message, const std::string& detail) {
  LogUpdateLine(message);
  // The detail goes to the log only; the box shows just the message.
  LogUpdateLine(detail);
  MessageBox(os::AnsiToOem(message), kMbKindWarning | kMbOk);
}

}  // namespace

const char* PublisherSite() { return KALO_PUBLISHER_SITE; }

THUpdateDownloaderWorkChecker::THUpdateDownloaderWorkChecker(TMeridDB_Connection* Connection)
    : TAbstractPeriodicAction(Connection, CheckPeriodMs(Connection)), connection_(Connection) {
  CheckDownloaderWork();
}

void THUpdateDownloaderWorkChecker::CheckDownloaderWork() {
  IdleClient()->Enabled = false;
  // The destructor enables the client again on every way out, including the early returns and an
  // exception from reading globals.db.
  struct Reenable {
    TIdleClient* client;
    ~Reenable() { client->Enabled = true; }
  } reenable{IdleClient()};

  const std::string dbDir = DatabaseFolder(connection_);
  const TDateTime now = Now();
  // A recent installation ends the check, so a new downloader has a day to make its first run.
  if (WithinADay(ReadGlobalParam(dbDir, kGlobalInstallDateTime), now)) return;
  const std::string checked = ReadGlobalParam(dbDir, kGlobalCheckDateTime);
  if (WithinADay(checked, now)) {
    const std::string succeeded = ReadGlobalParam(dbDir, kGlobalSuccessCheckDateTime);
    // The downloader ran within the day; if it also succeeded all is well, otherwise the source
    // was out of its reach.
    if (WithinADay(succeeded, now)) return;
    const std::string home = ReadGlobalParam(dbDir, kGlobalUpdaterHome);
    Warn(Format(_SSourceUnreachable, PublisherSite(), home.c_str(), PublisherSite()),
         _SLastSuccessfulCheck + succeeded);
    return;
  }
  const std::string project = ProjectVersionInfo().ProjectTitle;
  // No check time at all is taken as a downloader that was never installed, an old or unreadable
  // one as a downloader that stopped running.
  Warn(checked.empty() ? Format(_SDownloaderNotInstalled, project.c_str())
                       : Format(_SDownloaderNotStarted, project.c_str(), checked.c_str(),
                                UpdateTimeText(now).c_str()),
       _SLastCheck + checked);
}

THUpdateDownloaderWorkChecker* StartDownloaderWorkCheck(TMeridDB_Connection* Connection) {
  return new THUpdateDownloaderWorkChecker(Connection);
}
