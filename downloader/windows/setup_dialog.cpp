/*
 * Shows the parameters window and acts on its buttons. Source URL, database folder, download
 * folder and proxy live in the form's fields: the parameters dialog changes them and writes them
 * to the program's parameter store, while the check, the task and the uninstaller start from the
 * fields. A check or a new hourly task first passes the test for missing values and the database
 * folder test, and stops silently after either one refuses. The task is registered only after a
 * check has run without raising. Uninstalling skips those tests and ends the program.
 */
#include "downloader/windows/setup_dialog.h"

#include "app/update/unc_path.h"
#include "app/update/update_handover.h"
#include "core/bus/bus.h"
#include "core/sys/files.h"
#include "core/sys/identity.h"
#include "core/sys/ini_sections.h"
#include "core/sys/message_box.h"
#include "core/sys/paths.h"
#include "descriptions/components/component_utils.h"
#include "downloader/check/update_checker.h"
#include "downloader/scheduler/downloader_scheduler_utils.h"
#include "downloader/windows/download_form.h"
#include "platform/os/codepage.h"
#include "platform/os/errors.h"
#include "platform/rtl/format.h"
#include "platform/rtl/number_text.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/stdctrls.h"
#include "uiframework/forms/simple_dialog.h"
#include "uiframework/shell/app_shutdown.h"

namespace {

void Warn(const std::string& Text) { MessageBox(os::AnsiToOem(Text), kMbKindWarning | kMbOk); }

// The parameters dialog's edits; its "Ok" is refused while a parameter that
// a check needs is empty. Dies with the dialog.
class tDownloadsParamsDialogHnd : public TSBaseClass {
  KALO_CLASS(tDownloadsParamsDialogHnd, TSBaseClass)
 public:
  explicit tDownloadsParamsDialogHnd(TCustomForm* Form)
      : Form(Form),
        EditURL(Edit("EditURL")),
        EditDBDir(Edit("EditDBDir")),
        EditDstDir(Edit("EditDstDir")),
        EditProxyAddress(Edit("EditProxyAddress")),
        EditProxyPort(Edit("EditProxyPort")),
        EditProxyLogin(Edit("EditProxyLogin")),
        EditProxyPassword(Edit("EditProxyPassword")) {
    TComponent* ok = FindComponentByName(Form, "AcceptButton", true);
    // The button is searched for by name like the edits, and all references are validated together
    // before a handler is bound to them.
    ValidateComponentRefs({EditURL, EditDBDir, EditDstDir, EditProxyAddress, EditProxyPort,
                           EditProxyLogin, EditProxyPassword, ok});
    // Nothing owns this object, so the form's own release is what closes it.
    InstallEventHandler(Form, kEvBeforeFree, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
    InstallEventHandler(ok, kEvControlClick,
                        TComEventHandler::Bind<&tDownloadsParamsDialogHnd::hnd_Ok>(this));
  }

  static std::string Text(TEdit* Edit) { return TrimmedText(Edit->Text()); }

  // Form has to stay the first member: members are initialised in declaration order, and each
  // edit's initialiser calls Edit(), which searches this Form.
  TCustomForm* Form;
  TEdit* EditURL;
  TEdit* EditDBDir;
  TEdit* EditDstDir;
  TEdit* EditProxyAddress;
  TEdit* EditProxyPort;
  TEdit* EditProxyLogin;
  TEdit* EditProxyPassword;

 private:
  TEdit* Edit(const char* Name) { return As<TEdit>(FindComponentByName(Form, Name, true)); }
  // The proxy edits are left out because a check can do without a proxy. Text() trims, so an entry
  // of blanks alone counts as empty.
  bool ValidateParams() const {
    return !Text(EditURL).empty() && !Text(EditDstDir).empty() && !Text(EditDBDir).empty();
  }
  void hnd_Ok(TComEvent& event) {
    if (ValidateParams()) return PassEvent(event);
    // The click has already been taken as an answer to the dialog; mrNone withdraws it, so the
    // dialog stays open with the typed texts for correction.
    Form->SetModalResult(mrNone);
    Warn(_SParamsMissing);
  }
};

}  // namespace

TSetupDialogForm::TSetupDialogForm(TComponent* AOwner) : TForm(AOwner) {
  LoadComponent(this, kSetupDialogLayout);
  const struct {
    const char* name;
    TComEventHandler handler;
  } buttons[] = {
      {"ButtonParams", TComEventHandler::Bind<&TSetupDialogForm::hnd_Params>(this)},
      {"ButtonRun", TComEventHandler::Bind<&TSetupDialogForm::hnd_Run>(this)},
      {"ButtonAddTask", TComEventHandler::Bind<&TSetupDialogForm::hnd_AddTask>(this)},
      {"ButtonUninstall", TComEventHandler::Bind<&TSetupDialogForm::hnd_Uninstall>(this)},
  };
  for (const auto& b : buttons) {
    TComponent* button = FindComponentByName(this, b.name, true);
    ValidateComponentRefs({button});
    InstallEventHandler(button, kEvControlClick, b.handler);
  }
}

void TSetupDialogForm::EditParameters() {
  Owned<TComponent> root(LoadComponent(nullptr, kDownloadsParamsFrame));
  auto* frame = As<TControl>(root.get());
  Contract(frame != nullptr, "EditParameters: the parameters layout holds no control");
  // Until the dialog has been built, root still owns the frame, so an exception up to here frees
  // it. Afterwards the dialog holds it, and root must let go to avoid a double release.
  Owned<TCustomForm> dialog(BuildSimpleDialogWithFrame(frame, kDownloadsParamsCaption));
  (void)root.release();
  // Centred on this window, which owns no dialog.
  dialog->SetPosition(poDesigned);
  // Half the difference in size goes on each side: with this window at left 100 and 600 wide, a
  // dialog 400 wide starts at 100 + (600 - 400) / 2 = 200.
  dialog->SetBounds(Left() + (Width() - dialog->Width()) / 2,
                    Top() + (Height() - dialog->Height()) / 2, dialog->Width(), dialog->Height());
  // Valid as long as the dialog is, which covers the reading of the edits after ShowModal returns.
  auto* hnd = new tDownloadsParamsDialogHnd(dialog.get());
  hnd->EditURL->SetText(SourceUrl);
  hnd->EditDBDir->SetText(DatabaseDir);
  hnd->EditDstDir->SetText(DestinationDir);
  hnd->EditProxyAddress->SetText(Proxy.ProxyAddress);
  hnd->EditProxyPort->SetText(Proxy.ProxyPort);
  hnd->EditProxyLogin->SetText(Proxy.ProxyLogin);
  hnd->EditProxyPassword->SetText(Proxy.ProxyPassword);
  // Any other way of closing leaves both the fields and the stored parameters as they were.
  if (dialog->ShowModal() != mrOk) return;
  using H = tDownloadsParamsDialogHnd;
  SourceUrl = H::Text(hnd->EditURL);
  DatabaseDir = H::Text(hnd->EditDBDir);
  DestinationDir = H::Text(hnd->EditDstDir);
  Proxy.ProxyAddress = H::Text(hnd->EditProxyAddress);
  Proxy.ProxyPort = H::Text(hnd->EditProxyPort);
  Proxy.ProxyLogin = H::Text(hnd->EditProxyLogin);
  Proxy.ProxyPassword = H::Text(hnd->EditProxyPassword);
  WriteDownloaderParams(ProgramFile, SourceUrl, DatabaseDir, DestinationDir);
  WriteProxyParams(ProgramFile, Proxy);
}

bool TSetupDialogForm::CheckParameters() {
  const char* missing = nullptr;
  // Each later test overwrites the earlier result, so one warning appears at most: with the URL
  // and the download folder both empty, it is the one about the download folder.
  if (SourceUrl.empty()) missing = _SUrlMissing;
  if (DatabaseDir.empty()) missing = _SDatabaseDirMissing;
  if (DestinationDir.empty()) missing = _SDestinationDirMissing;
  if (missing != nullptr) Warn(missing);
  return missing != nullptr;
}

void TSetupDialogForm::RunCheck(bool Offer) {
  // The stored proxy settings replace the field's on each check, so a value set only in the field
  // does not reach it.
  Proxy = ReadProxyParams(ProgramFile);
  Owned<TDownloadForm> window = MakeOwned<TDownloadForm>(Application());
  window->NoInstallOffer = !Offer;
  // The check lets window messages through while it transfers: this window
  // takes no click meanwhile, so no second check starts inside the first.
  SetEnabled(false);
  bool nothingLeft = false;
  try {
    nothingLeft =
        RunUpdateCheck(window.get(), true, SourceUrl, DatabaseDir, DestinationDir, Proxy, Debug);
  } catch (...) {
    // Without this an exception would leave the window disabled and the user unable to press
    // anything.
    SetEnabled(true);
    throw;
  }
  SetEnabled(true);
  if (nothingLeft && Offer)
    MessageBox(os::AnsiToOem(_SCheckFoundNothing), kMbKindInformation | kMbOk);
  // The download window goes first, so that this one comes back to the front without it.
  window.reset();
  Show();
}

void TSetupDialogForm::UninstallDownloader(const std::string& DbDir) {
  const std::string uninstaller =
      AddBackSlash(AddBackSlash(DbDir) + kUninstallerFolder) + kUninstallerFileName;
  if (!SFileExistsE(uninstaller)) throw Exception(_SUninstallerMissing + uninstaller);
  const std::string ini = ExpandUNCFileName(AddBackSlash(StartDirectory) + kUninstallParamsFile);
  // The ini tells the uninstaller which folder the downloader occupies. It must be written before
  // the start, since its name is passed as an argument; a failed write raises and the program
  // keeps running.
  if (const int err =
          WriteIniSection(ini, "PARAMETERS", {{"downloader_dir", ExtractFilePath(ProgramFile)}});
      err != 0)
    throw EOSError(Format(_SWriteFileFailed, ini.c_str(), os::ErrorText(err).c_str()), err);
  StartOutsideProgram({uninstaller, kUninstallerSwitch, ini});
  ForceAppShutdown(nullptr);
}

void TSetupDialogForm::hnd_Params(TComEvent&) { EditParameters(); }

void TSetupDialogForm::hnd_Run(TComEvent&) {
  if (CheckParameters()) return;
  if (CheckDatabaseDir(ProgramFile, DatabaseDir, false)) RunCheck(true);
}

// The hourly task is a line of the user's crontab, which this process
// writes itself: no second, elevated instance is needed for it.
void TSetupDialogForm::hnd_AddTask(TComEvent&) {
  if (CheckParameters()) return;
  if (!CheckDatabaseDir(ProgramFile, DatabaseDir, false)) return;
  // An exception in this check leaves the crontab untouched. Updates it finds are not offered, as
  // the window is only being used to set up the task.
  RunCheck(false);
  RegisterDownloaderTask(ProgramFile);
}

void TSetupDialogForm::hnd_Uninstall(TComEvent&) { UninstallDownloader(DatabaseDir); }
