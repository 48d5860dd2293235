#include "uiframework/shell/login_road.h"

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/shell/authorization.h"

namespace {

void DefaultCheckUserPassword(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_CheckUserPassword*>(event.Data);
  TAuthorization* authorization = nullptr;
  Contract(TryGetAuthorization(data->Connection, authorization),
           "CheckUserPassword: у соединения нет объекта авторизации");
  authorization->LogOut();
  SendClearAllDesktops();
  if (!data->Login.empty() && !data->Password.empty())
    authorization->InteractiveLogin(data->Login, data->Password);
  else
    authorization->InteractiveLogin();
}

}  // namespace

void CheckUserPassword(TCustomConnection* Connection, const std::string& Login,
                       const std::string& Password) {
  TEvent_CheckUserPassword data{Connection, Login, Password};
  SendEventEx(GetAppEventList(), kEvCheckUserPassword, &data,
              ProcToEventHandler(&DefaultCheckUserPassword));
}

void SendClearAllDesktops() { SendEvent(GetAppEventList(), kEvClearAllDesktops, nullptr); }
