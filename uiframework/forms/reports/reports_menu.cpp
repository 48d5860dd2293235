/*
 * Drives the reports menu: creating a report, opening one from a file, or opening one from the
 * menu storage, each on the menu's connection. Both constructors pass the known action names to
 * the base class and then call Setup, which withdraws the storage action when there is no storage.
 * DoActionExecute dispatches by action name to the designer or to one of the two Open methods.
 */
#include "uiframework/forms/reports/reports_menu.h"

#include "core/exceptions/exceptions.h"
#include "descriptions/components/component_utils.h"
#include "platform/classes/actions.h"
#include "platform/classes/stream.h"
#include "uiframework/forms/forms_module.h"
#include "uiframework/forms/reports/designer/report_designer.h"
#include "uiframework/input/data_utils.h"
#include "uiframework/shell/desk_menu_storage.h"
#include "uiframework/shell/open_save_dialog.h"

namespace {
constexpr int32_t kStorageItemReport = 3;
constexpr int32_t kStorageItemReportWithTemplate = 4;
}  // namespace

std::string TReportsMenu::ReportsKnownActions() {
  std::string known = "\rReports_RWF_Create\rReports_RWF_Open\r";
  // Each name stands between two \r marks; the added name relies on the \r that already ends the
  // list.
  if (IsDeskMenuStorageAvailable()) known += "Reports_RWF_OpenFromStorage\r";
  return known;
}

TReportsMenu::TReportsMenu(TComponent* AOwner)
    : TMenuWithConnection(AOwner, FormsModule(), kReportsMenuLayout, ReportsKnownActions(),
                          "TReportsMenu") {
  Setup();
}

TReportsMenu::TReportsMenu(TComponent* AOwner, TModuleHandle Module, const std::string& ClassId,
                           const std::string& RootClass)
    : TMenuWithConnection(AOwner, Module, ClassId, ReportsKnownActions(), RootClass) {
  Setup();
}

void TReportsMenu::Setup() {
  if (IsDeskMenuStorageAvailable()) return;
  // A derived class's own layout must hold this action too, because it is used at once when there
  // is no storage.
  auto* storage = As<TAction>(
      FindComponentByName(this, std::string(kActionPrefix) + "Reports_RWF_OpenFromStorage", false));
  storage->SetEnabled(false);
  storage->SetVisible(false);
}

bool TReportsMenu::DoActionExecute(const std::string& Name) {
  // These two names count as handled, though nothing is done for them here.
  if (Name == "Reports_Create" || Name == "Reports_Open") return true;
  if (Name == "Reports_RWF_Create") {
    DesignNewReport(get_Connection());
    return true;
  }
  if (Name == "Reports_RWF_Open") {
    OpenFromFile();
    return true;
  }
  if (Name == "Reports_RWF_OpenFromStorage") {
    // The action may be asked for by name even though Setup hid it, so the storage is checked
    // again.
    if (!IsDeskMenuStorageAvailable()) return false;
    OpenFromStorage();
    return true;
  }
  return false;
}

bool TReportsMenu::DoActionUpdate(const std::string& Name) {
  if (Name == "Reports_RWF_Create" || Name == "Reports_RWF_Open" ||
      Name == "Reports_RWF_OpenFromStorage")
    return get_Connection() != nullptr;
  return false;
}

void TReportsMenu::OpenFromFile() {
  TCustomConnection* connection = get_Connection();
  const std::string folder = GetStorageDir("RWF", connection);
  std::string options = "--ext=\".rwf\" --filter=\"Файлы отчетов RWF|*.rwf\" ";
  // The space that ends the options above keeps --dir apart from --filter; with no known folder
  // the option is left out.
  if (!folder.empty()) options += "--dir=\"" + folder + "\"";
  TOpenSaveDialog dialog;
  SetupOpenSaveDialog(dialog, options);
  if (!ExecuteOpenSaveDialog(dialog)) return;
  DesignReport(dialog.FileName, connection, false);
}

void TReportsMenu::OpenFromStorage() {
  TCustomConnection* connection = get_Connection();
  TStream* stream = nullptr;
  int32_t kind = 0;
  std::string fileName, title;
  if (!GetDataFromStorage(connection, sfReport, stream, kind, fileName, title)) return;
  // The stream belongs to this method from here on and is freed on return, so the calls below get
  // it only for their duration. An item of another kind opens nothing, but its stream is still
  // freed.
  Owned<TStream> owned(stream);
  if (kind == kStorageItemReport) {
    DesignReport(fileName, title, stream, connection, false);
  } else if (kind == kStorageItemReportWithTemplate) {
    OpenReportWithTemplate(stream, fileName, title, connection);
  }
}
