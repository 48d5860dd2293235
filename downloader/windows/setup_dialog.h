// The downloader's parameters window: the window the program shows when it
// is started without a switch. Four panels, each with a button: the
// parameters, one check at once, the hourly task, the uninstaller.
#pragma once

#include <string>

#include "downloader/params/params_utils.h"
#include "platform/widgets/forms.h"

inline constexpr char kSetupDialogLayout[] = "{6295EFED-F68C-4F75-BA94-A6A77B5FCDDC}";
// The frame of the parameters dialog.
inline constexpr char kDownloadsParamsFrame[] = "{D445C7DA-A00F-4438-B735-C4E55B64DC3E}";
inline constexpr char kDownloadsParamsCaption[] = "Параметры обновлений";

// Below the database folder; the names are those of the other update files.
inline constexpr char kUninstallerFolder[] = "EXE";
inline constexpr char kUninstallerFileName[] = "downloader_uninstaller.exe";
inline constexpr char kUninstallParamsFile[] = "uninst_params.ini";
inline constexpr char kUninstallerSwitch[] = "/AUTO";

inline constexpr char _SParamsMissing[] = "Необходимо заполнить параметры";
inline constexpr char _SUrlMissing[] =
    "Перед запуском проверки обновлений необходимо указать URL сервера, из которого будут "
    "загружаться обновления, в параметрах утилиты.";
inline constexpr char _SDatabaseDirMissing[] =
    "Перед запуском проверки обновлений необходимо указать каталог с базой данных, в параметрах "
    "утилиты.";
inline constexpr char _SDestinationDirMissing[] =
    "Перед запуском проверки обновлений необходимо указать каталог в который будут скачиваться "
    "обновления, в параметрах утилиты.";
inline constexpr char _SCheckFoundNothing[] =
    "Проверка обновлений успешно завершена. Новых обновлений не обнаружено.";
inline constexpr char _SUninstallerMissing[] = "Не найден исполняемый файл мастера деинсталляции: ";

class TSetupDialogForm : public TForm {
  KALO_CLASS(TSetupDialogForm, TForm)
 public:
  TSetupDialogForm() : TSetupDialogForm(nullptr) {}
  // Loads the layout and binds the four buttons. ProgramFile locates
  // "params.db"; the program start sets it and the parameters' fields.
  explicit TSetupDialogForm(TComponent* AOwner);

  std::string ProgramFile;
  // Debug output for the checks started from the window.
  bool Debug = false;
  std::string SourceUrl;
  std::string DatabaseDir;
  std::string DestinationDir;
  ProxyParams Proxy;

  // The parameters dialog, centred on this window: its "Ok" closes it only
  // with URL, download folder and database folder filled in; the trimmed
  // texts then go into the fields and into "params.db" (the proxy's
  // "use_ie_proxy" as it was).
  void EditParameters();
  // True when a parameter a check needs is empty; the warning names the
  // last of URL, database folder and download folder that is missing.
  bool CheckParameters();
  // One interactive check in a download window of its own; with Offer the
  // downloaded updates are offered for installation, and a check that
  // leaves nothing to install says so.
  void RunCheck(bool Offer);
  // Starts the uninstaller of the database folder with "uninst_params.ini"
  // of the start directory and ends the program. A missing uninstaller
  // raises Exception, and nothing is written or started.
  void UninstallDownloader(const std::string& DbDir);

 private:
  void hnd_Params(TComEvent& event);
  void hnd_Run(TComEvent& event);
  void hnd_AddTask(TComEvent& event);
  void hnd_Uninstall(TComEvent& event);
};
