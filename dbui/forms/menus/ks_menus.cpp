#include "dbui/forms/menus/ks_menus.h"

#include "core/refs/safe_ref.h"
#include "dblayer/registry/db_reg.h"
#include "dblayer/startup/net_cnf.h"
#include "dblayer/startup/subd.h"
#include "dbui/auth/station_entry.h"
#include "dbui/datasets/mdb_connection.h"
#include "dbui/forms/backup/archive_utils.h"
#include "dbui/forms/shell/database_packing.h"
#include "dbui/forms/tarqks_forms_module.h"
#include "descriptions/db_const.h"
#include "descriptions/schema/ks_descr.h"
#include "platform/rtl/text_compare.h"
#include "uiframework/forms/shell/desktops.h"
#include "uiframework/forms/shell/password_frames.h"
#include "uiframework/input/idle_action.h"

namespace {

// The module's connection when it is open, else nil.
TMeridDB_Connection* OpenConnection(const TMenuWithConnection* Module) {
  auto* connection = As<TMeridDB_Connection>(Module->get_Connection());
  return connection != nullptr && connection->Connected() ? connection : nullptr;
}

bool Connected(const TMenuWithConnection* Module) { return OpenConnection(Module) != nullptr; }

// One maintenance command waiting for the next idle pass; it does nothing
// when the connection was closed or freed meanwhile.
class TReglamentJob : public TSBaseClass {
  KALO_CLASS(TReglamentJob, TSBaseClass)
 public:
  TReglamentJob(TMeridDB_Connection* Connection, void (*Work)(TMeridDB_Connection*)) : work_(Work) {
    connection_->set_Instance(Connection);
  }
  void Run() {
    auto* connection = connection_->InstanceAs<TMeridDB_Connection>();
    if (connection != nullptr && connection->Connected()) work_(connection);
  }

 private:
  Owned<TSafeRef> connection_ = MakeOwned<TSafeRef>();
  void (*work_)(TMeridDB_Connection*);
};

void Schedule(TMeridDB_Connection* Connection, void (*Work)(TMeridDB_Connection*)) {
  auto* job = new TReglamentJob(Connection, Work);
  new TIdleAvoidProcessMessages(
      TIdleAvoidProcessMessages::TCallback::Bind<&TReglamentJob::Run>(job), job);
}

}  // namespace

// --- TArchivationMenu ------------------------------------------------------------

TArchivationMenu::TArchivationMenu(TComponent* AOwner)
    : TMenuWithConnection(AOwner, TarqksFormsModule(), kArchivationMenuLayout,
                          "\rArchivation_Archivate\rArchivation_Extract\rArchivation_Options\r",
                          "TArchivationMenu") {}

bool TArchivationMenu::DoActionExecute(const std::string& Name) {
  auto* connection = As<TMeridDB_Connection>(get_Connection());
  if (Name == "Archivation_Archivate") {
    StartBackGroundArchivation(connection);
  } else if (Name == "Archivation_Extract") {
    StartBackgroundExtraction(connection);
  } else if (Name == "Archivation_Options") {
    EditDefaultArchivationOptions(connection);
  } else {
    return false;
  }
  return true;
}

bool TArchivationMenu::DoActionUpdate(const std::string& Name) {
  if (Name == "Archivation_Archivate" || Name == "Archivation_Options")
    return Connected(this) && UserAccessLevel < 2;
  return TMenuWithConnection::DoActionUpdate(Name);
}

// --- TRegEditMenu -----------------------------------------------------------------

TRegEditMenu::TRegEditMenu(TComponent* AOwner)
    : TMenuWithConnection(AOwner, TarqksFormsModule(), kRegEditMenuLayout,
                          "\rRegEdit_FromFile\rRegEdit_FromDB\r", "TRegEditMenu") {}

bool TRegEditMenu::CheckFunctionForOpenReg(TSubSchema* Table) { return IsRegSubSchema(Table); }

bool TRegEditMenu::DoActionExecute(const std::string& Name) {
  if (Name == "RegEdit_FromDB") {
    TMeridDB_Connection* connection = OpenConnection(this);
    std::string table;
    if (connection != nullptr && RegTableChoiceProc(connection, &CheckFunctionForOpenReg, table))
      OpenRegEditorOnTable(connection, table);
    return true;
  }
  if (Name == "RegEdit_FromFile") {
    std::string file;
    if (RegFileChoiceProc(file)) OpenRegEditorOnFile(file);
    return true;
  }
  return false;
}

bool TRegEditMenu::DoActionUpdate(const std::string& Name) {
  if (Name == "RegEdit_FromDB") return Connected(this) && UserAccessLevel == 0;
  return TMenuWithConnection::DoActionUpdate(Name);
}

// --- TKSMiscMenu ------------------------------------------------------------------

TKSMiscMenu::TKSMiscMenu(TComponent* AOwner)
    : TMenuWithConnection(AOwner, TarqksFormsModule(), kKSMiscMenuLayout, "\rChangePassword\r",
                          "TKSMiscMenu") {}

bool TKSMiscMenu::DoActionExecute(const std::string& Name) {
  if (Name != "ChangePassword") return false;
  ChangeUserPassword(get_Connection());
  return true;
}

bool TKSMiscMenu::DoActionUpdate(const std::string& Name) {
  if (Name == "ChangePassword") return Connected(this) && UserPrivateCode != 0;
  return TMenuWithConnection::DoActionUpdate(Name);
}

// --- TDBParamsMenu ----------------------------------------------------------------

TDBParamsMenu::TDBParamsMenu(TComponent* AOwner)
    : TMenuWithConnection(AOwner, TarqksFormsModule(), kDBParamsMenuLayout,
                          "\rConfig_DataBaseOptions\r", "TDBParamsMenu") {}

bool TDBParamsMenu::DoActionExecute(const std::string& Name) {
  if (Name != "Config_DataBaseOptions") return false;
  if (NetConfigureDialog(true, DBStationName) != 0)
    EnterStation(OpenConnection(this), DBStationName);
  return true;
}

// --- TReglamentMenu ---------------------------------------------------------------

TReglamentMenu::TReglamentMenu(TComponent* AOwner)
    : TMenuWithConnection(AOwner, TarqksFormsModule(), kReglamentMenuLayout,
                          "\rReglament_Pack\rReglament_Restore\rReglament_Compress\r",
                          "TReglamentMenu") {}

void TReglamentMenu::Pack(TMeridDB_Connection* Connection) {
  ClearAllDesktops();
  if (ArchivateIfNeededAndContinue(Connection, _SPackingQuestion))
    ExecuteDataBasePacking(Connection);
}

void TReglamentMenu::Compress(TMeridDB_Connection* Connection) {
  ClearAllDesktops();
  if (!ArchivateIfNeededAndContinue(Connection, _SIsArchivationNeededBeforeCompress)) return;
  ExecuteDataBaseCompression(Connection);
}

void TReglamentMenu::Restore(TMeridDB_Connection* Connection) {
  ClearAllDesktops();
  ExecuteDataBaseRestore(Connection);
}

bool TReglamentMenu::DoActionExecute(const std::string& Name) {
  void (*work)(TMeridDB_Connection*) = nullptr;
  if (SameText(Name, "Reglament_Pack")) {
    work = &Pack;
  } else if (SameText(Name, "Reglament_Restore")) {
    work = &Restore;
  } else if (SameText(Name, "Reglament_Compress")) {
    work = &Compress;
  } else {
    return false;
  }
  if (TMeridDB_Connection* connection = OpenConnection(this)) Schedule(connection, work);
  return true;
}

bool TReglamentMenu::DoActionUpdate(const std::string& Name) {
  if (SameText(Name, "Reglament_Pack") || SameText(Name, "Reglament_Restore") ||
      SameText(Name, "Reglament_Compress"))
    return Connected(this) && UserAccessLevel == 0;
  return TMenuWithConnection::DoActionUpdate(Name);
}

namespace {
const bool kRegistered =
    (RegisterClasses({TArchivationMenu::StaticClass(), TRegEditMenu::StaticClass(),
                      TKSMiscMenu::StaticClass(), TDBParamsMenu::StaticClass(),
                      TReglamentMenu::StaticClass()}),
     true);
}  // namespace
