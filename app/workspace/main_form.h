// The program's main form: the engine database's standard main form with
// the program's tool bar above the desktops, its menu modules joined into
// the main menu, the hotel's name in the caption while a user works, the
// three desk menus of the registration work at the front of the menu bar
// once the database is open, and the login started by itself.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dbui/forms/shell/ks_std_main_form.h"

class TKaloToolBar;
class TMenuDataModule;
class TRefreshSocket;

inline constexpr int32_t kMainFormMinHeight = 400;
inline constexpr int32_t kMainFormMinWidth = 600;
// The tool bar as the form's object attribute.
inline constexpr char kToolBarAttr[] = "H16XONF0X";
// The log's warning when the program's folder holds no help file.
inline constexpr char _SHelpFileMissing[] =
    "Файл справки %s не найден; справка программы недоступна.";

// The desk menus of the registration work: caption and desk-menu group,
// built in this order and each put first on the bar.
struct TRegistrationDeskMenu {
  const char* Caption;
  uint8_t Group;
};
inline constexpr TRegistrationDeskMenu kRegistrationDeskMenus[] = {
    {"&Контроль", 8},
    {"Регистрационный учёт &гр. РФ", 9},
    {"&Регистрационный учёт ИГ", 1},
};

class TMainForm : public TKSStdMainForm {
  KALO_CLASS(TMainForm, TKSStdMainForm)
 public:
  TMainForm();
  ~TMainForm() override;

  // "<inherited> — <general.company_name>" while a user is logged in on the
  // form's open connection; else the inherited caption.
  std::string GetCaptionText() override;
  TKaloToolBar* ToolBar() const;
  const std::vector<TMenuDataModule*>& MenuModules() const { return modules_; }

 protected:
  // The help file's copy is refreshed first (a help file missing beside
  // the program is only logged; another failure is logged and shown), the
  // database is opened, and then the login starts at idle.
  void DoBeforeApplicationRun() override;
  // Empty: the whole database, not one project of it.
  std::string GetProjectName() override { return std::string(); }
  // The desk menus of the registration work.
  void DoAfterOpenDatabase() override;

 private:
  void hnd_AboutExecuted(TComEvent& Event);

  std::vector<TMenuDataModule*> modules_;
  // Nil when it could not listen (logged; the program works without it).
  std::unique_ptr<TRefreshSocket> socket_;
  std::vector<TComponent*> deskMenus_;
  // The login is started once the before-run event has opened the database.
  bool loginAfterOpen_ = false;
};
