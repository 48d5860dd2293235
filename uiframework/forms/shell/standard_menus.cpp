// The standard modules act through the desktops container, the
// configuration services and the entry points other parts register; a
// command whose entry point is missing answers "disabled" to its update.
#include "uiframework/forms/shell/standard_menus.h"

#include <QGuiApplication>

#include "core/sys/identity.h"
#include "core/sys/message_box.h"
#include "descriptions/db_const.h"
#include "descriptions/schema/schema_intf.h"
#include "platform/classes/actions.h"
#include "platform/classes/custom_connection.h"
#include "platform/classes/memory_stream.h"
#include "platform/os/codepage.h"
#include "platform/os/process.h"
#include "platform/widgets/forms.h"
#include "uiframework/datasets/app_services.h"
#include "uiframework/datasets/cnf_file.h"
#include "uiframework/datasets/fconfig.h"
#include "uiframework/datasets/idle_blocker.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/forms/shell/desktops.h"
#include "uiframework/forms/shell/log_archive_dialog.h"
#include "uiframework/input/idle_action.h"
#include "uiframework/shell/desk_menu_storage.h"

TIsShiftDownProc IsShiftDownProc = [] {
  return (QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier) != 0;
};
TOpenFolderProc OpenFolderProc = &os::OpenDocument;

TMenuEntryPoints& MenuEntryPoints() {
  static TMenuEntryPoints points;
  return points;
}

namespace {

TDesktop* ActiveDesktop() {
  TDesktopsContainer* container = nullptr;
  return TryGetDesktopsContainer(container) ? container->GetActiveDesktop() : nullptr;
}

TCustomConnection* ConnectedDataBase() {
  TCustomConnection* connection = GetDataBaseConnection();
  return connection != nullptr && connection->Connected() ? connection : nullptr;
}

void CloseCurrentWindow(void*) {
  TDesktop* desktop = ActiveDesktop();
  TCustomForm* window = desktop != nullptr ? desktop->GetCurrentWindow() : nullptr;
  if (window != nullptr) window->Close();
}

void LoadFromStorage(bool InNewDesktop) {
  TStream* stream = nullptr;
  int32_t kind = 0;
  std::string fileName, title;
  TCustomConnection* connection = GetDataBaseConnection();
  if (GetDataFromStorage(connection, sfDesktop, stream, kind, fileName, title))
    LoadDesktopFromFileStream(connection, stream, InNewDesktop, title, fileName);
}

void SaveToStorage() {
  TDesktop* desktop = ActiveDesktop();
  if (desktop == nullptr) return;
  TMemoryStream file;
  desktop->SaveToFileStream(&file);
  SaveDataToStorage(GetDataBaseConnection(), sfDesktop, &file);
}

std::string WindowsKnownActions() {
  std::string names =
      "\rWindows_Next\rWindows_Prev\rWindows_Close\rWindows_Save\rWindows_Load\rWindows_NewTab"
      "\rWindows_CloseTab\rWindows_SaveAsPresentation\rWindows_LoadAsPresentation"
      "\rWindows_Load_InNewTab\r";
  if (IsDeskMenuStorageAvailable())
    names += "Windows_Storage_Save\rWindows_Storage_Load\rWindows_Storage_Load_InNewTab\r";
  return names;
}

bool AnyFieldShownInGrids(TCustomConnection* Connection, const std::string& Table) {
  ComPtr<IMeridConnection> intf;
  ComPtr<ITableSpec> spec;
  if (!TryGetIConnection(Connection, intf) ||
      !intf->GetDBSchemaSpec()->TryGetTableSpecByName(Table, spec))
    return false;
  for (int i = 0; i < spec->GetFieldSpecCount(); ++i)
    if (spec->GetFieldSpec(i)->GetShowInGrid()) return true;
  return false;
}

}  // namespace

// --- Windows ---

TWindowsMenu::TWindowsMenu(TComponent* AOwner)
    : TMenuDataModule(AOwner, kWindowsMenuLayout, WindowsKnownActions()) {
  if (IsDeskMenuStorageAvailable()) return;
  const std::pair<const char*, const char*> pairs[] = {
      {"Windows_Storage_Load", "Windows_Load"},
      {"Windows_Storage_Save", "Windows_Save"},
      {"Windows_Storage_Load_InNewTab", "Windows_Load_InNewTab"}};
  for (const auto& [storage, file] : pairs) {
    TAction* storageAction = ActionOf(storage);
    TAction* fileAction = ActionOf(file);
    storageAction->SetEnabled(false);
    storageAction->SetVisible(false);
    fileAction->SetShortCut(storageAction->ShortCut());
  }
}

bool TWindowsMenu::DoActionExecute(const std::string& Name) {
  TDesktop* desktop = ActiveDesktop();
  TCustomConnection* connection = GetDataBaseConnection();
  auto& entries = MenuEntryPoints();
  if (Name == "Windows_Next" || Name == "Windows_Prev") {
    if (desktop == nullptr) return true;
    if (Name == "Windows_Next") {
      desktop->SelectNextWindow();
    } else {
      desktop->SelectPrevWindow();
    }
  } else if (Name == "Windows_Close") {
    // Closing runs outside the command, and waits while a background
    // request runs.
    auto* close = new TIdleAvoidProcessMessages(&CloseCurrentWindow, nullptr);
    new TIdleProcBlockerOnAsyncReq(close->IdleClient(), nullptr);
  } else if (Name == "Windows_Save") {
    SaveDesktopToFileWithDialog();
  } else if (Name == "Windows_Load") {
    LoadDesktopFromFileWithDialog(connection, IsShiftDownProc());
  } else if (Name == "Windows_Load_InNewTab") {
    LoadDesktopFromFileWithDialog(connection, true);
  } else if (Name == "Windows_NewTab") {
    GetDesktopsContainer()->NewDesktop();
  } else if (Name == "Windows_CloseTab") {
    if (desktop != nullptr) SafeCloseTab(desktop);
  } else if (Name == "Windows_SaveAsPresentation") {
    if (desktop != nullptr && entries.PresentationEdit != nullptr)
      entries.PresentationEdit(connection, desktop);
  } else if (Name == "Windows_LoadAsPresentation") {
    if (entries.EditLayout != nullptr) entries.EditLayout();
  } else if (Name == "Windows_Storage_Save") {
    SaveToStorage();
  } else if (Name == "Windows_Storage_Load") {
    LoadFromStorage(IsShiftDownProc());
  } else if (Name == "Windows_Storage_Load_InNewTab") {
    LoadFromStorage(true);
  } else {
    return TMenuDataModule::DoActionExecute(Name);
  }
  return true;
}

bool TWindowsMenu::DoActionUpdate(const std::string& Name) {
  TDesktopsContainer* container = nullptr;
  TryGetDesktopsContainer(container);
  TDesktop* desktop = container != nullptr ? container->GetActiveDesktop() : nullptr;
  const bool loggedIn = UserPrivateCode != 0;
  if (Name == "Windows_Next" || Name == "Windows_Prev")
    return desktop != nullptr && desktop->GetWindowCount() > 1;
  if (Name == "Windows_Close") return desktop != nullptr && desktop->GetCurrentWindow() != nullptr;
  if (Name == "Windows_CloseTab") return container != nullptr && container->GetDesktopCount() > 0;
  if (Name == "Windows_LoadAsPresentation")
    return loggedIn && MenuEntryPoints().EditLayout != nullptr;
  if (Name == "Windows_Load" || Name == "Windows_Load_InNewTab" || Name == "Windows_Storage_Load" ||
      Name == "Windows_Storage_Load_InNewTab")
    return loggedIn;
  if (Name == "Windows_SaveAsPresentation")
    return desktop != nullptr && MenuEntryPoints().PresentationEdit != nullptr;
  if (Name == "Windows_Save") return desktop != nullptr;
  if (Name == "Windows_Storage_Save") return UserAccessLevel == 0 && desktop != nullptr;
  return TMenuDataModule::DoActionUpdate(Name);
}

// --- File ---

TFileMenu::TFileMenu(TComponent* AOwner)
    : TMenuDataModule(AOwner, kFileMenuLayout,
                      "\rFile_Exit\rFile_New\rFile_Edit\rFile_View\rFile_EditRTF\r") {}

bool TFileMenu::DoActionExecute(const std::string& Name) {
  auto& entries = MenuEntryPoints();
  TCustomForm* main = Application()->MainForm();
  if (Name == "File_Exit") {
    if (main != nullptr) main->Close();
  } else if (Name == "File_New" || Name == "File_Edit") {
    if (entries.CreateStandardEditorForm != nullptr)
      entries.CreateStandardEditorForm(main, Name == "File_Edit");
  } else if (Name == "File_EditRTF") {
    if (entries.CreateStandardRTFEditorForm != nullptr)
      entries.CreateStandardRTFEditorForm(main, true);
  } else if (Name == "File_View") {
    if (entries.CreateStandardViewerForm != nullptr) entries.CreateStandardViewerForm(main, true);
  } else {
    return TMenuDataModule::DoActionExecute(Name);
  }
  return true;
}

bool TFileMenu::DoActionUpdate(const std::string& Name) {
  auto& entries = MenuEntryPoints();
  if (Name == "File_New" || Name == "File_Edit") return entries.CreateStandardEditorForm != nullptr;
  if (Name == "File_EditRTF") return entries.CreateStandardRTFEditorForm != nullptr;
  if (Name == "File_View") return entries.CreateStandardViewerForm != nullptr;
  return TMenuDataModule::DoActionUpdate(Name);
}

// --- Service ---

TServiceMenu::TServiceMenu(TComponent* AOwner)
    : TMenuDataModule(AOwner, kServiceMenuLayout,
                      "\rService_OpenTable\rService_OpenWorkDir\rService_ArchivateLogFile\r") {}

TServiceMenu::TServiceMenu(TComponent* AOwner, TModuleHandle Module, const std::string& ClassId,
                           const std::string& KnownActions, const std::string& RootClass)
    : TMenuDataModule(AOwner, Module, ClassId, KnownActions, RootClass) {}

bool TServiceMenu::DoActionExecute(const std::string& Name) {
  auto& entries = MenuEntryPoints();
  if (Name == "Service_OpenTable") {
    TCustomConnection* connection = ConnectedDataBase();
    std::string table;
    if (connection == nullptr || entries.ChoiceTableFromSchema == nullptr ||
        !entries.ChoiceTableFromSchema(connection, table))
      return true;
    if (!AnyFieldShownInGrids(connection, table)) {
      MessageBox(os::AnsiToOem(_SNoFieldsToShow), kMbKindWarning | kMbOk);
      return true;
    }
    if (entries.BuildTableBrowserForm == nullptr) return true;
    TCustomForm* form = entries.BuildTableBrowserForm(connection, table, "View");
    form->Show();
    PlaceOnCurrentDesktop(form);
  } else if (Name == "Service_OpenWorkDir") {
    OpenFolderProc(StartDirectory);
  } else if (Name == "Service_ArchivateLogFile") {
    ArchivateLogFile();
  } else {
    return TMenuDataModule::DoActionExecute(Name);
  }
  return true;
}

bool TServiceMenu::DoActionUpdate(const std::string& Name) {
  if (Name == "Service_OpenTable")
    return UserAccessLevel < 2 && MenuEntryPoints().ChoiceTableFromSchema != nullptr &&
           MenuEntryPoints().BuildTableBrowserForm != nullptr;
  return TMenuDataModule::DoActionUpdate(Name);
}

// --- Configuration ---

TConfigMenu::TConfigMenu(TComponent* AOwner)
    : TMenuDataModule(AOwner, kConfigMenuLayout,
                      "\rConfig_ProgramOptions\rConfig_Load\rConfig_Store\r") {}

bool TConfigMenu::DoActionExecute(const std::string& Name) {
  if (Name == "Config_Load") {
    if (LoadCnfFile(GetDataBaseConnection())) SendPrjConfigUpdated();
  } else if (Name == "Config_Store") {
    SaveCnfFile(GetDataBaseConnection());
  } else if (Name == "Config_ProgramOptions") {
    if (TCustomConnection* connection = ConnectedDataBase()) ConfigureDialog(connection);
  } else {
    return TMenuDataModule::DoActionExecute(Name);
  }
  return true;
}

namespace {
// Main forms join these menus by their class names; the configuration menu
// holds the anchor of the database options that the engine's library adds.
const bool kFileMenuRegistered = RegisterClass(TFileMenu::StaticClass());
const bool kWindowsMenuRegistered = RegisterClass(TWindowsMenu::StaticClass());
const bool kConfigMenuRegistered = RegisterClass(TConfigMenu::StaticClass());
}  // namespace
