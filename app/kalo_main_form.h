// The program's main form: the engine database's standard main form (the
// database of the first command-line parameter, the login, the caption)
// with the main menu, the desktops and the status line. It starts the login
// as soon as the event loop runs.
#pragma once

#include <string>

#include "dbui/forms/shell/ks_std_main_form.h"

class TKaloMainForm : public TKSStdMainForm {
  KALO_CLASS(TKaloMainForm, TKSStdMainForm)
 public:
  TKaloMainForm();

 protected:
  // Empty: the whole database, not one project of it.
  std::string GetProjectName() override { return std::string(); }
  // The desk menus on the main tool bar.
  void DoAfterOpenDatabase() override;
};
