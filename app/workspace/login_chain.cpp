#include "app/workspace/login_chain.h"

#include <utility>

#include "app/common/startup_maintenance.h"
#include "app/update/downloaded_updates_check.h"
#include "app/update/downloader_work_checker.h"
#include "app/update/global_install_parameters.h"
#include "app/update/update_handover.h"
#include "app/workspace/kalo_config.h"
#include "app/workspace/workspace_slots.h"
#include "core/bus/bus.h"
#include "core/sys/message_box.h"
#include "dblayer/records/operation_password.h"
#include "dblayer/startup/subd.h"
#include "dbui/datasets/mdb_connection.h"
#include "dbui/forms/backup/archive_utils.h"
#include "dbui/forms/shell/database_packing.h"
#include "descriptions/db_const.h"
#include "guestdomain/common/idle_execute.h"
#include "guestdomain/forms/answer_reminder.h"
#include "guestdomain/forms/signer_check.h"
#include "platform/os/codepage.h"
#include "platform/rtl/format.h"
#include "platform/rtl/logging.h"
#include "uiframework/shell/authorization.h"

namespace {

void CallConnectionSlot(const char* Name, TCustomConnection* Connection) {
  if (const TSlotConnectionRoutine* routine = FindConnectionSlot(Name)) (*routine)(Connection);
}

// One idle task: the routine registered under its name when it runs.
template <size_t I>
void RunIdleTask(TCustomConnection* Connection) {
  CallConnectionSlot(kLoginIdleTasks[I], Connection);
}

template <size_t... I>
std::vector<TIdleExecuteProc> IdleTasks(std::index_sequence<I...>) {
  return {&RunIdleTask<I>...};
}

// The update steps serve the program's engine databases only: globals.db
// lies beside an engine schema file.
void CheckProgramDownloadedUpdates(TCustomConnection* Connection) {
  if (auto* connection = dynamic_cast<TMeridDB_Connection*>(Connection))
    CheckDownloadedUpdates(connection, kProgramSupportLibrary, kProgramPackageMask);
}

void StartProgramDownloaderWorkCheck(TCustomConnection* Connection) {
  if (auto* connection = dynamic_cast<TMeridDB_Connection*>(Connection))
    StartDownloaderWorkCheck(connection);
}

// The guest domain's own start tasks take their places in the list.
const bool kRegistered =
    (RegisterConnectionSlot("CheckForSignerExists", &CheckForSignerExists),
     // At the login its answer only tells the user; the export asks it again.
     RegisterConnectionSlot(
         "CheckRequiredConfigFields",
         [](TCustomConnection* Connection) { CheckRequiredConfigFields(Connection); }),
     RegisterConnectionSlot("StartAnswerReminder", &StartAnswerReminder),
     RegisterConnectionSlot(kCheckDownloadedUpdatesSlot, &CheckProgramDownloadedUpdates),
     RegisterConnectionSlot(kStartDownloaderWorkCheckSlot, &StartProgramDownloaderWorkCheck), true);

}  // namespace

void RunStartupMaintenance(TCustomConnection* Connection) {
  auto* connection = dynamic_cast<TMeridDB_Connection*>(Connection);
  if (connection == nullptr || !IsPackingNeeded(connection->DBMS())) return;
  MessageBox(os::AnsiToOem(_SMaintenanceWarning), kMbKindWarning | kMbOk);
  if (ArchivateIfNeededAndContinue(connection, _SPackingQuestion))
    ExecuteDataBasePacking(connection);
}

void LoadOperationSecret(TCustomConnection* Connection) {
  auto* connection = dynamic_cast<TMeridDB_Connection*>(Connection);
  if (connection == nullptr) return;
  const std::string file = DatabaseFolder(connection) + kOperationSecretFileName;
  LoadOperationPasswordSecret(file);
  if (IsDefaultOperationSecretInUse() && UserAccessLevel == kAllRightsLevel)
    MessageBox(os::AnsiToOem(Format(_SDefaultOperationSecret, file.c_str())),
               kMbKindWarning | kMbOk);
}

void hnd_UserLoggedIn(void*, TComEvent& Event) {
  TCustomConnection* connection = static_cast<TEvent_AuthConnection*>(Event.Data)->Connection;
  LoadOperationSecret(connection);
  RunStartupMaintenance(connection);
  PassEvent(Event);
  // The shared globals.db may be unwritable for this system user or damaged:
  // the update checks then log why and the user is logged in all the same.
  for (const char* slot : {kCheckDownloadedUpdatesSlot, kStartDownloaderWorkCheckSlot}) {
    try {
      CallConnectionSlot(slot, connection);
    } catch (const EGlobalsFileError& e) {
      LogMessage(e.Message());
    }
  }
  // Frees itself after its last task or with the connection.
  new TIdleExecute(connection, IdleTasks(std::make_index_sequence<kLoginIdleTasks.size()>()));
}
