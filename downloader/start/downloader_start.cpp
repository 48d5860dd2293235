#include "downloader/start/downloader_start.h"

#include <algorithm>
#include <iostream>
#include <memory>

#include "core/bus/bus.h"
#include "core/core_unit.h"
#include "dblayer/startup/data_layer.h"
#include "downloader/check/update_checker.h"
#include "downloader/params/params_utils.h"
#include "downloader/scheduler/downloader_scheduler_utils.h"
#include "downloader/windows/setup_dialog.h"
#include "guestdomain/forms/service_station.h"
#include "guestdomain/tools/backup_exclusion.h"
#include "lib/lib_unit.h"
#include "lib/log/log_print.h"
#include "platform/os/codepage.h"
#include "platform/os/process_info.h"
#include "platform/rtl/format.h"
#include "platform/rtl/logging.h"
#include "platform/widgets/forms.h"

namespace {

// In the unattended mode no exception is shown: each goes to the program
// log once.
void LogAppException(void*, TComEvent& Event) {
  Event.Handled = true;
  const Exception* e = static_cast<TEvent_App_Exception*>(Event.Data)->E;
  if (e->GetExceptionFlag(2)) return;
  LogPrintLine(LoggedExceptionText(e->Message()));
}

void RunUnattendedCheck(const std::string& ProgramFile, bool Debug) {
  const TComEventHandler handler = ProcToEventHandler(&LogAppException);
  InstallAppEventHandler(kEvAppException, handler);
  struct Remove {
    const TComEventHandler& handler;
    ~Remove() { RemoveAppEventHandler(kEvAppException, handler); }
  } remove{handler};
  try {
    std::string sourceUrl, dbDir, destinationDir;
    ReadDownloaderParams(ProgramFile, sourceUrl, dbDir, destinationDir);
    const ProxyParams proxy = ReadProxyParams(ProgramFile);
    if (!CheckDatabaseDir(ProgramFile, dbDir, true)) return;
    StartServiceStation();
    struct Stop {
      ~Stop() { StopDataLayer(); }
    } stop;
    RunUpdateCheck(nullptr, false, sourceUrl, dbDir, destinationDir, proxy, Debug);
  } catch (const Exception& e) {
    LogPrintLine(LoggedExceptionText(e.Message()));
  } catch (const std::exception& e) {
    LogPrintLine(LoggedExceptionText(e.what()));
  }
}

void RunInteractive(const std::string& ProgramFile, bool Debug) {
  Owned<TSetupDialogForm> form = MakeOwned<TSetupDialogForm>(nullptr);
  form->ProgramFile = ProgramFile;
  form->Debug = Debug;
  ReadDownloaderParams(ProgramFile, form->SourceUrl, form->DatabaseDir, form->DestinationDir);
  form->Proxy = ReadProxyParams(ProgramFile);
  // Its warning, if any, has been shown; the window opens all the same.
  CheckDatabaseDir(ProgramFile, form->DatabaseDir, false);
  // A check started from the window may open the database.
  StartServiceStation();
  struct Stop {
    ~Stop() { StopDataLayer(); }
  } stop;
  Application()->SetMainForm(form.get());
  struct Done {
    ~Done() { Application()->SetMainForm(nullptr); }
  } done;
  Application()->Run();
}

}  // namespace

TDownloaderCommand ParseDownloaderCommandLine(const std::vector<std::string>& Args) {
  TDownloaderCommand command;
  const std::string first = Args.empty() ? "" : os::UpperCase1251(Args[0]);
  const bool secondIsDebug = Args.size() > 1 && Args[1] == kSwitchDebug;
  if (first == kSwitchRegisterTask) {
    command.Mode = TDownloaderMode::kRegisterTask;
  } else if (first == kSwitchUnattended) {
    command.Mode = TDownloaderMode::kUnattended;
    command.Debug = secondIsDebug;
  } else {
    command.Debug = first == os::UpperCase1251(kSwitchDebug);
  }
  return command;
}

std::string LoggedExceptionText(const std::string& Message) {
  std::string text = Message.substr(0, kLoggedExceptionTextLimit);
  text.erase(std::remove(text.begin(), text.end(), '\x03'), text.end());
  return text;
}

int DownloaderMain(int argc, char** argv) {
  StartCore();
  StartLib();
  StartWidgets();
  Application()->SetTitle(_SDownloaderTitle);
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(os::Utf8ToCp1251(argv[i]));
  const TDownloaderCommand command = ParseDownloaderCommandLine(args);
  InstallBackupExclusion(true);
  InstallServiceStation(true);
  const std::string programFile = os::ProgramPath();
  switch (command.Mode) {
    case TDownloaderMode::kRegisterTask:
      // A scheduler error ends the program; the log keeps its text.
      try {
        RegisterDownloaderTask(programFile);
      } catch (const Exception& e) {
        LogPrintLine(LoggedExceptionText(e.Message()));
        std::cerr << os::Cp1251ToUtf8(e.Message()) << "\n";
      }
      break;
    case TDownloaderMode::kUnattended:
      RunUnattendedCheck(programFile, command.Debug);
      break;
    case TDownloaderMode::kInteractive:
      try {
        RunInteractive(programFile, command.Debug);
      } catch (Exception& e) {
        Application()->ShowException(e);
      }
      break;
  }
  InstallServiceStation(false);
  InstallBackupExclusion(false);
  StopWidgets();
  StopLib();
  StopCore();
  return 0;
}
