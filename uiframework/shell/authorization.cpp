#include "uiframework/shell/authorization.h"

#include "core/bus/bus.h"

bool TAlgorithmRight::GetRight(TAuthorization* Authorization, const std::string& Code) {
  return Authorization != nullptr && Authorization->GetAlgorithmRight(Code);
}

TAuthorization* CreateAuthorization(TCustomConnection* Connection) {
  TEvent_CreateAuthorization data{Connection, nullptr};
  SendEvent(GetAppEventList(), kEvCreateAuthorization, &data);
  return data.Authorization;
}
