// The administration menu: the exchange with the state system (export,
// answer import, a repeated sending), the database update and the intake of
// pre-registrations from other programs; its items are shown to
// administrators (access level 0) only. Beside it, the service command that
// deletes the company identifier the state system gave the hotel.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "uiframework/forms/shell/menu_modules.h"

class TMeridDB_Connection;
class TSafeRef;

inline constexpr char kAdminMenuLayout[] = "{B2842240-427C-4D4F-B516-B1F7A5BE5F7C}";
inline constexpr char kDeleteCompanyIdMenuLayout[] = "{A2A2F966-DBFA-430A-B3F9-6F3DFAD33AAC}";

inline constexpr char _SCompanyIdNotFound[] = "Идентификатор организации не найден.";
inline constexpr char _SCompanyIdDeleteCaption[] = "Удаление идентификатора";
inline constexpr char _SCompanyIdDeletePrompt[] = "Введите пароль на удаление:";
inline constexpr char _SWrongPassword[] = "Неверный пароль.";
inline constexpr char _SCompanyIdDeleted[] = "Идентификатор организации удалён.";
inline constexpr char kRepeatExportDesktop[] = "EXP_POVT.wds";
inline constexpr char kInstUtilsLibrary[] = "KaloInstUtils.dll";
inline constexpr char kDatabaseUpdateMask[] = "*kal.upd";

// One administration command: its action name and what it runs on the
// logged-in user's connection.
struct TAdminCommand {
  const char* Action;
  std::function<void(TMeridDB_Connection* Connection)> Run;
};
// The six commands in menu order. Tests may swap a routine for a recorder
// and put the original back.
std::vector<TAdminCommand>& AdminCommands();

class TAdminMenu : public TMenuDataModule {
  KALO_CLASS(TAdminMenu, TMenuDataModule)
 public:
  // Follows the login state from now on (both handlers are removed with the
  // module). Raises when the layout's joiner does not begin with a submenu.
  explicit TAdminMenu(TComponent* AOwner = nullptr);
  ~TAdminMenu() override;

  // Runs the command of that name on the held connection (true); other
  // names are not handled (false).
  bool DoActionExecute(const std::string& Name) override;
  // The six names: while the held connection exists and is connected.
  bool DoActionUpdate(const std::string& Name) override;
  // Each item of the first submenu visible exactly when UserAccessLevel is 0.
  void RefreshVisibility();
  // Nil when nobody is logged in or the connection was freed.
  TMeridDB_Connection* Connection() const;

 private:
  void hnd_LoggedIn(TComEvent& Event);
  void hnd_LoggedOut(TComEvent& Event);
  Owned<TSafeRef> connection_;
};

class TDeleteCompanyIdMenu : public TMenuWithConnection {
  KALO_CLASS(TDeleteCompanyIdMenu, TMenuWithConnection)
 public:
  explicit TDeleteCompanyIdMenu(TComponent* AOwner = nullptr);
  // "DeleteCompanyId": without a stored identifier an error box and no
  // question; else the password question, and on the right password the
  // deletion at the next idle pass (DeleteCompanyId).
  bool DoActionExecute(const std::string& Name) override;
  bool DoActionUpdate(const std::string& Name) override;
};

// The idle work of the deletion: desktops cleared, the engine exclusive, the
// row deleted and the user told, the database packed; the engine goes back
// to shared mode also after a failure, which then passes on.
void DeleteCompanyId(TMeridDB_Connection* Connection);

// The engine steps of the deletion (defaults ksSetToExclusiveMode,
// ksReInstall and ExecuteDataBasePacking); tests record them instead, as a
// test engine has no station registration to restart.
struct TCompanyIdDeletionHooks {
  void (*SetExclusive)() = nullptr;
  void (*ReInstall)(bool Shared) = nullptr;
  void (*Pack)(TMeridDB_Connection* Connection) = nullptr;
};
extern TCompanyIdDeletionHooks CompanyIdDeletionHooks;
