#include "app/workspace/main_form.h"

#include "app/workspace/help_file.h"
#include "app/workspace/kalo_tool_bar.h"
#include "app/workspace/main_menus.h"
#include "app/workspace/refresh_socket.h"
#include "core/bus/bus.h"
#include "core/sys/files.h"
#include "core/sys/identity.h"
#include "core/sys/message_box.h"
#include "core/sys/paths.h"
#include "dbui/forms/deskmenu/desk_menu_builder.h"
#include "dbui/settings/ks_settings.h"
#include "descriptions/components/component_utils.h"
#include "descriptions/components/object_attributes.h"
#include "descriptions/db_const.h"
#include "guestdomain/common/program_settings.h"
#include "platform/classes/custom_connection.h"
#include "platform/os/codepage.h"
#include "platform/rtl/format.h"
#include "platform/rtl/logging.h"
#include "platform/widgets/tb_items.h"
#include "uiframework/forms/shell/about_box.h"
#include "uiframework/shell/shell_utils.h"

TMainForm::TMainForm() : TKSStdMainForm(nullptr) {
  Constraints()->SetMinHeight(kMainFormMinHeight);
  Constraints()->SetMinWidth(kMainFormMinWidth);
  auto* toolBar = new TKaloToolBar(this);
  SetAttrAsObject(this, kToolBarAttr, toolBar, false);
  // Above the desktops' tabs, in the form's work space.
  toolBar->SetParent(
      static_cast<TWinControl*>(FindComponentByName(this, "Panel_WorkSpace", false)));
  toolBar->SetAlign(alTop);
  modules_ = JoinMainMenus(this, MainMenu(), ProjectVersionInfo().ProjectTitle);
  try {
    socket_ = std::make_unique<TRefreshSocket>();
  } catch (Exception& e) {
    LogException(e);
  }
  // Without the About box the login waits for the database's opening
  // (DoBeforeApplicationRun): a box shown while it opens runs a modal loop
  // whose idle passes would otherwise start the login on no database.
  if (NeedShowAboutOnStart())
    InstallAppEventHandler(kEvExecuteAbout,
                           TComEventHandler::Bind<&TMainForm::hnd_AboutExecuted>(this));
  else
    loginAfterOpen_ = true;
}

TMainForm::~TMainForm() {
  RemoveAppEventHandler(kEvExecuteAbout,
                        TComEventHandler::Bind<&TMainForm::hnd_AboutExecuted>(this));
}

TKaloToolBar* TMainForm::ToolBar() const {
  return As<TKaloToolBar>(GetAttrAsObject(const_cast<TMainForm*>(this), kToolBarAttr));
}

void TMainForm::hnd_AboutExecuted(TComEvent& Event) {
  RemoveAppEventHandler(kEvExecuteAbout,
                        TComEventHandler::Bind<&TMainForm::hnd_AboutExecuted>(this));
  PassEvent(Event);
  StartIdleLogin();
}

std::string TMainForm::GetCaptionText() {
  const std::string caption = TKSStdMainForm::GetCaptionText();
  if (DBC() == nullptr || !DBC()->Connected() || UserPrivateCode == 0) return caption;
  return Format("%s — %s", caption.c_str(),
                ReadStringSettingFromDB(DBC(), kCompanyNameKey).c_str());
}

void TMainForm::DoBeforeApplicationRun() {
  try {
    const std::vector<std::string> args = MainFormCommandLine();
    const std::string programFolder = args.empty() ? std::string() : ExtractFilePath(args[0]);
    const std::string source = AddBackSlash(programFolder) + kHelpFileName;
    // A build without the help file works as well; the user only misses
    // the help, so the log says so and nothing stops the start.
    if (SFileExistsE(source))
      RefreshHelpFile(source, KaloHelpFile());
    else
      LogMessage(Format(_SHelpFileMissing, source.c_str()));
  } catch (Exception& e) {
    LogException(e);
    MessageBox(os::AnsiToOem(e.Message()), kMbKindError | kMbOk);
  }
  TKSStdMainForm::DoBeforeApplicationRun();
  if (loginAfterOpen_) {
    loginAfterOpen_ = false;
    StartIdleLogin();
  }
}

void TMainForm::DoAfterOpenDatabase() {
  for (TComponent* menu : deskMenus_) menu->Free();
  deskMenus_.clear();
  for (const TRegistrationDeskMenu& desk : kRegistrationDeskMenus) {
    TTBXSubmenuItem* menu = nullptr;
    try {
      menu = BuildDeskMenu(DBC(), desk.Caption, desk.Group);
    } catch (const Exception&) {
      // Shown, and the start goes on without the menu: a project missing
      // from the desk menu must not lock the users out.
      Application()->HandleException(this);
    }
    if (menu == nullptr) continue;
    MainMenu()->Items()->Insert(0, menu);
    deskMenus_.push_back(menu);
  }
}

namespace {
const bool kRegistered = RegisterClass(TMainForm::StaticClass());
}  // namespace
