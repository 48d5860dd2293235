#include "uiframework/forms/shell/standard_dialog_hooks.h"

#include "dblayer/requests/mdbapi.h"
#include "platform/widgets/dialogs.h"
#include "uiframework/datasets/cnf_hnd.h"
#include "uiframework/forms/reports/designer/node_editor.h"
#include "uiframework/forms/requests/field_pickers.h"
#include "uiframework/shell/open_save_dialog.h"

namespace {

bool RunFileDialog(TOpenSaveDialog& Dialog) {
  Owned<TOpenDialog> dialog(Dialog.Save ? new TSaveDialog : new TOpenDialog);
  dialog->SetTitle(Dialog.Title);
  dialog->SetFilter(Dialog.Filter);
  dialog->SetInitialDir(Dialog.InitialDir);
  dialog->SetFileName(Dialog.FileName);
  // The option text writes the extension with its dot (".cnf").
  std::string ext = Dialog.DefaultExt;
  if (!ext.empty() && ext.front() == '.') ext.erase(0, 1);
  dialog->SetDefaultExt(ext);
  TOpenOptions options = ofPathMustExist;
  if (Dialog.Save && Dialog.OverwritePrompt) options |= ofOverwritePrompt;
  if (!Dialog.Save) options |= ofFileMustExist;
  dialog->SetOptions(options);
  if (!dialog->Execute()) return false;
  Dialog.FileName = dialog->FileName();
  return true;
}

// From a table the tree starts at that table with its links; without one
// every table of the schema is offered.
bool PickTable(TCustomConnection* Connection, TObject* Table, PTransferInfo& Path) {
  const std::string name = Table != nullptr ? mdbapi::GetName(Table) : std::string();
  Path = SelectTableFromTree(Connection, TPoint{0, 0}, name, nullptr, Table != nullptr, true);
  return Path != nullptr;
}

}  // namespace

void InstallStandardDialogHooks(bool Install) {
  if (Install) {
    OpenSaveDialogProc = &RunFileDialog;
    InputQueryProc = &InputQuery;
    SelectTableFromTreeProc = &PickTable;
    return;
  }
  if (OpenSaveDialogProc == &RunFileDialog) OpenSaveDialogProc = nullptr;
  if (InputQueryProc == &InputQuery) InputQueryProc = nullptr;
  if (SelectTableFromTreeProc == &PickTable) SelectTableFromTreeProc = nullptr;
}
