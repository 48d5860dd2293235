#include "app/kalo_main_form.h"

#include "app/demo_deskmenu.h"
#include "dbui/datasets/mdb_connection.h"

namespace {
std::string gMainDatabase;
}  // namespace

const std::string& MainDatabaseFile() { return gMainDatabase; }
void SetMainDatabaseFile(const std::string& Kst) { gMainDatabase = Kst; }

TKaloMainForm::TKaloMainForm() : TStdMainForm(nullptr) { StartIdleLogin(); }

TCustomConnection* TKaloMainForm::CreateDBC() {
  Owned<TMeridDB_Connection> connection = MakeOwned<TMeridDB_Connection>();
  connection->SetDBDName(gMainDatabase);
  connection->SetMainDatabase(true);
  connection->Open();
  return connection.release();
}

void TKaloMainForm::BuildMainDeskMenu() { PutDeskMenus(DBC(), MainMenu()); }
void TKaloMainForm::DestroyMainDeskMenu() { RemoveDeskMenus(MainMenu()); }
