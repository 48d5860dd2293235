#include "app/menus/admin_menu.h"

#include "app/common/registrations.h"
#include "app/exchange/export_commands.h"
#include "app/exchange/predreg_csv_import.h"
#include "app/exchange/predreg_xml_importer.h"
#include "app/menus/known_actions.h"
#include "app/update/update_handover.h"
#include "app/workspace/app_module.h"
#include "core/bus/bus.h"
#include "core/refs/safe_ref.h"
#include "core/sys/message_box.h"
#include "dblayer/startup/ks_init.h"
#include "dbui/datasets/mdb_connection.h"
#include "dbui/forms/shell/database_packing.h"
#include "dbui/settings/ks_settings.h"
#include "descriptions/db_const.h"
#include "guestdomain/common/program_settings.h"
#include "guestdomain/common/service_password.h"
#include "guestdomain/forms/desktop_file.h"
#include "guestdomain/import/answer_importer.h"
#include "platform/os/codepage.h"
#include "platform/rtl/exception.h"
#include "platform/widgets/tb_items.h"
#include "uiframework/datasets/cnf_hnd.h"
#include "uiframework/forms/shell/desktops.h"
#include "uiframework/input/idle_action.h"
#include "uiframework/shell/authorization.h"

TCompanyIdDeletionHooks CompanyIdDeletionHooks{&ksSetToExclusiveMode, &ksReInstall,
                                               &ExecuteDataBasePacking};

namespace {

constexpr char kCompanyIdKey[] = "ppo_t.company_id";

void Box(const char* Text, int Kind) { MessageBox(os::AnsiToOem(Text), Kind | kMbOk); }

TMeridDB_Connection* Open(TCustomConnection* Connection) {
  auto* connection = As<TMeridDB_Connection>(Connection);
  return connection != nullptr && connection->Connected() ? connection : nullptr;
}

const TAdminCommand* FindCommand(const std::string& Name) {
  for (const TAdminCommand& command : AdminCommands())
    if (Name == command.Action) return &command;
  return nullptr;
}

// The deletion waiting for the next idle pass; nothing happens when the
// connection was closed or freed meanwhile.
class TDeleteCompanyIdJob : public TSBaseClass {
  KALO_CLASS(TDeleteCompanyIdJob, TSBaseClass)
 public:
  explicit TDeleteCompanyIdJob(TMeridDB_Connection* Connection) {
    connection_->set_Instance(Connection);
  }
  void Run() {
    if (TMeridDB_Connection* connection = Open(connection_->InstanceAs<TCustomConnection>()))
      DeleteCompanyId(connection);
  }

 private:
  Owned<TSafeRef> connection_ = MakeOwned<TSafeRef>();
};

}  // namespace

std::vector<TAdminCommand>& AdminCommands() {
  static std::vector<TAdminCommand> commands = {
      {"Admin_ExportToTerritory", &RunExportToTerritory},
      {"Admin_ImportFromTerritory",
       [](TMeridDB_Connection* Connection) { RunImportAnswers(Connection, nullptr); }},
      {"Admin_RunAutoUpdate",
       [](TMeridDB_Connection* Connection) {
         RunDatabaseUpdate(Connection, kInstUtilsLibrary, kDatabaseUpdateMask);
       }},
      {"Admin_RepeatExportToTerritory",
       [](TMeridDB_Connection* Connection) {
         LoadNewDesktopFromFile(Connection, kRepeatExportDesktop, "");
       }},
      {"Admin_ImportDataFromOtherPrograms",
       [](TMeridDB_Connection* Connection) { ImportPredRegFromXML(Connection); }},
      {"Admin_ImportDataFromCSV",
       [](TMeridDB_Connection* Connection) { ImportPredRegFromCSV(Connection); }},
  };
  return commands;
}

// --- TAdminMenu -------------------------------------------------------------

TAdminMenu::TAdminMenu(TComponent* AOwner)
    : TMenuDataModule(AOwner, KaloAppModule(), kAdminMenuLayout, KnownActionsOf(AdminCommands()),
                      "TAdminMenu"),
      connection_(MakeOwned<TSafeRef>()) {
  const auto& items = Joiner->JoinedItems();
  if (items.empty() || !items.front()->InheritsFrom(TTBXSubmenuItem::StaticClass()))
    throw EError("Первый элемент меню администрирования должен быть подменю.");
  InstallAppEventHandler(kEvUserLoggedIn, TComEventHandler::Bind<&TAdminMenu::hnd_LoggedIn>(this));
  InstallAppEventHandler(kEvUserLoggedOut,
                         TComEventHandler::Bind<&TAdminMenu::hnd_LoggedOut>(this));
  RefreshVisibility();
}

TAdminMenu::~TAdminMenu() {
  RemoveAppEventHandler(kEvUserLoggedIn, TComEventHandler::Bind<&TAdminMenu::hnd_LoggedIn>(this));
  RemoveAppEventHandler(kEvUserLoggedOut, TComEventHandler::Bind<&TAdminMenu::hnd_LoggedOut>(this));
}

TMeridDB_Connection* TAdminMenu::Connection() const {
  return connection_->Assigned() ? connection_->InstanceAs<TMeridDB_Connection>() : nullptr;
}

void TAdminMenu::RefreshVisibility() {
  TMenuItem* submenu = Joiner->JoinedItems().front();
  for (int i = 0; i < submenu->Count(); ++i) submenu->Items(i)->SetVisible(UserAccessLevel == 0);
}

void TAdminMenu::hnd_LoggedIn(TComEvent& Event) {
  connection_->set_Instance(static_cast<TEvent_AuthConnection*>(Event.Data)->Connection);
  PassEvent(Event);
  RefreshVisibility();
}

void TAdminMenu::hnd_LoggedOut(TComEvent& Event) {
  PassEvent(Event);
  RefreshVisibility();
  auto* gone = static_cast<TEvent_AuthConnection*>(Event.Data)->Connection;
  if (connection_->Assigned() && gone == connection_->get_Instance())
    connection_->set_Instance(nullptr);
}

bool TAdminMenu::DoActionExecute(const std::string& Name) {
  const TAdminCommand* command = FindCommand(Name);
  if (command == nullptr) return false;
  TMeridDB_Connection* connection = Open(Connection());
  if (connection != nullptr) command->Run(connection);
  return true;
}

bool TAdminMenu::DoActionUpdate(const std::string& Name) {
  if (FindCommand(Name) == nullptr) return TMenuDataModule::DoActionUpdate(Name);
  return Open(Connection()) != nullptr;
}

// --- TDeleteCompanyIdMenu ---------------------------------------------------

TDeleteCompanyIdMenu::TDeleteCompanyIdMenu(TComponent* AOwner)
    : TMenuWithConnection(AOwner, KaloAppModule(), kDeleteCompanyIdMenuLayout,
                          "\rDeleteCompanyId\r", "TDeleteCompanyIdMenu") {}

bool TDeleteCompanyIdMenu::DoActionExecute(const std::string& Name) {
  if (Name != "DeleteCompanyId") return TMenuWithConnection::DoActionExecute(Name);
  TMeridDB_Connection* connection = Open(get_Connection());
  if (connection == nullptr) return true;
  if (!ReadCompanyId(connection)) {
    Box(_SCompanyIdNotFound, kMbKindError);
    return true;
  }
  std::string password;
  if (InputQueryProc == nullptr ||
      !InputQueryProc(_SCompanyIdDeleteCaption, _SCompanyIdDeletePrompt, password))
    return true;
  if (password != GetPasswordForCompanyIdDelete(GetProgramSettings(connection).OwnerId)) {
    Box(_SWrongPassword, kMbKindError);
    return true;
  }
  auto* job = new TDeleteCompanyIdJob(connection);
  new TIdleAvoidProcessMessages(
      TIdleAvoidProcessMessages::TCallback::Bind<&TDeleteCompanyIdJob::Run>(job), job);
  return true;
}

bool TDeleteCompanyIdMenu::DoActionUpdate(const std::string& Name) {
  if (Name != "DeleteCompanyId") return TMenuWithConnection::DoActionUpdate(Name);
  return Open(get_Connection()) != nullptr;
}

void DeleteCompanyId(TMeridDB_Connection* Connection) {
  ClearAllDesktops();
  // A failed exclusive restart has already put the engine back in shared
  // mode.
  CompanyIdDeletionHooks.SetExclusive();
  try {
    if (!ReadCompanyId(Connection)) {
      Box(_SCompanyIdNotFound, kMbKindError);
    } else {
      DeleteSettingFromDB(Connection, kCompanyIdKey);
      Box(_SCompanyIdDeleted, kMbKindInformation);
      CompanyIdDeletionHooks.Pack(Connection);
    }
  } catch (...) {
    CompanyIdDeletionHooks.ReInstall(true);
    throw;
  }
  CompanyIdDeletionHooks.ReInstall(true);
}

namespace {
const bool kRegistered =
    (RegisterClasses({TAdminMenu::StaticClass(), TDeleteCompanyIdMenu::StaticClass()}), true);
}  // namespace
