#include "dbui/forms/shell/ks_std_main_form.h"

#include <optional>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "core/sys/identity.h"
#include "dbui/auth/key_with_id.h"
#include "dbui/datasets/mdb_connection.h"
#include "platform/os/process_info.h"
#include "platform/rtl/format.h"
#include "platform/rtl/logging.h"
#include "platform/widgets/forms.h"
#include "uiframework/datasets/app_triggers.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/shell/login_road.h"

namespace {

std::optional<std::vector<std::string>> gCommandLine;

}  // namespace

std::vector<std::string> MainFormCommandLine() {
  return gCommandLine.has_value() ? *gCommandLine : os::CommandLineArgs();
}

void SetMainFormCommandLine(const std::vector<std::string>& Args) { gCommandLine = Args; }

TKSStdMainForm::TKSStdMainForm(TComponent* AOwner) : TStdMainForm(AOwner) {
  InstallAppEventHandler(kEvAppRunning,
                         TComEventHandler::Bind<&TKSStdMainForm::hnd_BeforeApplicationRun>(this));
  InstallAppEventHandler(kEvCheckUserPassword,
                         TComEventHandler::Bind<&TKSStdMainForm::hnd_CheckUserPassword>(this));
}

TKSStdMainForm::~TKSStdMainForm() {
  RemoveAppEventHandler(kEvCheckUserPassword,
                        TComEventHandler::Bind<&TKSStdMainForm::hnd_CheckUserPassword>(this));
  RemoveAppEventHandler(kEvAppRunning,
                        TComEventHandler::Bind<&TKSStdMainForm::hnd_BeforeApplicationRun>(this));
}

TMeridDB_Connection* TKSStdMainForm::get_KS_DBC() const {
  auto* connection = As<TMeridDB_Connection>(DBC());
  if (connection == nullptr) throw EInvalidCast();
  return connection;
}

TCustomConnection* TKSStdMainForm::CreateDBC() {
  Owned<TMeridDB_Connection> connection = MakeOwned<TMeridDB_Connection>();
  connection->ConnectParams()->Add(std::string(kDBFeaturesParam) + "=" + kFeatureKeyWithId + "|" +
                                   std::string(kAppTriggersFeature));
  connection->SetProjectName(GetProjectName());
  SetCaption(GetCaptionText());
  return connection.release();
}

std::string TKSStdMainForm::GetCaptionText() {
  const TFileVersionInfo info = ProjectVersionInfo();
  return Format("%s %s%s", info.ProjectTitle.c_str(), info.FileVersion.c_str(),
                info.VersionSuffix.c_str());
}

void TKSStdMainForm::OpenDatabase(const std::string& FileName) {
  TMeridDB_Connection* connection = get_KS_DBC();
  connection->Close();
  connection->SetDBDName(FileName);
  connection->SetMainDatabase(true);
  try {
    connection->Open();
    DoAfterOpenDatabase();
  } catch (Exception& e) {
    if (!RemovableException(e)) throw;
    LogFailureOf("Соединение с БД не закрыто", [&] { connection->Close(); });
    Application()->HandleException(this);
  }
}

void TKSStdMainForm::DoBeforeApplicationRun() {
  const std::vector<std::string> args = MainFormCommandLine();
  if (args.size() > 1 && !args[1].empty()) OpenDatabase(args[1]);
}

void TKSStdMainForm::hnd_BeforeApplicationRun(TComEvent& event) {
  PassEvent(event);
  DoBeforeApplicationRun();
}

void TKSStdMainForm::hnd_CheckUserPassword(TComEvent& event) {
  TAuthorization* authorization = nullptr;
  if (DBC() == nullptr || !TryGetAuthorization(DBC(), authorization)) {
    throw ELog(EError(std::string(_SLoginWithoutDatabase) + "\r\n\r\n" + _SConnectionAdvice), 1);
  }
  PassEvent(event);
  SetCaption(GetCaptionText());
}
