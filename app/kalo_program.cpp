#include "app/kalo_program.h"

#include <iostream>
#include <string>
#include <vector>

#include "app/demo_config.h"
#include "app/demo_database.h"
#include "app/exchange/export_commands.h"
#include "app/exchange/export_package_setup.h"
#include "app/menus/system_info_menu.h"
#include "app/ocr/ocr_commands.h"
#include "app/scripted_login.h"
#include "app/workspace/help_file.h"
#include "app/workspace/main_form.h"
#include "app/workspace/prj_cnstr.h"
#include "core/bus/bus.h"
#include "core/core_unit.h"
#include "core/exceptions/exceptions.h"
#include "core/sys/files.h"
#include "core/sys/identity.h"
#include "core/sys/paths.h"
#include "dblayer/startup/data_layer.h"
#include "dblayer/startup/net_cnf.h"
#include "dbui/datasets/mdb_handlers.h"
#include "dbui/forms/shell/ks_std_main_form.h"
#include "dbui/forms/tarqks_cnstr.h"
#include "descriptions/components/component_utils.h"
#include "guestdomain/common/file_utils.h"
#include "guestdomain/export/export_types.h"
#include "guestdomain/forms/guestcore_startup.h"
#include "lib/log/log_print.h"
#include "lib/log/unfreed_report.h"
#include "platform/os/data_folder.h"
#include "platform/os/errors.h"
#include "platform/rtl/format.h"
#include "platform/widgets/forms.h"
#include "uiframework/datasets/cnf_file.h"
#include "uiframework/datasets/fconfig.h"
#include "uiframework/forms/capitalization.h"
#include "uiframework/forms/clipboard_viewer.h"
#include "uiframework/forms/library_start.h"
#include "uiframework/forms/shell/about_box.h"
#include "uiframework/forms/shell/minimize_guard.h"
#include "uiframework/forms/shell/std_main_form.h"
#include "uiframework/shell/app_shutdown.h"
#include "uiframework/shell/program_params.h"

namespace {

std::string gDataRoot;

std::string NetCnfFile() { return gDataRoot + "/kalo.cnf"; }
std::string DemoFolder() { return gDataRoot + "/" + kDemoFolderName; }

// A demo database that "--demo-database" made, on this station or another.
bool IsDemoDatabase(const std::vector<std::string>& Args) {
  return Args.size() > 1 && IsDemoDescriptionFile(PathWithDrive(Args[1]));
}

// The folder of the database that the first argument names (the demo's
// option names none): the folder that the stations share. The data root
// without one.
std::string DatabaseFolder(const std::vector<std::string>& Args) {
  if (Args.size() < 2 || Args[1].empty() || Args[1].rfind("--", 0) == 0) return gDataRoot;
  return ParentOf(PathWithDrive(Args[1]));
}

// The station's network configuration file and local folders, under the
// user's data root rather than beside the program.
void AnswerNetCnf(void*, TComEvent& event) {
  static_cast<tEvent_GetNetCnfFilename*>(event.Data)->FileName = NetCnfFile();
  event.Handled = true;
}
void AnswerLocalDir(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_GetLocalDirName*>(event.Data);
  data->Result = gDataRoot + "/local/" + data->DirName;
  event.Handled = true;
}

// The main form then starts the login at once instead of after the box.
void AnswerNoAboutOnStart(void*, TComEvent& event) {
  *static_cast<bool*>(event.Data) = false;
  event.Handled = true;
}

void InstallDataRootAnswers(bool Install) {
  SetupAppEventHandler(kEvGetNetCnfFilename, ProcToEventHandler(&AnswerNetCnf), Install);
  SetupAppEventHandler(kEvGetLocalDirName, ProcToEventHandler(&AnswerLocalDir), Install);
}

// The libraries' answers that the program relies on, installed and taken
// away together.
void InstallLibraries(bool Install) {
  if (Install) {
    StartComponentLoader();
    StartTarqCommon();
    // The guest domain before the program's own answers, which run first.
    GuestcoreStartup(true);
    // The program goes straight to its login: no About box at start.
    InstallShowAboutOnStart(false);
  }
  SetupAppEventHandler(kEvShowAboutOnStart, ProcToEventHandler(&AnswerNoAboutOnStart), Install);
  SetupMDBVCLHandlers(Install);
  TarqKsStart(Install);
  InstallDataRootAnswers(Install);
  // The OCR commands before the program's wiring, as the program's units
  // start, and taken away after it.
  if (Install) InstallOCRCommands(true);
  // The program's own wiring last, so that its answers run first.
  if (Install) InstallPrjCnstr();
  if (!Install) {
    RemovePrjCnstr();
    InstallOCRCommands(false);
    GuestcoreStartup(false);
    StopTarqCommon();
    StopComponentLoader();
  }
}

// What needs the window system's application: the Russian clipboard, the
// capitalization with its clipboard viewer and the minimize guard, made
// after this run's application exists and taken away before it ends, so
// that nothing of them outlives it (the program may run again in one
// process).
void InstallApplicationHooks(bool Install) {
  static TApplicationMinimizeHook* minimizeHook = nullptr;
  if (Install) {
    StartRussianClipboard();
    InstallCapitalization();
    minimizeHook = InstallApplicationMinimizeHook();
    return;
  }
  if (minimizeHook != nullptr) FreeAndNil(minimizeHook);
  RemoveCapitalization();
  StopRussianClipboard();
}

int Run(std::vector<std::string> args) {
  if (int err = os::UserDataFolder(&gDataRoot); err != 0)
    throw EError(
        Format("Не удалось создать каталог данных пользователя: %s", os::ErrorText(err).c_str()));
  SetProgramParamsFile(gDataRoot + "/kalo.ini");
  // The station's own files (its log, settings, temporary and local
  // folders) lie under the start directory: the user's data root, never the
  // program's folder. What every station and the signer share ("IMPORT",
  // "MAIL", "SAVE", "ERROR", "EXPORT", "EXP_OUT", ... and their logs) lies
  // beside the database that the program opens.
  struct StartDirectoryBack {
    std::string saved = StartDirectory;
    std::string exchange = ExchangeDirectory;
    ~StartDirectoryBack() {
      StartDirectory = saved;
      ExchangeDirectory = exchange;
    }
  } startDirectoryBack;
  StartDirectory = gDataRoot;
  ExchangeDirectory = DatabaseFolder(args);
  // The program log lies in the data root too.
  CreateLogFile();
  // The export package's folder lies under the start directory, so it is
  // set up only now; the tool bar's export finds its command by the slot.
  SetupExportPythonPackage();
  RegisterExportCommandSlots();
  struct ExportStop {
    ~ExportStop() {
      UnregisterExportCommandSlots();
      ExportTerritoryTypes.clear();
    }
  } exportStop;
  // A first start writes the station's settings: the defaults and the
  // default station name.
  if (!SFileExistsE(NetCnfFile())) {
    SetDefaultDbParameters();
    WriteDbParameters(NetCnfFile(), kDefaultStationName);
  }
  StartDataLayer();
  struct DataLayerStop {
    ~DataLayerStop() { StopDataLayer(); }
  } stop;
  if (args.size() > 1 && args[1] == kDemoDatabaseOption) {
    std::cout << EnsureDemoDatabase(DemoFolder()) << std::endl;
    return 0;
  }
#ifdef KALO_SCRIPTED_LOGIN
  const bool scripted = std::erase(args, std::string(kLoginFromStdinOption)) > 0;
#else
  const bool scripted = false;
#endif
  // The demo's configuration answers before the record is made.
  struct DemoConfigStop {
    bool on;
    ~DemoConfigStop() {
      if (on) InstallDemoConfiguration(false);
    }
  } demoConfigStop{IsDemoDatabase(args)};
  if (demoConfigStop.on) InstallDemoConfiguration(true);
  // The configuration record the export's required fields are checked in:
  // without it no export would run.
  InitializeConfigAndReadParameters();
  struct ConfigureStop {
    ~ConfigureStop() { DoneConfigure(); }
  } configureStop;
  if (scripted) InstallScriptedLogin(true);
  struct ScriptedStop {
    bool on;
    ~ScriptedStop() {
      if (on) InstallScriptedLogin(false);
    }
  } scriptedStop{scripted};
  SetMainFormCommandLine(args);
  ExecuteMainForm(TMainForm::StaticClass(), KaloHelpFile());
  return AppExitCode();
}

}  // namespace

int KaloMain(int argc, char** argv) {
  // The system report's second process writes its file and ends; it starts
  // none of the program's parts.
  if (argc == 4 && std::string(argv[1]) == kSystemReportArgument)
    return WriteSystemReport(argv[2], argv[3]);
  StartCore();
  // Before the libraries, whose log-size watch passes every line on to it;
  // the file itself opens once the data root is known.
  StartLogPrint(false);
  // What is still alive at the very end goes into the log before its footer.
  StartUnfreedReport();
  StartWidgets();
  InstallLibraries(true);
  InstallApplicationHooks(true);
  int code = 1;
  try {
    code = Run(std::vector<std::string>(argv, argv + argc));
  } catch (...) {
    // Shown through the application's exception display.
    Application()->HandleException(nullptr);
  }
  InstallApplicationHooks(false);
  InstallLibraries(false);
  SetProgramParamsFile("");
  StopWidgets();
  StopUnfreedReport();
  StopLogPrint();
  StopCore();
  return code;
}
