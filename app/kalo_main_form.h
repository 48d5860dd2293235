// The program's main form: the standard main form over the engine database
// that the program was started with. It shows the main menu, the desktops
// and the status line, and starts the login as soon as the event loop runs.
#pragma once

#include <string>

#include "uiframework/forms/shell/std_main_form.h"

class TKaloMainForm : public TStdMainForm {
  KALO_CLASS(TKaloMainForm, TStdMainForm)
 public:
  TKaloMainForm();

 protected:
  // Opens MainDatabaseFile() as the main database through the engine
  // connection; a database that does not open raises (the program does
  // not start).
  TCustomConnection* CreateDBC() override;
  // The desk menus on the main tool bar.
  void BuildMainDeskMenu() override;
  void DestroyMainDeskMenu() override;
};

// The schema description file of the database the main form opens.
const std::string& MainDatabaseFile();
void SetMainDatabaseFile(const std::string& Kst);
