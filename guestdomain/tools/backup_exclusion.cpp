#include "guestdomain/tools/backup_exclusion.h"

#include "core/bus/bus.h"
#include "dbui/backup/db_archiver.h"

namespace {

void hnd_GetExcludedTables(void*, TComEvent& Event) {
  static_cast<TEvent_DBArchiver_GetExcludedTables*>(Event.Data)
      ->ExcludedTables.emplace_back(kAddressObjectsTable);
}

}  // namespace

void InstallBackupExclusion(bool Install) {
  SetupAppEventHandler(kEvDBArchiverGetExcludedTables, ProcToEventHandler(&hnd_GetExcludedTables),
                       Install);
}
