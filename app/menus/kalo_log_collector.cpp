/*
 * Adds the program's own sources to the log collection. Construction refreshes the information
 * log, GetFileMasks names the files wanted by pattern, and CollectExternalFiles copies in the
 * database's backup log, which the masks do not reach. An event slot hands out the factory of this
 * class.
 */
#include "app/menus/kalo_log_collector.h"

#include "app/menus/installation_details.h"
#include "app/workspace/workspace_slots.h"
#include "core/sys/paths.h"
#include "dbui/backup/archive_log.h"
#include "dbui/datasets/mdb_connection.h"
#include "guestdomain/tools/log_collector.h"
#include "platform/os/file.h"
#include "platform/rtl/exception.h"
#include "uiframework/datasets/app_services.h"

TKaloLogCollector::TKaloLogCollector() : connection_(GetDataBaseConnection()) {
  // Written at construction so that the fresh entry is in place for the "*.txt" mask, which
  // matches "<program>_info.txt".
  try {
    AppendInstallationDetailsToInfoLog(connection_);
  } catch (const Exception& e) {
    PrintToLog(e.Message());
  }
}

std::vector<std::string> TKaloLogCollector::GetFileMasks() {
  return {"*.log",
          "*.txt",
          "*.ini",
          "*.cnf",
          "UpdateDownloader/*.log",
          "UpdateDownloader/*.txt",
          "UpdateDownloader/*.db",
          "KaloFTPSecureClient/*.log",
          "KaloFTPSecureClient/*.db",
          "KaloFTPSecureClient/protocol.txt",
          "EXP_OUT/LOGS/protocol.txt",
          "SFCHECK.LOG"};
}

void TKaloLogCollector::CollectExternalFiles() {
  auto* connection = As<TMeridDB_Connection>(connection_);
  if (connection == nullptr) return;
  const std::string source = ArchiveLogFileName(connection);
  os::FileStat stat;
  // A database without a backup log is a normal case: a failed Stat or something other than a
  // plain file ends the step without an error or an empty folder.
  if (os::CurrentFileSystem()->Stat(source, &stat) != 0 || stat.type != os::FileType::kFile) return;
  const std::string folder = CollectDir + "{db}/LOGS/";
  SCreateDirE(folder);
  TryAddFile(source, folder + "archiver.log");
}

namespace {

// The wiring asks under the class's name for the collector class.
Owned<TAbstractLogCollector> NewKaloLogCollector() { return NewLogCollector<TKaloLogCollector>(); }

const bool kRegistered =
    (RegisterEventSlot(TKaloLogCollector::StaticClass()->name,
                       [](TComEvent& Event) {
                         // The answer is a factory function and not an instance, so the
                         // constructor and its log entry wait until a collector is really made.
                         static_cast<TEvent_GetLogCollectorClass*>(Event.Data)->Class =
                             &NewKaloLogCollector;
                         Event.Handled = true;
                       }),
     true);

}  // namespace
