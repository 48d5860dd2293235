#include "uiframework/shell/enter_user_param.h"

TEnterUserParamProc EnterUserParamProc = nullptr;

bool EnterUserParam(TCustomConnection* Connection, tIARecord* Params) {
  return EnterUserParamProc != nullptr ? EnterUserParamProc(Connection, Params) : Params == nullptr;
}
