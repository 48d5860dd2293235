#include "guestdomain/forms/packager_main_form.h"

#include <cstring>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "dblayer/startup/net_cnf.h"
#include "dbui/auth/password.h"
#include "descriptions/schema/ks_descr.h"
#include "guestdomain/export/packager_run.h"
#include "lib/progress/progress.h"
#include "platform/os/codepage.h"
#include "platform/os/local_socket.h"
#include "platform/os/process_info.h"
#include "platform/rtl/format.h"
#include "platform/rtl/logging.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/forms.h"
#include "uiframework/forms/shell/progress_handler.h"
#include "uiframework/forms/shell/std_main_form.h"
#include "uiframework/shell/script_modules.h"

namespace {

TPackagerClass gPackagerClass;
bool gCommandLineSet = false;
std::vector<std::string> gCommandLine;

constexpr char kSignerWindowOption[] = "--signer-wnd:";
constexpr char kUnhandledException[] =
    "Необработанное исключение при подготовке к упаковке: %s: %s";

bool IsDebugWord(const std::vector<std::string>& Args, size_t Index) {
  return Args.size() > Index && os::LowerCase1251(Args[Index]) == "debug";
}

}  // namespace

std::vector<std::string> PackagerCommandLine() {
  if (gCommandLineSet) return gCommandLine;
  std::vector<std::string> args;
  for (const std::string& arg : os::CommandLineArgs()) {
    std::string text;
    args.push_back(os::TryUtf8ToCp1251(arg, &text) ? text : arg);
  }
  return args;
}

void SetPackagerCommandLine(const std::vector<std::string>& Args) {
  gCommandLine = Args;
  gCommandLineSet = true;
}

uint64_t ParseSignerWindow(const std::string& Parameter) {
  if (Parameter.rfind(kSignerWindowOption, 0) != 0) return 0;
  const std::string digits = Parameter.substr(sizeof kSignerWindowOption - 1);
  if (digits.empty() || digits.size() > 19) return 0;
  uint64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  return value;
}

TPackagerMainForm::TPackagerMainForm(TComponent* AOwner) : TFormProgress(AOwner) {
  DBStationName = kPackagerStationName;
  SetupHandlers(true);
  if (global_PackagerDebugMode) RedirectPythonOutput();
  SetCaption("Упаковка");
  Button_Cancel->SetVisible(false);
}

TPackagerMainForm::~TPackagerMainForm() {
  SetupHandlers(false);
  // The progress's window handler went with the form's own freeing.
  progress_.reset();
}

void TPackagerMainForm::SetupHandlers(bool Install) {
  SetupAppEventHandler(kEvReadDBStationNameFromConfig,
                       TComEventHandler::Bind<&TPackagerMainForm::hnd_ReadStationName>(this),
                       Install);
  SetupAppEventHandler(kEvAllowUnknownStation,
                       TComEventHandler::Bind<&TPackagerMainForm::hnd_AllowUnknownStation>(this),
                       Install);
  SetupAppEventHandler(
      kEvAppRunning, TComEventHandler::Bind<&TPackagerMainForm::hnd_ApplicationRun>(this), Install);
  SetupAppEventHandler(kEvAppException,
                       TComEventHandler::Bind<&TPackagerMainForm::hnd_ApplicationException>(this),
                       Install);
}

void TPackagerMainForm::hnd_ReadStationName(TComEvent& event) {
  static_cast<TEvent_ReadDBStationNameFromConfig*>(event.Data)->StationName = kPackagerStationName;
  event.Handled = true;
}

void TPackagerMainForm::hnd_AllowUnknownStation(TComEvent& event) {
  *static_cast<bool*>(event.Data) = true;
  event.Handled = true;
  LogMessage("Имя станции установлено");
}

void TPackagerMainForm::ProcessCommandLine(const std::vector<std::string>& Args) {
  const size_t count = Args.empty() ? 0 : Args.size() - 1;
  if (count < 2 || count > 4) throw ELog(EError(_SPackagerWrongParams), 1);
  SignerWindow = count >= 3 ? ParseSignerWindow(Args[3]) : 0;
  if (SignerWindow == 0 && count >= 4) SignerWindow = ParseSignerWindow(Args[4]);
  DatabaseFile = Args[1];
  SourceDir = Args[2];
  PackagerDebugLog("Командная строка обработана");
}

void TPackagerMainForm::SetupProgress() {
  tStandardProgressParams params;
  StandardProgressParams(params);
  params.Caption = Caption();
  params.ShowCancel = false;
  progress_ = MakeOwned<tProgress>();
  Progress = progress_.get();
  new tVCLProgressHandler(progress_.get(), params, this, ProgressBar, StaticText, Button_Cancel);
  progress_->SetText("Подготовка к упаковке файлов");
  progress_->SetSwitch(2, false);
  progress_->Show();
  PackagerDebugLog("Главная форма настроена");
}

std::string TPackagerMainForm::RunPacking() {
  return RunExportPackaging(gPackagerClass, DatabaseFile, SourceDir, progress_.get());
}

void TPackagerMainForm::hnd_ApplicationRun(TComEvent& event) {
  ProcessCommandLine(PackagerCommandLine());
  PassEvent(event);
  PackagerDebugLog("Проектные настройки обработаны");
  SetupProgress();
  const std::string text = RunPacking();
  LogMessage(text);
  if (SignerWindow != 0) {
    const std::string socket = os::LocalSocketPath("kalo-signer-" + std::to_string(SignerWindow));
    std::string payload = text;
    payload.push_back('\0');
    if (const int err = os::SendToLocalSocket(socket, payload); err != 0) {
      LogMessage(Format("Не удалось передать результат упаковки программе подписания (%s): %s",
                        socket.c_str(), strerror(err)));
    }
  }
  LogMessage("Работа завершена");
  Application()->Terminate();
}

void TPackagerMainForm::hnd_ApplicationException(TComEvent& event) {
  const auto* data = static_cast<TEvent_App_Exception*>(event.Data);
  LogMessage(Format(kUnhandledException, data->E->ClassName().c_str(), data->E->Message().c_str()));
  event.Handled = true;
  Application()->Terminate();
}

void ExecutePackagerApplication(const TPackagerClass& PackagerClass) {
  gPackagerClass = PackagerClass;
  try {
    const std::vector<std::string> args = PackagerCommandLine();
    if (IsDebugWord(args, 3) || IsDebugWord(args, 4)) {
      global_PackagerDebugMode = true;
      LogMessage("Режим отладки");
    }
    ExecuteMainForm(TPackagerMainForm::StaticClass(), "");
    LogMessage("Выход");
  } catch (Exception& e) {
    LogMessage(Format(kUnhandledException, e.ClassName().c_str(), e.Message().c_str()));
  }
}
