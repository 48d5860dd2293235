#include "app/scripted_login.h"

#include <iostream>
#include <string>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "core/sys/message_box.h"
#include "platform/rtl/logging.h"
#include "platform/widgets/forms.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/shell/app_shutdown.h"
#include "uiframework/shell/authorization.h"
#include "uiframework/shell/login_road.h"

namespace {

void hnd_CheckUserPassword(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_CheckUserPassword*>(event.Data);
  event.Handled = true;
  std::string login, password;
  std::getline(std::cin, login);
  std::getline(std::cin, password);
  int code = 1;
  TAuthorization* authorization = nullptr;
  if (TryGetAuthorization(data->Connection, authorization)) {
    try {
      authorization->LogOut();
      authorization->LogIn(login, password);
      code = 0;
      authorization->LogOut();
    } catch (const Exception& e) {
      LogMessage("Вход в систему не выполнен: " + e.Message());
    }
  }
  SetAppExitCode(code);
  Application()->Terminate();
}

// Nobody is there to answer a message box: its text goes to the standard
// error, a question gets its safe answer (No), anything else OK.
int AnswerMessageBox(const std::string& Text, int, int Buttons) {
  std::cerr << Text << std::endl;
  return Buttons == kMbOk ? kMbResultOk : kMbResultNo;
}

TMessageBoxWindowProc gSavedMessageBox = nullptr;

}  // namespace

void InstallScriptedLogin(bool Install) {
  SetupAppEventHandler(kEvCheckUserPassword, ProcToEventHandler(&hnd_CheckUserPassword), Install);
  if (Install) {
    gSavedMessageBox = MessageBoxWindowProc;
    MessageBoxWindowProc = &AnswerMessageBox;
  } else {
    MessageBoxWindowProc = gSavedMessageBox;
  }
}
