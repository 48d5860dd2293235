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
#include "platform/os/codepage.h"
#include "platform/os/errors.h"
#include "platform/rtl/format.h"
#include "platform/widgets/controls.h"
#include "uiframework/shell/app_shutdown.h"

namespace {

void Warn(const std::string& Text) { MessageBox(os::AnsiToOem(Text), kMbKindWarning | kMbOk); }

}  // namespace

TSetupDialogForm::TSetupDialogForm(TComponent* AOwner) : TForm(AOwner) {
  LoadComponent(this, kSetupDialogLayout);
  const struct {
    const char* name;
    TComEventHandler handler;
  } buttons[] = {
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

bool TSetupDialogForm::CheckParameters() {
  const char* missing = nullptr;
  if (SourceUrl.empty()) missing = _SUrlMissing;
  if (DatabaseDir.empty()) missing = _SDatabaseDirMissing;
  if (DestinationDir.empty()) missing = _SDestinationDirMissing;
  if (missing != nullptr) Warn(missing);
  return missing != nullptr;
}

void TSetupDialogForm::RunCheck(bool Offer) {
  Proxy = ReadProxyParams(ProgramFile);
  // The download window of the check is still to come: the check asks its
  // questions by message boxes and offers installation whenever it
  // downloaded something.
  const bool nothingLeft =
      RunUpdateCheck(true, SourceUrl, DatabaseDir, DestinationDir, Proxy, Debug);
  if (nothingLeft && Offer)
    MessageBox(os::AnsiToOem(_SCheckFoundNothing), kMbKindInformation | kMbOk);
  Show();
}

void TSetupDialogForm::UninstallDownloader(const std::string& DbDir) {
  const std::string uninstaller =
      AddBackSlash(AddBackSlash(DbDir) + kUninstallerFolder) + kUninstallerFileName;
  if (!SFileExistsE(uninstaller)) throw Exception(_SUninstallerMissing + uninstaller);
  const std::string ini = ExpandUNCFileName(AddBackSlash(StartDirectory) + kUninstallParamsFile);
  if (const int err =
          WriteIniSection(ini, "PARAMETERS", {{"downloader_dir", ExtractFilePath(ProgramFile)}});
      err != 0)
    throw EOSError(Format(_SWriteFileFailed, ini.c_str(), os::ErrorText(err).c_str()), err);
  StartOutsideProgram({uninstaller, kUninstallerSwitch, ini});
  ForceAppShutdown(nullptr);
}

void TSetupDialogForm::hnd_Run(TComEvent&) {
  if (CheckParameters()) return;
  if (CheckDatabaseDir(ProgramFile, DatabaseDir, false)) RunCheck(true);
}

// The hourly task is a line of the user's crontab, which this process
// writes itself: no second, elevated instance is needed for it.
void TSetupDialogForm::hnd_AddTask(TComEvent&) {
  if (CheckParameters()) return;
  if (!CheckDatabaseDir(ProgramFile, DatabaseDir, false)) return;
  RunCheck(false);
  RegisterDownloaderTask(ProgramFile);
}

void TSetupDialogForm::hnd_Uninstall(TComEvent&) { UninstallDownloader(DatabaseDir); }
