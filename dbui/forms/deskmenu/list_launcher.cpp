#include "dbui/forms/deskmenu/list_launcher.h"

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "core/sys/files.h"
#include "core/sys/message_box.h"
#include "core/sys/ui_hooks.h"
#include "dbui/datasets/mdb_connection.h"
#include "dbui/datasets/mdb_table.h"
#include "dbui/deskmenu/desk_menu.h"
#include "platform/os/codepage.h"
#include "platform/rtl/format.h"
#include "uiframework/datasets/fconfig.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/text/text_editor.h"

namespace {

void CreatePlainLauncher(void*, TComEvent& event) {
  auto* data = static_cast<tEvent_ListLauncher*>(event.Data);
  if (data->Launcher == nullptr) data->Launcher = new tListLauncher;
}

const TComEventHandler kCreatePlain = ProcToEventHandler(&CreatePlainLauncher);

// The list's result in the OEM text window, on a desktop page of its own.
void ShowInTextWindow(const std::string& FileName, const std::string& Caption) {
  EditOemFile(FileName, Caption, true);
}

}  // namespace

int16_t tCall2NoBody(uint16_t, uint16_t, void*&, void*) { return -1; }
TCall2App Call2App = &tCall2NoBody;
TEditOemFileProc EditOemFileProc = &ShowInTextWindow;

void EditOemFile(const std::string& FileName, const std::string& Caption) {
  EditOemFileProc(FileName, Caption);
}

tListLauncher::~tListLauncher() {
  if (Instance != nullptr) Call2App(kCall2Kind, kCall2Free, Instance, nullptr);
}

std::string tListLauncher::DBPathName(const std::string& Name) const {
  return DeskMenuPathName(DeskMenuDatabaseFolder(Connection), Name);
}

void tListLauncher::SetParams(const std::string& Text) {
  Params = Text;
  if (Context != nullptr) Context->Params = Params.c_str();
}

void tListLauncher::Setup(TMeridDB_Connection* AConnection, const std::string& AModuleFile) {
  Connection = AConnection;
  if (AModuleFile.empty()) throw EError(_SNoModuleName);
  ModuleFile = DBPathName(AModuleFile);
  if (!SFileExistsE(ModuleFile)) throw EError(Format(_SModuleNotFound, ModuleFile.c_str()));
  int16_t arg = 3;
  Status = Call2App(kCall2Kind, kCall2Create, Instance, &arg);
  if (Status == 0) Status = Call2App(kCall2Kind, kCall2Load, Instance, &ModuleFile);
  if (Status == 0) {
    tModuleContext* context = nullptr;
    Status = Call2App(kCall2Kind, kCall2Context, Instance, &context);
    if (Status == 0) Context = context;
  }
  if (Context == nullptr || Status != 0) return;
  Context->Connection = Connection;
  Context->Configure = FConfigure;
  Context->Params = Params.c_str();
}

void tListLauncher::SetFromBrowser(TTableBrowser* ABrowser) {
  if (ABrowser != nullptr) {
    Browser = ABrowser;
    if (auto* table = As<TMeridDB_Table>(Browser->GetDataSet()))
      TableName = table->GetTableName().substr(0, 8);
  }
  if (Browser == nullptr || Context == nullptr) return;
  if (auto* table = As<TMeridDB_Table>(Browser->GetDataSet())) {
    Context->Selection = table->Selection();
    Context->CurrentRecord = table->RecNo();
  }
}

bool tListLauncher::Execute() {
  struct StatusBack {
    ~StatusBack() { EnableStatus(); }
  } back;
  Status = 0;
  int16_t start = 0;
  Status = Call2App(kCall2Kind, kCall2Run, Instance, &start);
  return Status == 0;
}

void tListLauncher::MakeList() {
  if (!Execute() || Context == nullptr || !Context->ResultProduced) return;
  if (SFileExistsE(Context->ResultFile)) {
    EditOemFile(Context->ResultFile, Context->ResultFile);
  } else {
    MessageBox(os::AnsiToOem(_SNoListResult), kMbKindError | kMbOk);
  }
}

void ExecuteListEx(const std::string& Module, const std::string& Params,
                   TMeridDB_Connection* Connection, TTableBrowser* Browser,
                   const tDeskMenuItemRec*) {
  tEvent_ListLauncher data{Module, Params, Connection, Browser, nullptr};
  SendEvent(GetAppEventList(), kEvGetListLauncher, &data);
  if (data.Launcher == nullptr)
    SendEventEx(GetAppEventList(), kEvCreateListLauncher, &data, kCreatePlain);
  if (data.Launcher == nullptr) return;
  Owned<tListLauncher> launcher(data.Launcher);
  launcher->Setup(Connection, Module);
  launcher->SetParams(Params);
  launcher->SetFromBrowser(Browser);
  launcher->MakeList();
}

void ExecuteList(const std::string& Module, const std::string& Params,
                 TMeridDB_Connection* Connection, TTableBrowser* Browser) {
  ExecuteListEx(Module, Params, Connection, Browser, nullptr);
}

void InstallListLauncher(bool Install) {
  SetupAppEventHandler(kEvCreateListLauncher, kCreatePlain, Install);
}
